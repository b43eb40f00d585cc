/*
 * Tests CButton and CButtonCheck without a screen. The fixture installs a headless backend and
 * points the picture library at a temporary folder; a test writes face pictures there, builds a
 * control on the form, and sends it mouse input or messages. The control blends its face over the
 * background bitmap into the display bitmap and reports the changed rectangle to a callback. The
 * tests then read display pixels, and the reports that Record gathers in a list shared by the
 * tests and emptied around each of them.
 */
#include "CBlad.h"
#include "CButton.h"
#include "CButtonCheck.h"
#include "CTransBitmap.h"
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

// None of the faces has this colour, so a pixel that still shows it was not drawn on.
constexpr TColor kBackground = RGB(10, 20, 30);

// What the changed-area callback received, with the display pixel at each rectangle's corner
// as it was when the report came (so a test sees whether drawing came before or after it).
struct Report {
    TRect area;
    TColor pixelThen;
};
std::vector<Report> reports;
// Record receives nothing but the rectangle, so it reaches the bitmap through this pointer. SetUp
// sets it and TearDown clears it, because display lives no longer than its fixture.
TBitmap* watchedDisplay = nullptr;

void Record(TRect* area) {
    // The rectangle is copied before the delete below: the callback owns what it is given.
    reports.push_back({*area, watchedDisplay ? watchedDisplay->GetPixel(area->left, area->top) : clBlack});
    delete area;
}

// A form with a display and a background bitmap of its size, and a picture library in a
// fresh temporary folder.
class ButtonTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto backend = std::make_unique<HeadlessBackend>(1280, 960);
        headless = backend.get();
        SetBackend(std::move(backend));
        Application->ResetForTesting();
        InitLayoutFor(1280, 960);
        // mkdtemp writes the chosen name over the X's, so it needs a writable array and not a
        // string literal.
        char pattern[] = "/tmp/buttontest-XXXXXX";
        root = mkdtemp(pattern);
        fs::create_directories(root / "Lib" / "KSEN");
        SetPictureLibraryRootForTesting((root / "Lib").string());

        form = new TForm(Application);
        form->BorderStyle = bsNone;
        form->SetBounds(0, 0, 400, 300);
        // Display and background start out alike, as if nothing had been drawn yet. Their brushes
        // keep kBackground, which a later FillRect relies on.
        for (TBitmap* b : {&display, &background}) {
            b->SetPixelFormat(pf24bit);
            b->SetSize(400, 300);
            b->Canvas()->Brush.Color = kBackground;
            b->Canvas()->FillRect(Rect(0, 0, 400, 300));
        }
        reports.clear();
        watchedDisplay = &display;
    }
    void TearDown() override {
        // Comes first, while the display and background that the controls draw with still exist.
        // The picture folder goes last.
        Application->ResetForTesting();
        watchedDisplay = nullptr;
        reports.clear();
        SetPictureLibraryRootForTesting("Lib");
        InitLayoutFor(0, 0);
        fs::remove_all(root);
    }

    // One face in the button library: name + "_B" and name + "_W", the same colour on both
    // (an opaque face) unless onWhite differs.
    void AddFace(const std::string& name, TColor colour, int w = 20, int h = 10, TColor onWhite = -1) {
        // With the same colour on black and on white, nothing of the background shows through. RGB
        // gives no negative value, so -1 can mark onWhite as not given.
        SavePicture(name + "_B", w, h, colour);
        SavePicture(name + "_W", w, h, onWhite < 0 ? colour : onWhite);
    }
    void SavePicture(const std::string& name, int w, int h, TColor colour) {
        TBitmap b;
        b.SetPixelFormat(pf24bit);
        b.SetSize(w, h);
        b.Canvas()->Brush.Color = colour;
        b.Canvas()->FillRect(Rect(0, 0, w, h));
        b.SaveToFile(AnsiString((root / "Lib" / "KSEN" / (name + ".bmp")).string()));
    }
    // Mouse input given to headless takes effect when messages are processed. Perform and
    // SimulateMessage reach the control directly and need no Pump.
    void Pump() { Application->ProcessMessages(); }

    HeadlessBackend* headless = nullptr;
    fs::path root;
    TForm* form = nullptr;
    TBitmap display, background;
};

// Button faces in the 1280×960 design.
constexpr TColor kHover = RGB(200, 0, 0), kNormal = RGB(0, 200, 0), kPressed = RGB(0, 0, 200),
                 kDisabled = RGB(90, 90, 90);

