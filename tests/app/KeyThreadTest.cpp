#include "CButton.h"
#include "CBlad.h"
#include "CLudek.h"
#include "CSuperSchemat.h"
#include "CSynchLoop.h"
#include "CWatekCheckKeys.h"
#include "Gra.h"
#include "HeadlessBackend.h"
#include "Layout.h"
#include "MainThreadQueue.h"
#include "Messages.h"
#include "PictureLibrary.h"
#include "TApplication.h"
#include "TBitmap.h"
#include "TCanvas.h"
#include "TCriticalSection.h"
#include "TScreen.h"
#include "TTimer.h"
#include "WinApi.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <ostream>

#include <unistd.h>

#include <filesystem>
#include <memory>
#include <thread>
#include <string>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;

// An exercise whose answers the test sets and whose calls it records.
class ProbeExercise : public CSuperSchemat {
public:
    ProbeExercise(CLudek* vehicle, CWybor wybor, TfmGry* form)
        : CSuperSchemat(nullptr, nullptr, nullptr, vehicle, wybor, form) {}

    void SetEnabled(bool) override {}
    void Restart(TObject*) override { FinishRestart(); }
    void Draw() override {}
    void DrawStrip() override {}
    bool ScanStep() override {
        ++scanSteps;
        return scanSteps % cycleLength == 0;
    }
    bool ScanStop() override {
        ++scanStops;
        return true;
    }
    bool PresentScanned() override {
        ++presents;
        return false;
    }
    bool ActivateScanned() override {
        ++activations;
        if (vehicle)
            rectAtActivation = vehicle->rect;
        return activationFinishes;
    }
    TRect* ScannedRect() override { return target ? new TRect(*target) : nullptr; }
    void Start(DirtyRectProc) override {}
    void Leave() override {}
    void Help() override {}
    bool Block(int index) override {
        blocked.push_back(index);
        return blockAnswer;
    }
    HitTestResult HitTest(int dx, int dy) override {
        hitCalls.push_back({dx, dy, vehicle->rect.left, vehicle->rect.top});
        return hitAnswer;
    }
    NearResult HitTestHere() override { return {}; }
    bool Choose(int index, bool) override {
        chosen.push_back(index);
        if (chooseThrows)
            throw CBlad(1, kBrakZasobow);
        return chooseFinishes;
    }
    TPoint FigureStart(CLudek*) override { return {0, 0}; }

    struct HitCall {
        int dx, dy, left, top;
    };
    std::vector<HitCall> hitCalls;
    HitTestResult hitAnswer{};
    std::vector<int> chosen, blocked;
    bool chooseFinishes = false, blockAnswer = false, activationFinishes = false;
    std::atomic<bool> chooseThrows{false};
    int cycleLength = 2, scanSteps = 0, scanStops = 0, activations = 0, presents = 0;
    std::unique_ptr<TRect> target;
    TRect rectAtActivation{};
};

// The game form with its window procedure reachable, for input that goes through it.
class KeysForm : public TfmGry {
public:
    using TfmGry::TfmGry;
    using TfmGry::HookWindowProc;
};

// A game form from the light constructor with what the input methods use: an 8 × 6 vehicle
// (its poses made in a working folder of the test's own), screen and scene buffers, the key
// lock, the play area and a probe exercise as current.
class KeysTest : public ::testing::Test {
protected:
    static constexpr int kW = 8, kH = 6;

