/*
 * Runs a two-column pairing round as a small state machine around selected, which is -1 while
 * nothing is chosen. SetUpPairs has to run first: it places the columns, lets the derived class
 * fill its list, and records startPositions and paired by item index. Choose then selects,
 * deselects, hands a match to TakePair or rejects a wrong item, and pairsDone climbs to
 * kItemCount. Restart rebuilds the same state from startPositions without drawing new items. The
 * scan functions keep a separate cursor, scanPos, over scanOrder and share the frames with the
 * selection, so they put the yellow frame back when they leave the selected item.
 */
#include "CPairGame.h"

#include "CBlad.h"
#include "CButton.h"
#include "CGraf.h"
#include "CLudek.h"
#include "Gra.h"
#include "ItemPresentation.h"
#include "Layout.h"
#include "Random.h"

#include <cassert>

// The item hooks are still pure virtual while this constructor runs, so it makes no items; the
// derived constructor calls SetUpPairs once its own hooks are in force.
CPairGame::CPairGame(TCanvas* screen, TCanvas* background, TCanvas* scene, CLudek* vehicle,
                     CWybor wybor, TfmGry* form, const char* instructionName)
    : CSuperSchemat(screen, background, scene, vehicle, wybor, form) {
    instruction = instructionName;
}

void CPairGame::SetUpPairs(const std::function<void()>& makeItems,
                           const std::function<void()>& discard) {
    // A failed set-up leaves "pomoc" as it found it, for the exercise made in its place.
    const bool helpWasEnabled = form && form->pomocButton && form->pomocButton->Enabled();
    try {
        SetUpGuarded(
            false,
            [&] {
                MakeInstructionPicture("sluch", true);
                SetHelpEnabled(false);
                pairsDone = 0;
                selected = -1;
                const double s = layoutScale;
                leftX = static_cast<int>(layoutRect.left + 190 * s);
                leftY = static_cast<int>(layoutRect.top + 138 * s);
                rightX = static_cast<int>(layoutRect.left + 950 * s);
                rightY = leftY;
                makeItems();
                // Read after makeItems, since the list is filled there. Every entry must be
                // non-null by now, because the loop below dereferences each one.
                const std::vector<CBoardItem*> items = Items();
                startPositions.clear();
                for (const CBoardItem* item : items)
                    startPositions.push_back({item->boardRect.left, item->boardRect.top});
                paired.assign(items.size(), false);
            },
            discard);
    } catch (const CBlad&) {
        // Both lists are indexed like the items, which discard deletes, so they must not outlive
        // them.
        startPositions.clear();
        paired.clear();
        if (form && form->pomocButton && helpWasEnabled)
            SetHelpEnabled(true);
        throw;
    }
}

// The walk makes each draw end on a filled entry without redrawing. With s = 4 and only entry 1
// filled, p goes 3, 4, 0, 1. An entry that follows emptied ones is therefore drawn more often than
// the others.
int CPairGame::DrawPoolEntry(const std::vector<bool>& filled) {
    assert(filled.size() == kColumnLength);
    int s;
    do
        s = GameRand() % 6;
    while (s == 0);
    int p = s - 1;
    for (int step = 0; step < kColumnLength && !filled[p]; ++step)
        p = (p + 1) % kColumnLength;
    assert(filled[p]);
    return p;
}

// firstHeight and top are already in pixels; only gap is scaled. The sum is truncated once: top
// 138, height 90, gap 12.5 at scale 1 give 240.5, so 240.
int CPairGame::NextRowTop(int top, int firstHeight, double gap) {
    return static_cast<int>(firstHeight + gap * layoutScale + top);
}

void CPairGame::SetHelpEnabled(bool enabled) {
    if (!form || !form->pomocButton)
        return;
    form->pomocButton->SetEnabled(enabled);
    form->pomocButton->Draw();
}

bool CPairGame::ValidIndex(int index) const {
    return index >= 0 && index < static_cast<int>(Items().size());
}

