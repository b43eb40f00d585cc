#pragma once

#include "CMissingTerm.h"

// The equation in digit tiles "d0".."d9" (values 50..59, CodeName); the level code 8 covers
// the second term b, any other code the result c. Instruction "S4_4". A right answer hides
// the question tile; a new attempt shows it again.
class CSchemat4_4 : public CMissingTerm {
public:
    CSchemat4_4(TCanvas* screen, TCanvas* background, TCanvas* scene, CLudek* vehicle, CWybor wybor,
                TfmGry* form);

protected:
    AnsiString TilePicture(int value) const override;
    int CoveredTile(int levelCode) const override;
};
