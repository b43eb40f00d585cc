/*
 * Runs the life of one exercise on screen: picking its background, composing the three canvases,
 * placing things at random, scanning, scoring and fading an answered item to its new place.
 * Pictures are built up in the background canvas, copied to the screen and scene canvases, and
 * changed areas are reported as dirty rectangles. FirstShow shows the exercise, SuspendScheme and
 * ResumeScheme take it off and bring it back, and FinishRestart opens a new attempt. The scan
 * methods share scanOrder and scanPos, where -1 means no scan and 0 means the instruction picture.
 * Loading failures leave as CBlad codes.
 */
#include "CSuperSchemat.h"

#include "CBlad.h"
#include "CGraf.h"
#include "CKarta.h"
#include "CLitCyf.h"
#include "CLudek.h"
#include "CSynchLoop.h"
#include "CTransBitmap.h"
#include "CWatek.h"
#include "CWynik.h"
#include "Files.h"
#include "Gra.h"
#include "Layout.h"
#include "Random.h"
#include "Sound.h"
#include "TileSoundName.h"
#include "TBitmap.h"
#include "TCanvas.h"
#include "TJPEGImage.h"
#include "TTimer.h"

#include <cstdlib>
#include <exception>
#include <memory>
#include <stdexcept>

// Number of exercises in the current run that have taken lastBackground, 1 to 3 once something is
// drawn.
std::int32_t CSuperSchemat::backgroundRunCount = 0;
// Starts at 0, which is no picture number, so the first draw accepts whatever comes.
std::int32_t CSuperSchemat::lastBackground = 0;

namespace {

void Report(const TRect& area) {
    // The caller's rectangle may be a local, so a heap copy is handed over; it is not freed here.
    AddDirtyRect(new TRect(area));
}

// Copies one rectangle between two canvases of the same geometry.
void CopyArea(TCanvas* to, TCanvas* from, const TRect& area) {
    if (to && from)
        to->CopyRect(area, from, area);
}

} // namespace

CSuperSchemat::CSuperSchemat(TCanvas* screen, TCanvas* background, TCanvas* scene, CLudek* vehicle,
                             CWybor wybor, TfmGry* form)
    : vehicle(vehicle), screenCanvas(screen), backgroundCanvas(background), sceneCanvas(scene),
      wybor(wybor), form(form) {
    // The play area has to be known before anything is placed, since the placement methods test
    // against it.
    PlayAreaRect();
    finished = false;
    stat.StartTiming(true);
    // With -1 the first AdvanceScan step lands on (-1 + 1) % size = 0, the instruction picture.
    scanPos = -1;
    // Three exercises in a row share one background. If 2 is drawn, the count is 1; the next two
    // constructions reuse 2 and raise it to 2 and 3; the fourth finds 3 and draws again. The count
    // moves at construction, whether or not the exercise is ever shown.
    if (backgroundRunCount == 1 || backgroundRunCount == 2) {
        ++backgroundRunCount;
        this->background = lastBackground;
    } else {
        int drawn;
        // Repeats until the number differs from the last one, so two neighbouring runs look
        // different.
        do
            drawn = GameRand() % 3 + 1;
        while (drawn == lastBackground);
        lastBackground = drawn;
        this->background = drawn;
        backgroundRunCount = 1;
    }
}

CSuperSchemat::~CSuperSchemat() {
    // The picture is owned here. Its handlers capture this object, so it must not outlive the
    // exercise.
    delete picture;
    picture = nullptr;
}

void CSuperSchemat::DrawPicture() {
    if (picture)
        picture->DrawBackground();
}

void CSuperSchemat::Unblock(int) {}

bool CSuperSchemat::Block(int) {
    return false;
}

// ---- Display -----------------------------------------------------------------------------

void CSuperSchemat::LoadBackground(TBitmap* backgroundBitmap) {
    // Background 2 gives Data\Res\t2, then the size suffix, then .xji; the content is read as a
    // JPEG in spite of the extension.
    const AnsiString name = "Data\\Res\\t" + IntToStr(background) + SizeSuffix() + ".xji";
    TJPEGImage jpeg;
    jpeg.LoadFromFile(name);
    TBitmap decoded;
    decoded.Assign(&jpeg);
    // The source is designRect and the target layoutRect, so the copy also scales the picture to
    // the current layout.
    backgroundBitmap->Canvas()->CopyRect(layoutRect, decoded.Canvas(), designRect);
}

void CSuperSchemat::ComposeScreen(TBitmap* backgroundBitmap, TBitmap* screenBitmap,
                                  TBitmap* sceneBitmap, bool enable) {
    // The picture goes into the background buffer only, so it may come before the sizing.
    DrawPicture();
    // Both buffers must have the background's size before the copies below, which use the same
    // rectangle on both sides.
    screenBitmap->SetSize(backgroundBitmap->Width(), backgroundBitmap->Height());
    sceneBitmap->SetSize(backgroundBitmap->Width(), backgroundBitmap->Height());
    CopyArea(screenBitmap->Canvas(), backgroundBitmap->Canvas(), screenRect);
    CopyArea(sceneBitmap->Canvas(), backgroundBitmap->Canvas(), screenRect);
    // Set on the way back from SuspendScheme; a first show passes false and leaves the enabled
    // state alone.
    if (enable)
        SetEnabled(true);
    // The strip and the items go on top of the fresh background copies, so they have to follow
    // them.
    DrawStrip();
    Draw();
    if (form && form->wynik)
        form->wynik->DrawScore();
    // One report for the whole screen, made once everything is drawn.
    Report(screenRect);
}