    void SetUp() override {
        auto backend = std::make_unique<HeadlessBackend>(1280, 960);
        headless = backend.get();
        SetBackend(std::move(backend));
        Application->ResetForTesting();
        ResetKeyState();
        InitLayoutFor(1280, 960);
        char pattern[] = "/tmp/keystest-XXXXXX";
        root = mkdtemp(pattern);
        previous = fs::current_path();
        fs::current_path(root);
        fs::create_directories("Data");
        fs::create_directories("Lib/KSEN");
        SetPictureLibraryRootForTesting((root / "Lib").string());
        for (int n = 0; n < 16; ++n)
            for (const char* ground : {"_b_", "_w_"})
                SaveBitmap("Data/pojazd_b" + std::string(ground) + std::to_string(n) + ".xbi", kW, kH,
                           RGB(static_cast<std::uint8_t>(10 * n + 5), 100, 50));
        SaveBitmap("Data/pojazd_b_obszar.xbi", kW, kH, clBlack);

        form = new KeysForm(Application);
        form->screenBitmap = new TBitmap();
        form->sceneBitmap = new TBitmap();
        for (TBitmap* b : {form->screenBitmap, form->sceneBitmap}) {
            b->SetPixelFormat(pf24bit);
            b->SetSize(400, 300);
        }
        form->vehicle = new CLudek(form, 101, 100, form->screenBitmap, nullptr, form->sceneBitmap, "pojazd",
                                   nullptr);
        form->keyLock = new TCriticalSection();
        form->playArea = Rect(50, 50, 121, 200);
        form->wybor.scan = 1; // arrows, no scanning
        exercise = new ProbeExercise(form->vehicle, form->wybor, form);
        form->current = exercise;
    }
    void TearDown() override {
        delete keys;
        form->keyThread = nullptr;
        form->current = nullptr;
        delete exercise;
        delete form;
        Application->ResetForTesting();
        ResetKeyState();
        SetPictureLibraryRootForTesting("Lib");
        InitLayoutFor(0, 0);
        fs::current_path(previous);
        fs::remove_all(root);
    }

    static void SaveBitmap(const fs::path& path, int w, int h, TColor colour) {
        TBitmap b;
        b.SetPixelFormat(pf24bit);
        b.SetSize(w, h);
        b.Canvas()->Brush.Color = colour;
        b.Canvas()->FillRect(Rect(0, 0, w, h));
        b.SaveToFile(AnsiString(path.string()));
    }

    // Presses a key the way the window system delivers it and lets the loop take it in.
    void Press(int key) {
        headless->KeyDown(key);
        Application->ProcessMessages();
    }
    void Release(int key) {
        headless->KeyUp(key);
        Application->ProcessMessages();
    }

    // The key thread, started; the test owns it.
    void StartKeys() {
        keys = new CWatekCheckKeys(form);
        form->keyThread = keys;
    }
    // A key thread that has already ended, for ticks run by hand.
    void StoppedKeys() {
        StartKeys();
        keys->Terminate();
        keys->WaitFor();
    }
    // Whether the main thread could take keyLock now (given back at once).
    bool KeyLockFree() {
        if (!form->keyLock->TryEnter())
            return false;
        form->keyLock->Leave();
        return true;
    }

    // The four navigation buttons in a row, "wstecz" disabled as on the first place.
    void MakeButtons() {
        for (const char* name : {"dalej", "wstecz", "pomoc", "stop"})
            for (const char* face : {"_a_b", "_d_b", "_c_b", "_na_b"})
                for (const char* ground : {"_B", "_W"})
                    SaveBitmap(root / "Lib" / "KSEN" / (std::string(name) + face + ground + ".bmp"), 20, 10,
                               RGB(200, 20, 20));
        form->backgroundBitmap = new TBitmap();
        form->backgroundBitmap->SetPixelFormat(pf24bit);
        form->backgroundBitmap->SetSize(400, 300);
        auto make = [&](const char* name, int left) {
            return new CButton(form, form->screenBitmap, form->backgroundBitmap, left, 250, name, nullptr,
                               nullptr);
        };
        form->dalejButton = make("dalej", 10);
        form->wsteczButton = make("wstecz", 40);
        form->pomocButton = make("pomoc", 70);
        form->stopButton = make("stop", 100);
        form->wsteczButton->SetEnabled(false);
    }

    HeadlessBackend* headless = nullptr;
    fs::path root, previous;
    KeysForm* form = nullptr;
    ProbeExercise* exercise = nullptr;
    CWatekCheckKeys* keys = nullptr;
};

