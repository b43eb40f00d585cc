#pragma once

#include "AnsiString.h"
#include "Backend.h"
#include "TComponent.h"
#include "WinApi.h"

#include <cstdint>
#include <exception>
#include <functional>
#include <vector>

class TControl;
class TForm;
class TTimer;
class THintWindow;

// The application: its title and hidden window, its forms (it owns those it creates), and the
// message loop. One pass of the loop runs the work posted to the main thread (the workers'
// Synchronize calls among it), then the pending input, then the timers that are due, then the
// paints of invalidated forms, and puts what changed on the screen. An exception that escapes
// a handler is shown in a message box and the loop goes on.
class TApplication : public TComponent {
public:
    TApplication();
    ~TApplication() override;

    const AnsiString& Title() const { return title_; }
    void SetTitle(const AnsiString& title);
    void Initialize();
    // Makes a form owned by the application; the first one made is the main form.
    template <typename T>
    void CreateForm(T*& reference) {
        reference = new T(this);
        if (!mainForm_)
            mainForm_ = reference;
    }
    TForm* MainForm() const { return mainForm_; }
    // Shows the main form and runs the loop until Terminate.
    void Run();
    void Terminate();
    bool Terminated() const { return terminated_; }
    // Ends the program as closing the main form does (Terminate while there is none): what the
    // window system's quit and the termination signals do. Main thread only.
    void Quit();
    // Runs when the display has gone, just before the process ends at once: the place to keep
    // what must not be lost. Nothing of the window system may be used there.
    std::function<void()> OnDisplayLost;
    // Handles what is pending now, without waiting.
    void ProcessMessages();
    // Handles what is pending, or waits for something to handle.
    void HandleMessage();
    // Wakes a loop that waits (any thread).
    void Wake();
    HWND Handle() { return &hiddenWindow_; }

    // Shows an exception: its message in a message box.
    void ShowException(const std::exception& error);
    std::function<void(const std::exception&)> OnException;

    // Deletes the form from the loop, after the handler that asked has returned.
    void Release(TForm* form);

    int HintPause = 500;
    int HintHidePause = 2500;

    // Runs the loop until the condition holds or the time is up; true when it held. For tests
    // and for code that must wait while the program keeps running.
    bool RunUntil(const std::function<bool()>& condition, int timeoutMs);

    // Notices from the rest of the model.
    void RegisterTimer(TTimer* timer);
    void UnregisterTimer(TTimer* timer);
    void TimerChanged(TTimer* timer);
    void HintMouseEnter(TControl* control);
    void HintMouseLeave(TControl* control);
    void ControlGone(TControl* control);
    void FormGone(TForm* form);
    void UpdateTitle();

    // Monotonic milliseconds of the loop's clock.
    static std::int64_t NowMs();

    // Deletes every form (those the application owns, then any left), as at the program's end.
    void DestroyForms();

    // Puts the application back to a new state: forms deleted, loop not terminated, timers
    // and input state cleared. For tests.
    void ResetForTesting();

private:
    bool ProcessMessage();
    void Idle();
    void Dispatch(const TInputEvent& event);
    void DispatchMouse(const TInputEvent& event);
    void TrackMouseControl(TPoint screenPoint);
    bool FireTimers();
    void PaintForms();
    void ShowHint();
    void HideHint();
    int MsUntilNextTimer() const;
    template <typename Call>
    void Guarded(Call&& call);

    struct HiddenWindow {
    } hiddenWindow_;
    AnsiString title_;
    TForm* mainForm_ = nullptr;
    bool terminated_ = false;
    std::vector<TTimer*> timers_;
    std::vector<TForm*> released_;

    // Double-click detection.
    std::int64_t lastDownTime_ = -1000000;
    TPoint lastDownPoint_{};
    int lastDownButton_ = 0;
    unsigned buttons_ = 0;

    // Hints.
    TControl* hintControl_ = nullptr;
    std::int64_t hintDue_ = -1;
    std::int64_t hintHideDue_ = -1;
    THintWindow* hintWindow_ = nullptr;
};

extern TApplication* Application;
