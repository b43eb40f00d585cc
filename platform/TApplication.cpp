/*
 * Drives the program from one loop on the main thread. A pass serves queued work, dispatches input
 * to forms, fires due timers and hint deadlines, deletes released forms and paints; when a pass
 * finds nothing to do, the loop sleeps until the nearest deadline or a wake. Forms, controls and
 * timers are held here as raw pointers, so FormGone, ControlGone and UnregisterTimer must be
 * called before such an object goes away. Handlers may run nested passes or delete objects, which
 * is why lists are copied and state is updated before calls.
 */
#include "TApplication.h"

#include "Exception.h"
#include "MainThreadQueue.h"
#include "THintWindow.h"
#include "TForm.h"
#include "TScreen.h"
#include "TTimer.h"

#include <algorithm>
#include <chrono>

TApplication* Application = new TApplication();

namespace {
constexpr int kDoubleClickMs = 500;
constexpr int kDoubleClickDistance = 4;
} // namespace

TApplication::TApplication() : TComponent(nullptr) {
    MainThreadQueue::Instance().SetMainThread();
    // Idle can wait with no deadline at all, so work queued meanwhile needs this wake to be
    // served.
    MainThreadQueue::Instance().SetWakeHandler([] { Backend().Wake(); });
}

TApplication::~TApplication() = default;

std::int64_t TApplication::NowMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

void TApplication::SetTitle(const AnsiString& title) {
    title_ = title;
    UpdateTitle();
}

void TApplication::UpdateTitle() { Backend().SetTitle(title_); }

// A quit asked for during the start (a signal) stays asked for: Run then ends at once.
void TApplication::Initialize() {}

void TApplication::Run() {
    if (mainForm_)
        mainForm_->Show();
    while (!terminated_)
        HandleMessage();
}

void TApplication::Terminate() {
    // Set before the wake, so that the loop finds the flag when its wait ends.
    terminated_ = true;
    Wake();
}

void TApplication::Wake() { Backend().Wake(); }

// With a main form the flag is not set here: whether the loop ends depends on what Close leads to.
void TApplication::Quit() {
    if (mainForm_)
        mainForm_->Close();
    else
        Terminate();
}

// Stops an exception at the handler that threw it, so the rest of the pass still runs.
// ShowException is called outside the try block, so an OnException handler must not throw.
template <typename Call>
void TApplication::Guarded(Call&& call) {
    try {
        call();
    } catch (const std::exception& error) {
        ShowException(error);
    } catch (...) {
        ShowException(std::runtime_error("Unknown exception"));
    }
}

void TApplication::ShowException(const std::exception& error) {
    if (OnException) {
        OnException(error);
        return;
    }
    Backend().MessageBox(error.what(), title_, MB_OK | MB_ICONERROR);
}

// Returns true when there was work, which makes HandleMessage start another pass instead of
// sleeping. Painting alone does not count as work. A termination during input returns at once,
// leaving timers, released forms and painting undone.
bool TApplication::ProcessMessage() {
    bool worked = false;
    Guarded([&] { worked = MainThreadQueue::Instance().Serve() || worked; });
    TInputEvent event;
    while (Backend().PollEvent(event)) {
        worked = true;
        Guarded([&] { Dispatch(event); });
        if (terminated_)
            return true;
        // Synchronized work keeps flowing during a burst of input.
        Guarded([&] { MainThreadQueue::Instance().Serve(); });
    }
    if (FireTimers())
        worked = true;
    if (!released_.empty()) {
        std::vector<TForm*> released;
        // The swap empties the member before any destructor runs: FormGone erases from released_,
        // not from the vector being walked, and a form released by a destructor waits for the next
        // pass.
        released.swap(released_);
        for (TForm* form : released)
            Guarded([&] { delete form; });
        worked = true;
    }
    // Painting comes last so that it shows the result of the input, timers and deletions above.
    PaintForms();
    return worked;
}

void TApplication::Idle() {
    const int wait = MsUntilNextTimer();
    Backend().WaitEvent(wait);
}

void TApplication::HandleMessage() {
    if (!ProcessMessage())
        Idle();
}

