#pragma once

#include "CMissingTerm.h"

// The equation in digit tiles "d0".."d9" (values 50..59, CodeName); the level code 8 covers
// the second term b, any other code the result c. Instruction "S4_4". A right answer hides
// the question tile; a new attempt shows it again.
class CSchemat4_4Hooks : public CMissingTerm {
protected:
    CSchemat4_4Hooks(TwinKey key, TCanvas* screen, TCanvas* background, TCanvas* scene,
                     CLudek* vehicle, CWybor wybor, TfmGry* form);

    AnsiString TilePicture(int value) const override;
    int CoveredTile(int levelCode) const override;
};

// The exercise: the hooks above made whole, their family's set-up run.
using CSchemat4_4 = TwinExercise<CSchemat4_4Hooks>;
