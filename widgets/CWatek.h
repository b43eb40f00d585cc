#pragma once

#include "DirtyRectProc.h"
#include "TThread.h"
#include "Types.h"

#include <cstddef>
#include <cstdint>

class CSynchLoop;
class TBitmap;
class TCanvas;
class TControl;

// Fades a card or tile into view on the board (the game form's screen buffer) while the game
// goes on. It starts from what the board shows at the item's place and, every 80 ms for 40
// steps, moves every colour byte of that copy at most 2 levels towards the item's picture and
// puts it on the board; then it shows the exact picture and makes the item visible.
//
// Only the byte stepping runs in the worker thread, on two images nothing else touches; every
// access to the canvases, the item and the game form runs on the main thread through
// Synchronize. Terminate stops the drawing at once (within one period at most); the item is
// still made visible then, without the final copy, also when the stop comes before the thread
// has started. The owner waits for the end (WaitFor) before it deletes the item; deleting the
// thread itself stops and awaits it.
class CWatek : public TThread {
public:
    // None of the pointers is owned; callback may be null. With createSuspended false the
    // thread starts with the next round of the main thread's queue.
    CWatek(bool createSuspended, TCanvas* board, TControl* item, TCanvas* source, TRect sourceRect,
           TRect boardRect, DirtyRectProc callback);
    ~CWatek() override;

    static constexpr int kSteps = 40;
    static constexpr unsigned kPeriodMs = 80;
    // The most a byte moves in one step.
    static constexpr int kStepSize = 2;

protected:
    void Execute() override;

private:
    void Report(const TRect& area);
    void DeleteImages();

    TCanvas* board;
    TCanvas* source;
    TControl* item;
    TRect sourceRect;
    TRect boardRect;
    CSynchLoop* pacer;
    std::int32_t rowLength = 0;
    TRect sourceSizeRect{};
    TRect boardSizeRect{};
    TBitmap* target = nullptr;
    TBitmap* working = nullptr;
    DirtyRectProc callback;
};

// Moves each of count bytes towards the byte at the same place of target by at most maxStep,
// never past it: a smaller byte becomes min(byte + maxStep, target), a larger one
// max(byte - maxStep, target). The two ranges must not overlap.
void FadeBytesTowards(std::uint8_t* bytes, const std::uint8_t* target, std::size_t count,
                      int maxStep);

// One fade step of a whole image: every row of working, over rowBytes bytes from the row's
// start, moves towards the same row of target (FadeBytesTowards). The two bitmaps have one
// size and format and rowBytes is at most their stride. When stop is given, it is asked
// before every row and a true answer ends the step there; returns false then.
bool FadeImageStep(TBitmap* working, const TBitmap* target, int rowBytes, int maxStep,
                   const TThread* stop = nullptr);
