/*
 * Checks a slider that turns mouse drags and SetPosition into a knob offset in pixels, turns that
 * offset back into a position from 0 to 100 and a hint text, and draws track and knob into a
 * bitmap. The constructor loads the pictures, so AddPictures has to run before MakeBar. Most tests
 * send messages straight to the control in its own coordinates; those about the cursor, capture
 * and clicks go through the headless backend and need the form shown and the messages pumped.
 * Results are read from the control's fields, the display bitmap and the reports vector, which
 * collects the rectangles given to the callback.
 */
#include "CBlad.h"
#include "CTrackBar.h"
#include "HeadlessBackend.h"
#include "Layout.h"
#include "PictureLibrary.h"
#include "TAction.h"
#include "TApplication.h"
#include "TBitmap.h"
#include "TCanvas.h"
#include "TForm.h"
#include "TScreen.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

// Readable rectangles in failure messages.
static void PrintTo(const TRect& r, std::ostream* os) {
    *os << "(" << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << ")";
}

namespace {

namespace fs = std::filesystem;

// The enabled and disabled pictures have different colours, so a single pixel tells both the part
// and the state it was drawn in.
constexpr TColor kBackground = RGB(10, 20, 30), kTrack = RGB(0, 150, 0), kTrackOff = RGB(0, 60, 0),
                 kKnob = RGB(220, 0, 0), kKnobOff = RGB(90, 0, 0);
// The slider of the tests: at (20, 30) of the form, a 273 × 20 track, an 11 × 15 knob whose
// centre is at (10, 10) for position 0, and 253 pixels of travel.
constexpr int kLeft = 20, kTop = 30, kKnobX = 10, kKnobY = 10, kLength = 253;

std::vector<TRect> reports;
// The callback owns the rectangle, so it copies the value and then deletes it.
void Record(TRect* area) {
    reports.push_back(*area);
    delete area;
}

class CTrackBarTest : public ::testing::Test {
protected:
    // The backend goes in before the application is reset and the form is created. The library
    // folder starts empty, so each test decides which pictures exist. SetUp and TearDown can also
    // be called in pairs from within a test, as the failure test does for each of its cases.
    void SetUp() override {
        auto backend = std::make_unique<HeadlessBackend>(1280, 960);
        headless = backend.get();
        SetBackend(std::move(backend));
        Application->ResetForTesting();
        InitLayoutFor(1280, 960);
        char pattern[] = "/tmp/trackbartest-XXXXXX";
        root = mkdtemp(pattern);
        fs::create_directories(root / "Lib" / "KSEN");
        SetPictureLibraryRootForTesting((root / "Lib").string());
        form = new TForm(Application);
        form->BorderStyle = bsNone;
        form->SetBounds(0, 0, 400, 300);
        for (TBitmap* b : {&display, &background}) {
            b->SetPixelFormat(pf24bit);
            b->SetSize(400, 300);
            b->Canvas()->Brush.Color = kBackground;
            b->Canvas()->FillRect(Rect(0, 0, 400, 300));
        }
        reports.clear();
    }
    void TearDown() override {
        Application->ResetForTesting();
        reports.clear();
        SetPictureLibraryRootForTesting("Lib");
        InitLayoutFor(0, 0);
        fs::remove_all(root);
    }