TEST_F(KeysTest, ThreadHoldsKeyLockForItsWholeRunAndReleasesItAtTheEnd) {
    ASSERT_TRUE(KeyLockFree());
    StartKeys();
    // Taken as soon as the body starts, and kept across many ticks, not per tick.
    ASSERT_TRUE(Application->RunUntil([&] { return !KeyLockFree(); }, 5000));
    Application->RunUntil([] { return false; }, 150);
    EXPECT_FALSE(KeyLockFree());
    EXPECT_FALSE(keys->Finished());

    // What the game form's destructor does: terminate, then take the lock; the wait serves the
    // loop so that a tick waiting for the main thread can end.
    keys->Terminate();
    ASSERT_TRUE(Application->RunUntil([&] { return KeyLockFree(); }, 5000));
    keys->WaitFor();
    EXPECT_TRUE(keys->Finished());
    EXPECT_EQ(keys->FatalException(), nullptr);
}

TEST_F(KeysTest, HeldArrowMovesTwoPixelsPerTickUntilThePlayAreaEdgeAndTicksStopAfterTerminate) {
    Press(VK_RIGHT);
    ASSERT_LT(GetKeyState(VK_RIGHT), 0);
    StartKeys();
    // The vehicle's right edge starts at 109; the last step is taken from 119 (< 121) to 121.
    ASSERT_TRUE(Application->RunUntil([&] { return form->vehicle->rect.right == 121; }, 10000))
        << "right edge at " << form->vehicle->rect.right;
    // At the edge no entry applies: no more hit tests and no further move.
    Application->RunUntil([] { return false; }, 150);
    EXPECT_EQ(form->vehicle->rect, Rect(113, 100, 121, 106));
    EXPECT_EQ(form->vehicle->pose, 12);

    const auto& calls = exercise->hitCalls;
    ASSERT_GE(calls.size(), 7u);
    // The first tick only turns (from pose 8 to 12); every later tick moves one step.
    EXPECT_EQ(calls[0].left, 101);
    EXPECT_EQ(calls[1].left, 101);
    for (std::size_t i = 0; i < calls.size(); ++i) {
        EXPECT_EQ(calls[i].dx, 2) << i;
        EXPECT_EQ(calls[i].dy, 0) << i;
        EXPECT_EQ(calls[i].top, 100) << i;
        if (i >= 2) {
            EXPECT_EQ(calls[i].left, calls[i - 1].left + 2) << i;
        }
    }
    EXPECT_EQ(calls.back().left, 111);
    EXPECT_EQ(calls.size(), 7u);

    // Back towards the middle: Left now moves, and stops once terminated.
    Release(VK_RIGHT);
    Press(VK_LEFT);
    ASSERT_TRUE(Application->RunUntil([&] { return form->vehicle->rect.left < 109; }, 10000));
    keys->Terminate();
    keys->WaitFor();
    const TRect stoppedAt = form->vehicle->rect;
    const std::size_t ticks = calls.size();
    Application->RunUntil([] { return false; }, 150);
    EXPECT_EQ(form->vehicle->rect, stoppedAt);
    EXPECT_EQ(calls.size(), ticks);
    EXPECT_TRUE(KeyLockFree());
}

TEST_F(KeysTest, FirstMatchingEntryWinsAndConditionsUseThePositionBeforeTheMove) {
    StoppedKeys();
    form->vehicle->TurnTo(14, 0);
    // Up, Right and Down together: up-right, the first entry.
    Press(VK_UP);
    Press(VK_RIGHT);
    Press(VK_DOWN);
    keys->CheckKeys();
    EXPECT_EQ(form->vehicle->rect.left, 103);
    EXPECT_EQ(form->vehicle->rect.top, 98);
    // With the right edge on the play area's right, entries 1 and 2 fail; Up alone is then
    // the first to hold.
    form->vehicle->Offset(121 - kW - form->vehicle->rect.left, 0); // right edge on 121
    exercise->hitCalls.clear();
    keys->CheckKeys(); // turns to 0 first
    keys->CheckKeys();
    ASSERT_EQ(exercise->hitCalls.size(), 2u);
    EXPECT_EQ(exercise->hitCalls[1].dx, 0);
    EXPECT_EQ(exercise->hitCalls[1].dy, -2);
    EXPECT_EQ(form->vehicle->pose, 0);
    EXPECT_EQ(form->vehicle->rect.top, 96);
    // One pixel below the top: one more step, ending one pixel beyond; then refused.
    Release(VK_RIGHT);
    Release(VK_DOWN);
    form->vehicle->Offset(0, 51 - form->vehicle->rect.top);
    keys->CheckKeys();
    EXPECT_EQ(form->vehicle->rect.top, 49);
    exercise->hitCalls.clear();
    keys->CheckKeys();
    EXPECT_EQ(form->vehicle->rect.top, 49);
    EXPECT_TRUE(exercise->hitCalls.empty());
    // While scanning is on the arrows do nothing.
    Release(VK_UP);
    Press(VK_DOWN);
    form->wybor.scan = 2;
    keys->CheckKeys();
    EXPECT_TRUE(exercise->hitCalls.empty());
    EXPECT_EQ(form->vehicle->rect.top, 49);
}

