#pragma once

#include "CSchemat3_4a.h"

// Sibilant letters like the model: the model is a red letter on the instruction picture, four
// tiles show its letter and four other sibilant letters. Soft spellings ("si", "zi", "ci",
// "dzi") never appear; no other tile shows the model's sound in another spelling. A placed
// letter stands in the strip without a frame. Instruction "S15".
class CSchemat15Hooks : public CFindFourLike {
public:
    // As the digit twin's, with a margin of 100 design units at the right and bottom, and a
    // clearance of 1.1 vehicle sizes (and a pixel) on the left of and above an earlier tile
    // but one vehicle size (and a pixel) on its right and below it.
    TPoint RandomFreePosition(int index) const override;

protected:
    CSchemat15Hooks(TwinKey key, TCanvas* screen, TCanvas* background, TCanvas* scene,
                    CLudek* vehicle, CWybor wybor, TfmGry* form);

    int DrawModelValue() const override;
    int DrawOtherValue(int model) const override;
    AnsiString ModelPictureName(int model) const override;
};

// The exercise: the hooks above made whole, their family's set-up run.
using CSchemat15 = TwinExercise<CSchemat15Hooks>;
