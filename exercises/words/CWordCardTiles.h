#pragma once

#include "CSuperSchemat.h"
#include "DynamicArray.h"

#include <cstdint>
#include <functional>

class CKarta;
class CLitCyf;
struct CSlowo;

// A word card and letter tiles: the card of a short word of the series fades into the
// instruction picture "sluch" and answers like it (a click says the instruction, a double click
// restarts); the child picks letter tiles of the play area, the choices, by their indexes. The
// card stops the vehicle and is never an answer.
//
// The scan visits the card at position 0 (entry -1), then the choices by left edge; a choice
// that has been answered keeps its frame and is passed over. What the choices are, how they are
// judged and what stands beside them is the derived class's: it owns the choices and the card,
// makes them in its set-up (through SetUpOnCard and MakeWordCard) and answers the hooks below.
// Main thread only.
class CWordCardTiles : public CSuperSchemat {
public:
    // The choices, the fixed tiles, the card and the picture.
    void SetEnabled(bool enabled) override;
    bool ScanStep() override;
    bool ScanStop() override;
    bool PresentScanned() override;
    bool ActivateScanned() override;
    TRect* ScannedRect() override;
    // The card's fade.
    void Start(DirtyRectProc callback) override;
    // The card shown at once.
    void Leave() override;
    // The card first (it stops the vehicle: index -1, state -1), then the choices, then the
    // fixed tiles, which stop the vehicle like the card.
    HitTestResult HitTest(int dx, int dy) override;
    NearResult HitTestHere() override;
    // A tenth of the vehicle's size and a pixel clear of the card, the choices and the fixed
    // tiles.
    TPoint FigureStart(CLudek* vehicle) override;

    // Random word draws before the table is searched in order.
    static constexpr int kWordDrawTries = 100000;

    CKarta* wordCard = nullptr;

protected:
    CWordCardTiles(TCanvas* screen, TCanvas* background, TCanvas* scene, CLudek* vehicle,
                   CWybor wybor, TfmGry* form, const char* instructionName);

    // The set-up every class runs from its constructor: the instruction picture without a scan
    // frame (position 0 of the scan is the card), then makeItems, again from the picture on
    // when the random placement gives up; discard deletes what an attempt made.
    void SetUpOnCard(const std::function<void()>& makeItems, const std::function<void()>& discard);
    // A word of the series that fits: kWordDrawTries random draws, then the first in table
    // order. CBlad 9 when no word of the table fits.
    int DrawWord(bool (*fits)(const CSlowo&)) const;
    // The card of the word, 16 design units into the picture, hidden until Start.
    void MakeWordCard(const CSlowo& word);
    // The picture, then the card that lies on it.
    void DrawPictureAndCard();
    // Choice index exists and may be chosen.
    bool ChoiceActive(int index) const;

    // The tiles the child chooses among, by index.
    virtual const DynamicArray<CLitCyf*>& Choices() const = 0;
    // Tiles that are never chosen but stand on the board; none here.
    virtual const DynamicArray<CLitCyf*>& FixedTiles() const;

private:
    bool ValidScanPosition() const;
};