    void SavePicture(const std::string& name, int w, int h, TColor colour) {
        TBitmap b;
        b.SetPixelFormat(pf24bit);
        b.SetSize(w, h);
        b.Canvas()->Brush.Color = colour;
        b.Canvas()->FillRect(Rect(0, 0, w, h));
        b.SaveToFile(AnsiString((root / "Lib" / "KSEN" / (name + ".bmp")).string()));
    }
    // Saves one picture under both suffixes in the same colour, so the part is drawn as a solid
    // block without see-through pixels.
    void AddPair(const std::string& name, int w, int h, TColor colour) {
        SavePicture(name + "_W", w, h, colour);
        SavePicture(name + "_B", w, h, colour);
    }
    // The suffix to leave out is compared whole, so "_as" does not also drop "_nas". The empty
    // default matches no suffix and saves all four parts.
    void AddPictures(const char* leaveOut = "") {
        const struct {
            const char* part;
            int w, h;
            TColor colour;
        } parts[] = {{"_as", 273, 20, kTrack}, {"_nas", 273, 20, kTrackOff}, {"_ap", 11, 15, kKnob},
                     {"_nap", 11, 15, kKnobOff}};
        for (const auto& p : parts)
            if (std::string(p.part) != leaveOut)
                AddPair(std::string("czas_maxi") + p.part, p.w, p.h, p.colour);
    }
    // The pictures must already be in the library, because a missing one makes the constructor
    // throw. With the default step of 0.05, position 100 stands for 5 in the hint.
    CTrackBar* MakeBar(TAction* action = nullptr, float step = 0.05f) {
        return new CTrackBar(form, &display, &background, kLeft, kTop, kKnobX, kKnobY, kLength, step, "czas",
                             " s", Record, action);
    }
    // Mouse messages straight to the control, in its coordinates.
    static void Send(CTrackBar* bar, unsigned msg, int x, int y = kKnobY) {
        // Perform calls the control directly, with no hit testing and no queue, so x may lie far
        // outside the control, as the clamping test needs.
        bar->Perform(msg, 0, MakeLParam(x, y));
    }
    // Where the knob's centre is drawn in the display, for the current offset.
    static int KnobCentreX(const CTrackBar* bar) { return kLeft + kKnobX + bar->knobOffset; }
    void Pump() { Application->ProcessMessages(); }

    HeadlessBackend* headless = nullptr;
    fs::path root;
    TForm* form = nullptr;
    TBitmap display, background;
};

// The expected hints follow the separator of the current C locale, so the tests do not depend on
// its being a point.
std::string DecimalPoint() { return std::localeconv()->decimal_point; }

TEST_F(CTrackBarTest, ConstructionTakesTheTrackSizeAndDrawsNothing) {
    AddPictures();
    CTrackBar* bar = MakeBar();
    EXPECT_EQ(bar->BoundsRect(), Rect(kLeft, kTop, kLeft + 273, kTop + 20));
    EXPECT_EQ(bar->knobWidth, 11);
    EXPECT_EQ(bar->knobHeight, 15);
    EXPECT_TRUE(bar->ShowHint);
    EXPECT_TRUE(bar->IsEnabled());
    // This point lies on the track, so it would have the track colour if the constructor drew
    // anything.
    EXPECT_EQ(display.GetPixel(kLeft + 100, kTop + 1), kBackground);
    EXPECT_TRUE(reports.empty());
}

TEST_F(CTrackBarTest, DrawsTrackAndKnobInThePicturesOfTheState) {
    AddPictures();
    CTrackBar* bar = MakeBar();
    // Position 50 gives offset 126, since 50 × 253 / 100 = 126.5 is cut. The knob centre is then
    // at 20 + 10 + 126 = 156 in the display, clear of the track sample at 220.
    bar->SetPosition(50);
    bar->DrawTrackBar();
    EXPECT_EQ(display.GetPixel(kLeft + 200, kTop + 1), kTrack);
    EXPECT_EQ(display.GetPixel(KnobCentreX(bar), kTop + kKnobY), kKnob);
    // The knob spans centre − 5 .. centre + 5 and rows 3 .. 17 of the control.
    EXPECT_EQ(display.GetPixel(KnobCentreX(bar) - 5, kTop + 3), kKnob);
    // The knob is 11 pixels wide, so 5 to the right of the centre is its last column and 6 is
    // already track.
    EXPECT_EQ(display.GetPixel(KnobCentreX(bar) + 6, kTop + 10), kTrack);
    EXPECT_EQ(display.GetPixel(KnobCentreX(bar), kTop + 2), kTrack);
    EXPECT_EQ(reports, std::vector<TRect>{bar->BoundsRect()});

    reports.clear();
    // Changing the state redraws the bitmap at once, without a DrawTrackBar call, but makes no
    // report. The vector was cleared above so that this shows.
    bar->SetBarEnabled(false);
    EXPECT_FALSE(bar->IsEnabled());
    EXPECT_EQ(display.GetPixel(kLeft + 200, kTop + 1), kTrackOff);
    EXPECT_EQ(display.GetPixel(KnobCentreX(bar), kTop + kKnobY), kKnobOff);
    EXPECT_TRUE(reports.empty());
}

TEST_F(CTrackBarTest, DraggingIsClampedToTheTrack) {
    AddPictures();
    CTrackBar* bar = MakeBar();
    // A first press beside the knob: grabX is still 0, so the knob centre goes to the mouse.
    const struct {
        // The offset is x − kKnobX − grabX, kept between 0 and kLength. With grabX 0, x = 100
        // gives 90, and x = 264 would give 254 but stops at 253.
        int x, offset;
    } cases[] = {{-500, 0}, {5, 0}, {kKnobX, 0}, {100, 90}, {kKnobX + kLength, kLength},
                 {kKnobX + kLength + 1, kLength}, {5000, kLength}};
    Send(bar, WM_LBUTTONDOWN, 150);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.x);
        reports.clear();
        Send(bar, WM_MOUSEMOVE, c.x);
        EXPECT_EQ(bar->knobOffset, c.offset);
        // A move is reported even when the clamped offset stays the same, as in the first three
        // cases.
        EXPECT_EQ(reports.size(), 1u);
    }
    EXPECT_EQ(bar->GetPosition(), 100);
    Send(bar, WM_MOUSEMOVE, -3);
    EXPECT_EQ(bar->GetPosition(), 0);
}