TEST_F(KeysTest, TouchingAnActiveItemChoosesBlocksAndReleasesTheEarlierLock) {
    StoppedKeys();
    int unlocks = 0;
    form->TOdblokuj->OnTimer = [&](TObject*) {
        ++unlocks;
        form->TOdblokuj->SetEnabled(false);
    };
    form->vehicle->TurnTo(12, 0);
    Press(VK_RIGHT);
    const TRect start = form->vehicle->rect;

    // An active item, a wrong answer the exercise blocks: released a second later.
    exercise->hitAnswer = {3, 1};
    exercise->blockAnswer = true;
    keys->CheckKeys();
    EXPECT_EQ(exercise->chosen, std::vector<int>{3});
    EXPECT_EQ(exercise->blocked, std::vector<int>{3});
    EXPECT_TRUE(form->TOdblokuj->Enabled());
    EXPECT_EQ(form->TOdblokuj->Tag, 3);
    EXPECT_EQ(unlocks, 0);
    EXPECT_EQ(form->vehicle->rect, start) << "the vehicle does not move onto an item";

    // Another item while the lock runs: the earlier lock is released first.
    exercise->hitAnswer = {5, 1};
    exercise->blockAnswer = false;
    keys->CheckKeys();
    EXPECT_EQ(unlocks, 1);
    EXPECT_EQ(exercise->chosen, (std::vector<int>{3, 5}));
    EXPECT_FALSE(form->TOdblokuj->Enabled());

    // The answer that finishes the exercise: automatic next, no block.
    exercise->chooseFinishes = true;
    EXPECT_FALSE(form->TDalej->Enabled());
    keys->CheckKeys();
    EXPECT_TRUE(form->TDalej->Enabled());
    EXPECT_EQ(exercise->blocked, (std::vector<int>{3, 5}));

    // A visible inactive item: nothing at all.
    exercise->hitAnswer = {7, -1};
    keys->CheckKeys();
    EXPECT_EQ(exercise->chosen.size(), 3u);
    EXPECT_EQ(form->vehicle->rect, start);
}

TEST_F(KeysTest, AnErrorInATickIsReportedAndTheThreadGoesOn) {
    form->vehicle->TurnTo(12, 0);
    exercise->hitAnswer = {3, 1};
    exercise->chooseThrows = true;
    const std::size_t boxes = headless->MessageBoxes().size();
    Press(VK_RIGHT);
    StartKeys();
    ASSERT_TRUE(Application->RunUntil([&] { return headless->MessageBoxes().size() > boxes; }, 10000))
        << "the failing choice was not reported";
    EXPECT_EQ(headless->MessageBoxes()[boxes].text, AnsiString(kBrakZasobow));
    exercise->chooseThrows = false;
    const std::size_t before = exercise->chosen.size();
    ASSERT_TRUE(Application->RunUntil([&] { return exercise->chosen.size() > before; }, 10000))
        << "the key thread stopped after the error";
    EXPECT_FALSE(keys->Finished());
    keys->Terminate();
    keys->WaitFor();
}

