#pragma once

#include "CSuperSchemat.h"
#include "DynamicArray.h"

#include <cstdint>
#include <functional>
#include <vector>

class CKarta;
class CLitCyf;
struct CSlowo;

// Cards and letters of one sound: a model fades in on the instruction picture "mysl", eight
// items lie scattered in the play area, and the child carries the four that go with the model
// into the strip along the bottom; the fourth completes the exercise. Three variants, drawn at
// construction and kept by Restart:
// - same word (level code 1, instruction "S17"): a model word card; four cards of the same
//   word, four of words whose practised sound differs from the model's;
// - word and letters (level code 2, "S171"): a model word card; four tiles of the letter of
//   its sound as the word writes it, four of other sounds;
// - letter and words (level code 2, "S172"): a red model letter; four cards of words holding
//   its sound in either spelling, four of words of the series that do not.
//
// Exactly one of cards and tiles holds items: 0..3 the wrong ones, 4..7 the right ones. The
// model is in neither list and is never chosen. The exercise owns every item. Main thread only.
class CSchemat17 : public CSuperSchemat {
public:
    // The set-up draws its variant from wybor.poziom: 2 gives one of the level-2 variants,
    // any other code the same-word variant. CBlad 1 when a picture is missing; a placement
    // that gives up starts the whole set-up again.
    CSchemat17(TCanvas* screen, TCanvas* background, TCanvas* scene, CLudek* vehicle, CWybor wybor,
               TfmGry* form);
    ~CSchemat17() override;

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

    // The three set-ups; each gives its list eight items and their start positions.
    void BuildSameWordTask();
    void BuildWordLetterTask();
    void BuildLetterWordTask();

    // A random place (left, top) for item index 0..7: inside the play area less 100 design
    // units on the right and bottom, in quarter index % 4 + 1, clear by 0.8 vehicle sizes of
    // the model and of every earlier item. CBlad 3 at the placement's try limit.
    TPoint RandomFreePosition(int index) const;

    // The word-flag bit of a sibilant code; both spellings of a sound share it. 0 for any
    // code that is not a sibilant.
    static std::int32_t PhonemeMask(int code);

    // Scan entries: 1 the model tile, 2 the model card, 1000 + i card i, 2000 + i tile i.
    static constexpr int kModelTileEntry = 1;
    static constexpr int kModelCardEntry = 2;
    static constexpr int kCardEntry = 1000;
    static constexpr int kTileEntry = 2000;
    // Whether the entry's item may be chosen; false for the models and unknown entries.
    bool IsEntryActive(int entry) const;
    void UnframeEntry(int entry);
    void FrameEntry(int entry, std::int16_t colour);
    // The entry's enlargement and sound.
    void SayEntry(int entry);
    // The entry's left edge; 0 for an unknown entry.
    int EntryLeft(int entry) const;

    static constexpr int kItemCount = 8;
    static constexpr int kRightItems = 4;

    std::int32_t level = 0;       // the level code the exercise was made with
    std::int32_t stripX = 0;      // left edge of the strip's next free place
    std::int32_t stripY = 0;      // top edge of the strip's places
    bool stripPending = true;     // the next DrawStrip recomputes the first place
    std::int16_t found = 0;       // right items placed, 0..4
    CLitCyf* modelTile = nullptr; // the model of the letter-and-words variant
    CKarta* modelCard = nullptr;  // the model of the other two variants
    DynamicArray<CKarta*> cards;
    DynamicArray<Pozycja> cardPositions;
    DynamicArray<CLitCyf*> tiles;
    DynamicArray<Pozycja> tilePositions;

private:
    void SetUp();
    void DeleteItems();
    // The item of a scan entry (the models included); null for an unknown entry.
    CBoardItem* EntryItem(int entry) const;
    // The model, the card when there is one.
    CBoardItem* Model() const;
    // The variant's one list.
    std::vector<CBoardItem*> Items() const;
    // Whether item index of the variant's list goes with the model (its active flag aside).
    bool MatchesModel(int index) const;
    // A model hidden until Start, answering like the picture it lies on.
    void WireModel(CBoardItem* model);
    // A random word number of the table, drawn again until accept takes it and no card of
    // earlier shows the same word.
    int DrawWord(const std::function<bool(const CSlowo&)>& accept,
                 const std::vector<int>& earlier) const;
    CKarta* MakeCard(TPoint at, int word, bool isActive);
    CLitCyf* MakeTile(TPoint at, const AnsiString& name, int value, bool isActive);
    // The model card at picture corner + offset design units, hidden; its word number.
    int MakeModelCard(double offset);
    void StorePositions();
    bool ValidScanPosition() const;
    int ScannedEntry() const;
};
