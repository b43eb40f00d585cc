/*
 * Holds the program's current window-system backend and implements the one that needs no screen.
 * Presented areas are copied into a bitmap in memory, and message boxes are recorded. Injected
 * events join the back of a locked queue; PollEvent takes them from the front, and WaitEvent
 * sleeps until one is queued or a wake is flagged.
 */
#include "HeadlessBackend.h"

#include "TCanvas.h"
#include "WinApi.h"

#include <atomic>
#include <chrono>

namespace {
// Workers reach the backend too (to wake the loop), so the pointer is atomic and the lazy
// default is made under a lock.
std::mutex backendMutex;
std::unique_ptr<IBackend> ownedBackend;
std::atomic<IBackend*> currentBackend{nullptr};
} // namespace

IBackend& Backend() {
    // The acquire pairs with the release stores, so a thread that sees the pointer also sees the
    // finished object, without taking the lock.
    IBackend* backend = currentBackend.load(std::memory_order_acquire);
    if (backend)
        return *backend;
    std::lock_guard lock(backendMutex);
    // Tested again under the lock, as two threads may both have found no backend; the second uses
    // what the first made.
    if (!ownedBackend)
        ownedBackend = std::make_unique<HeadlessBackend>();
    currentBackend.store(ownedBackend.get(), std::memory_order_release);
    return *ownedBackend;
}

void SetBackend(std::unique_ptr<IBackend> backend) {
    std::lock_guard lock(backendMutex);
    // Published before the next line destroys the old backend. References from earlier Backend()
    // calls end there. Passing null makes the next Backend() call create the default.
    currentBackend.store(backend.get(), std::memory_order_release);
    ownedBackend = std::move(backend);
}

HeadlessBackend::HeadlessBackend(int width, int height) : size_{width, height} {
    frame_.SetPixelFormat(pf24bit);
    frame_.SetSize(width, height);
    frame_.Canvas()->Brush.Color = clBlack;
    frame_.Canvas()->FillRect(Rect(0, 0, width, height));
}

bool HeadlessBackend::PollEvent(TInputEvent& event) {
    std::lock_guard lock(mutex_);
    if (events_.empty())
        return false;
    event = events_.front();
    events_.pop_front();
    return true;
}

void HeadlessBackend::WaitEvent(int timeoutMs) {
    std::unique_lock lock(mutex_);
    // The flag outlasts a Wake() that came before the wait, and the test filters out spurious
    // wake-ups.
    auto ready = [this] { return woken_ || !events_.empty(); };
    if (timeoutMs < 0)
        wake_.wait(lock, ready);
    else
        wake_.wait_for(lock, std::chrono::milliseconds(timeoutMs), ready);
    // Several wakes before one wait count as one. Queued events stay for PollEvent.
    woken_ = false;
}

void HeadlessBackend::Wake() {
    {
        // The lock ends with this block, so a woken thread need not wait for it.
        std::lock_guard lock(mutex_);
        woken_ = true;
    }
    wake_.notify_all();
}

void HeadlessBackend::Present(const TBitmap& frame, const std::vector<TRect>& areas) {
    TBitmap& source = const_cast<TBitmap&>(frame);
    for (const TRect& area : areas)
        frame_.Canvas()->CopyRect(area, source.Canvas(), area);
    lastAreas_ = areas;
    ++presents_;
}

int HeadlessBackend::MessageBox(const AnsiString& text, const AnsiString& caption, unsigned flags) {
    // Answers at once, so the caller does not block.
    boxes_.push_back({text, caption, flags});
    return IDOK;
}

void HeadlessBackend::Inject(const TInputEvent& event) {
    {
        std::lock_guard lock(mutex_);
        events_.push_back(event);
    }
    wake_.notify_all();
}

void HeadlessBackend::MouseMove(int x, int y) { Inject({TInputEvent::MouseMove, x, y}); }
void HeadlessBackend::MouseDown(int x, int y, int button) { Inject({TInputEvent::MouseDown, x, y, button}); }
void HeadlessBackend::MouseUp(int x, int y, int button) { Inject({TInputEvent::MouseUp, x, y, button}); }
void HeadlessBackend::Click(int x, int y, int button) {
    MouseMove(x, y);
    MouseDown(x, y, button);
    MouseUp(x, y, button);
}
void HeadlessBackend::KeyDown(int key) { Inject({TInputEvent::KeyDown, 0, 0, 0, key}); }
void HeadlessBackend::KeyUp(int key) { Inject({TInputEvent::KeyUp, 0, 0, 0, key}); }
void HeadlessBackend::Char(char32_t character) {
    TInputEvent event;
    event.kind = TInputEvent::Char;
    event.character = character;
    Inject(event);
}
