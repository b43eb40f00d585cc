/*
 * Drives forms, controls, timers, hints and painting through the application loop on a headless
 * backend with a 400 by 300 screen. Tests build forms, queue input on the backend and let Pump,
 * RunUntil, Run or a modal loop deliver it; until one of these runs, queued input has no effect.
 * Results are read back as one ordered log of messages and events, as pixels of the composed frame
 * or as the state of Screen and the forms. The fixture installs a new backend and resets the
 * application around each test, so nothing is carried from one to the next.
 */
#include "HeadlessBackend.h"
#include "TApplication.h"
#include "TCanvas.h"
#include "TControl.h"
#include "TForm.h"
#include "TImage.h"
#include "TLabel.h"
#include "TScreen.h"
#include "TThread.h"
#include "TTimer.h"
#include "Timing.h"
#include "WinApi.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// A picture control that logs its messages and, like the game's widgets, can answer 1 to
// button-ups and drop everything while its form is not active.
class LoggingControl : public TImage {
public:
    // The log is held by reference, so the vector must outlive the control. Clicks are logged
    // through OnClick and OnDblClick, not in WndProc; a test that assigns its own OnClick replaces
    // that logging and has to push the click entry itself.
    LoggingControl(TForm* form, std::vector<std::string>& log, std::string name)
        : TImage(form), log_(log), name_(std::move(name)) {
        SetParent(form);
        OnClick = [this](TObject*) { log_.push_back(name_ + ":click"); };
        OnDblClick = [this](TObject*) { log_.push_back(name_ + ":dblclick"); };
    }
    void WndProc(TMessage& message) override {
        // Returns before both the logging and the inherited processing, so a dropped message
        // leaves no entry and an unchanged Result. An "enter" or "leave" in the log therefore
        // proves that the form was still the active one when the message came.
        if (onlyWhenActive && Screen->ActiveForm() != Parent())
            return;
        const char* what = nullptr;
        switch (message.Msg) {
        case WM_LBUTTONDOWN: what = "down"; break;
        // The answer is put into Result before the inherited call, and a window procedure wrapped
        // around the form's can read it afterwards.
        case WM_LBUTTONUP: what = "up"; message.Result = answerUp; break;
        case WM_LBUTTONDBLCLK: what = "dbl"; break;
        case WM_RBUTTONUP: what = "rup"; break;
        case WM_MOUSEMOVE: what = "move"; break;
        case CM_MOUSEENTER: what = "enter"; break;
        case CM_MOUSELEAVE: what = "leave"; break;
        // Logs here because the return skips the shared push below. It also skips TImage::WndProc,
        // which is the point of the flag: the inherited reaction to the change never runs.
        case CM_VISIBLECHANGED: what = "visible"; if (dropVisibleChanged) { log_.push_back(name_ + ":visible"); return; } break;
        default: break;
        }
        // Logging comes before the inherited call, so handlers which that call runs add their
        // entries after it: "a:up" stands before "a:click".
        if (what)
            log_.push_back(name_ + ":" + what);
        TImage::WndProc(message);
    }
    int answerUp = 1;
    bool onlyWhenActive = false;
    bool dropVisibleChanged = false;

private:
    std::vector<std::string>& log_;
    std::string name_;
};

class ApplicationTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto backend = std::make_unique<HeadlessBackend>(400, 300);
        // Keeps a plain pointer before the ownership moves to SetBackend. The fixture only borrows
        // it, to queue input and to read frames and message boxes.
        headless = backend.get();
        SetBackend(std::move(backend));
        Application->ResetForTesting();
    }
    // Resets while log still exists, as the controls hold a reference to it.
    void TearDown() override { Application->ResetForTesting(); }

    // The rectangle gives edges, not a size: Rect(100, 100, 300, 250) makes a form 200 wide and
    // 150 high at (100, 100). The form is owned by Application, and it stays hidden until the test
    // shows it.
    TForm* MakeForm(TRect bounds, TColor colour) {
        auto* form = new TForm(Application);
        form->BorderStyle = bsNone;
        form->Color = colour;
        form->SetBounds(bounds.left, bounds.top, bounds.Width(), bounds.Height());
        return form;
    }
    // A control at bounds that, like the game's picture buttons, drops every message while its
    // form is not the active one.
    LoggingControl* ActiveOnlyControl(TForm* form, const char* name, TRect bounds) {
        auto* control = new LoggingControl(form, log, name);
        control->SetBounds(bounds.left, bounds.top, bounds.Width(), bounds.Height());
        control->onlyWhenActive = true;
        return control;
    }
    void Pump() { Application->ProcessMessages(); }
    // Takes screen coordinates and reads the composed frame, not a form's own surface, so it shows
    // what overlapping forms and window regions leave visible.
    TColor FramePixel(int x, int y) { return headless->Frame().GetPixel(x, y); }

    HeadlessBackend* headless = nullptr;
    // One log for all controls and handlers of a test, so that it also fixes the order of events
    // between different controls and forms.
    std::vector<std::string> log;
};

