#pragma once

#include "AnsiString.h"
#include "CGrupa.h"
#include "CStat.h"
#include "CWybor.h"
#include "DirtyRectProc.h"
#include "DynamicArray.h"
#include "Types.h"

#include <cstdint>
#include <functional>
#include <vector>

class CBoardItem;
class CGraf;
class CLudek;
class CWatek;
class TBitmap;
class TCanvas;
class TObject;
class TfmGry;

// The start place of a movable item, in screen pixels; Restart puts the item back there.
struct Pozycja {
    std::int32_t x = 0; // left
    std::int32_t y = 0; // top
};

// What HitTest found: the first visible item the shifted vehicle touches, and whether it may be
// chosen (1 active, -1 inactive); index -1 and state 0 when none.
struct HitTestResult {
    std::int32_t index = -1;
    std::int32_t state = 0;
};

// What HitTestHere found: the first active visible item next to the vehicle.
struct NearResult {
    std::int32_t index = -1;
    bool found = false;
};

// The base of every exercise screen. The game form, its timers and its key thread drive an
// exercise only through the twenty virtual operations below, in this order, and read only
// finished, stat and fadeThread. The base holds what every exercise needs (links to the game
// form's buffers and vehicle, a copy of the settings, the instruction picture, the scan order,
// the series masks, the statistics) and the services the exercise classes share.
//
// Made only by the game form's factory, owned by its list of places, deleted through the
// virtual destructor. Main thread only.
class CSuperSchemat {
public:
    // Stores the links and a copy of the settings, computes the play area, switches timing on
    // and picks the background: three exercises in a row share one, the fourth gets another.
    // form may be null (an exercise made outside a game): then nothing of the game form is used.
    CSuperSchemat(TCanvas* screen, TCanvas* background, TCanvas* scene, CLudek* vehicle,
                  CWybor wybor, TfmGry* form);
    CSuperSchemat(const CSuperSchemat&) = delete;
    CSuperSchemat& operator=(const CSuperSchemat&) = delete;

    // ---- The exercise interface, in slot order -------------------------------------------
    // 0: every item and the instruction picture get Enabled = enabled.
    virtual void SetEnabled(bool enabled) = 0;
    // 1: a new attempt from the start positions (key "n", double click on the picture).
    virtual void Restart(TObject* sender) = 0;
    // 2: the class deletes its items; the base deletes the instruction picture.
    virtual ~CSuperSchemat();
    // 3: every item onto the screen and scene buffers, then the instruction picture.
    virtual void Draw() = 0;
    // 4: the strip onto the screen and scene buffers; empty in classes without one.
    virtual void DrawStrip() = 0;
    // 5: the instruction picture blended into the background buffer, nothing reported.
    virtual void DrawPicture();
    // 6: the highlight moves on; true when it reached the last active item of the order.
    virtual bool ScanStep() = 0;
    // 7: the highlight removed; true when there was one.
    virtual bool ScanStop() = 0;
    // 8: the highlighted item shows its enlargement and says itself; true when it did.
    virtual bool PresentScanned() = 0;
    // 9: the highlighted item chosen (or the instruction said); true when that finished the
    // exercise.
    virtual bool ActivateScanned() = 0;
    // 10: a new rectangle (the caller's) of the highlighted active item; null otherwise.
    virtual TRect* ScannedRect() = 0;
    // 11: one second after the first display: the model's fade, where there is one.
    virtual void Start(DirtyRectProc callback) = 0;
    // 12: before "dalej" leaves the exercise: the model shown at once.
    virtual void Leave() = 0;
    // 13: a blue frame on a right answer, counted as a hint; nothing once finished.
    virtual void Help() = 0;
    // 14: undoes Block; does nothing here.
    virtual void Unblock(int index);
    // 15: locks an item after a wrong choice; true when it did. Returns false here.
    virtual bool Block(int index);
    // 16: what the vehicle would touch after moving by (dx, dy); the vehicle stays where it is.
    virtual HitTestResult HitTest(int dx, int dy) = 0;
    // 17: the first active visible item next to the vehicle.
    virtual NearResult HitTestHere() = 0;
    // 18: judges item index; true when this answer has just finished the exercise.
    virtual bool Choose(int index, bool flag) = 0;
    // 19: the top-left corner for the vehicle at the start of an attempt.
    virtual TPoint FigureStart(CLudek* vehicle) = 0;

