/*
 * Builds nine cards from one drawn word group, judges the chosen ones and lines the right ones up
 * on a strip. MakeCards fixes an index layout that the rest relies on: 0 the model, 1 to 4 right,
 * 5 to 8 wrong, so Choose can judge by index alone. A card's active flag says whether it is still
 * open to an answer, and both Choose and the scanning methods read it. DrawStrip has to run before
 * the first Choose and again after Restart, because it computes the first place on the strip.
 */
#include "CSchemat3_11.h"

#include "CGraf.h"
#include "CKarta.h"
#include "CLudek.h"
#include "Gra.h"
#include "Layout.h"
#include "Random.h"
#include "WordGroupDraw.h"
#include "WordTable.h"

#include <vector>

namespace {

constexpr const char* kCardDir = "Data//Res//Kar//Nor//";

} // namespace

CSchemat3_11::CSchemat3_11(TCanvas* screen, TCanvas* background, TCanvas* scene, CLudek* vehicle,
                           CWybor wybor, TfmGry* form)
    : CSuperSchemat(screen, background, scene, vehicle, wybor, form) {
    instruction = "S3_11";
    SetUpGuarded(
        true,
        [this] {
            // The set-up may run more than once, so it resets each field it depends on instead of
            // relying on the initial values.
            finished = false;
            found = 0;
            // Must be set before MakeCards, since RandomFreePosition takes its lower limit from
            // it.
            stripY = layoutRect.top + designHeight - DesignLength(100);
            stripPending = true;
            // Null entries let DeleteCards run after a set-up that stopped halfway, and let
            // RandomFreePosition skip cards not made yet.
            cards.assign(kCardCount, nullptr);
            positions.assign(kCardCount, Pozycja{});
            // MakeCards places the model by the picture's rectangle, so the picture has to exist
            // first.
            MakeInstructionPicture("mysl", false);
            MakeCards();
        },
        [this] { DeleteCards(); });
}

CSchemat3_11::~CSchemat3_11() {
    DeleteCards();
}

void CSchemat3_11::DeleteCards() {
    for (CKarta* card : cards)
        delete card;
    cards.clear();
    positions.clear();
}

// ---- Set-up --------------------------------------------------------------------------------

CKarta* CSchemat3_11::MakeCard(TPoint at, int word, bool isActive) const {
    return new CKarta(at.x, at.y, screenCanvas, backgroundCanvas, sceneCanvas, wordTable.at(word),
                      kCardDir, form, false, isActive, AddDirtyRect, word);
}

void CSchemat3_11::MakeCards() {
    const DynamicArray<CGrupa>& groups = FormGroups(form);
    const WordGroupDraw drawn = DrawWordGroup(*this, groups);
    wordGroup = drawn.group;
    const CGrupa& group = groups[drawn.group];
    const std::int32_t series = SeriesGroupMask(kSibilantMask);

    // The model is made before the scattered cards, so that its rectangle already counts when
    // their places are drawn.
    CKarta* model =
        MakeCard({picture->screenRect.left + DesignLength(16), picture->screenRect.top + DesignLength(16)},
                 drawn.model, false);
    cards[0] = model;
    // Hidden until Start fades it in or Leave shows it.
    model->SetVisible(false);
    // The model answers like the picture it lies on.
    model->OnClick = [this](TObject*) { SayInstruction(); };
    model->OnDblClick = [this](TObject* sender) { Restart(sender); };

    const DynamicArray<int> members =
        DrawDistinctWords(group.groupWords, series, group.groupHushing, group.groupHissing,
                          group.groupSoft, kRightCards, drawn.model);
    // Card j takes members[j - 1], so card 4 gets members[3]. The place is drawn before the card
    // exists and is therefore tested against lower indexes only.
    for (int j = 1; j <= kRightCards; ++j) {
        const TPoint at = RandomFreePosition(j);
        cards[j] = MakeCard(at, members[j - 1], true);
    }
    const DynamicArray<int> others =
        DrawDistinctWords(group.otherWords, series, group.otherHushing, group.otherHissing,
                          group.otherSoft, kCardCount - 1 - kRightCards, -1);
    // Wrong cards begin at index 5: card 5 takes others[0] and card 8 takes others[3].
    for (int k = kRightCards + 1; k < kCardCount; ++k) {
        const TPoint at = RandomFreePosition(k);
        cards[k] = MakeCard(at, others[k - kRightCards - 1], true);
    }

    // Recorded once all the cards stand, because Restart moves each card back to its entry here.
    for (int i = 0; i < kCardCount; ++i)
        positions[i] = {cards[i]->boardRect.left, cards[i]->boardRect.top};
}