// A form whose window procedure records the result every mouse message arrives with, like the
// game form's filter does.
struct ResultFilter {
    // Wraps the current window procedure and records the result only after calling it, since the
    // result is set inside. The lambda holds this object's address, so the filter must stay where
    // it is and end before the form does; the destructor writes the saved procedure back into the
    // form.
    explicit ResultFilter(TForm* form) : form(form), saved(form->WindowProc) {
        form->WindowProc = [this](TMessage& m) {
            saved(m);
            if (m.Msg == WM_LBUTTONUP || m.Msg == WM_RBUTTONUP)
                results.push_back(m.Result);
        };
    }
    ~ResultFilter() { form->WindowProc = saved; }
    TForm* form;
    TWndMethod saved;
    std::vector<std::intptr_t> results;
};

} // namespace

TEST_F(ApplicationTest, ClickMessagesInOrderAndTheControlsResultReachesTheForm) {
    TForm* form = MakeForm(Rect(0, 0, 400, 300), clWhite);
    auto* control = new LoggingControl(form, log, "a");
    control->SetBounds(10, 10, 50, 50);
    form->Show();
    ResultFilter filter(form);
    headless->Click(20, 30);
    // The pointer has to travel to (200, 200) for this click, which is where "a:leave" comes from.
    // No control answers the release there, so the filter records 0 after the control's 1.
    headless->Click(200, 200, 2); // right button on the bare form
    Pump();
    const std::vector<std::string> expected = {"a:enter", "a:move", "a:down", "a:up", "a:click", "a:leave"};
    EXPECT_EQ(log, expected);
    EXPECT_EQ(filter.results, (std::vector<std::intptr_t>{1, 0}));
}

TEST_F(ApplicationTest, CaptureKeepsTheMouseWithThePressedControl) {
    TForm* form = MakeForm(Rect(0, 0, 400, 300), clWhite);
    auto* a = new LoggingControl(form, log, "a");
    a->SetBounds(0, 0, 50, 50);
    auto* b = new LoggingControl(form, log, "b");
    b->SetBounds(100, 0, 50, 50);
    form->Show();
    headless->MouseMove(10, 10);
    headless->MouseDown(10, 10);
    headless->MouseMove(120, 10);
    headless->MouseUp(120, 10);
    Pump();
    // b is entered as the pointer crosses it, but the move and the release go to a, which
    // does not click because the release happened outside it.
    const std::vector<std::string> expected = {"a:enter", "a:move", "a:down", "a:leave",
                                               "b:enter", "a:move", "a:up"};
    EXPECT_EQ(log, expected);
}

TEST_F(ApplicationTest, AWindowOpenedByAClickTakesItsFirstClick) {
    TForm* opener = MakeForm(Rect(0, 0, 400, 300), clWhite);
    auto* a = new LoggingControl(opener, log, "a");
    a->SetBounds(0, 0, 50, 50);
    TForm* modal = MakeForm(Rect(100, 100, 300, 250), clRed);
    auto* m = new LoggingControl(modal, log, "m");
    // Control positions are relative to the form. With the form at (100, 100) the control covers
    // 110 to 160 on the screen, so the click at (120, 120) hits it.
    m->SetBounds(10, 10, 50, 50);
    m->OnClick = [&](TObject*) {
        log.push_back("m:click");
        modal->ModalResult = mrOk;
    };
    // Without the click the window would stay up for ever.
    auto* giveUp = new TTimer(modal);
    giveUp->SetInterval(1000);
    giveUp->OnTimer = [&](TObject*) { modal->ModalResult = mrCancel; };
    TModalResult result = mrNone;
    a->OnClick = [&](TObject*) {
        log.push_back("a:click");
        // The modal loop runs inside this click handler, and result is set only once the window
        // has closed. The Pump below therefore returns after both clicks have been served.
        result = modal->ShowModal();
    };
    opener->Show();
    // Everything is queued before the loop runs: the modal loop meets the press inside it.
    headless->Click(10, 10);
    headless->Click(120, 120);
    Pump();
    EXPECT_EQ(result, mrOk) << "the first click inside the modal window was lost";
    // The opener is left as the window comes up; the opener's release ends after the window
    // has closed, with the pointer where the window's click left it, over no control.
    const std::vector<std::string> expected = {"a:enter", "a:move",  "a:down",  "a:up",
                                               "a:click", "a:leave", "m:enter", "m:move",
                                               "m:down",  "m:up",    "m:click", "m:leave"};
    EXPECT_EQ(log, expected);
}