TEST_F(KeysTest, ScanCycleWithButtonsRunsItemsThenEnabledButtonsThenItemsAgain) {
    MakeButtons();
    form->wybor.scan = 2 | 8;
    int stops = 0;
    form->stopButton->OnClick = [&](TObject* sender) {
        EXPECT_EQ(sender, form);
        ++stops;
    };

    struct Expect {
        std::uint8_t position;
        CButton* highlighted;
    };
    const Expect steps[] = {{0, nullptr},           {1, nullptr},           {2, form->dalejButton},
                            {4, form->pomocButton}, {0, form->stopButton},  {0, nullptr}};
    for (std::size_t i = 0; i < std::size(steps); ++i) {
        if (i == 5) {
            // "stop" highlighted: the select switch presses it.
            form->SelectScanned();
            EXPECT_EQ(stops, 1);
        }
        form->TimerScanTimer(form->TimerScan);
        EXPECT_EQ(form->scanPosition, steps[i].position) << "step " << i;
        EXPECT_EQ(form->highlightedButton, steps[i].highlighted) << "step " << i;
    }
    EXPECT_EQ(exercise->scanSteps, 3);
    EXPECT_EQ(exercise->scanStops, 1);

    // One switch: the step switch does nothing; two switches: it steps.
    form->StepScan();
    EXPECT_EQ(exercise->scanSteps, 3);
    form->wybor.scan = 4 | 8;
    form->StepScan();
    EXPECT_EQ(exercise->scanSteps, 4);
}

TEST_F(KeysTest, ScanWithoutButtonBitStaysOnItemsUntilTheExerciseIsFinished) {
    form->wybor.scan = 2;
    for (int i = 0; i < 5; ++i)
        form->TimerScanTimer(form->TimerScan);
    EXPECT_EQ(exercise->scanSteps, 5);
    EXPECT_EQ(form->scanPosition, 0);
    EXPECT_EQ(exercise->scanStops, 0);
}

TEST_F(KeysTest, StoredScanSettingsNoGameCanUseStillScan) {
    // Scanning on with neither switch bit works as two switches: the step switch steps.
    for (const std::uint8_t scan : {0, 8, 16, 8 | 32}) {
        SCOPED_TRACE(+scan);
        form->wybor.scan = scan;
        form->ResetScan();
        const int before = exercise->scanSteps;
        form->StepScan();
        EXPECT_EQ(exercise->scanSteps, before + 1);
    }
    // One switch: the scan timer runs at a time within 1..5000 ms, whatever is stored.
    form->wybor.scan = 2 | 8;
    for (const auto& [stored, used] : {std::pair{0, 1}, {-5, 1}, {INT32_MIN, 1}, {1, 1}, {1500, 1500},
                                       {5000, 5000}, {5001, 5000}, {INT32_MAX, 5000}}) {
        SCOPED_TRACE(stored);
        form->wybor.scanTime = stored;
        form->TimerScan->SetEnabled(false);
        form->StartScan();
        EXPECT_TRUE(form->TimerScan->Enabled());
        EXPECT_EQ(form->TimerScan->Interval(), static_cast<unsigned>(used));
    }
}

TEST_F(KeysTest, RestartWithAButtonHighlightedTakesTheScanBackToTheItems) {
    MakeButtons();
    form->wybor.scan = 2; // one switch, the buttons only once the exercise is finished
    exercise->finished = true;
    form->TimerScanTimer(form->TimerScan);
    ASSERT_EQ(form->scanPosition, 2);
    ASSERT_EQ(form->highlightedButton, form->dalejButton);

    char32_t key = U'n';
    form->FormKeyPress(form, key);
    EXPECT_FALSE(exercise->finished);
    EXPECT_EQ(form->scanPosition, 0);
    EXPECT_EQ(form->highlightedButton, nullptr);
    // The next step highlights an item again.
    const int steps = exercise->scanSteps;
    form->TimerScanTimer(form->TimerScan);
    EXPECT_EQ(exercise->scanSteps, steps + 1);
}

