#pragma once

#include "CSuperSchemat.h"
#include "DynamicArray.h"

#include <cstdint>

class CKarta;

// Cards of one word group: a model word card fades in on the instruction picture "mysl"; eight
// word cards lie scattered in the play area, four more words of the model's group and four of
// the group's other words. Each card of the group the child chooses glides, with its green
// frame, into the next place of a strip of four that runs right of the picture; the fourth
// completes the exercise. At level II (poziom 2) the model is one of the group's words, at
// level III (poziom 4) the group's category word. Instruction "S3_11".
//
// Cards: 0 the model (never active), 1..4 the group's words (the right cards), 5..8 the other
// words. The exercise owns them. Main thread only.
class CSchemat3_11 : public CSuperSchemat {
public:
    // Draws the group from form->groups and sets everything up; a placement that gives up
    // starts the whole set-up again, draws included. CBlad 1 when a picture is missing, CBlad 9
    // when no group of the course serves the settings.
    CSchemat3_11(TCanvas* screen, TCanvas* background, TCanvas* scene, CLudek* vehicle,
                 CWybor wybor, TfmGry* form);
    ~CSchemat3_11() override;

    void SetEnabled(bool enabled) override;
    void Restart(TObject* sender) override;
    void Draw() override;
    void DrawStrip() override;
    bool ScanStep() override;
    bool ScanStop() override;
    bool PresentScanned() override;
    bool ActivateScanned() override;
    TRect* ScannedRect() override;
    void Start(DirtyRectProc callback) override;
    void Leave() override;
    void Help() override;
    HitTestResult HitTest(int dx, int dy) override;
    NearResult HitTestHere() override;
    bool Choose(int index, bool flag) override;
    TPoint FigureStart(CLudek* vehicle) override;

    // A random place (left, top) for card index during the set-up: inside the play area less
    // 110 design units on the right and bottom, above stripY less 110 design units, in quarter
    // index % 4 + 1, clear by 0.8 vehicle sizes of every card before it (the model included).
    // CBlad 3 at the placement's try limit.
    TPoint RandomFreePosition(int index) const;

    static constexpr int kCardCount = 9;
    static constexpr int kRightCards = 4;

    std::int32_t stripX = 0; // left edge of the strip's next free place
    // During the set-up the lowest a card may start (layout bottom less 100 design units);
    // from the first DrawStrip on the top edge of the strip's places.
    std::int32_t stripY = 0;
    DynamicArray<CKarta*> cards;
    DynamicArray<Pozycja> positions; // the cards' start places, by index
    std::int16_t found = 0;          // right cards placed, 0..4
    bool stripPending = true;        // the next DrawStrip computes the first place
    std::int32_t wordGroup = -1;     // the index of the drawn group in the game form's groups

private:
    void MakeCards();
    void DeleteCards();
    CKarta* MakeCard(TPoint at, int word, bool isActive) const;
    bool ValidScanPosition() const;
    CKarta* ScannedCard() const;
};