    // ---- Called by the game form -------------------------------------------------------
    // The first display: the background picture into the background buffer, the screen and
    // scene buffers filled from it, strip, items and score drawn, the whole screen reported,
    // timing on. Returns the play area. A missing or bad picture: CBlad 1.
    TRect FirstShow(TBitmap* backgroundBitmap, TBitmap* screenBitmap, TBitmap* sceneBitmap);
    // Leaving: timing off, the vehicle's place kept, every control disabled.
    void SuspendScheme(CLudek* vehicle);
    // Showing again as it was left: like FirstShow, with the vehicle's place put back (not
    // drawn), the controls enabled, and timing on unless finished. CBlad 1 as in FirstShow.
    TRect ResumeScheme(TBitmap* backgroundBitmap, TBitmap* screenBitmap, TBitmap* sceneBitmap,
                       CLudek* vehicle);

    // ---- Shared services -----------------------------------------------------------------
    // playArea from the layout: design (45, 45) to (1125, 795), truncated.
    void PlayAreaRect();
    // Picture name of a sound code 1..17 ("ss", "zzz", ..., "rz"), of a number word 40..49,
    // a digit 50..59, or a sign -1..-4; empty for any other code (the tiles' CodeName).
    static AnsiString CodeName(int code);
    // Code 1..17 of the first marked sibilant found in the split, longer spellings first
    // ("_sz" before "_s"); -1 when none.
    static int SibilantCodeOfSplit(const AnsiString& split);
    // The plain-letter file-name form of a Polish letter or sound ("ó" → "oo", "dż" → "dzz"),
    // after one leading "_" is dropped; other texts unchanged. Throws std::out_of_range for
    // an empty text.
    static AnsiString LetterFileName(const AnsiString& text);
    // True for two written forms of one sound: (1, 5), (2, 6), (3, 7), (4, 8), (14, 17).
    static bool SameSound(int a, int b);
    // A random sound code of the exercise's series (wybor.gloski); never 17, and never 5..8
    // unless allowSoftSpellings. -1 for a series value outside 1..7.
    int RandomSibilantCode(bool allowSoftSpellings) const;
    // The word-flag mask of the exercise's series; fallback for a series value outside 1..7.
    std::int32_t SeriesGroupMask(std::int32_t fallback) const;
    // A random usable leading group word of the series the mask selects. Throws
    // std::out_of_range when the group has none.
    int RandomGroupWord(CGrupa group, std::int32_t mask) const;
    // count different entries of the list's runs that the mask selects (runs of hushingCount,
    // hissingCount and softCount words), none equal to exclude, in random order. Fewer
    // candidates than count: CBlad 9 "Za malo slow do losowania".
    DynamicArray<int> DrawDistinctWords(DynamicArray<int> words, std::int32_t mask,
                                        int hushingCount, int hissingCount, int softCount,
                                        int count, int exclude) const;
    // A random point in quarter 1 (top left), 2 (top right), 3 (bottom left) or 4 (bottom
    // right) of the layout area; (0, 0) for any other quarter.
    static TPoint RandomPointInQuarter(std::int16_t quarter);
    // Slides an answered item from one place to another of the same size by cross-fading both
    // places for 40 frames of 20 ms on the screen buffer; blocks for about 0.8 s.
    void MoveFade(TRect from, TRect to);
    // Plays the instruction sound.
    void SayInstruction();
    // "Data\Res\Snd\Pol\" + instruction, without the extension.
    AnsiString InstructionSoundPath() const;

    // Random free placement of item index, during set-up: candidates from
    // RandomPointInQuarter(index % 4 + 1) are rejected on or outside the play area less margin
    // × scale on the right and bottom, or when isFree rejects them. The thousandth candidate
    // ends the draw with CBlad 3 "Powtórzone losowanie obiektów", fitting or not.
    TPoint DrawFreePosition(int index, double margin,
                            const std::function<bool(int x, int y)>& isFree) const;
    // True when a start point (x, y) keeps more than factor vehicle sizes of free space (and a
    // pixel) to an earlier item, horizontally or vertically; the earlier item's size stands for
    // the new one's.
    static bool ClearOf(double x, double y, const TRect& earlier, double factor, int vehicleWidth,
                        int vehicleHeight);
    // ClearOf every rectangle, with the vehicle's size (0 × 0 without a vehicle).
    bool ClearOfAll(double x, double y, const std::vector<TRect>& earlier, double factor) const;