// What one use of a switch left behind.
struct SwitchOutcome {
    int position = 0;
    int highlighted = -1; // index of the highlighted navigation button, -1 none
    int scanSteps = 0, scanStops = 0, activations = 0;
    std::array<int, 4> clicks{}; // "dalej", "wstecz", "pomoc", "stop"
    bool operator==(const SwitchOutcome&) const = default;
};

void PrintTo(const SwitchOutcome& o, std::ostream* out) {
    *out << "position " << o.position << ", button " << o.highlighted << ", steps " << o.scanSteps << ", stops "
         << o.scanStops << ", activations " << o.activations << ", clicks " << o.clicks[0] << o.clicks[1]
         << o.clicks[2] << o.clicks[3];
}

// The keys k and l are the select and step switches, as the left and right mouse buttons are:
// at every scan position, on an unfinished and on a finished exercise, each key gives what its
// button gives, with the buttons in every cycle and only once the exercise is done.
TEST_F(KeysTest, KeysKAndLActAsTheMouseButtonsAtEveryScanPosition) {
    MakeButtons();
    form->wsteczButton->SetEnabled(true); // a later place: every button may be highlighted
    CButton* const buttons[] = {form->dalejButton, form->wsteczButton, form->pomocButton, form->stopButton};
    std::array<int, 4> clicks{};
    for (int i = 0; i < 4; ++i)
        buttons[i]->OnClick = [&clicks, i](TObject*) { ++clicks[static_cast<std::size_t>(i)]; };
    form->HookWindowProc();
    form->SetVisible(true);
    Application->ProcessMessages();
    ASSERT_EQ(Screen->ActiveForm(), form);

    // A scan position with what the step switch gives on an unfinished and on a finished
    // exercise, and what the select switch gives on either.
    struct Case {
        std::uint8_t position;
        int highlighted;
        SwitchOutcome stepUnfinished, stepFinished, select;
    };
    auto clicked = [](std::uint8_t position, int button) {
        SwitchOutcome o{position, button};
        o.clicks[static_cast<std::size_t>(button)] = 1;
        return o;
    };
    auto activated = [](std::uint8_t position) {
        SwitchOutcome o{position};
        o.activations = 1;
        return o;
    };
    const SwitchOutcome onItems{0, -1, 1}, toDalej{2, 0, 0, 1};
    const Case cases[] = {
        {0, -1, onItems, toDalej, activated(0)}, // the items
        {1, -1, toDalej, toDalej, activated(1)}, // the items' cycle just completed
        {2, 0, {3, 1}, {3, 1}, clicked(2, 0)},   // "dalej"
        {3, 1, {4, 2}, {4, 2}, clicked(3, 1)},   // "wstecz"
        {4, 2, {0, 3}, {0, 3}, clicked(4, 2)},   // "pomoc"
        {0, 3, onItems, toDalej, clicked(0, 3)}, // "stop"
    };
    auto arrange = [&](const Case& c, bool finished) {
        exercise->finished = finished;
        exercise->scanSteps = exercise->scanStops = exercise->activations = 0;
        clicks = {};
        form->ResetScan();
        form->scanPosition = c.position;
        if (c.highlighted >= 0) {
            form->highlightedButton = buttons[c.highlighted];
            form->highlightedButton->SimulateMessage(CM_MOUSEENTER);
        }
    };
    auto outcome = [&] {
        int highlighted = -1;
        for (int i = 0; i < 4; ++i)
            if (form->highlightedButton == buttons[i])
                highlighted = i;
        return SwitchOutcome{form->scanPosition, highlighted, exercise->scanSteps, exercise->scanStops,
                             exercise->activations, clicks};
    };
    // A place of the form no widget covers.
    const int x = 300, y = 20;
    const auto key = [&](char32_t k) { return [&, k] { headless->Char(k); }; };
    const auto mouse = [&](int button) { return [&, button] { headless->Click(x, y, button); }; };
    struct Input {
        const char* name;
        std::function<void()> use;
        bool step;
    };
    const Input inputs[] = {{"l", key(U'l'), true},
                            {"L", key(U'L'), true},
                            {"right button", mouse(2), true},
                            {"k", key(U'k'), false},
                            {"K", key(U'K'), false},
                            {"left button", mouse(1), false}};

    for (const std::uint8_t scan : {4 | 8, 4 | 16})
        for (const bool finished : {false, true})
            for (const Case& c : cases) {
                form->wybor.scan = scan;
                // Without bit 8 the buttons join only a finished exercise's cycle.
                if (!(scan & 8) && !finished && (c.position != 0 || c.highlighted >= 0))
                    continue;
                for (const Input& input : inputs) {
                    SCOPED_TRACE(testing::Message() << "scan " << +scan << ", finished " << finished
                                                    << ", position " << +c.position << ", button "
                                                    << c.highlighted << ", " << input.name);
                    arrange(c, finished);
                    input.use();
                    Application->ProcessMessages();
                    const SwitchOutcome& expected =
                        !input.step ? c.select : finished ? c.stepFinished : c.stepUnfinished;
                    EXPECT_EQ(outcome(), expected);
                }
            }

    // Scanning off: neither the keys nor the buttons are switches.
    form->wybor.scan = 1;
    for (const Input& input : inputs) {
        SCOPED_TRACE(input.name);
        arrange(cases[2], false);
        input.use();
        Application->ProcessMessages();
        EXPECT_EQ(outcome(), (SwitchOutcome{2, 0}));
    }
}

