#include "CSchemat2_1.h"

#include "CGraf.h"
#include "CKarta.h"
#include "CLudek.h"
#include "Gra.h"
#include "Layout.h"
#include "Random.h"
#include "TCanvas.h"
#include "WordGroupDraw.h"
#include "WordTable.h"

namespace {

constexpr const char* kCardDir = "Data//Res//Kar//Nor//";

} // namespace

CSchemat2_1::CSchemat2_1(TCanvas* screen, TCanvas* background, TCanvas* scene, CLudek* vehicle,
                         CWybor wybor, TfmGry* form)
    : CSuperSchemat(screen, background, scene, vehicle, wybor, form) {
    instruction = "S2_1";
    // The layout is fixed: nothing here draws places, so nothing is drawn again.
    SetUpGuarded(
        false,
        [this] {
            finished = false;
            cards.assign(kCardCount, nullptr);
            // Scan position 0 is the picture, which carries the orange frame then.
            MakeInstructionPicture("mysl", true);
            MakeCards();
        },
        [this] { DeleteCards(); });
}

CSchemat2_1::~CSchemat2_1() {
    DeleteCards();
}

void CSchemat2_1::DeleteCards() {
    for (CKarta* card : cards)
        delete card;
    cards.clear();
}

// ---- Set-up --------------------------------------------------------------------------------

CKarta* CSchemat2_1::MakeCard(int left, int top, int word, bool isActive) const {
    return new CKarta(left, top, screenCanvas, backgroundCanvas, sceneCanvas, wordTable.at(word),
                      kCardDir, form, false, isActive, AddDirtyRect, word);
}

void CSchemat2_1::MakeCards() {
    const DynamicArray<CGrupa>& groups = FormGroups(form);
    const WordGroupDraw drawn = DrawWordGroup(*this, groups);
    wordGroup = drawn.group;
    const CGrupa& group = groups[drawn.group];
    const std::int32_t series = SeriesGroupMask(kSibilantMask);

    int r;
    do
        r = GameRand() % 6;
    while (r == 0);
    target = static_cast<std::int16_t>(r + 3);

    // The row: four more words of the group, side by side; the empty place follows them.
    const DynamicArray<int> row =
        DrawDistinctWords(group.groupWords, series, group.groupHushing, group.groupHissing,
                          group.groupSoft, kRowCards, drawn.model);
    int x = layoutRect.left + DesignLength(63);
    int y = layoutRect.top + DesignLength(376);
    for (int i = 0; i < kRowCards; ++i) {
        cards[i] = MakeCard(x, y, row[i], false);
        x += cards[i]->Width() + DesignLength(10);
    }
    answerX = x;
    answerY = y;

    // The column: the target among four other words, in the order they were drawn.
    const DynamicArray<int> others =
        DrawDistinctWords(group.otherWords, series, group.otherHushing, group.otherHissing,
                          group.otherSoft, kCardCount - kRowCards - 1, -1);
    x = layoutRect.left + DesignLength(813);
    y = layoutRect.top + DesignLength(125);
    int next = 0;
    for (int i = kRowCards; i < kCardCount; ++i) {
        if (i == target) {
            cards[i] = MakeCard(x, y, drawn.model, true);
            targetStartX = x;
            targetStartY = y;
        } else {
            cards[i] = MakeCard(x, y, others[next++], true);
        }
        y += cards[i]->Height() + DesignLength(10);
    }
}

// ---- Display --------------------------------------------------------------------------------

void CSchemat2_1::SetEnabled(bool enabled) {
    for (CKarta* card : cards)
        card->SetEnabled(enabled);
    if (picture)
        picture->SetEnabled(enabled);
}

void CSchemat2_1::Draw() {
    if (picture)
        picture->Draw();
    // The empty place gets the target's yellow frame; the target keeps no frame of its own.
    CKarta* answer = cards[target];
    const TRect home = answer->boardRect;
    answer->MoveCard(answerX, answerY);
    answer->DrawFrame(ramkaYellow);
    answer->MoveCard(home.left, home.top);
    answer->frame = ramkaNone;
    for (CKarta* card : cards)
        card->Draw();
}

void CSchemat2_1::DrawStrip() {}

void CSchemat2_1::Start(DirtyRectProc) {}

void CSchemat2_1::Leave() {}

// ---- Answers --------------------------------------------------------------------------------

bool CSchemat2_1::Choose(int index, bool) {
    // Only active cards are judged: never the row, nor the target once it is in its place.
    if (index < 0 || index >= static_cast<int>(cards.size()) || !cards[index]->active)
        return false;
    CKarta* card = cards[index];
    if (index != target) {
        if (finished)
            return false;
        RegretAnswer(card);
        return false;
    }
    PraiseAnswer();
    card->DrawFrame(ramkaGreen);
    card->active = false;
    const TRect from = card->frameRect;
    card->MoveCard(answerX, answerY);
    MoveFade(from, card->frameRect);
    if (vehicle)
        vehicle->Draw();
    if (finished)
        return false;
    PlayFeedbackSound(true);
    CompleteExercise();
    return true;
}

void CSchemat2_1::Help() {
    if (finished)
        return;
    cards[target]->DrawFrame(ramkaBlue);
    CountHint();
}

void CSchemat2_1::Restart(TObject*) {
    for (CKarta* card : cards)
        card->RemoveFrame();
    StopAutoNext();
    // The target is erased where it stands, the empty place as a rule.
    CKarta* answer = cards[target];
    const TRect area = answer->frameRect;
    for (TCanvas* canvas : {screenCanvas, sceneCanvas})
        if (canvas && backgroundCanvas)
            canvas->CopyRect(area, backgroundCanvas, area);
    AddDirtyRect(new TRect(area));
    answer->MoveCard(targetStartX, targetStartY);
    answer->active = true;
    FinishRestart();
}

TPoint CSchemat2_1::FigureStart(CLudek*) {
    // Right of the bottom card of the column, level with its top.
    const CKarta* bottom = cards[kCardCount - 1];
    return {bottom->boardRect.left + bottom->Width() + DesignLength(20), bottom->boardRect.top};
}

// ---- Vehicle tests ----------------------------------------------------------------------------

HitTestResult CSchemat2_1::HitTest(int dx, int dy) {
    return HitTestItems(BoardItems(cards), dx, dy);
}

NearResult CSchemat2_1::HitTestHere() {
    return HitTestItemsHere(BoardItems(cards));
}

// ---- Scanning: position 0 the picture, then the cards in index order --------------------------

bool CSchemat2_1::ScanStep() {
    // The order is not sorted: the inactive row is passed over, so a cycle visits the picture
    // and the column from the top.
    if (scanOrder.empty() && scanScratch.empty()) {
        scanOrder.push_back(-1);
        for (int i = 0; i < static_cast<int>(cards.size()); ++i)
            scanOrder.push_back(i);
    }
    return StepScan(BoardItems(cards));
}

bool CSchemat2_1::ScanStop() {
    return StopScan(BoardItems(cards));
}

bool CSchemat2_1::PresentScanned() {
    const int index = ScannedItem();
    if (index < 0)
        return false;
    cards[index]->SayCard();
    return true;
}

bool CSchemat2_1::ActivateScanned() {
    return ActivateScannedItem(BoardItems(cards));
}

TRect* CSchemat2_1::ScannedRect() {
    return ScannedItemRect(BoardItems(cards));
}