TRect CSuperSchemat::FirstShow(TBitmap* backgroundBitmap, TBitmap* screenBitmap,
                               TBitmap* sceneBitmap) {
    try {
        LoadBackground(backgroundBitmap);
        ComposeScreen(backgroundBitmap, screenBitmap, sceneBitmap, false);
    } catch (const std::exception&) {
        // Whatever failed inside, even a CBlad with another code, leaves here as code 1.
        throw CBlad(1, kBrakZasobow);
    }
    // The constructor has already turned timing on, so this changes nothing unless it was turned
    // off in between.
    stat.StartTiming(true);
    return playArea;
}

void CSuperSchemat::SuspendScheme(CLudek* leaving) {
    // The seconds so far go to the current attempt; the time until ResumeScheme is not counted.
    stat.StartTiming(false);
    // The place is kept for ResumeScheme. With a null vehicle the earlier saved rectangle stays.
    if (leaving)
        savedVehicleRect = leaving->rect;
    SetEnabled(false);
}

TRect CSuperSchemat::ResumeScheme(TBitmap* backgroundBitmap, TBitmap* screenBitmap,
                                  TBitmap* sceneBitmap, CLudek* returning) {
    try {
        LoadBackground(backgroundBitmap);
        // The saved place is put back before composing, so that the drawing code already finds the
        // vehicle where it was left.
        if (returning)
            returning->rect = savedVehicleRect;
        ComposeScreen(backgroundBitmap, screenBitmap, sceneBitmap, true);
    } catch (const std::exception&) {
        throw CBlad(1, kBrakZasobow);
    }
    // A solved exercise keeps its time: nothing more can happen in it.
    if (!finished)
        stat.StartTiming(true);
    return playArea;
}

// ---- Construction pattern ------------------------------------------------------------------

void CSuperSchemat::MakeInstructionPicture(const AnsiString& name, bool withScanFrame) {
    // The old pointer is overwritten without a delete, so picture must be null on entry;
    // SetUpGuarded sees to that between attempts.
    picture = new CGraf(screenCanvas, backgroundCanvas, sceneCanvas, form, AddDirtyRect);
    picture->Load("Data\\Res\\", name);
    // Stands 38 design units in from the left, its lower edge on the layout's bottom. With top 0,
    // designHeight 768 and a picture 100 high, it starts at y = 668. The picture must be loaded
    // first, as its height is used.
    picture->SetPosition(static_cast<int>(layoutRect.left + 38.0 * layoutScale),
                         layoutRect.top + designHeight - picture->Height());
    picture->SetVisible(true);
    picture->OnDblClick = [this](TObject* sender) { Restart(sender); };
    // ActivateScannedItem calls this same handler when the scan stands on position 0.
    picture->OnClick = [this](TObject*) { SayInstruction(); };
    if (withScanFrame)
        CGraf::LoadFrame();
}

void CSuperSchemat::SetUpGuarded(bool retryPlacement, const std::function<void()>& setUp,
                                 const std::function<void()>& discard) {
    // A retry is made for code 3 alone, which DrawFreePosition throws when the random places run
    // out, and only if retryPlacement is set. setUp must report its failures as CBlad: other
    // exception types pass straight through, without discard.
    for (int attempt = 1;; ++attempt) {
        try {
            setUp();
            return;
        } catch (const CBlad& error) {
            // Runs before a rethrow as well as before a retry, so discard must cope with a set-up
            // that stopped halfway.
            if (discard)
                discard();
            // Nulled after the delete because the next attempt and the destructor use the pointer
            // again.
            delete picture;
            picture = nullptr;
            // Data that leave no room for the items fail every attempt: after the bound the
            // code 3 goes on to the factory.
            if (!retryPlacement || error.code != 3 || attempt >= kSetUpAttempts)
                throw;
        }
    }
}