// The key o presents the highlighted item only while the highlight is on the items of an
// unfinished exercise.
TEST_F(KeysTest, KeyOPresentsOnlyOnTheItemsOfAnUnfinishedExercise) {
    MakeButtons();
    form->wybor.scan = 4 | 8;
    struct Case {
        bool finished;
        std::uint8_t position;
        CButton* highlighted;
        int presents;
    };
    const Case cases[] = {{false, 0, nullptr, 1},           {false, 1, nullptr, 1},
                          {false, 2, form->dalejButton, 0}, {false, 0, form->stopButton, 1},
                          {true, 0, nullptr, 0},            {true, 2, form->dalejButton, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "finished " << c.finished << ", position " << +c.position);
        exercise->finished = c.finished;
        exercise->presents = 0;
        form->scanPosition = c.position;
        form->highlightedButton = c.highlighted;
        char32_t key = U'o';
        form->FormKeyPress(form, key);
        EXPECT_EQ(exercise->presents, c.presents);
    }
    // Scanning off: nothing.
    form->wybor.scan = 1;
    exercise->finished = false;
    exercise->presents = 0;
    form->scanPosition = 0;
    form->highlightedButton = nullptr;
    char32_t key = U'o';
    form->FormKeyPress(form, key);
    EXPECT_EQ(exercise->presents, 0);
}

TEST_F(KeysTest, SelectDrivesTheVehicleOntoTheScannedItemThenActivatesIt) {
    form->wybor.scan = 2;
    form->pacer = new CSynchLoop(10);
    exercise->target = std::make_unique<TRect>(Rect(150, 40, 170, 60));
    exercise->activationFinishes = true;
    form->SelectScanned();
    ASSERT_EQ(exercise->activations, 1);
    const TRect v = exercise->rectAtActivation;
    const TPoint a{v.left + kW / 2, v.top + (kH * 6) / 8};
    // Driven up-right until the hot spot entered the target (borders included)
    // or a corner entered its inner part (150 + 2, 40, 170 - 2, 60).
    const bool cornerInside = v.right > 152 && v.right < 168 && v.top > 40 && v.top < 60;
    const bool hotSpotInside = a.x >= 150 && a.x <= 170 && a.y >= 40 && a.y <= 60;
    EXPECT_TRUE(cornerInside || hotSpotInside) << v.left << "," << v.top;
    // One step earlier it had not arrived: the drive stops at the first arrival.
    EXPECT_LE(v.right, 154);
    EXPECT_TRUE(form->TDalej->Enabled());

    // Already there: no turn, no move, the exercise takes the choice.
    const std::uint8_t pose = form->vehicle->pose;
    form->SelectScanned();
    EXPECT_EQ(exercise->activations, 2);
    EXPECT_EQ(exercise->rectAtActivation, v);
    EXPECT_EQ(form->vehicle->pose, pose);
}