TEST_F(CTrackBarTest, AGrabKeepsItsDistanceAndAPressBesideTheKnobReusesIt) {
    AddPictures();
    CTrackBar* bar = MakeBar();
    Send(bar, WM_LBUTTONDOWN, kKnobX + 3); // on the knob, 3 pixels right of its centre
    // The press at 13 is 3 past the centre at 10. Keeping that distance stops the knob from
    // jumping when the drag begins: the move to 100 gives 100 − 10 − 3 = 87.
    EXPECT_EQ(bar->grabX, 3);
    EXPECT_EQ(bar->knobOffset, 0) << "a press alone does not move the knob";
    Send(bar, WM_MOUSEMOVE, 100);
    EXPECT_EQ(bar->knobOffset, 100 - kKnobX - 3);
    Send(bar, WM_LBUTTONUP, 100);
    Send(bar, WM_MOUSEMOVE, 150);
    EXPECT_EQ(bar->knobOffset, 87) << "no drag after the release";

    Send(bar, WM_LBUTTONDOWN, 200); // beside the knob (its centre is at 97)
    // A press that misses the knob starts a drag without measuring a new distance, so the 3 of the
    // earlier grab still counts and the move to 200 gives 187.
    EXPECT_EQ(bar->grabX, 3);
    Send(bar, WM_MOUSEMOVE, 200);
    EXPECT_EQ(bar->knobOffset, 200 - kKnobX - 3);
}

TEST_F(CTrackBarTest, DragWithTheMouseFollowsBeyondTheControlAndRunsTheActionOnRelease) {
    AddPictures();
    std::vector<int> seen;
    auto* action = new TAction(form);
    // The action must exist before the slider, which takes it in its constructor, while the
    // handler needs the slider. So the handler is set last.
    CTrackBar* bar = MakeBar(action);
    action->OnExecute = [&](TObject*) { seen.push_back(bar->GetPosition()); };
    form->Show();
    headless->MouseMove(kLeft + kKnobX, kTop + kKnobY);
    Pump();
    EXPECT_EQ(bar->Cursor(), crHandPoint);
    // The pointer is still on the control but off the knob, so the hand cursor goes away.
    headless->MouseMove(kLeft + 150, kTop + kKnobY);
    Pump();
    EXPECT_EQ(bar->Cursor(), crDefault);
    headless->MouseMove(kLeft + kKnobX, kTop + kKnobY);
    headless->MouseDown(kLeft + kKnobX, kTop + kKnobY);
    // The point is outside both the control and the 400-pixel form. The offset can reach its end
    // only if the control still receives moves while the button is down.
    headless->MouseMove(kLeft + 600, kTop + 200); // well outside the control
    Pump();
    EXPECT_EQ(bar->knobOffset, kLength);
    // The hint is the number, one space and the unit " s", hence two spaces. It already follows
    // the drag, while the action waits for the release.
    EXPECT_EQ(bar->Hint.str(), "5  s");
    EXPECT_TRUE(seen.empty());
    headless->MouseUp(kLeft + 600, kTop + 200);
    Pump();
    EXPECT_EQ(seen, std::vector<int>{100});
    EXPECT_EQ(display.GetPixel(KnobCentreX(bar), kTop + kKnobY), kKnob);
}