void CSuperSchemat::DrawStripAt(int x, int y, int middleCount) {
    // All three pieces are loaded before the first is drawn, so a missing file leaves no half
    // strip on the canvases.
    CTransBitmap parts[3];
    const char* const names[3] = {"lewo", "srodek", "prawo"};
    try {
        for (int i = 0; i < 3; ++i) {
            const AnsiString stem = AnsiString("Data\\Res\\") + names[i] + SizeSuffix();
            TBitmap onWhite, onBlack;
            onWhite.LoadFromFile(stem + "_W.xbi");
            onBlack.LoadFromFile(stem + "_B.xbi");
            // The black version is the first argument, the white one the second.
            parts[i].SetPair(&onBlack, &onWhite);
        }
    } catch (const std::exception&) {
        throw CBlad(1, kBrakZasobow);
    }
    // Draws one piece on both canvases and moves x on by its width. With ends 20 wide, middles 60
    // wide and middleCount 3, the pieces stand at x, x+20, x+80, x+140 and x+200.
    auto put = [&](CTransBitmap& part) {
        part.DrawBlended(screenCanvas, x, y, 255);
        part.DrawBlended(sceneCanvas, x, y, 255);
        x += part.colour->Width();
    };
    put(parts[0]);
    for (int i = 0; i < middleCount; ++i)
        put(parts[1]);
    put(parts[2]);
}

TSize CSuperSchemat::StripPieceSize(const char* piece) {
    try {
        TBitmap bitmap;
        // Measures the piece from its _W file without drawing it; the file is loaded anew on each
        // call.
        bitmap.LoadFromFile(AnsiString("Data\\Res\\") + piece + SizeSuffix() + "_W.xbi");
        return {bitmap.Width(), bitmap.Height()};
    } catch (const std::exception&) {
        throw CBlad(1, kBrakZasobow);
    }
}

void CSuperSchemat::DrawPlacesStrip(int middleCount, bool& pending, std::int32_t& placeX,
                                    std::int32_t& placeY) {
    // The left end's size fixes where the strip stands and where its first place is.
    const TSize left = StripPieceSize("lewo");
    const double s = layoutScale;
    const int x = layoutRect.left + static_cast<int>(375 * s);
    // Puts the lower edge of the left end on the bottom of the layout.
    const int y = layoutRect.top + designHeight - left.cy;
    // The first place is worked out once and then kept, so later redraws do not overwrite the
    // caller's values. At scale 1, with layoutRect.left 0 and a left end 20 wide, placeX is 375 +
    // 20 + 5 = 400.
    if (pending) {
        placeX = x + left.cx + static_cast<int>(5 * s);
        placeY = y + static_cast<int>(15 * s);
        pending = false;
    }
    DrawStripAt(x, y, middleCount);
}

TPoint CSuperSchemat::RandomVehicleCorner(const CLudek* placed, double sizeFactor,
                                          const std::vector<TRect>& obstacles, int tries) const {
    // Without a vehicle the size is 0, and the search is for a free point.
    const int w = placed ? placed->width : 0;
    const int h = placed ? placed->height : 0;
    for (int drawn = 0; drawn < tries; ++drawn) {
        // The test for a positive size avoids a remainder by zero.
        const int x = layoutRect.left + (designWidth > 0 ? GameRand() % designWidth : 0);
        const int y = layoutRect.top + (designHeight > 0 ? GameRand() % designHeight : 0);
        // sizeFactor scales the room kept free to the right and below; above and to the left the
        // corner need only lie inside the play area.
        const bool inside = playArea.left < x && x < playArea.right - sizeFactor * w &&
                            playArea.top < y && y < playArea.bottom - sizeFactor * h;
        if (!inside)
            continue;
        bool clear = true;
        for (const TRect& r : obstacles) {
            // Tests the corner against the obstacle grown by the vehicle's size to the left and
            // upwards, which amounts to testing whether the two rectangles meet. For an obstacle
            // from 100 to 200 and a vehicle 45 wide, x from 55 to 200 is blocked, so mere touching
            // counts.
            if (r.left - w <= x && x <= r.right && r.top - h <= y && y <= r.bottom) {
                clear = false;
                break;
            }
        }
        if (clear)
            return {x, y};
    }
    // When the tries run out, the answer is the play area's top left corner, with no check against
    // the obstacles.
    return {playArea.left + 1, playArea.top + 1};
}

TPoint CSuperSchemat::RandomVehicleCornerWithMargin(const CLudek* placed,
                                                    const std::vector<TRect>& obstacles,
                                                    int tries) const {
    const int w = placed ? placed->width : 0;
    const int h = placed ? placed->height : 0;
    for (int drawn = 0; drawn < tries; ++drawn) {
        const int x = layoutRect.left + (designWidth > 0 ? GameRand() % designWidth : 0);
        const int y = layoutRect.top + (designHeight > 0 ? GameRand() % designHeight : 0);
        const bool inside = playArea.left < x && x < playArea.right - w && playArea.top < y &&
                            y < playArea.bottom - h;
        if (!inside)
            continue;
        bool clear = true;
        for (const TRect& r : obstacles) {
            // Like RandomVehicleCorner, but with a gap of a tenth of the vehicle plus one pixel on
            // each side. For an obstacle from 100 to 200 and a vehicle 45 wide, x from 50 to 205
            // is blocked.
            if (r.left - 1.1 * w - 1 < x && x < r.right + 0.1 * w + 1 && r.top - 1.1 * h - 1 < y &&
                y < r.bottom + 0.1 * h + 1) {
                clear = false;
                break;
            }
        }
        if (clear)
            return {x, y};
    }
    // The same unchecked fallback as in RandomVehicleCorner.
    return {playArea.left + 1, playArea.top + 1};
}

