/*
 * Fits the missing-term equation of CMissingTerm to number words. Values double as picture keys:
 * digits name themselves, negative values name signs.
 */
#include "CSchemat3.h"

#include "CLitCyf.h"
#include "TileSoundName.h"

CSchemat3Hooks::CSchemat3Hooks(TwinKey key, TCanvas* screen, TCanvas* background, TCanvas* scene,
                               CLudek* vehicle, CWybor wybor, TfmGry* form)
    : CMissingTerm(key, screen, background, scene, vehicle, wybor, form, "S3", 0) {}

AnsiString CSchemat3Hooks::TilePictureName(int value) {
    static const char* const signs[4] = {"rowny", "plus", "minus", "niewiadoma"};
    if (value >= 0 && value <= 9)
        return NumberWord(value);
    // The negated value less one is the index: -1 gives signs[0], -4 gives signs[3].
    if (value >= -4 && value <= -1)
        return signs[-value - 1];
    return AnsiString();
}

AnsiString CSchemat3Hooks::TilePicture(int value) const {
    return TilePictureName(value);
}

// The level code is ignored.
int CSchemat3Hooks::CoveredTile(int) const {
    return 4;
}

void CSchemat3Hooks::RetireQuestionTile() {
    questionTile->SetEnabled(false);
}