class CButtonTest : public ButtonTest {
protected:
    void SetUp() override {
        ButtonTest::SetUp();
        // The suffix selects the state: _a_b is hover, _d_b normal, _c_b pressed and _na_b
        // disabled.
        AddFace("dalej_a_b", kHover);
        AddFace("dalej_d_b", kNormal);
        AddFace("dalej_c_b", kPressed);
        AddFace("dalej_na_b", kDisabled);
    }
    CButton* MakeButton(TAction* action = nullptr, DirtyRectProc proc = Record) {
        return new CButton(form, &display, &background, 50, 40, "dalej", action, proc);
    }
    TColor Face() const { return display.GetPixel(55, 45); }
};

TEST_F(CButtonTest, BuildsFromTheHoverFaceAndDrawsTheNormalFaceOnce) {
    CButton* button = MakeButton();
    EXPECT_EQ(button->Parent(), form);
    EXPECT_EQ(button->BoundsRect(), Rect(50, 40, 70, 50));
    EXPECT_EQ(Face(), kNormal);
    EXPECT_EQ(display.GetPixel(49, 45), kBackground);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].area, Rect(50, 40, 70, 50));
    EXPECT_EQ(reports[0].pixelThen, kBackground) << "Draw reports before it blends";
}

TEST_F(CButtonTest, FaceFollowsEnabledAndPressed) {
    struct Case {
        bool enabled, pressed;
        TColor face;
    };
    // The rows run in turn on one button. In the last one disabled wins over pressed for the face,
    // although Pressed() still answers true.
    const Case cases[] = {{true, false, kNormal}, {true, true, kPressed}, {false, false, kDisabled},
                          {false, true, kDisabled}};
    CButton* button = MakeButton();
    // Perform answers 0 while another form, or none, is the active one, so the form has to be
    // shown first.
    form->Show();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "enabled " << c.enabled << " pressed " << c.pressed);
        button->SetEnabled(c.enabled);
        // Press and release reach the button's own handling even while it is disabled.
        EXPECT_EQ(button->Perform(c.pressed ? WM_LBUTTONDOWN : WM_LBUTTONUP), 1);
        EXPECT_EQ(button->Pressed(), c.pressed);
        EXPECT_EQ(Face(), c.face);
    }
}

TEST_F(CButtonTest, AFaceIsComposedOverTheBackgroundNotOverTheLastFace) {
    // A half-transparent normal face: drawing it twice must give what drawing it once gives.
    AddFace("pomoc_a_b", kHover);
    // The picture on white is 127 higher in each channel than the one on black, about half of 255,
    // so about half the background shows through: over (10, 20, 30) that gives about (105, 10,
    // 15). Blended again over that result, red would rise to about 152 and the last comparison
    // would fail.
    AddFace("pomoc_d_b", RGB(100, 0, 0), 20, 10, RGB(227, 127, 127));
    AddFace("pomoc_c_b", kPressed);
    AddFace("pomoc_na_b", kDisabled);
    auto* button = new CButton(form, &display, &background, 50, 40, "pomoc", nullptr, nullptr);
    const TColor once = Face();
    EXPECT_NE(once, kBackground);
    EXPECT_NE(once, RGB(100, 0, 0));
    button->Draw();
    EXPECT_EQ(Face(), once);
}

TEST_F(CButtonTest, EnteringShowsTheHoverFaceAndReportsAfterDrawingLeavingRestores) {
    CButton* button = MakeButton();
    form->Show();
    Pump();
    // Drops the reports from building and showing, so that the count below is the mouse's alone.
    reports.clear();
    headless->MouseMove(60, 45);
    Pump();
    EXPECT_EQ(Face(), kHover);
    EXPECT_EQ(button->Cursor(), crHandPoint);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].area, Rect(50, 40, 70, 50));
    EXPECT_EQ(reports[0].pixelThen, kHover) << "the hover face is drawn before it is reported";

    reports.clear();
    headless->MouseMove(200, 200);
    Pump();
    EXPECT_EQ(Face(), kNormal);
    EXPECT_EQ(button->Cursor(), crDefault);
    ASSERT_EQ(reports.size(), 1u);
    // The old hover face was still in place when the report came. Entering draws first and reports
    // after; leaving goes the other way round.
    EXPECT_EQ(reports[0].pixelThen, kHover) << "Draw reports before it blends";
}