// ---- Shared parts of Choose, Help and Restart -------------------------------------------------

void CSuperSchemat::PraiseAnswer() {
    PlayFeedbackSound(true);
    stat.CurrentAttempt().correct = stat.GetCorrect() + 1;
}

void CSuperSchemat::RegretAnswer(CBoardItem* item) {
    PlayFeedbackSound(false);
    stat.CurrentAttempt().wrong = stat.GetWrong() + 1;
    item->DrawFrame(ramkaRed);
    // Drawn again after the frame, so that the frame does not cover the vehicle.
    if (vehicle)
        vehicle->Draw();
}

void CSuperSchemat::CountHint() {
    stat.CurrentAttempt().hints = stat.GetHints() + 1;
    RepaintGameForm();
}

void CSuperSchemat::CompleteExercise() {
    // From here on ResumeScheme keeps the clock off, and FinishRestart closes the attempt as
    // finished.
    finished = true;
    if (form && form->wynik)
        form->wynik->DrawScore();
    if (vehicle)
        vehicle->Spin(5);
}

void CSuperSchemat::StopAutoNext() {
    if (form && form->TDalej)
        form->TDalej->SetEnabled(false);
}

void CSuperSchemat::FinishRestart() {
    // Must come before finished is cleared, since the closing attempt is counted by it. It also
    // turns timing on again for a solved exercise that was resumed with the clock off.
    stat.NextAttempt(finished);
    finished = false;
    if (form)
        form->ScanBackToItems();
    DrawStrip();
    Draw();
    if (vehicle) {
        // Erased while rect still holds the old place; after the assignment below that place would
        // be lost.
        vehicle->Erase();
        const TPoint corner = FigureStart(vehicle);
        vehicle->rect =
            Rect(corner.x, corner.y, corner.x + vehicle->width, corner.y + vehicle->height);
        vehicle->Draw();
    }
    RepaintGameForm();
}

void CSuperSchemat::RepaintGameForm() {
    if (form)
        form->Repaint();
}

// ---- Scanning and hit tests ---------------------------------------------------------------

int CSuperSchemat::ScannedItem() const {
    // Position 0 is the instruction picture, not an item, so it answers -1 just like no scan at
    // all.
    if (scanPos <= 0 || scanPos >= static_cast<int>(scanOrder.size()))
        return -1;
    return scanOrder[scanPos];
}

void CSuperSchemat::RemoveHighlight(const std::vector<CBoardItem*>& items, int position) {
    if (position < 0 || position >= static_cast<int>(scanOrder.size()))
        return;
    if (position == 0) {
        // Drawing the picture again wipes its frame.
        if (picture)
            picture->Redraw();
        return;
    }
    CBoardItem* item = items[scanOrder[position]];
    // An item that has become inactive keeps whatever frame it has.
    if (item->active)
        item->RemoveFrame();
}

void CSuperSchemat::Highlight(const std::vector<CBoardItem*>& items, int position) {
    // The position is not range-checked here; AdvanceScan passes only valid ones.
    if (position == 0) {
        if (picture)
            picture->DrawFrame();
        return;
    }
    CBoardItem* item = items[scanOrder[position]];
    if (item->active)
        item->DrawFrame(ramkaOrange);
}

bool CSuperSchemat::StepScan(const std::vector<CBoardItem*>& items) {
    // The order is built on the first step and then kept, so its indices must go on fitting items.
    // The entry -1 stands for the instruction picture and comes first.
    if (scanOrder.empty() && scanScratch.empty()) {
        scanOrder.push_back(-1);
        for (int i = 0; i < static_cast<int>(items.size()); ++i)
            scanScratch.push_back(i);
        AppendScratchByLeftEdge(items);
    }
    // Position 0 holds -1, which must not be used as an index into items. AdvanceScan never asks
    // activeAt about position 0, and the other two callbacks treat it apart.
    return AdvanceScan([&](int position) { return items[scanOrder[position]]->active; },
                       [&](int position) { RemoveHighlight(items, position); },
                       [&](int position) { Highlight(items, position); });
}

void CSuperSchemat::AppendScratchByLeft(const std::function<int(int entry)>& leftOf) {
    // Takes the entry with the smallest left edge again and again and fills its slot with the last
    // one. Entries 0, 1, 2 with left edges 300, 100, 200 come out as 1, 2, 0. Equal edges need not
    // keep their order, because the slot filling shuffles the rest.
    while (scanScratch.size() > 1) {
        std::size_t leftmost = 0;
        for (std::size_t k = 1; k < scanScratch.size(); ++k)
            if (leftOf(scanScratch[k]) < leftOf(scanScratch[leftmost]))
                leftmost = k;
        scanOrder.push_back(scanScratch[leftmost]);
        scanScratch[leftmost] = scanScratch.back();
        scanScratch.pop_back();
    }
    if (!scanScratch.empty())
        scanOrder.push_back(scanScratch.front());
    scanScratch.clear();
}

