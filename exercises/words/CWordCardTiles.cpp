/*
 * Runs the board of an exercise in which a word card lies on the instruction picture and the child
 * picks letter tiles. Set-up makes the picture first and then lets the derived class build the
 * card and the tiles; afterwards drawing, enabling, hit tests and scanning ask Choices() and
 * FixedTiles() for the tiles each time. A choice is known by its index in Choices(), while -1
 * stands for the card or a blocking tile. Start, Leave and the scan use wordCard without a null
 * check, so MakeWordCard has to run before them.
 */
#include "CWordCardTiles.h"

#include "CBlad.h"
#include "CGraf.h"
#include "CKarta.h"
#include "CLitCyf.h"
#include "CLudek.h"
#include "CSlowo.h"
#include "Gra.h"
#include "Layout.h"
#include "Random.h"
#include "WordTable.h"

#include <vector>

namespace {

constexpr const char* kCardDir = "Data//Res//Kar//Nor//";

} // namespace

CWordCardTiles::CWordCardTiles(TCanvas* screen, TCanvas* background, TCanvas* scene,
                               CLudek* vehicle, CWybor wybor, TfmGry* form,
                               const char* instructionName)
    : CSuperSchemat(screen, background, scene, vehicle, wybor, form) {
    instruction = instructionName;
}

// ---- Set-up --------------------------------------------------------------------------------

void CWordCardTiles::SetUpOnCard(const std::function<void()>& makeItems,
                                 const std::function<void()>& discard) {
    SetUpGuarded(
        true,
        [&] {
            // These steps belong to the attempt that may be repeated: every attempt clears
            // finished and has a picture before makeItems runs, because MakeWordCard places the
            // card by picture->screenRect.
            finished = false;
            MakeInstructionPicture("sluch", false);
            makeItems();
        },
        discard);
}

int CWordCardTiles::DrawWord(bool (*fits)(const CSlowo&)) const {
    const std::int32_t series = SeriesGroupMask(kSibilantMask);
    auto usable = [series, fits](int w) {
        // One shared bit is enough: the word needs a sound of the series, not all of them.
        return (wordTable[w].flags & series) != 0 && fits(wordTable[w]);
    };
    for (int tries = 0; tries < kWordDrawTries; ++tries) {
        const int w = GameRand() % kWordCount;
        if (usable(w))
            return w;
    }
    // Random draws can miss a rare word, so only this full pass decides that no word fits and the
    // throw below is due.
    for (int w = 0; w < kWordCount; ++w)
        if (usable(w))
            return w;
    throw CBlad(9, kZaMaloSlow);
}

void CWordCardTiles::MakeWordCard(const CSlowo& word) {
    // The card's corner is taken from the picture's, so the two stay together wherever the picture
    // stands. The pointer is overwritten on each call; an earlier card must have been deleted by
    // then.
    wordCard =
        new CKarta(picture->screenRect.left + DesignLength(16),
                   picture->screenRect.top + DesignLength(16), screenCanvas, backgroundCanvas,
                   sceneCanvas, word, kCardDir, form, false, true, AddDirtyRect, 0);
    wordCard->SetVisible(false);
    // The card answers like the picture it lies on.
    wordCard->OnClick = [this](TObject*) { SayInstruction(); };
    wordCard->OnDblClick = [this](TObject* sender) { Restart(sender); };
}

const DynamicArray<CLitCyf*>& CWordCardTiles::FixedTiles() const {
    // Static because a reference is returned; a local list would be gone before the caller read
    // it.
    static const DynamicArray<CLitCyf*> none;
    return none;
}

bool CWordCardTiles::ChoiceActive(int index) const {
    const DynamicArray<CLitCyf*>& choices = Choices();
    // The range test comes first, so the card's entry -1 gives false instead of indexing the list.
    return index >= 0 && index < static_cast<int>(choices.size()) && choices[index]->active;
}

// ---- Display --------------------------------------------------------------------------------

void CWordCardTiles::SetEnabled(bool enabled) {
    for (CLitCyf* choice : Choices())
        choice->SetEnabled(enabled);
    for (CLitCyf* tile : FixedTiles())
        tile->SetEnabled(enabled);
    if (wordCard)
        wordCard->SetEnabled(enabled);
    if (picture)
        picture->SetEnabled(enabled);
}

void CWordCardTiles::DrawPictureAndCard() {
    if (picture)
        picture->Draw();
    // The card lies on the picture.
    if (wordCard)
        wordCard->Draw();
}