TEST_F(CTrackBarTest, AClickWithoutMovingRunsTheActionWithTheSamePosition) {
    AddPictures();
    std::vector<int> seen;
    auto* action = new TAction(form);
    CTrackBar* bar = MakeBar(action);
    action->OnExecute = [&](TObject*) { seen.push_back(bar->GetPosition()); };
    bar->SetPosition(40);
    // The position is read back instead of assuming 40: the offset is 101 (from 101.2), and 101 ×
    // 100 / 253 = 39.9 reads as 39.
    const int before = bar->GetPosition();
    form->Show();
    headless->Click(kLeft + 200, kTop + kKnobY);
    Pump();
    EXPECT_EQ(seen, std::vector<int>{before});
}

TEST_F(CTrackBarTest, PositionReadsBackTruncated) {
    AddPictures();
    CTrackBar* bar = MakeBar();
    const struct {
        // Both directions cut the fraction. Setting 29 gives 73.37, so offset 73, and 73 × 100 /
        // 253 = 28.85 reads as 28. SetPosition does not clamp: 150 puts the knob at 379, beyond
        // the track of 253.
        int set, offset, read;
    } cases[] = {{0, 0, 0}, {29, 73, 28}, {30, 75, 29}, {50, 126, 49}, {100, 253, 100}, {150, 379, 149}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.set);
        bar->SetPosition(c.set);
        EXPECT_EQ(bar->knobOffset, c.offset);
        EXPECT_EQ(bar->GetPosition(), c.read);
    }
    // The first drag brings a knob beyond the end back.
    Send(bar, WM_LBUTTONDOWN, 0);
    Send(bar, WM_MOUSEMOVE, 1000);
    EXPECT_EQ(bar->knobOffset, kLength);
}

TEST_F(CTrackBarTest, PositionIsRoundedToAFloatBeforeTruncation) {
    AddPictures();
    // With a length of 100 the offset and the position are the same number, so a rounding error
    // shows at once. In double precision 29 / 100 × 100 is 28.999…, which would be cut to 28;
    // rounding to float first gives 29. The callback and the action are both null here.
    auto* bar = new CTrackBar(form, &display, &background, kLeft, kTop, kKnobX, kKnobY, 100, 1.0f, "czas", "",
                              nullptr, nullptr);
    // 29 / 100 × 100 lies just below 29 in double precision.
    const struct {
        int offset, read;
    } cases[] = {{29, 29}, {57, 57}, {99, 99}, {100, 100}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.offset);
        bar->knobOffset = c.offset;
        EXPECT_EQ(bar->GetPosition(), c.read);
    }
}

TEST_F(CTrackBarTest, HintShowsTwoDigitsWithTheDecimalSeparatorAndTheUnit) {
    AddPictures();
    CTrackBar* bar = MakeBar();
    // Position 30 reads back as 29, and 29 × 0.05 = 1.45 is shown as 1.5 with two significant
    // digits.
    bar->SetPosition(30);
    EXPECT_EQ(bar->Hint.str(), "1" + DecimalPoint() + "5  s");
    // 25 × the float step is just above 1.25 in double precision (exactly 1.25 in float).
    bar->SetPosition(26); // reads back as 25
    ASSERT_EQ(bar->GetPosition(), 25);
    EXPECT_EQ(bar->Hint.str(), "1" + DecimalPoint() + "3  s");
    bar->SetPosition(2); // reads back as 1
    EXPECT_EQ(bar->Hint.str(), "0" + DecimalPoint() + "05  s");
    bar->SetPosition(100);
    EXPECT_EQ(bar->Hint.str(), "5  s");
}