TEST_F(CButtonTest, LeavingWhilePressedShowsThePressedFace) {
    CButton* button = MakeButton();
    form->Show();
    button->SimulateMessage(CM_MOUSEENTER);
    button->Perform(WM_LBUTTONDOWN);
    // Leaving redraws the face by the button's state, and the button is still pressed, so the
    // normal face does not come back.
    button->SimulateMessage(CM_MOUSELEAVE);
    EXPECT_EQ(Face(), kPressed);
}

TEST_F(CButtonTest, DisabledButtonIgnoresEnterAndLeaveAlsoSimulated) {
    CButton* button = MakeButton();
    button->SetEnabled(false);
    button->Draw();
    form->Show();
    Pump();
    reports.clear();
    headless->MouseMove(60, 45);
    Pump();
    EXPECT_EQ(Face(), kDisabled);
    EXPECT_EQ(button->Cursor(), crDefault);
    button->SimulateMessage(CM_MOUSEENTER);
    EXPECT_EQ(Face(), kDisabled);
    headless->MouseMove(200, 200);
    Pump();
    button->SimulateMessage(CM_MOUSELEAVE);
    EXPECT_EQ(Face(), kDisabled);
    EXPECT_EQ(button->Cursor(), crDefault);
    EXPECT_TRUE(reports.empty());
}

TEST_F(CButtonTest, SimulatedEnterWorksWithoutTheActiveFormTest) {
    CButton* button = MakeButton();
    // The form is not shown, so it is not the active form; the scan still highlights.
    reports.clear();
    button->SimulateMessage(CM_MOUSEENTER);
    EXPECT_EQ(Face(), kHover);
    EXPECT_EQ(reports.size(), 1u);
    button->SimulateMessage(CM_MOUSELEAVE);
    EXPECT_EQ(Face(), kNormal);
}

TEST_F(CButtonTest, ClickRunsTheActionAndTheReleaseAnswersOne) {
    int executed = 0;
    auto* action = new TAction(form);
    action->OnExecute = [&](TObject* sender) {
        ++executed;
        EXPECT_NE(dynamic_cast<CButton*>(sender), nullptr) << "the sender is the button";
    };
    MakeButton(action);
    form->Show();
    std::vector<std::intptr_t> results;
    // The wrapper calls the saved procedure first, because m.Result is filled in there, and then
    // notes the results of the releases in click order.
    TWndMethod saved = form->WindowProc;
    form->WindowProc = [&](TMessage& m) {
        saved(m);
        if (m.Msg == WM_LBUTTONUP)
            results.push_back(m.Result);
    };
    headless->Click(60, 45);
    headless->Click(300, 200); // the bare form
    Pump();
    // The form lives on until TearDown, while the wrapper refers to locals of this test, so it is
    // taken off again.
    form->WindowProc = saved;
    EXPECT_EQ(executed, 1);
    EXPECT_EQ(results, (std::vector<std::intptr_t>{1, 0}));
}

TEST_F(CButtonTest, InvisibleButtonDrawsNothing) {
    CButton* button = MakeButton();
    button->SetVisible(false);
    // Wipes the normal face that the constructor drew, so that any new drawing would show.
    display.Canvas()->Brush.Color = kBackground;
    display.Canvas()->FillRect(Rect(0, 0, 400, 300));
    reports.clear();
    button->Draw();
    button->SimulateMessage(CM_MOUSEENTER);
    EXPECT_EQ(Face(), kBackground);
    EXPECT_TRUE(reports.empty());
}

TEST_F(CButtonTest, ShowingOrHidingDoesNotRepaintTheForm) {
    CButton* button = MakeButton();
    form->Show();
    // Lets the first paint happen; otherwise the form could still be asking for it.
    Pump();
    ASSERT_FALSE(form->NeedsPaint());
    button->SetVisible(false);
    button->SetVisible(true);
    EXPECT_FALSE(form->NeedsPaint());
}