TPoint CSchemat3_11::RandomFreePosition(int index) const {
    std::vector<TRect> earlier;
    for (int k = 0; k < index && k < static_cast<int>(cards.size()); ++k)
        if (cards[k])
            earlier.push_back(cards[k]->boardRect);
    // The comparison below is strict: with layoutScale 1 and stripY 668 the limit is 558, so 557
    // is the largest y accepted.
    const double lowest = stripY - 110.0 * layoutScale;
    return DrawFreePosition(
        index, 110, [&](int x, int y) { return y < lowest && ClearOfAll(x, y, earlier, 0.8); });
}

// ---- Display --------------------------------------------------------------------------------

void CSchemat3_11::SetEnabled(bool enabled) {
    for (CKarta* card : cards)
        card->SetEnabled(enabled);
    if (picture)
        picture->SetEnabled(enabled);
}

void CSchemat3_11::Draw() {
    // The picture first: the model lies on it.
    if (picture)
        picture->Draw();
    for (CKarta* card : cards)
        card->Draw();
}

void CSchemat3_11::DrawStrip() {
    // The left end's width fixes where the first place is.
    const int leftWidth = StripPieceSize("lewo").cx;
    const int x = layoutRect.left + DesignLength(300);
    const int y = picture ? picture->screenRect.top : layoutRect.top;
    // Only the first call after set-up or Restart computes the place. Later redraws must leave
    // stripX alone, since Choose has moved it past the cards already placed.
    if (stripPending) {
        stripX = x + leftWidth + DesignLength(8);
        // From here on stripY is the top of the strip's places and no longer the set-up limit.
        stripY = y + DesignLength(15);
        stripPending = false;
    }
    DrawStripAt(x, y, kRightCards);
}

void CSchemat3_11::Start(DirtyRectProc callback) {
    fadeThread = cards[0]->StartCardFade(callback);
}

void CSchemat3_11::Leave() {
    // Shows the model directly, without depending on the fade.
    cards[0]->SetVisible(true);
}

// ---- Answers --------------------------------------------------------------------------------

bool CSchemat3_11::Choose(int index, bool) {
    // Only active cards are judged: the model never is, and a card on the strip not again.
    if (index < 0 || index >= static_cast<int>(cards.size()) || !cards[index]->active)
        return false;
    CKarta* card = cards[index];
    // Index 4 is the last right card and 5 the first wrong one. The model, index 0, was already
    // turned away as inactive.
    if (index > kRightCards) {
        if (finished)
            return false;
        RegretAnswer(card);
        return false;
    }
    PraiseAnswer();
    // The green frame travels with the card and stays on it in the strip.
    card->DrawFrame(ramkaGreen);
    // Cleared so that the same card cannot be chosen twice and raise found twice.
    card->active = false;
    // A copy taken before the move, because MoveFade needs both the old and the new rectangle.
    const TRect from = card->frameRect;
    card->MoveCard(stripX, stripY);
    MoveFade(from, card->frameRect);
    if (vehicle)
        vehicle->Draw();
    ++found;
    // The next place depends on this card's own width: at scale 1, a card 100 wide placed at 400
    // moves stripX to 525.
    stripX += card->Width() + DesignLength(25);
    // The first three right cards return false; only the one that brings found to 4 completes the
    // exercise and returns true.
    if (!finished && found >= kRightCards) {
        PlayFeedbackSound(true);
        CompleteExercise();
        return true;
    }
    return false;
}

