#pragma once

#include "CSchemat1_2.h"

// Listening pairs with partner pictures: as CSchemat1_2, but the right column's cards show
// the partner pictures of the words (folder "Data//Res//Kar//Kon//"). Instruction "S6".
class CSchemat6 : public CSchemat1_2 {
public:
    CSchemat6(TCanvas* screen, TCanvas* background, TCanvas* scene, CLudek* vehicle, CWybor wybor,
              TfmGry* form);

    static constexpr const char* kPartnerFolder = "Data//Res//Kar//Kon//";
};
