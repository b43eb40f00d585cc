#pragma once

#include "CSuperSchemat.h"
#include "DynamicArray.h"

#include <cstdint>

class CKarta;

// The card that completes a row: four word cards of one word group lie in a row that ends in an
// empty place marked yellow; a column of five cards stands at the right. One of them, the
// target, belongs with the row (one more word of the group at level II, the group's category
// word at level III); the other four are the group's other words. The target chosen glides
// into the empty place and completes the exercise. Instruction "S2_1", picture "mysl".
//
// Cards: 0..3 the row, left to right (never active); 4..8 the column, top to bottom, the target
// among them. The exercise owns them. Main thread only.
class CSchemat2_1 : public CSuperSchemat {
public:
    // Draws the group from form->groups and lays the cards out. CBlad 1 when a picture is
    // missing, CBlad 9 when no group of the course serves the settings.
    CSchemat2_1(TCanvas* screen, TCanvas* background, TCanvas* scene, CLudek* vehicle, CWybor wybor,
                TfmGry* form);
    ~CSchemat2_1() override;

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

    static constexpr int kCardCount = 9;
    static constexpr int kRowCards = 4;

    DynamicArray<CKarta*> cards;
    std::int32_t targetStartX = 0; // the target's place in the column (left, top)
    std::int32_t targetStartY = 0;
    std::int32_t answerX = 0; // the empty place at the end of the row (left, top)
    std::int32_t answerY = 0;
    std::int16_t target = 4;     // index of the target card, 4..8
    std::int32_t wordGroup = -1; // the index of the drawn group in the game form's groups

private:
    void MakeCards();
    void DeleteCards();
    CKarta* MakeCard(int left, int top, int word, bool isActive) const;
};