void TApplication::ProcessMessages() {
    // Bounded, so that a timer due on every pass cannot keep the caller here.
    for (int pass = 0; pass < 64 && ProcessMessage(); ++pass) {
        if (terminated_)
            break;
    }
}

// The condition is tested before the deadline, so a timeout of 0 still succeeds when it already
// holds.
bool TApplication::RunUntil(const std::function<bool()>& condition, int timeoutMs) {
    const std::int64_t deadline = NowMs() + timeoutMs;
    while (!condition()) {
        if (NowMs() >= deadline)
            return false;
        if (!ProcessMessage()) {
            const int left = static_cast<int>(deadline - NowMs());
            const int next = MsUntilNextTimer();
            // The wait is capped at 20 ms because the condition may change without any event. With
            // 500 ms left and a timer due in 7 the wait is 7; with no timer it is 20. The lower
            // bound of 0 covers a deadline that passed during the pass.
            Backend().WaitEvent(std::max(0, next < 0 ? std::min(left, 20) : std::min({left, next, 20})));
        }
    }
    return true;
}

// Milliseconds to the nearest timer or hint deadline: 0 when one is overdue, -1 when there is
// none. A due time of 1000 seen at 1040 gives 0.
int TApplication::MsUntilNextTimer() const {
    std::int64_t next = -1;
    const std::int64_t now = NowMs();
    auto consider = [&](std::int64_t due) {
        if (due < 0)
            return;
        const std::int64_t wait = std::max<std::int64_t>(0, due - now);
        if (next < 0 || wait < next)
            next = wait;
    };
    for (TTimer* timer : timers_)
        if (timer->Enabled() && timer->Interval() > 0)
            consider(timer->DueMs());
    consider(hintDue_);
    consider(hintHideDue_);
    // The cap keeps a distant deadline within int; -1 passes through unchanged.
    return static_cast<int>(std::min<std::int64_t>(next, 1 << 30));
}

bool TApplication::FireTimers() {
    bool fired = false;
    // Read once for the whole sweep, so a timer that falls due while handlers run waits for the
    // next pass.
    const std::int64_t now = NowMs();
    for (TTimer* timer : std::vector<TTimer*>(timers_)) {
        // A handler may have deleted or stopped any timer of the snapshot.
        if (std::find(timers_.begin(), timers_.end(), timer) == timers_.end())
            continue;
        if (!timer->Enabled() || timer->Interval() <= 0 || now < timer->DueMs())
            continue;
        // Missed periods collapse into this one firing.
        timer->SetDueMs(NowMs() + timer->Interval());
        fired = true;
        Guarded([&] { timer->Fire(); });
        if (terminated_)
            return true;
    }
    if (hintDue_ >= 0 && now >= hintDue_) {
        hintDue_ = -1;
        Guarded([&] { ShowHint(); });
        fired = true;
    }
    if (hintHideDue_ >= 0 && now >= hintHideDue_) {
        hintHideDue_ = -1;
        HideHint();
        fired = true;
    }
    return fired;
}

void TApplication::PaintForms() {
    // Painting can change the form list, so the loop walks a copy and looks each form up in the
    // live list before using it.
    for (TForm* form : std::vector<TForm*>(Screen->Forms())) {
        const auto& forms = Screen->Forms();
        if (std::find(forms.begin(), forms.end(), form) == forms.end())
            continue;
        if (form->Visible() && form->NeedsPaint())
            Guarded([&] { form->PaintNow(); });
    }
    Guarded([] { Screen->ComposeAndPresent(); });
}

void TApplication::Dispatch(const TInputEvent& event) {
    switch (event.kind) {
    case TInputEvent::MouseMove:
    case TInputEvent::MouseDown:
    case TInputEvent::MouseUp:
        DispatchMouse(event);
        return;
    case TInputEvent::KeyDown:
    case TInputEvent::KeyUp:
        // Updated before the message is sent, so a handler that asks for the key state sees this
        // key; it is kept current even with no active form.
        SetKeyStateDown(event.key, event.kind == TInputEvent::KeyDown);
        if (TForm* form = Screen->ActiveForm())
            form->Perform(event.kind == TInputEvent::KeyDown ? WM_KEYDOWN : WM_KEYUP, event.key);
        return;
    case TInputEvent::Char:
        if (TForm* form = Screen->ActiveForm())
            form->Perform(WM_CHAR, static_cast<std::intptr_t>(event.character));
        return;
    case TInputEvent::Quit:
        Quit();
        return;
    case TInputEvent::Expose:
        Screen->Damage(Rect(0, 0, Screen->Width(), Screen->Height()));
        return;
    }
}