TEST_F(ButtonTest, EveryControlIgnoresMessagesWhileAnotherFormIsActive) {
    AddFace("dalej_a_b", kHover);
    AddFace("dalej_d_b", kNormal);
    AddFace("dalej_c_b", kPressed);
    AddFace("dalej_na_b", kDisabled);
    AddFace("dzwiek_maxi_A_C", RGB(1, 2, 3));
    AddFace("dzwiek_maxi_A_NC", RGB(4, 5, 6));
    auto* button = new CButton(form, &display, &background, 50, 40, "dalej", nullptr, Record);
    auto* check = new CButtonCheck(form, &display, &background, 100, 40, "dzwiek", false, true, nullptr, false);
    form->Show();
    auto* modal = new TForm(Application);
    modal->SetBounds(300, 200, 50, 50);
    modal->Show();
    ASSERT_EQ(Screen->ActiveForm(), modal);
    reports.clear();
    // The button answers WM_LBUTTONDOWN with 0 here and with 1 once modal is hidden, so it is the
    // inactive form that makes it refuse.
    for (unsigned msg : {CM_MOUSEENTER, WM_LBUTTONDOWN, WM_PAINT}) {
        EXPECT_EQ(button->Perform(msg), 0);
        EXPECT_EQ(check->Perform(msg), 0);
    }
    EXPECT_FALSE(button->Pressed());
    EXPECT_EQ(button->Cursor(), crDefault);
    EXPECT_EQ(check->Cursor(), crDefault);
    EXPECT_EQ(display.GetPixel(55, 45), kNormal);
    EXPECT_TRUE(reports.empty());
    // Once the form is active again they listen.
    modal->Hide();
    EXPECT_EQ(button->Perform(WM_LBUTTONDOWN), 1);
    check->Perform(CM_MOUSEENTER);
    EXPECT_EQ(check->Cursor(), crHandPoint);
}

TEST_F(ButtonTest, AMissingOrBrokenFaceFailsWithCodeOneAndLeavesNothing) {
    struct Case {
        const char* what;
        const char* skip; // the face left out, or made of pictures of two sizes
        bool mismatched;
    };
    // b0 lacks its hover face, b1 its disabled one, and b2 has a pressed face whose two pictures
    // are 20 and 21 pixels wide. The other three faces are good in each case, so the failure has
    // to come from the one named.
    const Case cases[] = {{"missing hover", "_a_b", false}, {"missing disabled", "_na_b", false},
                          {"mismatched pressed", "_c_b", true}};
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string name = "b" + std::to_string(n++);
        for (const char* face : {"_a_b", "_d_b", "_c_b", "_na_b"}) {
            if (std::string(face) != c.skip)
                AddFace(name + face, kNormal);
            else if (c.mismatched) {
                SavePicture(name + face + "_B", 20, 10, kNormal);
                SavePicture(name + face + "_W", 21, 10, kNormal);
            }
        }
    }
    // The count before the first attempt. A control that throws while it is being built must have
    // left the form again, or this number and the list of controls would grow.
    const int components = form->ComponentCount();
    // Starts over so that the names are b0, b1 and b2 again, in step with the loop that wrote the
    // pictures.
    n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            new CButton(form, &display, &background, 0, 0, AnsiString("b" + std::to_string(n++)), nullptr, Record);
            ADD_FAILURE() << "no error";
        } catch (const CBlad& e) {
            EXPECT_EQ(e.code, 1);
            EXPECT_EQ(e.text.str(), kBrakZasobow);
        }
        EXPECT_EQ(form->ComponentCount(), components);
        EXPECT_TRUE(form->Controls().empty());
    }
    EXPECT_TRUE(reports.empty());
}

// Check buttons.

constexpr TColor kOnChecked = RGB(250, 0, 0), kOnUnchecked = RGB(0, 250, 0), kOffChecked = RGB(120, 0, 0),
                 kOffUnchecked = RGB(0, 120, 0);

TEST_F(ButtonTest, FourFaceCheckButtonShowsTheFaceOfItsState) {
    // A stands for enabled and NA for disabled, C for checked and NC for unchecked.
    AddFace("opcja_maxi_A_C", kOnChecked, 16, 12);
    AddFace("opcja_maxi_A_NC", kOnUnchecked, 16, 12);
    AddFace("opcja_maxi_NA_C", kOffChecked, 16, 12);
    AddFace("opcja_maxi_NA_NC", kOffUnchecked, 16, 12);
    auto* check = new CButtonCheck(form, &display, &background, 30, 20, "opcja", true, true, nullptr, true);
    EXPECT_EQ(check->BoundsRect(), Rect(30, 20, 46, 32));
    struct Case {
        bool checked, enabled;
        TColor face;
    };
    const Case cases[] = {{true, true, kOnChecked}, {false, true, kOnUnchecked}, {true, false, kOffChecked},
                          {false, false, kOffUnchecked}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "checked " << c.checked << " enabled " << c.enabled);
        check->SetEnabled(c.enabled);
        check->SetChecked(c.checked);
        EXPECT_EQ(display.GetPixel(35, 25), c.face);
        // The composite has the size of the face and is read in its own coordinates, while (35,
        // 25) on the display lies 5 pixels in from the control's corner at (30, 20).
        TBitmap* face = check->CurrentFace();
        ASSERT_NE(face, nullptr);
        EXPECT_EQ(face, check->composite);
        EXPECT_EQ(face->Width(), 16);
        EXPECT_EQ(face->GetPixel(3, 3), c.face);
    }
    check->SetEnabled(true);
    // The last case left the button unchecked. Toggle makes it checked and yet returns false here,
    // so its result is not the new state.
    EXPECT_FALSE(check->Toggle());
    EXPECT_EQ(check->checked, 1);
    EXPECT_EQ(display.GetPixel(35, 25), kOnChecked);
}

