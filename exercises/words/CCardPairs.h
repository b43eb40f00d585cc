#pragma once

#include "CPairGame.h"
#include "DynamicArray.h"

#include <vector>

class CKarta;
struct CSlowo;

// The pair game with word cards: cards 0..4 the left column, 5..9 the right column, owned.
// A derived class draws the words and says which cards are partners.
class CCardPairs : public CPairGame {
public:
    ~CCardPairs() override;

    // The first visible card next to the vehicle, active or not.
    NearResult HitTestHere() override;

    DynamicArray<CKarta*> cards;

protected:
    CCardPairs(TCanvas* screen, TCanvas* background, TCanvas* scene, CLudek* vehicle, CWybor wybor,
               TfmGry* form, const char* instructionName);

    // A new active card of the word at (left, top), its picture from folder, with its five
    // frames loaded. CBlad 1 when a picture is missing.
    CKarta* MakeCard(int left, int top, const CSlowo& word, const char* folder, int id) const;
    // Deletes every card made; the list ends empty.
    void DeleteCards();

    std::vector<CBoardItem*> Items() const override;
    void MoveItem(int index, int left, int top) override;
    void PresentItem(int index) override;
};