bool CSuperSchemat::StepModelScan(const std::function<bool(int entry)>& isActive,
                                  const std::function<void(int entry)>& unframe,
                                  const std::function<void(int entry)>& highlight) {
    // These callbacks receive entries, not positions. unframe and highlight are also called with
    // the entry at position 0, isActive is not.
    return AdvanceScan([&](int position) { return isActive(scanOrder[position]); },
                       [&](int position) { unframe(scanOrder[position]); },
                       [&](int position) { highlight(scanOrder[position]); });
}

// Moves to the next active position, passing over inactive ones, and answers true when that is the
// last active one of the round. With four positions, the scan on 1 and position 2 inactive, it
// enters 3 and answers true; the next step goes back to 0 and answers false.
bool CSuperSchemat::AdvanceScan(const std::function<bool(int position)>& activeAt,
                                const std::function<void(int position)>& leave,
                                const std::function<void(int position)>& enter) {
    const int size = static_cast<int>(scanOrder.size());
    if (size == 0)
        return false;
    int next = (scanPos + 1) % size;
    // Ends at the latest on 0, which counts as active without being asked, so the loop cannot run
    // for ever.
    while (next != 0 && !activeAt(next))
        next = (next + 1) % size;
    // A position that went inactive since the last step is not left, so its look is not touched.
    if (scanPos >= 0 && scanPos < size && (scanPos == 0 || activeAt(scanPos)))
        leave(scanPos);
    scanPos = next;
    enter(scanPos);
    if (scanPos == 0)
        return false;
    // Looks ahead for a further active position; finding one means the round is not over.
    for (int later = scanPos + 1; later < size; ++later)
        if (activeAt(later))
            return false;
    return true;
}

bool CSuperSchemat::StopModelScan(const std::function<bool(int entry)>& isActive,
                                  const std::function<void(int entry)>& unframe) {
    // False tells the caller that no scan was under way.
    if (scanPos < 0 || scanPos >= static_cast<int>(scanOrder.size()))
        return false;
    const int entry = scanOrder[scanPos];
    // The picture at position 0 is unframed without asking isActive, as in AdvanceScan.
    if (scanPos == 0 || isActive(entry))
        unframe(entry);
    scanPos = -1;
    return true;
}

bool CSuperSchemat::StopScan(const std::vector<CBoardItem*>& items) {
    if (scanPos < 0 || scanPos >= static_cast<int>(scanOrder.size()))
        return false;
    RemoveHighlight(items, scanPos);
    // The order itself is kept; the next step starts again from the picture.
    scanPos = -1;
    return true;
}

TRect* CSuperSchemat::ScannedItemRect(const std::vector<CBoardItem*>& items) const {
    const int index = ScannedItem();
    if (index < 0 || !items[index]->active)
        return nullptr;
    const CBoardItem* item = items[index];
    // A new rectangle that the caller has to delete. It is null when the scan is off, on the
    // picture or on an inactive item.
    return new TRect(Bounds(item->Left(), item->Top(), item->Width(), item->Height()));
}

bool CSuperSchemat::ActivateScannedItem(const std::vector<CBoardItem*>& items) {
    // On the picture, activating speaks the instruction and does not count as an answer.
    if (scanPos == 0 && !scanOrder.empty()) {
        if (picture && picture->OnClick)
            picture->OnClick(picture);
        return false;
    }
    const int index = ScannedItem();
    if (index >= 0 && items[index]->active)
        return Choose(index, false);
    return false;
}

namespace {

bool Touches(CLudek* vehicle, CBoardItem* item) {
    // The test depends on the item's real type; an item that is neither tile nor card never
    // touches.
    if (auto* tile = dynamic_cast<CLitCyf*>(item))
        return vehicle->TouchesTile(tile);
    if (auto* card = dynamic_cast<CKarta*>(item))
        return vehicle->TouchesCard(card);
    return false;
}

bool Near(const CLudek* vehicle, const CBoardItem* item) {
    if (auto* tile = dynamic_cast<const CLitCyf*>(item))
        return vehicle->NearTile(tile);
    if (auto* card = dynamic_cast<const CKarta*>(item))
        return vehicle->NearCard(card);
    return false;
}

} // namespace

HitTestResult CSuperSchemat::HitTestItems(const std::vector<CBoardItem*>& items, int dx, int dy) {
    HitTestResult result;
    if (!vehicle)
        return result;
    // The vehicle is moved for the test and moved back below. The loop therefore leaves by break:
    // a return inside it would leave the vehicle displaced.
    vehicle->Offset(dx, dy);
    for (int i = 0; i < static_cast<int>(items.size()); ++i) {
        if (!items[i]->Visible())
            continue;
        if (Touches(vehicle, items[i])) {
            // The first visible item touched decides, in list order: 1 for an active one, -1 for
            // an inactive one.
            result = {i, items[i]->active ? 1 : -1};
            break;
        }
    }
    vehicle->Offset(-dx, -dy);
    return result;
}