void CWordCardTiles::Start(DirtyRectProc callback) {
    fadeThread = wordCard->StartCardFade(callback);
}

void CWordCardTiles::Leave() {
    wordCard->SetVisible(true);
}

TPoint CWordCardTiles::FigureStart(CLudek* placed) {
    // The picture itself is not added to the list, only the card that lies on it.
    std::vector<TRect> items;
    if (wordCard)
        items.push_back(wordCard->boardRect);
    for (const CLitCyf* choice : Choices())
        items.push_back(choice->boardRect);
    for (const CLitCyf* tile : FixedTiles())
        items.push_back(tile->boardRect);
    return RandomVehicleCornerWithMargin(placed, items, kFigureStartTries);
}

// ---- Vehicle tests ----------------------------------------------------------------------------

HitTestResult CWordCardTiles::HitTest(int dx, int dy) {
    if (!vehicle)
        return {};
    // The card stops the vehicle, shown or not.
    vehicle->Offset(dx, dy);
    const bool onCard = wordCard && vehicle->TouchesCard(wordCard);
    // The offset is undone before HitTestItems, which receives the same dx and dy; otherwise the
    // step would count twice. The vehicle thus ends where it began, whatever the result.
    vehicle->Offset(-dx, -dy);
    if (onCard)
        return {-1, -1};
    // Choices come before fixed tiles, so a step that touches both reports the choice.
    const HitTestResult onChoice = HitTestItems(BoardItems(Choices()), dx, dy);
    if (onChoice.state != 0)
        return onChoice;
    // Only the fact of a hit is kept. The index of a fixed tile must not get out, since callers
    // would take it for an index into Choices().
    const bool onFixed = HitTestItems(BoardItems(FixedTiles()), dx, dy).state != 0;
    return onFixed ? HitTestResult{-1, -1} : HitTestResult{};
}

NearResult CWordCardTiles::HitTestHere() {
    return HitTestItemsHere(BoardItems(Choices()));
}

// ---- Scanning: position 0 is the card (-1), then the choices by left edge ---------------------

bool CWordCardTiles::ValidScanPosition() const {
    return scanPos >= 0 && scanPos < static_cast<int>(scanOrder.size());
}

bool CWordCardTiles::ScanStep() {
    const DynamicArray<CLitCyf*>& choices = Choices();
    // The order is built once, on the first step. Choices with left edges 300, 100 and 200 give
    // the entries -1, 1, 2, 0.
    if (scanOrder.empty() && scanScratch.empty()) {
        scanOrder.push_back(-1);
        for (int i = 0; i < static_cast<int>(choices.size()); ++i)
            scanScratch.push_back(i);
        AppendScratchByLeftEdge(choices);
    }
    auto item = [this, &choices](int entry) -> CBoardItem* {
        return entry < 0 ? static_cast<CBoardItem*>(wordCard) : choices[entry];
    };
    // An answered choice keeps its frame; the card loses its highlight always.
    return StepModelScan([this](int entry) { return ChoiceActive(entry); },
                         [item](int entry) { item(entry)->RemoveFrame(); },
                         [item](int entry) { item(entry)->DrawFrame(ramkaOrange); });
}

bool CWordCardTiles::ScanStop() {
    return StopModelScan([this](int entry) { return ChoiceActive(entry); },
                         [this](int entry) {
                             if (entry < 0)
                                 wordCard->RemoveFrame();
                             else
                                 Choices()[entry]->RemoveFrame();
                         });
}

bool CWordCardTiles::PresentScanned() {
    if (!ValidScanPosition())
        return false;
    // The card is handled first because its entry -1 must not reach Choices() as an index.
    if (scanPos == 0)
        wordCard->SayCard();
    else
        Choices()[scanOrder[scanPos]]->SayTile();
    return true;
}

bool CWordCardTiles::ActivateScanned() {
    if (!ValidScanPosition())
        return false;
    if (scanPos == 0) {
        if (wordCard->OnClick)
            wordCard->OnClick(wordCard);
        // False even though the handler has run: the card is never an answer.
        return false;
    }
    const int index = scanOrder[scanPos];
    if (!ChoiceActive(index))
        return false;
    return Choose(index, false);
}

TRect* CWordCardTiles::ScannedRect() {
    const int index = ScannedItem();
    if (!ChoiceActive(index))
        return nullptr;
    const CLitCyf* choice = Choices()[index];
    // Nothing here keeps the rectangle, so the caller has to delete it.
    return new TRect(Bounds(choice->Left(), choice->Top(), choice->Width(), choice->Height()));
}