TEST(TrackBarHintNumber, GeneralFormatWithTwoSignificantDigits) {
    const std::string p = DecimalPoint();
    // Two significant digits are not two decimals: 0.05 and 0.15 keep both places, 1.45 becomes
    // 1.5, and whole numbers such as 5 and 12 get no separator.
    const struct {
        float value;
        std::string text;
    } cases[] = {{0.0f, "0"}, {5.0f, "5"}, {1.5f, "1" + p + "5"}, {0.05f, "0" + p + "05"},
                 {29 * 0.05f, "1" + p + "5"}, {3 * 0.05f, "0" + p + "15"}, {1.0f / 3, "0" + p + "33"},
                 {12.0f, "12"}};
    for (const auto& c : cases)
        EXPECT_EQ(FormatTwoDigits(c.value).str(), c.text) << c.value;
}

TEST_F(CTrackBarTest, HandlesMessagesAlsoWhileAnotherFormIsActive) {
    AddPictures();
    CTrackBar* bar = MakeBar();
    form->Show();
    auto* other = new TForm(Application);
    other->SetBounds(300, 200, 50, 50);
    other->Show();
    // Makes sure the second form is the active one, since the messages below would otherwise prove
    // nothing.
    ASSERT_EQ(Screen->ActiveForm(), other);
    bar->Perform(WM_PAINT);
    EXPECT_EQ(reports, std::vector<TRect>{bar->BoundsRect()});
    Send(bar, WM_LBUTTONDOWN, 50);
    Send(bar, WM_MOUSEMOVE, 50);
    EXPECT_EQ(bar->knobOffset, 40);
}

TEST_F(CTrackBarTest, ShowingOrHidingDoesNotRepaintTheForm) {
    AddPictures();
    CTrackBar* bar = MakeBar();
    form->Show();
    Pump();
    // The first paint must be over, or the check at the end could not tell an old request from a
    // new one.
    ASSERT_FALSE(form->NeedsPaint());
    bar->SetVisible(false);
    bar->SetVisible(true);
    EXPECT_FALSE(form->NeedsPaint());
}

TEST_F(CTrackBarTest, MissingPictureFailsWithCodeHundredOtherFailuresWithOne) {
    const struct {
        const char* what;
        const char* leaveOut;
        bool mismatch;
        int code;
        const char* text;
    } cases[] = {{"no track", "_as", false, 100, kBrakBitmapy},
                 {"no disabled knob", "_nap", false, 100, kBrakBitmapy},
                 {"knob pair of two sizes", "_ap", true, 1, kBrakZasobow}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Runs the fixture again for each case, so pictures saved for the previous one cannot fill
        // the gap. The framework's own SetUp and TearDown enclose the whole loop, so the calls
        // stay paired.
        TearDown();
        SetUp();
        AddPictures(c.leaveOut);
        // The part skipped by AddPictures is saved by hand with widths 11 and 12. Both files
        // exist, so the failure comes from the sizes and carries code 1 instead of 100.
        if (c.mismatch) {
            SavePicture("czas_maxi_ap_W", 11, 15, kKnob);
            SavePicture("czas_maxi_ap_B", 12, 15, kKnob);
        }
        try {
            MakeBar();
            ADD_FAILURE() << "no error";
        } catch (const CBlad& e) {
            EXPECT_EQ(e.code, c.code);
            EXPECT_EQ(e.text.str(), c.text);
        }
        // A constructor that throws must not leave a half-built control registered with the form.
        EXPECT_TRUE(form->Controls().empty());
        EXPECT_EQ(form->ComponentCount(), 0);
    }
}

} // namespace