void TApplication::DispatchMouse(const TInputEvent& event) {
    const TPoint p{event.x, event.y};
    Screen->SetCursorPos(p);
    unsigned msg = WM_MOUSEMOVE;
    if (event.kind == TInputEvent::MouseDown) {
        const std::int64_t now = NowMs();
        // Both limits are inclusive and the distance is taken per axis. After a press at (100,
        // 100), one at (104, 96) within 500 ms makes a pair, while one at (105, 100) counts as a
        // new first press.
        const bool twice = event.button == lastDownButton_ && now - lastDownTime_ <= kDoubleClickMs &&
                           std::abs(p.x - lastDownPoint_.x) <= kDoubleClickDistance &&
                           std::abs(p.y - lastDownPoint_.y) <= kDoubleClickDistance;
        if (twice) {
            lastDownTime_ = -1000000; // a third press starts a new pair
            msg = event.button == 2 ? WM_RBUTTONDBLCLK : WM_LBUTTONDBLCLK;
        } else {
            lastDownTime_ = now;
            lastDownPoint_ = p;
            lastDownButton_ = event.button;
            msg = event.button == 2 ? WM_RBUTTONDOWN : WM_LBUTTONDOWN;
        }
        buttons_ |= event.button == 2 ? MK_RBUTTON : MK_LBUTTON;
        HideHint();
        hintDue_ = -1;
    } else if (event.kind == TInputEvent::MouseUp) {
        msg = event.button == 2 ? WM_RBUTTONUP : WM_LBUTTONUP;
        buttons_ &= ~(event.button == 2 ? MK_RBUTTON : MK_LBUTTON);
    }
    if (event.button == 3)
        return; // the middle button means nothing here

    // The captured control's form gets the mouse wherever the pointer is.
    TForm* form = nullptr;
    if (TControl* capture = Screen->CaptureControl())
        form = capture->Parent();
    if (!form)
        form = Screen->InputFormAt(p);

    if (msg == WM_MOUSEMOVE)
        TrackMouseControl(p);

    if (form) {
        const TPoint local{p.x - form->Left(), p.y - form->Top()};
        if (msg == WM_LBUTTONDOWN || msg == WM_RBUTTONDOWN || msg == WM_LBUTTONDBLCLK ||
            msg == WM_RBUTTONDBLCLK) {
            // An existing capture is kept, so pressing the second button during a drag does not
            // move it to another control.
            if (!Screen->CaptureControl())
                Screen->SetCaptureControl(form->ControlAtPos(local, false));
        }
        // Coordinates are relative to the form: with the form at (200, 150), a pointer at (230,
        // 160) is sent as (30, 10).
        TMessage message{msg, static_cast<std::intptr_t>(buttons_), MakeLParam(local.x, local.y), 0};
        form->WindowProc(message);
    }
    // Capture lasts until the last button is up: releasing the left one while the right is held
    // leaves MK_RBUTTON set. It is dropped only after the form has received the release.
    if ((msg == WM_LBUTTONUP || msg == WM_RBUTTONUP) && buttons_ == 0) {
        Screen->SetCaptureControl(nullptr);
        // The click may have run a modal window's loop, which moved the pointer on: the
        // control under it is the one where it is now, not where this release happened.
        TrackMouseControl(Screen->CursorPos());
    }
}