    // A set-up whose random placement gives up runs again up to this many times in all.
    static constexpr int kSetUpAttempts = 200;
    // A random FigureStart's draws before it settles for a point just inside the play area.
    static constexpr int kFigureStartTries = 100000;

    // ---- Every exercise's data -------------------------------------------------------------
    TRect playArea{};
    TRect savedVehicleRect{};
    CLudek* vehicle = nullptr;
    std::int32_t background = 0; // the background picture "Data\Res\t" + number, 1..3
    bool finished = false;
    TCanvas* screenCanvas = nullptr;
    TCanvas* backgroundCanvas = nullptr;
    TCanvas* sceneCanvas = nullptr;
    CWybor wybor;
    CGraf* picture = nullptr; // the instruction picture, owned
    TfmGry* form = nullptr;
    DynamicArray<int> scanOrder; // position 0 the picture (-1), then item indexes by left edge
    DynamicArray<int> scanScratch;
    std::int32_t scanPos = -1;
    std::int32_t maskHushing = 0xF;
    std::int32_t maskHissing = 0xF0;
    std::int32_t maskSoft = 0xF00;
    AnsiString instruction;
    CStat stat;
    CWatek* fadeThread = nullptr; // started by Start; the game form stops and deletes it

    // For the whole run, never reset: how many exercises in a row used lastBackground.
    static std::int32_t backgroundRunCount;
    static std::int32_t lastBackground;

protected:
    // The constructor pattern of the classes. The instruction picture ("mysl" or "sluch" from
    // "Data\Res\") on the three canvases with the game form as parent, at design x 38 with its
    // bottom on the layout's bottom, visible; its double click restarts, its click says the
    // instruction. withScanFrame loads the orange frame for classes that scan it.
    void MakeInstructionPicture(const AnsiString& name, bool withScanFrame);
    // Runs the class's set-up. On a CBlad, discard deletes what the attempt made and the
    // picture goes too; code 3 runs the set-up again when retryPlacement, up to kSetUpAttempts
    // attempts in all, after which it passes on like every other CBlad.
    void SetUpGuarded(bool retryPlacement, const std::function<void()>& setUp,
                      const std::function<void()>& discard);

    // The strip: "lewo", middleCount "srodek" and "prawo", side by side from (x, y),
    // onto the screen and scene buffers. A missing picture: CBlad 1.
    void DrawStripAt(int x, int y, int middleCount);
    // The size of the strip piece "lewo", "srodek" or "prawo" in the layout's size. A missing
    // or unreadable picture: CBlad 1.
    static TSize StripPieceSize(const char* piece);
    // The strip of the classes whose right answers glide into places along the bottom: "lewo"
    // from design x 375 standing on the layout's bottom edge, middleCount "srodek", "prawo".
    // When pending, the first place (5 design units after "lewo", 15 below its top) goes into
    // placeX and placeY and pending is cleared. A missing picture: CBlad 1.
    void DrawPlacesStrip(int middleCount, bool& pending, std::int32_t& placeX,
                         std::int32_t& placeY);
    // A random top-left corner for the vehicle: drawn in the layout area, accepted inside
    // playArea less sizeFactor × the vehicle's size (open bounds) with the vehicle's rectangle
    // clear of every obstacle (bounds included). After tries draws without one (a play area
    // too small for the vehicle), a point just inside the play area.
    TPoint RandomVehicleCorner(const CLudek* placed, double sizeFactor,
                               const std::vector<TRect>& obstacles, int tries) const;
    // The same draw, accepted inside playArea less the vehicle's size with the vehicle a tenth
    // of its size and a pixel clear of every obstacle (open bounds).
    TPoint RandomVehicleCornerWithMargin(const CLudek* placed, const std::vector<TRect>& obstacles,
                                         int tries) const;

