#include "CWatek.h"

#include "CSynchLoop.h"
#include "CTransBitmap.h"
#include "Gra.h"
#include "MainThreadQueue.h"
#include "TBitmap.h"
#include "TCanvas.h"
#include "TControl.h"

#include <algorithm>
#include <cstdlib>
#include <exception>
#include <utility>

CWatek::CWatek(bool createSuspended, TCanvas* board, TControl* item, TCanvas* source,
               TRect sourceRect, TRect boardRect, DirtyRectProc callback)
    : TThread(createSuspended), board(board), source(source), item(item), sourceRect(sourceRect),
      boardRect(boardRect), pacer(new CSynchLoop(kPeriodMs)), callback(callback) {}

CWatek::~CWatek() {
    // Execute uses this class's members, which are gone by the time the base destructor would
    // stop the thread: stop and await it here.
    Terminate();
    try {
        WaitFor();
    } catch (...) {
        // A posted call served while waiting threw; it belongs to the message loop.
        MainThreadQueue::Instance().Post(
            [error = std::current_exception()] { std::rethrow_exception(error); });
    }
    delete pacer;
    DeleteImages();
}

void CWatek::Report(const TRect& area) {
    if (callback)
        callback(new TRect(area));
}

void CWatek::DeleteImages() {
    delete target;
    target = nullptr;
    delete working;
    working = nullptr;
}

void CWatek::Execute() {
    try {
        sourceSizeRect = Rect(0, 0, sourceRect.Width(), sourceRect.Height());
        boardSizeRect = Rect(0, 0, boardRect.Width(), boardRect.Height());
        target = NewBitmap24(sourceSizeRect.right + 1, sourceSizeRect.bottom + 1);
        working = NewBitmap24(sourceSizeRect.right + 1, sourceSizeRect.bottom + 1);
        // Rows are stored bottom-up, so row 1 lies below row 0 in memory: the length is the
        // magnitude of the distance.
        const auto* row0 = static_cast<const std::uint8_t*>(std::as_const(*working).ScanLine(0));
        const auto* row1 = static_cast<const std::uint8_t*>(std::as_const(*working).ScanLine(1));
        rowLength = static_cast<std::int32_t>(std::abs(row1 - row0));

        if (!Terminated())
            Synchronize([this] {
                if (Terminated())
                    return;
                target->Canvas()->CopyRect(sourceSizeRect, source, sourceRect);
                working->Canvas()->CopyRect(boardSizeRect, board, boardRect);
                Report(boardRect);
            });
        for (int step = 1; step <= kSteps && !Terminated(); ++step) {
            if (!FadeImageStep(working, target, rowLength, kStepSize, this))
                break;
            Synchronize([this] {
                if (Terminated())
                    return;
                board->CopyRect(boardRect, working->Canvas(), boardSizeRect);
                Report(boardRect);
                if (fmGry)
                    fmGry->Repaint();
            });
            if (Terminated())
                break;
            pacer->Wait();
        }
        // At most 80 levels are covered in the 40 steps: this copy is the first exact picture
        // wherever the board differed by more.
        if (!Terminated())
            Synchronize([this] {
                if (Terminated())
                    return;
                board->CopyRect(boardRect, target->Canvas(), sourceSizeRect);
                Report(boardRect);
                if (fmGry)
                    fmGry->Repaint();
            });
        DeleteImages();
        Synchronize([this] {
            if (item)
                item->SetVisible(true);
        });
    } catch (...) {
        DeleteImages();
        try {
            Synchronize([this] {
                if (item)
                    item->SetVisible(true);
            });
        } catch (...) {
        }
    }
    Terminate();
}

namespace {

// One byte stepped: the target clamped to [byte - step, byte + step], saturating at 0 and
// 255, which is the same as stepping towards it and stopping on it. Branch-free and in bytes
// only, so that blocks of it run in vector registers.
[[gnu::always_inline]] inline std::uint8_t StepByte(std::uint8_t value, std::uint8_t goal,
                                                    std::uint8_t step) {
    const std::uint8_t low = static_cast<std::uint8_t>(std::max(value, step) - step);
    const std::uint8_t high =
        static_cast<std::uint8_t>(std::min(value, static_cast<std::uint8_t>(255 - step)) + step);
    return std::min(std::max(goal, low), high);
}

constexpr std::size_t kBlock = 32;

} // namespace

void FadeBytesTowards(std::uint8_t* __restrict bytes, const std::uint8_t* __restrict target,
                      std::size_t count, int maxStep) {
    const std::uint8_t step = static_cast<std::uint8_t>(std::clamp(maxStep, 0, 255));
    std::size_t i = 0;
    // Whole blocks of a fixed length, which the compiler turns into vector code.
    for (; i + kBlock <= count; i += kBlock)
        for (std::size_t j = 0; j < kBlock; ++j)
            bytes[i + j] = StepByte(bytes[i + j], target[i + j], step);
    for (; i < count; ++i)
        bytes[i] = StepByte(bytes[i], target[i], step);
}

bool FadeImageStep(TBitmap* working, const TBitmap* target, int rowBytes, int maxStep,
                   const TThread* stop) {
    const int rows = working->Height();
    for (int row = 0; row < rows; ++row) {
        if (stop && stop->Terminated())
            return false;
        auto* bytes = static_cast<std::uint8_t*>(working->ScanLineUntracked(row));
        const auto* goal = static_cast<const std::uint8_t*>(target->ScanLine(row));
        FadeBytesTowards(bytes, goal, static_cast<std::size_t>(rowBytes), maxStep);
    }
    return true;
}