void TApplication::TrackMouseControl(TPoint screenPoint) {
    TControl* over = nullptr;
    if (TForm* form = Screen->InputFormAt(screenPoint))
        over = form->ControlAtPos({screenPoint.x - form->Left(), screenPoint.y - form->Top()}, true);
    TControl* previous = Screen->MouseControl();
    if (over != previous) {
        // Recorded before either handler runs, so a nested call compares against the new control
        // and does not send the same leave again.
        Screen->SetMouseControl(over);
        if (previous)
            previous->Perform(CM_MOUSELEAVE);
        // The leave handler may have deleted the new control; it unregisters itself then.
        if (over && Screen->MouseControl() == over)
            over->Perform(CM_MOUSEENTER);
    }
    Screen->UpdateCursor();
    // A visible hint follows its control's text if that changes while the pointer rests there.
    if (hintWindow_ && hintWindow_->Visible() && hintControl_)
        hintWindow_->SetText(hintControl_->Hint);
}

void TApplication::HintMouseEnter(TControl* control) {
    HideHint();
    hintControl_ = control;
    hintDue_ = control->ShowHint && !control->Hint.IsEmpty() ? NowMs() + HintPause : -1;
}

void TApplication::HintMouseLeave(TControl* control) {
    // A leave from a control that is no longer the current one must not cancel the hint of the
    // control entered since.
    if (hintControl_ != control)
        return;
    hintControl_ = nullptr;
    hintDue_ = -1;
    HideHint();
}

void TApplication::ShowHint() {
    // Checked again here because the control's hint may have been changed or switched off during
    // the pause.
    if (!hintControl_ || !hintControl_->ShowHint || hintControl_->Hint.IsEmpty())
        return;
    if (!hintWindow_)
        hintWindow_ = new THintWindow(nullptr);
    hintWindow_->ActivateHint(Screen->CursorPos(), hintControl_->Hint);
    hintHideDue_ = NowMs() + HintHidePause;
}

// Hides the window only. A pending hintDue_ survives, so a caller that wants no hint to appear
// must clear it too.
void TApplication::HideHint() {
    hintHideDue_ = -1;
    if (hintWindow_ && hintWindow_->Visible())
        hintWindow_->SetVisible(false);
}

void TApplication::ControlGone(TControl* control) {
    // Otherwise a pending deadline would let ShowHint read a deleted control.
    if (hintControl_ == control) {
        hintControl_ = nullptr;
        hintDue_ = -1;
        HideHint();
    }
}

void TApplication::FormGone(TForm* form) {
    if (mainForm_ == form)
        mainForm_ = nullptr;
    if (hintWindow_ == form)
        hintWindow_ = nullptr;
    // A form deleted directly after Release must leave the queue, or ProcessMessage would delete
    // it a second time.
    released_.erase(std::remove(released_.begin(), released_.end(), form), released_.end());
}

void TApplication::Release(TForm* form) {
    // Queued once however often it is released, since each entry is deleted.
    if (std::find(released_.begin(), released_.end(), form) == released_.end())
        released_.push_back(form);
    Wake();
}

void TApplication::RegisterTimer(TTimer* timer) { timers_.push_back(timer); }

void TApplication::UnregisterTimer(TTimer* timer) {
    timers_.erase(std::remove(timers_.begin(), timers_.end(), timer), timers_.end());
}

// A wait in progress was timed for the old deadlines; waking it makes the loop work them out
// again.
void TApplication::TimerChanged(TTimer*) { Wake(); }

void TApplication::DestroyForms() {
    HideHint();
    DestroyComponents();
    // Ends only because a form leaves Screen's list when it is destroyed; the list is read afresh
    // each time, as one deletion may remove several.
    while (!Screen->Forms().empty())
        delete Screen->Forms().back();
    mainForm_ = nullptr;
}

// Title, OnException and the hint pauses are not reset here, so a test that changes them must
// restore them.
void TApplication::ResetForTesting() {
    DestroyForms();
    hintControl_ = nullptr;
    hintDue_ = hintHideDue_ = -1;
    released_.clear();
    mainForm_ = nullptr;
    terminated_ = false;
    buttons_ = 0;
    lastDownTime_ = -1000000;
    Screen->SetCaptureControl(nullptr);
    Screen->SetMouseControl(nullptr);
    ResetKeyState();
    MainThreadQueue::Instance().SetMainThread();
    MainThreadQueue::Instance().SetWakeHandler([] { Backend().Wake(); });
}