// A control that drops messages while its form is not active, like the game's picture buttons:
// the window its click opens takes its hover away while it can still hear it, and after the
// window it is entered again only when the pointer really is over it.
TEST_F(ApplicationTest, AfterAModalWindowOnlyTheControlUnderThePointerIsEntered) {
    struct Case {
        const char* name;
        TPoint closeAt; // where the window's closing control lies, in screen pixels
        std::vector<std::string> afterClose;
        bool openerUnderPointer;
    };
    const Case cases[] = {
        {"closed away from the opener", {120, 120}, {"m:leave"}, false},
        {"closed over the opener", {20, 20}, {"m:leave", "a:enter"}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // SetUp runs once for the whole test, not per case, so the loop makes its own fresh start
        // with a reset application and an empty log.
        Application->ResetForTesting();
        log.clear();
        TForm* opener = MakeForm(Rect(0, 0, 400, 300), clWhite);
        auto* a = ActiveOnlyControl(opener, "a", Rect(0, 0, 50, 50));
        TForm* modal = MakeForm(Rect(0, 0, 400, 300), clRed);
        // The modal form starts at (0, 0), so its coordinates equal the screen's. The control
        // reaches from 10 before the closing point to 20 past it: 110 to 140 in the first case,
        // clear of the opener's control, and 10 to 40 in the second, inside that control's 0 to
        // 50.
        auto* m = ActiveOnlyControl(modal, "m", Bounds(c.closeAt.x - 10, c.closeAt.y - 10, 30, 30));
        m->OnClick = [&](TObject*) {
            log.push_back("m:click");
            modal->ModalResult = mrOk;
        };
        a->OnClick = [&](TObject*) {
            log.push_back("a:click");
            modal->ShowModal();
        };
        opener->Show();
        headless->Click(10, 10);
        headless->MouseMove(c.closeAt.x, c.closeAt.y);
        headless->Click(c.closeAt.x, c.closeAt.y);
        Pump();
        const auto opened = std::find(log.begin(), log.end(), "a:click");
        // Stops the test if the click never came, since std::next on the end iterator would be
        // undefined.
        ASSERT_NE(opened, log.end());
        EXPECT_EQ(*std::next(opened), "a:leave") << "the opener keeps its hover under the window";
        const auto closed = std::find(log.begin(), log.end(), "m:click");
        ASSERT_NE(closed, log.end());
        // Everything after the closing click is compared, so an extra "a:enter" in the first case
        // fails as surely as a missing one in the second.
        EXPECT_EQ(std::vector<std::string>(std::next(closed), log.end()), c.afterClose);
        EXPECT_EQ(Screen->MouseControl(), c.openerUnderPointer ? a : nullptr);
    }
}

// The same for a form shown over the control without a modal loop, as a game comes up over
// the menu: the control hears that it is left before the form covers it.
TEST_F(ApplicationTest, AFormShownOverAControlTakesItsHover) {
    TForm* below = MakeForm(Rect(0, 0, 400, 300), clWhite);
    auto* a = ActiveOnlyControl(below, "a", Rect(0, 0, 50, 50));
    below->Show();
    headless->MouseMove(10, 10);
    Pump();
    ASSERT_EQ(Screen->MouseControl(), a);
    log.clear();
    TForm* above = MakeForm(Rect(0, 0, 400, 300), clRed);
    above->Show();
    // No Pump stands between Show and this check: the leave has to be delivered within Show
    // itself. The control listens only while its form is active, so the entry also shows that the
    // leave came before the activation moved.
    EXPECT_EQ(log, (std::vector<std::string>{"a:leave"}));
    EXPECT_EQ(Screen->MouseControl(), nullptr);
    above->Hide();
    log.clear();
    // One pixel further than before the form came up. The control has to be entered anew, and it
    // hears this only if hiding the upper form made the lower one active again.
    headless->MouseMove(11, 10);
    Pump();
    EXPECT_EQ(log, (std::vector<std::string>{"a:enter", "a:move"}))
        << "the pointer over the control again";
}

TEST_F(ApplicationTest, HintsStandAboveModalWindows) {
    const int pause = Application->HintPause;
    // With no pause the hint need not be waited for. The setting belongs to the shared Application
    // object, so the old value is put back before the result is checked.
    Application->HintPause = 0;
    TForm* modal = MakeForm(Rect(0, 0, 400, 300), clRed);
    auto* control = new LoggingControl(modal, log, "c");
    control->SetBounds(10, 10, 100, 100);
    control->Hint = "1,5  s";
    control->ShowHint = true;
    TColor belowPointer = -1;
    auto* look = new TTimer(modal);
    look->SetInterval(40);
    // Gives the queued move and the hint 40 ms to take effect, then samples the frame once and
    // closes the window. The modal loop has no other way to end in this test.
    look->OnTimer = [&](TObject*) {
        look->SetEnabled(false);
        belowPointer = FramePixel(51, 71); // inside the hint's border, left of its text
        modal->ModalResult = mrOk;
    };
    headless->MouseMove(50, 50);
    modal->ShowModal();
    Application->HintPause = pause;
    EXPECT_EQ(belowPointer, static_cast<TColor>(0xE1FFFF))
        << "the hint is hidden under the modal window";
}

TEST_F(ApplicationTest, DisabledControlsGetEnterButNotClicks) {
    TForm* form = MakeForm(Rect(0, 0, 400, 300), clWhite);
    auto* a = new LoggingControl(form, log, "a");
    a->SetBounds(0, 0, 50, 50);
    // A disabled control still counts as the one under the pointer, so it is entered, but the move
    // goes to the form instead, with the form's coordinates.
    a->SetEnabled(false);
    form->Show();
    std::vector<std::string> formLog;
    form->OnMouseMove = [&](TObject*, TShiftState, int x, int y) {
        formLog.push_back(std::to_string(x) + "," + std::to_string(y));
    };
    headless->Click(10, 12);
    Pump();
    EXPECT_EQ(log, std::vector<std::string>{"a:enter"});
    EXPECT_EQ(formLog, std::vector<std::string>{"10,12"});
}

TEST_F(ApplicationTest, DoubleClick) {
    TForm* form = MakeForm(Rect(0, 0, 400, 300), clWhite);
    auto* a = new LoggingControl(form, log, "a");
    a->SetBounds(0, 0, 50, 50);
    form->Show();
    headless->Click(10, 10);
    // One pixel away from the first click, which still counts as a double click. The second press
    // then arrives as "dbl" in place of "down", and its release brings no further "click".
    headless->Click(11, 10);
    Pump();
    const std::vector<std::string> expected = {"a:enter", "a:move", "a:down", "a:up", "a:click", "a:move",
                                               "a:dbl",   "a:dblclick", "a:up"};
    EXPECT_EQ(log, expected);
}

TEST_F(ApplicationTest, TopmostFormTakesTheMouseAndOnlyTheActiveFormsControlsListen) {
    TForm* below = MakeForm(Rect(0, 0, 400, 300), clWhite);
    ActiveOnlyControl(below, "a", Rect(0, 0, 400, 300));
    below->Show();
    TForm* above = MakeForm(Rect(100, 100, 200, 200), clRed);
    auto* b = new LoggingControl(above, log, "b");
    b->SetBounds(0, 0, 100, 100);
    above->Show();
    EXPECT_EQ(Screen->ActiveForm(), above);
    headless->Click(150, 150); // on the upper form
    // This point lies outside the upper form's 100 to 200 square, so the lower form gets the mouse
    // although it is not active. Its control is entered silently, as it drops the message.
    headless->Click(20, 20);   // on the lower form, which is not active: its control drops all
    Pump();
    const std::vector<std::string> expected = {"b:enter", "b:move", "b:down", "b:up", "b:click", "b:leave"};
    EXPECT_EQ(log, expected);
    log.clear();
    above->Hide();
    EXPECT_EQ(Screen->ActiveForm(), below);
    headless->Click(21, 20);
    Pump();
    // A move and not an enter: the control was already the one under the pointer since the click
    // at (20, 20), even though it logged nothing then.
    EXPECT_EQ(log.front(), "a:move");
}

TEST_F(ApplicationTest, ActivationEvents) {
    TForm* first = MakeForm(Rect(0, 0, 100, 100), clWhite);
    TForm* second = MakeForm(Rect(0, 0, 100, 100), clWhite);
    first->OnActivate = [&](TObject*) { log.push_back("first:on"); };
    first->OnDeactivate = [&](TObject*) { log.push_back("first:off"); };
    second->OnActivate = [&](TObject*) { log.push_back("second:on"); };
    second->OnDeactivate = [&](TObject*) { log.push_back("second:off"); };
    first->Show();
    second->Show();
    first->BringToFront();
    second->Hide();
    // At each switch the form that loses activation hears of it before the other one gains it. The
    // last two calls together bring a single switch, from the second form back to the first.
    const std::vector<std::string> expected = {"first:on", "first:off", "second:on", "second:off",
                                               "first:on"};
    EXPECT_EQ(log, expected);
}

TEST_F(ApplicationTest, NestedModalLoopsServeTimers) {
    TForm* main = nullptr;
    // The form created through CreateForm becomes the application's main form, which the forms
    // from MakeForm do not rely on.
    Application->CreateForm(main);
    EXPECT_EQ(Application->MainForm(), main);
    main->SetBounds(0, 0, 400, 300);
    main->Show();
    TForm* outer = MakeForm(Rect(50, 50, 200, 200), clRed);
    TForm* inner = MakeForm(Rect(80, 80, 150, 150), clBlue);

    int ticks = 0;
    auto* ticker = new TTimer(main);
    ticker->SetInterval(5);
    ticker->OnTimer = [&](TObject*) { ++ticks; };

    auto* closer = new TTimer(inner);
    closer->SetInterval(20);
    closer->SetEnabled(false);
    closer->OnTimer = [&](TObject*) {
        // The inner window closes only after the main form's ticker has fired five times in all.
        // The closer is a timer too, so a modal loop that served no timers would never end here.
        if (ticks >= 5) {
            log.push_back("inner:close");
            inner->Close();
        }
    };
    outer->OnShow = [&](TObject*) { log.push_back("outer:shown"); };
    inner->OnShow = [&](TObject*) {
        log.push_back("inner:shown");
        closer->SetEnabled(true);
    };

    auto* start = new TTimer(main);
    start->SetInterval(1);
    start->OnTimer = [&](TObject*) {
        // Switched off before the modal call. Left running, the timer would fire again inside the
        // loop it opens and try to show the same window a second time; the inner starter does the
        // same for the same reason.
        start->SetEnabled(false);
        auto* startInner = new TTimer(outer);
        startInner->SetInterval(1);
        startInner->OnTimer = [&, startInner](TObject*) {
            startInner->SetEnabled(false);
            EXPECT_EQ(Screen->ActiveForm(), outer);
            // Closing a modal form by Close, with no ModalResult chosen, makes ShowModal return
            // mrCancel.
            EXPECT_EQ(inner->ShowModal(), mrCancel);
            log.push_back("inner:done");
            EXPECT_EQ(Screen->ActiveForm(), outer);
            outer->Close();
        };
        outer->ShowModal();
        log.push_back("outer:done");
        // Reached only when both modal loops have unwound, innermost first. It ends the Run below,
        // after which the log is complete.
        Application->Terminate();
    };
    Application->Run();
    const std::vector<std::string> expected = {"outer:shown", "inner:shown", "inner:close",
                                               "inner:done", "outer:done"};
    EXPECT_EQ(log, expected);
    EXPECT_GE(ticks, 5);
    EXPECT_FALSE(inner->Visible());
    EXPECT_FALSE(outer->Visible());
}

TEST_F(ApplicationTest, TimerRules) {
    TForm* form = MakeForm(Rect(0, 0, 10, 10), clWhite);
    int fired = 0;
    auto* timer = new TTimer(form);
    timer->SetInterval(30);
    timer->OnTimer = [&](TObject*) { ++fired; };
    // Re-enabling a running timer does not restart its period.
    const std::int64_t due = timer->DueMs();
    Sleep(5);
    timer->SetEnabled(true);
    EXPECT_EQ(timer->DueMs(), due);

    // Missed periods collapse into one firing.
    Sleep(120);
    // About 125 ms have passed since the interval was set, so four periods of 30 ms are overdue,
    // and still a single firing is expected.
    Pump();
    EXPECT_EQ(fired, 1);

    // Interval 0 never fires.
    auto* never = new TTimer(form);
    never->SetInterval(0);
    int neverFired = 0;
    never->OnTimer = [&](TObject*) { ++neverFired; };
    // RunUntil stops when the condition holds or the time limit is reached, so the checks after it
    // decide whether the timer really fired often enough.
    Application->RunUntil([&] { return fired >= 3; }, 2000);
    EXPECT_GE(fired, 3);
    EXPECT_EQ(neverFired, 0);

    // A disabled timer stays quiet; a handler may delete its own timer.
    timer->SetEnabled(false);
    auto* once = new TTimer(form);
    once->SetInterval(1);
    bool onceFired = false;
    // The flag is set before the delete because the handler's captures may go with the timer;
    // nothing in the lambda may be touched after that.
    once->OnTimer = [&, once](TObject*) { onceFired = true; delete once; };
    const int before = fired;
    Application->RunUntil([&] { return onceFired; }, 1000);
    // The condition is never true, so the loop runs its full 50 ms. That is longer than the
    // disabled timer's 30 ms period, so it would have fired by now if it were still running.
    Application->RunUntil([] { return false; }, 50);
    EXPECT_TRUE(onceFired);
    EXPECT_EQ(fired, before);
}

TEST_F(ApplicationTest, ExceptionsInHandlersAreShownAndTheLoopGoesOn) {
    TForm* form = MakeForm(Rect(0, 0, 100, 100), clWhite);
    form->Show();
    auto* timer = new TTimer(form);
    timer->SetInterval(1);
    int calls = 0;
    timer->OnTimer = [&](TObject*) {
        // Only the first call throws. The second call, which ends the RunUntil below, can happen
        // only if the loop and the timer both survive the exception.
        if (++calls == 1)
            throw std::runtime_error("boom");
    };
    Application->RunUntil([&] { return calls >= 2; }, 1000);
    EXPECT_GE(calls, 2);
    ASSERT_EQ(headless->MessageBoxes().size(), 1u);
    // The headless backend records the message box, so the exception's text can be read back
    // without anyone closing a window.
    EXPECT_EQ(headless->MessageBoxes()[0].text, AnsiString("boom"));
}

TEST_F(ApplicationTest, RepaintInsideABlockingHandlerReachesTheScreen) {
    TForm* form = MakeForm(Rect(0, 0, 400, 300), clWhite);
    std::vector<TColor> seen;
    TColor paint = clBlue;
    form->OnPaint = [&](TObject*) {
        form->Canvas()->Brush.Color = paint;
        form->Canvas()->FillRect(Rect(0, 0, 400, 300));
    };
    form->Show();
    auto* control = new LoggingControl(form, log, "a");
    control->SetBounds(0, 0, 400, 300);
    control->OnClick = [&](TObject*) {
        // An animation: draw, repaint, look at the screen, without returning to the loop.
        for (TColor colour : {clRed, clLime}) {
            paint = colour;
            form->Repaint();
            // Reads the composed frame while the click handler is still running. Red and then lime
            // can be seen here only if Repaint both paints the form and presents it before it
            // returns.
            seen.push_back(FramePixel(200, 150));
        }
    };
    Pump();
    EXPECT_EQ(FramePixel(200, 150), clBlue);
    headless->Click(200, 150);
    Pump();
    EXPECT_EQ(seen, (std::vector<TColor>{clRed, clLime}));
}

TEST_F(ApplicationTest, HiddenFormsNeverPaintAndEraseIsAMessage) {
    TForm* form = MakeForm(Rect(0, 0, 100, 100), clWhite);
    int paints = 0, erases = 0;
    form->OnPaint = [&](TObject*) { ++paints; };
    TWndMethod saved = form->WindowProc;
    form->WindowProc = [&](TMessage& m) {
        // The erase is counted and goes no further, while the paint message still passes to the
        // saved procedure. One showing must bring one of each.
        if (m.Msg == WM_ERASEBKGND) {
            ++erases;
            return; // swallowed, as the game's forms do
        }
        saved(m);
    };
    form->Repaint();
    Pump();
    EXPECT_EQ(paints, 0);
    form->Show();
    Pump();
    EXPECT_EQ(paints, 1);
    EXPECT_EQ(erases, 1);
    // The replacement refers to this test's local variables, and the form lives on after they are
    // gone, so the original procedure has to be back before the test returns.
    form->WindowProc = saved;
}

TEST_F(ApplicationTest, VisibilityChangesRepaintOnlyThroughTheInheritedProcessing) {
    TForm* form = MakeForm(Rect(0, 0, 100, 100), clWhite);
    form->Show();
    auto* plain = new LoggingControl(form, log, "plain");
    auto* widget = new LoggingControl(form, log, "widget");
    widget->dropVisibleChanged = true;
    Pump();
    ASSERT_FALSE(form->NeedsPaint());
    // The widget is hidden first because its check needs a form with nothing left to paint. After
    // the plain control's Hide the form does need painting, and the order could not be swapped.
    widget->Hide();
    EXPECT_FALSE(form->NeedsPaint()) << "a dropped CM_VISIBLECHANGED repaints nothing";
    plain->Hide();
    EXPECT_TRUE(form->NeedsPaint());
}

TEST_F(ApplicationTest, RoundedWindowClipsItsCorners) {
    TForm* back = MakeForm(Rect(0, 0, 400, 300), clBlue);
    back->Show();
    TForm* round = MakeForm(Rect(100, 100, 300, 200), clRed);
    // The region uses the form's own coordinates and covers its full 200 by 100. The last two
    // numbers are the width and height of the corner ellipse, so each corner has a radius of 20.
    // Screen point (101, 101) is (1, 1) in the form, about 27 from the corner's centre at (20, 20)
    // and so outside; (120, 101) is (20, 1), where the top edge is already straight.
    SetWindowRgn(round, CreateRoundRectRgn(0, 0, 200, 100, 40, 40), true);
    round->Show();
    Pump();
    EXPECT_EQ(FramePixel(101, 101), clBlue) << "the corner shows what is behind";
    EXPECT_EQ(FramePixel(200, 150), clRed);
    EXPECT_EQ(FramePixel(120, 101), clRed) << "past the corner curve";
    EXPECT_EQ(FramePixel(101, 150), clRed);
    // Mouse input follows the same shape as the picture: a point cut off by the corner belongs to
    // the form behind.
    EXPECT_EQ(Screen->InputFormAt({101, 101}), back);
    EXPECT_EQ(Screen->InputFormAt({200, 150}), round);
}

TEST_F(ApplicationTest, OnlyChangedAreasArePresented) {
    TForm* form = MakeForm(Rect(0, 0, 400, 300), clWhite);
    form->Show();
    Pump();
    // Draws straight onto the canvas once the first Pump has painted everything, so the 20 by 5
    // rectangle is the only change waiting.
    form->Canvas()->Brush.Color = clRed;
    form->Canvas()->FillRect(Rect(10, 20, 30, 25));
    form->OnPaint = nullptr;
    const int before = headless->PresentCount();
    // Called directly instead of through the loop, so that exactly one presentation happens
    // between the two counts.
    Screen->ComposeAndPresent();
    EXPECT_EQ(headless->PresentCount(), before + 1);
    EXPECT_EQ(headless->LastPresented(), std::vector<TRect>{Rect(10, 20, 30, 25)});
    EXPECT_EQ(FramePixel(15, 22), clRed);
}

TEST_F(ApplicationTest, KeysCharactersAndKeyState) {
    TForm* form = MakeForm(Rect(0, 0, 100, 100), clWhite);
    form->Show();
    std::u32string typed;
    form->OnKeyPress = [&](TObject*, char32_t& key) { typed += key; };
    headless->KeyDown(VK_LEFT);
    Pump();
    // A negative value means that the key is down. The queued key press has to be pumped before
    // the state shows it, and likewise the release below.
    EXPECT_LT(GetKeyState(VK_LEFT), 0);
    EXPECT_EQ(GetKeyState(VK_RIGHT), 0);
    headless->KeyUp(VK_LEFT);
    for (char32_t c : {char32_t(27), char32_t(13), char32_t(8), U'a', U'Ż'})
        headless->Char(c);
    Pump();
    EXPECT_EQ(GetKeyState(VK_LEFT), 0);
    // Escape, Enter and Backspace arrive as characters like the letters, and "Ż" comes as one code
    // point. The arrow key pressed before them adds nothing.
    EXPECT_EQ(typed, (std::u32string{27, 13, 8, U'a', U'Ż'}));
}

TEST_F(ApplicationTest, OwnersDeleteWhatTheyOwnOnce) {
    int destroyed = 0;
    struct Counted : TImage {
        Counted(TComponent* owner, int& count) : TImage(owner), count(count) {}
        ~Counted() override { ++count; }
        int& count;
    };
    TForm* form = MakeForm(Rect(0, 0, 100, 100), clWhite);
    auto* first = new Counted(form, destroyed);
    first->SetParent(form);
    auto* second = new Counted(form, destroyed);
    second->SetParent(form);
    // Deleting an owned control by hand has to take it off both lists. Otherwise deleting the form
    // would destroy it a second time; the final count of 2 is one for each control.
    delete first; // leaves the owner's list and the form's controls
    EXPECT_EQ(form->ComponentCount(), 1);
    EXPECT_EQ(form->Controls().size(), 1u);
    delete form;
    EXPECT_EQ(destroyed, 2);
}

TEST_F(ApplicationTest, ModalFormCentresOnItsOwnerAndFindWindowFindsCaptions) {
    TForm* owner = MakeForm(Rect(100, 50, 300, 250), clWhite);
    owner->Show();
    auto* dialog = new TForm(owner);
    dialog->SetBounds(0, 0, 100, 40);
    dialog->Position = poOwnerFormCenter;
    dialog->SetCaption("Trelvistano Zr.K Demo Msg");
    dialog->Show();
    // The owner is 200 by 200 at (100, 50) and the dialog 100 by 40, so the left edge is 100 +
    // (200 - 100) / 2 = 150 and the top 50 + (200 - 40) / 2 = 130.
    EXPECT_EQ(dialog->Left(), 150);
    EXPECT_EQ(dialog->Top(), 130);
    EXPECT_EQ(FindWindowA(nullptr, "Trelvistano Zr.K Demo Msg"), dialog);
    EXPECT_EQ(FindWindowA(nullptr, "nothing"), nullptr);
    TForm* full = MakeForm(Rect(0, 0, 10, 10), clWhite);
    full->SetWindowState(wsMaximized);
    // Maximizing replaces the given bounds with the whole screen, whose size comes from the
    // backend made in SetUp.
    EXPECT_EQ(full->BoundsRect(), Rect(0, 0, 400, 300));
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 400);
    EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 300);
}

