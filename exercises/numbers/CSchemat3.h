#pragma once

#include "CMissingTerm.h"

// The equation with its result covered, in number-word tiles "zero".."dziewiec" (values
// 0..9). Instruction "S3". A right answer disables the question tile, which is then no longer
// drawn; a new attempt or showing the exercise again enables it.
class CSchemat3Hooks : public CMissingTerm {
public:
    // 0..9 the number words, -1 "rowny", -2 "plus", -3 "minus", -4 "niewiadoma"; any other
    // value the empty name.
    static AnsiString TilePictureName(int value);

protected:
    CSchemat3Hooks(TwinKey key, TCanvas* screen, TCanvas* background, TCanvas* scene,
                   CLudek* vehicle, CWybor wybor, TfmGry* form);

    AnsiString TilePicture(int value) const override;
    // Always the result.
    int CoveredTile(int levelCode) const override;
    void RetireQuestionTile() override;
};

// The exercise: the hooks above made whole, their family's set-up run.
using CSchemat3 = TwinExercise<CSchemat3Hooks>;