NearResult CSuperSchemat::HitTestItemsHere(const std::vector<CBoardItem*>& items) const {
    // Tests the vehicle where it stands. Inactive items are passed over here, while in
    // HitTestItems they end the search.
    if (vehicle)
        for (int i = 0; i < static_cast<int>(items.size()); ++i)
            if (items[i]->active && items[i]->Visible() && Near(vehicle, items[i]))
                return {i, true};
    return {};
}

// ---- Codes and names -----------------------------------------------------------------------

void CSuperSchemat::PlayAreaRect() {
    const double s = layoutScale;
    // Design coordinates scaled to the layout and cut to whole pixels. At scale 0.5 and origin 0,
    // 0 the area is 22, 22, 562, 397.
    playArea = Rect(
        static_cast<int>(layoutRect.left + 45 * s), static_cast<int>(layoutRect.top + 45 * s),
        static_cast<int>(layoutRect.left + 1125 * s), static_cast<int>(layoutRect.top + 795 * s));
}

AnsiString CSuperSchemat::CodeName(int code) {
    // The :: picks the free function; without it the method would call itself.
    return ::CodeName(code);
}

int CSuperSchemat::SibilantCodeOfSplit(const AnsiString& split) {
    // Longer spellings come before the ones they contain.
    static const struct {
        const char* mark;
        int code;
    } marks[] = {{"_rz", 17}, {"_ż", 14}, {"_sz", 13}, {"_cz", 15}, {"_dż", 16}, {"_ś", 1},
                 {"_ć", 3},   {"_ź", 2},  {"_dź", 4},  {"_si", 5},  {"_ci", 7},  {"_zi", 6},
                 {"_dzi", 8}, {"_s", 9},  {"_z", 10},  {"_c", 11},  {"_dz", 12}};
    // The order of the table decides, not the order in the text. A split with _sz gives 13,
    // because _sz is tried before _s, which would give 9. A text without a mark gives -1.
    for (const auto& m : marks)
        if (split.Pos(m.mark) > 0)
            return m.code;
    return -1;
}

AnsiString CSuperSchemat::LetterFileName(const AnsiString& text) {
    if (text.IsEmpty())
        throw std::out_of_range("LetterFileName of an empty text");
    AnsiString letter = text;
    // AnsiString counts from 1, so this is the first character; the empty text was refused above
    // for that reason. For example _ż becomes zz, while sz comes back unchanged.
    if (letter[1] == U'_')
        letter.Delete(1, 1);
    static const struct {
        const char* letter;
        const char* fileName;
    } forms[] = {{"ą", "aa"}, {"ć", "cc"},   {"ę", "ee"},    {"ł", "ll"}, {"ń", "nn"}, {"ś", "ss"},
                 {"ó", "oo"}, {"dż", "dzz"}, {"dź", "dzzz"}, {"ż", "zz"}, {"ź", "zzz"}};
    for (const auto& f : forms)
        if (letter == f.letter)
            return f.fileName;
    return letter;
}

bool CSuperSchemat::SameSound(int a, int b) {
    // Matches the two codes in either order. Equal codes answer false, so a caller that counts
    // them as the same sound must compare them itself.
    auto pair = [&](int x, int y) { return (a == x && b == y) || (a == y && b == x); };
    return pair(1, 5) || pair(2, 6) || pair(3, 7) || pair(4, 8) || pair(14, 17);
}

// Codes 1 to 8 are soft, 9 to 12 hissing and 13 upwards hushing; gloski picks the ranges. The
// highest code drawn is 16, so 17, the _rz spelling, does not come from here.
int CSuperSchemat::RandomSibilantCode(bool allowSoftSpellings) const {
    for (;;) {
        int code;
        int r;
        switch (wybor.gloski) {
        case 1: // soft
            do
                r = GameRand() % 9;
            while (r == 0);
            code = r;
            break;
        case 2: // hissing
            do
                r = GameRand();
            while (r % 5 == 0);
            // The remainder is 1 to 4 after the loop, giving 9 to 12.
            code = r % 5 + 8;
            break;
        case 3: // soft, hissing
            do
                r = GameRand() % 13;
            while (r == 0);
            code = r;
            break;
        case 4: // hushing
            do
                r = GameRand();
            while (r % 5 == 0);
            code = r % 5 + 12;
            break;
        case 5: // soft, hushing
            do
                r = GameRand() % 13;
            while (r == 0);
            // Closes the gap left by the hissing codes: 1 to 8 stay, 9 to 12 become 13 to 16.
            code = r > 8 ? r + 4 : r;
            break;
        case 6: // hissing, hushing
            do
                r = GameRand() % 9;
            while (r == 0);
            code = r + 8;
            break;
        case 7: // all three
            do
                r = GameRand() % 17;
            while (r == 0);
            code = r;
            break;
        default: // the menu never allows an empty or unknown set
            return -1;
        }
        // Codes 5 to 8 are the spellings with i (_si, _zi, _ci, _dzi). When they are not allowed,
        // the whole draw is repeated.
        if (allowSoftSpellings || code < 5 || code > 8)
            return code;
    }
}