void CPairGame::DrawVehicle() {
    if (vehicle)
        vehicle->Draw();
}

// ---- Display ------------------------------------------------------------------------------

void CPairGame::SetEnabled(bool enabled) {
    if (helpOffBeforeEnabling)
        SetHelpEnabled(false);
    for (CBoardItem* item : Items())
        item->SetEnabled(enabled);
    if (picture)
        picture->SetEnabled(enabled);
    // While the exercise is away, "pomoc" serves whatever the game form shows.
    SetHelpEnabled(!enabled || selected >= 0);
}

void CPairGame::Draw() {
    for (CBoardItem* item : Items())
        item->Draw();
    if (picture)
        picture->Draw();
}

void CPairGame::DrawStrip() {}

void CPairGame::Start(DirtyRectProc) {}

void CPairGame::Leave() {}

// ---- Answers ------------------------------------------------------------------------------

bool CPairGame::Choose(int index, bool) {
    if (!ValidIndex(index))
        return false;
    const std::vector<CBoardItem*> items = Items();
    CBoardItem* item = items[index];
    if (selected < 0) {
        // Callers choose only active items; a paired one has nothing left to select.
        if (!item->active)
            return false;
        SetHelpEnabled(true);
        item->DrawFrame(ramkaYellow);
        selected = index;
        RememberSelection(index);
        DrawVehicle();
        return false;
    }
    // Choosing the selected item again drops the selection. It is made active here, so that an
    // item blocked since its selection can be chosen again.
    if (index == selected) {
        SetHelpEnabled(false);
        item->active = true;
        for (CBoardItem* each : items)
            each->RemoveFrame();
        selected = -1;
        DrawVehicle();
        return false;
    }
    // Returns true only when this pair completes the exercise; an earlier right pair returns false
    // just as a wrong item does.
    if (IsPartner(index))
        return TakePair(items, index);
    if (finished)
        return false;
    RegretAnswer(item);
    return false;
}

bool CPairGame::TakePair(const std::vector<CBoardItem*>& items, int index) {
    SetHelpEnabled(false);
    PraiseAnswer();
    for (CBoardItem* each : items)
        each->RemoveFrame();
    items[index]->DrawFrame(ramkaGreen);
    items[selected]->DrawFrame(ramkaGreen);

    // The right-column item goes to the left of its partner, top edges level.
    const int mover = index >= kColumnLength ? index : selected;
    // Whichever item was chosen first, the mover is the right-column one: index 7 with selected 2,
    // and index 2 with selected 7, both give mover 7 and partner 2.
    const int partner = mover == index ? selected : index;
    CBoardItem* moving = items[mover];
    const TRect& beside = items[partner]->boardRect;
    // A copy, because MoveItem changes the item's rectangle and the fade needs the old place as
    // well as the new one.
    const TRect from = moving->frameRect;
    MoveItem(mover, static_cast<int>(beside.left - beside.Width() - 10.0 * layoutScale),
             beside.top);
    MoveFade(from, moving->frameRect);

    // selected must keep its index until this loop has marked both items; it is reset only
    // afterwards.
    for (int i : {index, selected}) {
        items[i]->active = false;
        paired[i] = true;
    }
    selected = -1;
    DrawVehicle();
    pairsDone += 2;
    if (pairsDone < kItemCount)
        return false;
    CompleteExercise();
    return true;
}

void CPairGame::Help() {
    if (selected < 0 || finished)
        return;
    const std::vector<CBoardItem*> items = Items();
    const int first = selected < kColumnLength ? kColumnLength : 0;
    // Only the column opposite the selection is searched, and the first partner found gets the
    // frame. The hint is counted even if none is found.
    for (int i = first; i < first + kColumnLength; ++i) {
        if (IsPartner(i)) {
            items[i]->DrawFrame(ramkaBlue);
            break;
        }
    }
    CountHint();
}

