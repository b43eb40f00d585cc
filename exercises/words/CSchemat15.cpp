/*
 * Supplies what sets this exercise apart from its find-four family: which sibilant codes are
 * drawn, the red model picture, and how tiles keep clear of each other.
 */
#include "CSchemat15.h"

#include "CLudek.h"

#include <vector>

CSchemat15Hooks::CSchemat15Hooks(TwinKey key, TCanvas* screen, TCanvas* background, TCanvas* scene,
                                 CLudek* vehicle, CWybor wybor, TfmGry* form)
    : CFindFourLike(key, screen, background, scene, vehicle, wybor, form, "S15") {
    greenFrameInStrip = false;
}

int CSchemat15Hooks::DrawModelValue() const {
    return RandomSibilantCode(false);
}

int CSchemat15Hooks::DrawOtherValue(int model) const {
    int code;
    // Drawing repeats until the code differs from the model's in both number and sound.
    do
        code = RandomSibilantCode(false);
    while (code == model || SameSound(model, code));
    return code;
}

AnsiString CSchemat15Hooks::ModelPictureName(int model) const {
    return CodeName(model) + "_red";
}

TPoint CSchemat15Hooks::RandomFreePosition(int index) const {
    const std::vector<TRect> earlier = TilesBefore(index);
    const int w = vehicle ? vehicle->width : 0;
    const int h = vehicle ? vehicle->height : 0;
    return DrawFreePosition(index, 100, [&](int x, int y) {
        for (const TRect& k : earlier) {
            // With left 300, width 80 and w 50, every x from 165 to 430 is too near; k's width
            // stands for the new tile's.
            const bool nearX = k.left - 1.1 * w - k.Width() - 1 < x && x < k.right + w + 1;
            const bool nearY = k.top - 1.1 * h - k.Height() - 1 < y && y < k.bottom + h + 1;
            if (nearX && nearY)
                return false;
        }
        return true;
    });
}