    // A right answer: the praise sound, counted in the attempt.
    void PraiseAnswer();
    // A wrong answer: the regret sound, counted in the attempt, item framed red and the vehicle
    // drawn again over it.
    void RegretAnswer(CBoardItem* item);
    // A hint given: counted in the attempt, the game form painted now.
    void CountHint();
    // A right answer that completes the exercise: finished, the score drawn, five spins.
    void CompleteExercise();
    // The automatic "dalej" switched off (the start of every Restart).
    void StopAutoNext();
    // The end of every Restart: the attempt closed, finished cleared, strip and items drawn,
    // the vehicle placed at a new FigureStart corner, the game form repainted.
    void FinishRestart();
    // The game form painted now.
    void RepaintGameForm();

    // Scanning over the class's items in index order (see ScanStep and the slots after it):
    // builds the order by left edge on first use, moves the highlight past inactive items.
    bool StepScan(const std::vector<CBoardItem*>& items);
    // Moves the indexes of scanScratch onto the end of scanOrder, leftmost item first (the slot
    // a chosen index leaves takes the last entry, so equal left edges need not keep index order).
    template <typename Item>
    void AppendScratchByLeftEdge(const std::vector<Item*>& items) {
        AppendScratchByLeft([&](int entry) { return items[entry]->Left(); });
    }
    // The same for scan entries that are not item indexes: leftOf gives an entry's left edge.
    void AppendScratchByLeft(const std::function<int(int entry)>& leftOf);
    // Scanning in the classes whose position 0 is a model item that carries the highlight
    // itself, over an order already built: the highlight moves on past inactive entries
    // (position 0 always counts), the previous entry is unframed when it is the model or
    // still active (a placed item keeps what it shows), the new one is highlighted.
    // True when the new position holds the last active entry of the order.
    bool StepModelScan(const std::function<bool(int entry)>& isActive,
                       const std::function<void(int entry)>& unframe,
                       const std::function<void(int entry)>& highlight);
    // The highlight removed as in StepModelScan; true when there was one.
    bool StopModelScan(const std::function<bool(int entry)>& isActive,
                       const std::function<void(int entry)>& unframe);
    bool StopScan(const std::vector<CBoardItem*>& items);
    TRect* ScannedItemRect(const std::vector<CBoardItem*>& items) const;
    // Choose of the highlighted active item, or the instruction said at position 0.
    bool ActivateScannedItem(const std::vector<CBoardItem*>& items);
    // The item index at the highlighted position; -1 at position 0 or without a highlight.
    int ScannedItem() const;
    // HitTest and HitTestHere over tiles and cards in index order, invisible ones skipped.
    HitTestResult HitTestItems(const std::vector<CBoardItem*>& items, int dx, int dy);
    NearResult HitTestItemsHere(const std::vector<CBoardItem*>& items) const;
    // The highlight taken off a scan position of StepScan's order: the picture redrawn, an
    // active item unframed; an inactive item keeps its frame. Nothing outside the order.
    void RemoveHighlight(const std::vector<CBoardItem*>& items, int position);

private:
    // The layout's background picture decoded and copied into the background buffer.
    void LoadBackground(TBitmap* backgroundBitmap);
    // The rest of a display: the instruction picture into the background, the screen and scene
    // buffers filled from it, the controls enabled when asked, strip, items and score drawn,
    // the whole screen reported.
    void ComposeScreen(TBitmap* backgroundBitmap, TBitmap* screenBitmap, TBitmap* sceneBitmap,
                       bool enable);
    // The core of both scan steppers: scanPos moves on to the next position whose entry is
    // active, wrapping to position 0, which always counts; the position left is given to leave
    // when it is 0 or still active, the new one to enter. True when no later position of the
    // order is active (never at position 0 or with an empty order).
    bool AdvanceScan(const std::function<bool(int position)>& activeAt,
                     const std::function<void(int position)>& leave,
                     const std::function<void(int position)>& enter);
    void Highlight(const std::vector<CBoardItem*>& items, int position);
};

// The item pointers of a typed list, for the shared scan and hit operations.
template <typename Item> std::vector<CBoardItem*> BoardItems(const DynamicArray<Item*>& items) {
    return std::vector<CBoardItem*>(items.begin(), items.end());
}

// A random praise ("Data\Res\Snd\g1.snd" .. "g15") or regret ("b1" .. "b15") sound, played
// unless another sound is playing; true when the file exists.
bool PlayFeedbackSound(bool praise);
// The praise or regret sound number n.
AnsiString FeedbackSoundName(bool praise, int n);
// path + ".snd", played unless another sound is playing; true when the file exists.
bool PlayNamedSound(const AnsiString& path);
