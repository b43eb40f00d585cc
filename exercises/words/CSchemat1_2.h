#pragma once

#include "AnsiString.h"
#include "CCardPairs.h"

// Listening pairs with word cards: five different words of the chosen series in the left
// column, the same five words in another order in the right column, the right column's cards
// from folder "Data//Res//Kar//Nor//" (the same pictures). Two cards are partners when they
// show one word. Instruction "S1_2".
class CSchemat1_2 : public CCardPairs {
public:
    CSchemat1_2(TCanvas* screen, TCanvas* background, TCanvas* scene, CLudek* vehicle, CWybor wybor,
                TfmGry* form);

    static constexpr const char* kNormalFolder = "Data//Res//Kar//Nor//";

    // The word (file-name stem) of the card selected last; kept when the selection is dropped.
    AnsiString selectedWord;

protected:
    // The twin with another instruction and another folder for the right column's cards.
    CSchemat1_2(TCanvas* screen, TCanvas* background, TCanvas* scene, CLudek* vehicle, CWybor wybor,
                TfmGry* form, const char* instructionName, const char* rightFolder);

    void RememberSelection(int index) override;
    bool IsPartner(int index) const override;

private:
    // Five words drawn for the left column, then the right column in the pool order.
    void MakeCards(const char* rightFolder);
};