std::int32_t CSuperSchemat::SeriesGroupMask(std::int32_t fallback) const {
    if (wybor.gloski < 1 || wybor.gloski > 7)
        return fallback;
    std::int32_t mask = 0;
    // gloski is a sum of bits: 5 = 1 + 4 gives the soft and hushing masks together.
    if (wybor.gloski & 1)
        mask |= maskSoft;
    if (wybor.gloski & 2)
        mask |= maskHissing;
    if (wybor.gloski & 4)
        mask |= maskHushing;
    return mask;
}

int CSuperSchemat::RandomGroupWord(CGrupa group, std::int32_t mask) const {
    DynamicArray<int> candidates;
    // The word list holds the hushing block, then the hissing, then the soft one. A block starts
    // after the full sizes of those before it, but only its usable words at the front are taken.
    // With groupHushing 4 and usableHissing 2, the hissing candidates are at 4 and 5.
    auto take = [&](int first, int count) {
        for (int i = 0; i < count; ++i)
            candidates.push_back(group.groupWords.at(first + i));
    };
    if ((maskHushing & mask) > 0)
        take(0, group.usableHushing);
    if ((maskHissing & mask) > 0)
        take(group.groupHushing, group.usableHissing);
    if ((maskSoft & mask) > 0)
        take(group.groupHushing + group.groupHissing, group.usableSoft);
    if (candidates.empty())
        throw std::out_of_range("RandomGroupWord: the group has no usable word");
    return candidates[GameRand() % static_cast<int>(candidates.size())];
}

DynamicArray<int> CSuperSchemat::DrawDistinctWords(DynamicArray<int> words, std::int32_t mask,
                                                   int hushingCount, int hissingCount,
                                                   int softCount, int count, int exclude) const {
    DynamicArray<int> candidates;
    // Here the three counts are the block lengths themselves, so the blocks follow one another
    // without unused words. The excluded word is left out before the count is checked.
    auto take = [&](int first, int length) {
        for (int i = first; i < first + length; ++i)
            if (words.at(i) != exclude)
                candidates.push_back(words[i]);
    };
    if ((maskHushing & mask) > 0)
        take(0, hushingCount);
    if ((maskHissing & mask) > 0)
        take(hushingCount, hissingCount);
    if ((maskSoft & mask) > 0)
        take(hushingCount + hissingCount, softCount);
    // Checked before drawing, so the loop below cannot run out of candidates.
    if (static_cast<int>(candidates.size()) < count)
        throw CBlad(9, kZaMaloSlow);
    DynamicArray<int> drawn(count);
    for (int slot = count - 1; slot >= 0; --slot) {
        const int b = GameRand() % static_cast<int>(candidates.size());
        drawn[slot] = candidates[b];
        // The drawn candidate is replaced by the last one and removed, so no candidate is taken
        // twice. The words differ as long as the list itself has no duplicates.
        candidates[b] = candidates.back();
        candidates.pop_back();
    }
    return drawn;
}

TPoint CSuperSchemat::RandomPointInQuarter(std::int16_t quarter) {
    if (quarter < 1 || quarter > 4)
        return {0, 0};
    // Quarter 1 is top left, 2 top right, 3 bottom left and 4 bottom right. Both halves must be
    // above zero, as they are used as divisors.
    const int hw = designWidth / 2;
    const int hh = designHeight / 2;
    TPoint p;
    p.x = layoutRect.left + GameRand() % hw;
    p.y = layoutRect.top + GameRand() % hh;
    if (quarter == 2 || quarter == 4)
        p.x += hw;
    if (quarter == 3 || quarter == 4)
        p.y += hh;
    return p;
}

// ---- Placement ----------------------------------------------------------------------------------

TPoint CSuperSchemat::DrawFreePosition(int index, double margin,
                                       const std::function<bool(int x, int y)>& isFree) const {
    const double s = layoutScale;
    // Spreads the items over the quarters in turn: index 0 to 3 give 1 to 4, and index 5 gives 2
    // again.
    const auto quarter = static_cast<std::int16_t>(index % 4 + 1);
    for (int tries = 1;; ++tries) {
        const TPoint p = RandomPointInQuarter(quarter);
        // margin is in design units and keeps room for the item to the right and below.
        const bool inside = p.x > playArea.left && p.x < playArea.right - margin * s &&
                            p.y > playArea.top && p.y < playArea.bottom - margin * s;
        const bool accepted = inside && (!isFree || isFree(p.x, p.y));
        // Stands before the acceptance, so the 1000th draw throws whatever it hit. SetUpGuarded
        // may answer this code with a fresh set-up.
        if (tries == 1000)
            throw CBlad(3, kPowtorzoneLosowanie);
        if (accepted)
            return p;
    }
}