// A quit comes as a termination signal's does, an urgent call for the main thread: a drive
// serves it between its steps and ends there, and the exercise takes no choice. Other queued
// work waits until the drive is over.
TEST_F(KeysTest, AQuitPendingWhenADriveStartsEndsItBeforeItsFirstStep) {
    form->wybor.scan = 2;
    form->pacer = new CSynchLoop(10);
    const TRect start = form->vehicle->rect;
    exercise->target = std::make_unique<TRect>(Rect(300, 100, 320, 120));
    bool otherWorkRan = false;
    MainThreadQueue::Instance().Post([&] { otherWorkRan = true; });
    MainThreadQueue::Instance().PostUrgent([] { Application->Quit(); });

    form->SelectScanned();
    EXPECT_TRUE(Application->Terminated());
    EXPECT_EQ(form->vehicle->rect, start);
    EXPECT_EQ(exercise->activations, 0);
    EXPECT_FALSE(form->TDalej->Enabled());
    EXPECT_FALSE(otherWorkRan);
    MainThreadQueue::Instance().Serve();
    EXPECT_TRUE(otherWorkRan);
}

TEST_F(KeysTest, AQuitFromAnotherThreadDuringADriveStopsTheVehicleWhereItWas) {
    form->wybor.scan = 2;
    form->pacer = new CSynchLoop(10);
    // Far beyond the screen: the drive would take its 800 steps, 8 s.
    exercise->target = std::make_unique<TRect>(Rect(100000, 90, 100020, 120));
    TRect whenServed{};
    std::thread signal([&] {
        MainThreadQueue::Instance().PostUrgent([&] {
            whenServed = form->vehicle->rect;
            Application->Quit();
        });
    });
    form->SelectScanned();
    signal.join();
    EXPECT_TRUE(Application->Terminated());
    EXPECT_EQ(form->vehicle->rect, whenServed) << "the vehicle moved on after the quit";
    EXPECT_LT(form->vehicle->rect.left, 101 + 800 * 2);
    EXPECT_EQ(exercise->activations, 0);
}

// A whole step cannot land on a target thinner than a step: the drive ends within one step of
// it. A target the drive cannot reach within half the screen's diagonal in steps ends the drive
// there. Either way the exercise then takes the choice.
TEST_F(KeysTest, ADriveEndsBesideATargetNoStepLandsOnAndAfterHalfTheScreenDiagonal) {
    form->wybor.scan = 2;
    const TPoint start = form->vehicle->HotSpot(); // (105, 104)
    ASSERT_EQ(start.x % 2, 1);

    // Zero width at an odd distance to the right, the hot spot's row inside its height.
    exercise->target = std::make_unique<TRect>(Rect(150, 80, 150, 120));
    form->SelectScanned();
    ASSERT_EQ(exercise->activations, 1);
    TPoint a = form->vehicle->HotSpot();
    EXPECT_EQ(a.x, 149) << "one pixel before the target, the first place within a step of it";
    EXPECT_EQ(a.y, start.y) << "no step up or down: the row lies inside the target's height";
    EXPECT_EQ(form->vehicle->pose, 12);

    // Zero height at an odd distance above, now from below and to the left of it.
    exercise->target = std::make_unique<TRect>(Rect(200, 51, 240, 51));
    form->SelectScanned();
    ASSERT_EQ(exercise->activations, 2);
    a = form->vehicle->HotSpot();
    EXPECT_EQ(a.y, 52);
    EXPECT_EQ(a.x, 199);

    // Far beyond the screen: 1280 × 960 has a diagonal of 1600, so the drive ends after 800
    // steps of 2 pixels to the right.
    form->vehicle->rect = Rect(101, 100, 101 + kW, 100 + kH);
    exercise->target = std::make_unique<TRect>(Rect(100000, 90, 100020, 120));
    form->SelectScanned();
    EXPECT_EQ(exercise->activations, 3);
    EXPECT_EQ(form->vehicle->rect.left, 101 + 800 * 2);
    EXPECT_EQ(form->vehicle->rect.top, 100);
}

} // namespace