TEST_F(ApplicationTest, WorkerSynchronizeDrawsThroughTheLoop) {
    TForm* form = MakeForm(Rect(0, 0, 100, 100), clWhite);
    TColor paint = clWhite;
    form->OnPaint = [&](TObject*) {
        form->Canvas()->Brush.Color = paint;
        form->Canvas()->FillRect(Rect(0, 0, 10, 10));
    };
    form->Show();
    struct Painter : TThread {
        Painter(TForm* form, TColor& paint) : TThread(false), form(form), paint(paint) {}
        // Waits here because Execute uses this class's form and paint members, which must not go
        // while the thread is still running.
        ~Painter() override { WaitFor(); }
        void Execute() override {
            for (TColor colour : {clRed, clLime, clBlue})
                Synchronize([this, colour] {
                    // Runs in the main thread by way of Synchronize, so the colour is changed and
                    // the form painted on the same thread that runs OnPaint.
                    paint = colour;
                    form->Repaint();
                });
        }
        TForm* form;
        TColor& paint;
    };
    auto* painter = new Painter(form, paint);
    // The loop has to keep running while the worker does, because Synchronize holds the worker
    // until the main thread has served its call. Waiting for the thread without the loop would
    // block both.
    EXPECT_TRUE(Application->RunUntil([&] { return painter->Finished(); }, 5000));
    painter->WaitFor();
    delete painter;
    EXPECT_EQ(FramePixel(5, 5), clBlue);
}

