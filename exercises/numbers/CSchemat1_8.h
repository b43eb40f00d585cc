#pragma once

#include "CTilePairs.h"

// Listening pairs with digits: five different digit tiles "d0".."d9" (codes 50..59) in the
// left column, the same digits in another order in the right column; equal digits are
// partners. A column's tiles stand 10 design units apart. Instruction "S1_8".
class CSchemat1_8 : public CTilePairs {
public:
    CSchemat1_8(TCanvas* screen, TCanvas* background, TCanvas* scene, CLudek* vehicle, CWybor wybor,
                TfmGry* form);
};