TEST_F(ButtonTest, TwoFaceCheckButtonKeepsItsPicturesWhenEnabled) {
    // Only the disabled pictures exist: the control must not look for the others.
    AddFace("glos_maxi_NA_C", kOffChecked);
    AddFace("glos_maxi_NA_NC", kOffUnchecked);
    // With false as the last argument the control uses one pair of pictures, chosen by whether it
    // is built enabled. Here it is built disabled, so it keeps the NA pair, and enabling it later
    // does not change its look.
    auto* check = new CButtonCheck(form, &display, &background, 30, 20, "glos", false, false, nullptr, false);
    EXPECT_FALSE(check->Enabled());
    EXPECT_EQ(display.GetPixel(35, 25), kOffUnchecked);
    check->SetEnabled(true);
    check->Draw();
    EXPECT_EQ(display.GetPixel(35, 25), kOffUnchecked);
    check->SetChecked(true);
    EXPECT_EQ(display.GetPixel(35, 25), kOffChecked);
}

TEST_F(ButtonTest, ClickingACheckButtonRunsTheActionWithoutChangingItsState) {
    AddFace("dzwiek_maxi_A_C", kOnChecked);
    AddFace("dzwiek_maxi_A_NC", kOnUnchecked);
    int executed = 0;
    auto* action = new TAction(form);
    action->OnExecute = [&](TObject*) { ++executed; };
    auto* check = new CButtonCheck(form, &display, &background, 30, 20, "dzwiek", false, true, action, false);
    form->Show();
    headless->Click(35, 25);
    Pump();
    EXPECT_EQ(executed, 1);
    // The click leaves the state to the action. This action just counts, so both checked and the
    // face stay as they were built.
    EXPECT_EQ(check->checked, 0);
    EXPECT_EQ(display.GetPixel(35, 25), kOnUnchecked);
    EXPECT_EQ(check->Cursor(), crHandPoint);
}

TEST_F(ButtonTest, InvisibleCheckButtonDrawsNothingAndHasNoFace) {
    AddFace("dzwiek_maxi_A_C", kOnChecked);
    AddFace("dzwiek_maxi_A_NC", kOnUnchecked);
    auto* check = new CButtonCheck(form, &display, &background, 30, 20, "dzwiek", false, true, nullptr, false);
    ASSERT_NE(check->CurrentFace(), nullptr);
    check->SetVisible(false);
    // The brush has kept kBackground since SetUp, so this wipes the face that the constructor
    // drew.
    display.Canvas()->FillRect(Rect(0, 0, 400, 300));
    check->SetChecked(true);
    EXPECT_EQ(display.GetPixel(35, 25), kBackground);
    EXPECT_EQ(check->CurrentFace(), nullptr);
}

TEST_F(ButtonTest, CheckButtonWithAMissingFaceFailsWithCodeOne) {
    // A_NC is the picture left out. The control is built enabled, so it needs that one with two
    // faces as well as with four.
    AddFace("dzwiek_maxi_A_C", kOnChecked);
    AddFace("dzwiek_maxi_NA_C", kOnChecked);
    AddFace("dzwiek_maxi_NA_NC", kOnChecked);
    for (bool fourFaces : {false, true}) {
        SCOPED_TRACE(fourFaces ? "four faces" : "two faces");
        try {
            new CButtonCheck(form, &display, &background, 0, 0, "dzwiek", false, true, nullptr, fourFaces);
            ADD_FAILURE() << "no error";
        } catch (const CBlad& e) {
            EXPECT_EQ(e.code, 1);
            EXPECT_EQ(e.text.str(), kBrakZasobow);
        }
        EXPECT_TRUE(form->Controls().empty());
    }
}

} // namespace
