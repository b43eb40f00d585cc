/*
 * Owns the word cards and forwards the pair game's index-based hooks to them. A derived class
 * fills the list with MakeCard and supplies the partner rule.
 */
#include "CCardPairs.h"

#include "CKarta.h"
#include "CLudek.h"
#include "Gra.h"

CCardPairs::CCardPairs(TCanvas* screen, TCanvas* background, TCanvas* scene, CLudek* vehicle,
                       CWybor wybor, TfmGry* form, const char* instructionName)
    : CPairGame(screen, background, scene, vehicle, wybor, form, instructionName) {}

CCardPairs::~CCardPairs() {
    DeleteCards();
}

void CCardPairs::DeleteCards() {
    for (CKarta* card : cards)
        delete card;
    // The destructor calls this too, so no deleted pointer may stay in the list.
    cards.clear();
}

CKarta* CCardPairs::MakeCard(int left, int top, const CSlowo& word, const char* folder,
                             int id) const {
    auto* card = new CKarta(left, top, screenCanvas, backgroundCanvas, sceneCanvas, word, folder,
                            form, false, true, AddDirtyRect, id);
    try {
        CKarta::LoadFrames(2);
    } catch (...) {
        // The caller has not received the card yet, so nobody else could delete it.
        delete card;
        throw;
    }
    return card;
}

std::vector<CBoardItem*> CCardPairs::Items() const {
    return BoardItems(cards);
}

void CCardPairs::MoveItem(int index, int left, int top) {
    cards[index]->MoveCard(left, top);
}

void CCardPairs::PresentItem(int index) {
    cards[index]->SayCard();
}

NearResult CCardPairs::HitTestHere() {
    // Unlike the base version this ignores active, so paired cards count too; the lowest index
    // wins.
    if (vehicle)
        for (int i = 0; i < static_cast<int>(cards.size()); ++i)
            if (cards[i]->Visible() && vehicle->NearCard(cards[i]))
                return {i, true};
    return {};
}