TEST_F(ApplicationTest, LabelSizesToItsLinesAndDrawsInsideItself) {
    TForm* form = MakeForm(Rect(0, 0, 300, 200), clWhite);
    auto* label = new TLabel(form);
    label->SetParent(form);
    label->Transparent = true;
    label->Font.Name = "MS Sans Serif";
    label->Font.SetHeight(30);
    label->Font.Color = clBlack;
    // Starts with no size at all, so any width or height found later comes from the label fitting
    // itself to its caption.
    label->SetBounds(20, 20, 0, 0);
    label->SetCaption("Zażółć");
    const int oneLine = label->Height();
    EXPECT_GT(label->Width(), 40);
    label->SetCaption("Zażółć\ngęślą");
    // Line heights add up exactly, whatever accents or descenders the letters of a line have.
    EXPECT_EQ(label->Height(), 2 * oneLine);
    form->Show();
    Pump();
    int inside = 0, outside = 0;
    // The form is plain white and the label transparent, so every pixel of another colour belongs
    // to the text. More than 50 inside show that it was drawn, and none outside that the measured
    // size holds all of it.
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 300; ++x)
            if (form->Surface().GetPixel(x, y) != clWhite)
                (label->BoundsRect().Contains({x, y}) ? inside : outside)++;
    EXPECT_GT(inside, 50);
    EXPECT_EQ(outside, 0);
}
