/*
 * Adapts CMissingTerm to digit tiles by passing it the base code 50, naming pictures through
 * CodeName and choosing the covered term from the level code.
 */
#include "CSchemat4_4.h"

CSchemat4_4Hooks::CSchemat4_4Hooks(TwinKey key, TCanvas* screen, TCanvas* background,
                                   TCanvas* scene, CLudek* vehicle, CWybor wybor, TfmGry* form)
    : CMissingTerm(key, screen, background, scene, vehicle, wybor, form, "S4_4", 50) {}

AnsiString CSchemat4_4Hooks::TilePicture(int value) const {
    return CodeName(value);
}

int CSchemat4_4Hooks::CoveredTile(int levelCode) const {
    // The factory passes 4 (level III) or 8 (level IV).
    return levelCode == 8 ? 3 : 4;
}