bool CSuperSchemat::ClearOf(double x, double y, const TRect& earlier, double factor,
                            int vehicleWidth, int vehicleHeight) {
    // The new item is taken to be as large as the earlier one; only its corner is passed in.
    const double w = earlier.Width(), h = earlier.Height();
    // Leaves a gap of factor vehicle widths plus one pixel between the items. For an earlier item
    // from 100 to 150, factor 1 and a vehicle 40 wide, x between 9 and 191 is too near.
    const bool nearX = earlier.left - w - factor * vehicleWidth - 1 < x &&
                       x < earlier.right + factor * vehicleWidth + 1;
    const bool nearY = earlier.top - h - factor * vehicleHeight - 1 < y &&
                       y < earlier.bottom + factor * vehicleHeight + 1;
    // Being near on one axis is allowed; the place is refused only when both are near.
    return !(nearX && nearY);
}

bool CSuperSchemat::ClearOfAll(double x, double y, const std::vector<TRect>& earlier,
                               double factor) const {
    const int vw = vehicle ? vehicle->width : 0;
    const int vh = vehicle ? vehicle->height : 0;
    for (const TRect& r : earlier)
        if (!ClearOf(x, y, r, factor, vw, vh))
            return false;
    return true;
}

// ---- The answered item's glide
// --------------------------------------------------------------------

void CSuperSchemat::MoveFade(TRect from, TRect to) {
    // The size comes from the old place and is used for both, so the two rectangles must be
    // equally large.
    const int w = from.Width();
    const int h = from.Height();
    const TRect local = Rect(0, 0, w, h);
    CSynchLoop pacer(20);
    auto grab = [&](TCanvas* source, const TRect& area) {
        std::unique_ptr<TBitmap> copy(NewBitmap24(w, h));
        if (source)
            copy->Canvas()->CopyRect(local, source, area);
        return copy;
    };
    const auto vacated = grab(backgroundCanvas, from); // what the old place turns into
    const auto item = grab(sceneCanvas, from);         // what the new place turns into
    // A second copy of the same area: this one is changed frame by frame, while item stays as the
    // target of the other fade.
    const auto oldPlace = grab(sceneCanvas, from);
    const auto newPlace = grab(sceneCanvas, to);
    // Three bytes per pixel, without the padding of bitmap rows: 150 for a width of 50.
    const int rowBytes = w * 3;
    auto present = [&] {
        Report(to);
        Report(from);
        // The copies may have painted over the vehicle, so it is drawn after them.
        if (vehicle)
            vehicle->Draw();
    };
    for (int frame = 0; frame < 40; ++frame) {
        // Forty frames of 4 levels cover 160. A value going from 200 to 20 stands at 40 after the
        // last frame, and the closing copy makes up the rest.
        FadeImageStep(oldPlace.get(), vacated.get(), rowBytes, 4);
        FadeImageStep(newPlace.get(), item.get(), rowBytes, 4);
        // The old place first: where the two overlap, the arriving item stays on top.
        if (screenCanvas) {
            screenCanvas->CopyRect(from, oldPlace->Canvas(), local);
            screenCanvas->CopyRect(to, newPlace->Canvas(), local);
        }
        present();
        // The loop holds the thread until the fade is over, so each frame asks for its own
        // repaint.
        if (fmGry)
            fmGry->Repaint();
        pacer.Wait();
    }
    // Steps above 160 levels end only here.
    for (TCanvas* target : {screenCanvas, sceneCanvas}) {
        if (!target)
            continue;
        // The scene canvas is not touched during the frames; it takes over the item's move here,
        // together with the exact final picture on the screen.
        target->CopyRect(from, vacated->Canvas(), local);
        target->CopyRect(to, item->Canvas(), local);
    }
    present();
}

// ---- Sounds
// ---------------------------------------------------------------------------------------

AnsiString CSuperSchemat::InstructionSoundPath() const {
    // Has no extension, because PlayNamedSound adds .snd.
    return "Data\\Res\\Snd\\Pol\\" + instruction;
}

void CSuperSchemat::SayInstruction() {
    PlayNamedSound(InstructionSoundPath());
}

namespace {

// Played at once and left playing; dropped while another sound of the program plays. A
// missing file is reported on stderr, as a damaged one is by the player.
bool PlayIfPresent(const AnsiString& file) {
    if (!FileExists(file)) {
        ReportLoadFailure("sound", file, "no such file");
        return false;
    }
    // The sound's own result is not looked at: true means that the file exists, not that it was
    // heard.
    PlaySoundA(file.c_str(), nullptr, SND_ASYNC | SND_NOSTOP);
    return true;
}

} // namespace

AnsiString FeedbackSoundName(bool praise, int n) {
    // Praise with number 7 gives Data\Res\Snd\g7.snd, regret gives b7.snd.
    return AnsiString("Data\\Res\\Snd\\") + (praise ? "g" : "b") + IntToStr(n) + ".snd";
}

bool PlayFeedbackSound(bool praise) {
    int n;
    // Zero is drawn again, so the number runs from 1 to 15.
    do
        n = GameRand() % 16;
    while (n == 0);
    return PlayIfPresent(FeedbackSoundName(praise, n));
}

bool PlayNamedSound(const AnsiString& path) {
    return PlayIfPresent(path + ".snd");
}