void CPairGame::Restart(TObject*) {
    StopAutoNext();
    SetHelpEnabled(false);
    const std::vector<CBoardItem*> items = Items();
    for (int i = 0; i < static_cast<int>(items.size()); ++i) {
        CBoardItem* item = items[i];
        item->active = true;
        item->RemoveFrame();
        // Erased while the item still has its old place, since MoveItem draws nothing and would
        // leave the old image behind.
        item->Erase();
        MoveItem(i, startPositions[i].x, startPositions[i].y);
    }
    pairsDone = 0;
    selected = -1;
    paired.assign(items.size(), false);
    FinishRestart();
}

// True means this call made the item inactive, so a caller can tell whether there is anything for
// Unblock to undo.
bool CPairGame::Block(int index) {
    if (!ValidIndex(index))
        return false;
    CBoardItem* item = Items()[index];
    if (!item->active)
        return false;
    item->active = false;
    return true;
}

void CPairGame::Unblock(int index) {
    if (ValidIndex(index) && !paired[index])
        Items()[index]->active = true;
}

// The midpoint is taken between the two left edges, not across the gap: with the layout's left at
// 0 and scale 1, 190 + 760 / 2 = 570.
TPoint CPairGame::FigureStart(CLudek*) {
    return {leftX + (rightX - leftX) / 2, layoutRect.top + designHeight / 2};
}

// ---- Vehicle tests ----------------------------------------------------------------------------

HitTestResult CPairGame::HitTest(int dx, int dy) {
    return HitTestItems(Items(), dx, dy);
}

NearResult CPairGame::HitTestHere() {
    return HitTestItemsHere(Items());
}

// ---- Scanning -------------------------------------------------------------------------------

void CPairGame::Unhighlight(const std::vector<CBoardItem*>& items, int position) {
    // Position 0 must be excluded: its entry is -1, which equals selected when nothing is
    // selected, and items[-1] would be read.
    if (position > 0 && position < static_cast<int>(scanOrder.size()) &&
        scanOrder[position] == selected) {
        items[selected]->DrawFrame(ramkaYellow);
        return;
    }
    RemoveHighlight(items, position);
}

bool CPairGame::ScanStep() {
    const std::vector<CBoardItem*> items = Items();
    // Built once, on the first step: -1 for the picture, then the item indexes, so position p
    // holds item p - 1.
    if (scanOrder.empty()) {
        scanOrder.push_back(-1);
        for (int i = 0; i < static_cast<int>(items.size()); ++i)
            scanOrder.push_back(i);
    }
    const int size = static_cast<int>(scanOrder.size());
    auto activeAt = [&](int position) { return items[scanOrder[position]]->active; };
    const int previous = scanPos;
    int next = (previous + 1) % size;
    if (next < 0)
        next = 0;
    // Stopping at 0 ends the search after the last item and keeps activeAt from indexing with the
    // picture's -1. From position 3 with items 3 and 4 inactive, next goes 4, 5, 6, which is item
    // 5.
    while (next != 0 && !activeAt(next))
        next = (next + 1) % size;
    Unhighlight(items, previous);
    scanPos = next;
    if (scanPos == 0) {
        if (picture)
            picture->DrawFrame();
        return false;
    }
    items[scanOrder[scanPos]]->DrawFrame(ramkaOrange);
    // True reports that no active item is left after this one, so the next step returns to the
    // picture.
    for (int later = scanPos + 1; later < size; ++later)
        if (activeAt(later))
            return false;
    return true;
}

bool CPairGame::ScanStop() {
    if (scanPos < 0 || scanPos >= static_cast<int>(scanOrder.size()))
        return false;
    // The frame is taken off before scanPos is reset, because the position says which one to
    // remove.
    Unhighlight(Items(), scanPos);
    scanPos = -1;
    return true;
}

bool CPairGame::PresentScanned() {
    const int index = ScannedItem();
    if (index < 0)
        return false;
    PresentItem(index);
    return true;
}

bool CPairGame::ActivateScanned() {
    return ActivateScannedItem(Items());
}

TRect* CPairGame::ScannedRect() {
    return ScannedItemRect(Items());
}
