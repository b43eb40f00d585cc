#pragma once

#include "CTilePairs.h"

// Number pairs: five different numbers as number-word tiles "zero".."dziewiec" (codes
// 40..49) in the left column, the same numbers as digit tiles "d0".."d9" (the code + 10) in
// another order in the right column; the two tiles of one number are partners. A column's
// tiles stand 25 design units apart. Instruction "S11".
class CSchemat11 : public CTilePairs {
public:
    CSchemat11(TCanvas* screen, TCanvas* background, TCanvas* scene, CLudek* vehicle, CWybor wybor,
               TfmGry* form);
};