void CSchemat3_11::Help() {
    if (finished)
        return;
    // Marks the lowest-numbered right card not yet placed, then stops, so one call gives away one
    // answer.
    for (int i = 1; i <= kRightCards; ++i) {
        if (cards[i]->active) {
            cards[i]->DrawFrame(ramkaBlue);
            break;
        }
    }
    CountHint();
}

void CSchemat3_11::Restart(TObject*) {
    StopAutoNext();
    for (int i = 0; i < static_cast<int>(cards.size()); ++i) {
        CKarta* card = cards[i];
        // The model stays inactive, and keeps its visibility.
        if (i > 0)
            card->active = true;
        // Frame and card are removed at the current place before the move; after MoveCard the old
        // place would no longer be known here.
        card->RemoveFrame();
        card->Erase();
        card->MoveCard(positions[i].x, positions[i].y);
    }
    found = 0;
    // Makes the next DrawStrip bring stripX back to the first place.
    stripPending = true;
    FinishRestart();
}

TPoint CSchemat3_11::FigureStart(CLudek* placed) {
    std::vector<TRect> items;
    for (const CKarta* card : cards)
        items.push_back(card->boardRect);
    // A tenth of the vehicle's size and a pixel clear of every card, the model included.
    return RandomVehicleCornerWithMargin(placed, items, kFigureStartTries);
}

// ---- Vehicle tests ----------------------------------------------------------------------------

HitTestResult CSchemat3_11::HitTest(int dx, int dy) {
    return HitTestItems(BoardItems(cards), dx, dy);
}

NearResult CSchemat3_11::HitTestHere() {
    return HitTestItemsHere(BoardItems(cards));
}

// ---- Scanning: position 0 is the model card, then cards 1..8 by left edge ----------------------

bool CSchemat3_11::ValidScanPosition() const {
    return scanPos >= 0 && scanPos < static_cast<int>(scanOrder.size());
}

CKarta* CSchemat3_11::ScannedCard() const {
    // scanPos is a position in scanOrder, and the value stored there is the card index; the two
    // differ once the cards are sorted.
    return ValidScanPosition() ? cards[scanOrder[scanPos]] : nullptr;
}

bool CSchemat3_11::ScanStep() {
    // Built only while both lists are empty. The model goes straight into the order to stay first,
    // while the others pass through scanScratch to be sorted.
    if (scanOrder.empty() && scanScratch.empty()) {
        scanOrder.push_back(0);
        for (int i = 1; i < static_cast<int>(cards.size()); ++i)
            scanScratch.push_back(i);
        AppendScratchByLeftEdge(cards);
    }
    // A card on the strip keeps its green frame; the model loses its highlight always.
    return StepModelScan([this](int index) { return cards[index]->active; },
                         [this](int index) { cards[index]->RemoveFrame(); },
                         [this](int index) { cards[index]->DrawFrame(ramkaOrange); });
}

bool CSchemat3_11::ScanStop() {
    return StopModelScan([this](int index) { return cards[index]->active; },
                         [this](int index) { cards[index]->RemoveFrame(); });
}

bool CSchemat3_11::PresentScanned() {
    CKarta* card = ScannedCard();
    if (!card)
        return false;
    card->SayCard();
    return true;
}

bool CSchemat3_11::ActivateScanned() {
    CKarta* card = ScannedCard();
    if (!card)
        return false;
    // Selecting the model runs its click handler, which says the instruction. It is no answer, so
    // the result is false.
    if (scanPos == 0) {
        if (card->OnClick)
            card->OnClick(card);
        return false;
    }
    if (!card->active)
        return false;
    // Choose wants the card index: with scanOrder 0, 7, 2 and scanPos 1, card 7 is judged.
    return Choose(scanOrder[scanPos], false);
}

TRect* CSchemat3_11::ScannedRect() {
    CKarta* card = ScannedCard();
    if (!card || scanPos == 0 || !card->active)
        return nullptr;
    // A new rectangle on each call; nothing here keeps the pointer, so releasing it falls to the
    // caller.
    return new TRect(Bounds(card->Left(), card->Top(), card->Width(), card->Height()));
}
