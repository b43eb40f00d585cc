#pragma once

#include "CCardPairs.h"
#include "CourseTables.h"
#include "DynamicArray.h"

#include <cstdint>

// Theme pairs: five pairs of associated words from the course's pair table at the exercise's
// level (wybor.poziom), each from a different set. The first words stand in the left column,
// the second words in another order in the right column, all as normal word cards. Two cards
// are partners when they come from the same drawn pair, whatever their words. Instruction
// "S1_6".
class CSchemat1_6 : public CCardPairs {
public:
    // Draws the pairs from the game form's pair table (none without a game form). CBlad 1 when
    // a card picture is missing; CBlad 9 "Za malo slow do losowania" when the table holds no
    // five pairs for the level and series (the soft series alone, level I).
    CSchemat1_6(TCanvas* screen, TCanvas* background, TCanvas* scene, CLudek* vehicle, CWybor wybor,
                TfmGry* form);

    static constexpr const char* kCardFolder = "Data//Res//Kar//Nor//";

    // Per card: the number 0..4 of the drawn pair it belongs to; the two cards of a pair share
    // it. Each card's id holds the index of the set its pair came from.
    DynamicArray<std::int32_t> pairNo;

protected:
    void RememberSelection(int index) override;
    bool IsPartner(int index) const override;

private:
    // The left cards and their second-word cards level with them, then the right column
    // shuffled into place.
    void MakeCards(const PoziomGrupaPara& pairTable);
    // A pair that may take the next place (made pairs are already on cards 0..made − 1 and
    // 5..5 + made − 1): both words carry a sound of the series, its set and its words are new.
    bool Fits(const CPara& pair, int set, int made, std::int32_t mask) const;
    // Deletes the cards and forgets their pair numbers.
    void Discard();
};
