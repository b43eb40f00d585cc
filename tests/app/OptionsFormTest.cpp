#include "CBlad.h"
#include "CButton.h"
#include "CButtonCheck.h"
#include "CTrackBar.h"
#include "CWybor.h"
#include "HeadlessBackend.h"
#include "Layout.h"
#include "PictureLibrary.h"
#include "TApplication.h"
#include "TBitmap.h"
#include "TCanvas.h"
#include "TForm.h"
#include "TScreen.h"
#include "TTimer.h"
#include "TfmOptions.h"

#include "TestJpeg.h"

#include <gtest/gtest.h>

#include <jpeglib.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Every picture is one opaque colour (the same on black and on white), so a pixel of the
// screen tells which picture, and which face of it, is shown there.
constexpr TColor kTrackOn = RGB(0, 150, 0), kTrackOff = RGB(0, 60, 0), kKnobOn = RGB(220, 0, 0),
                 kKnobOff = RGB(90, 0, 0), kLabel = RGB(250, 250, 0), kExit = RGB(0, 0, 250);

enum Face { kCheckedOn, kUncheckedOn, kCheckedOff, kUncheckedOff };
const char* const kFaceNames[] = {"_A_C", "_A_NC", "_NA_C", "_NA_NC"};

// The check buttons of the form, in the tests' numbering.
const char* const kChecks[] = {"wyl", "wl", "opskwew", "opskzew", "opsk1p", "opsk2p"};
TColor FaceColour(int check, Face face) {
    return RGB(static_cast<std::uint8_t>(20 + 30 * check), static_cast<std::uint8_t>(40 + 50 * face), 200);
}

// Track 300 × 60 and knob 11 × 15 in both layouts; the form scales only the knob's travel and
// centre.
constexpr int kTrackW = 300, kTrackH = 60, kKnobW = 11, kKnobH = 15;

void SaveBitmap(const fs::path& path, int w, int h, TColor colour) {
    TBitmap b;
    b.SetPixelFormat(pf24bit);
    b.SetSize(w, h);
    b.Canvas()->Brush.Color = colour;
    b.Canvas()->FillRect(Rect(0, 0, w, h));
    b.SaveToFile(AnsiString(path.string()));
}

void SaveJpeg(const fs::path& path, int w, int h) { SaveSolidJpeg(path, w, h, RGB(90, 90, 90)); }

std::string DecimalPoint() { return std::localeconv()->decimal_point; }

// A working folder of its own holding Data/Intf and the button library Lib/KSEN, filled with
// the options form's pictures for the layout in use.
class OptionsFormTest : public ::testing::Test {
protected:
    void SetUp() override {
        previousDir = fs::current_path();
        char pattern[] = "/tmp/optionsformtest-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root = pattern;
        fs::current_path(root);
        fs::create_directories(root / "Data" / "Intf");
        fs::create_directories(root / "Lib" / "KSEN");
        SetPictureLibraryRootForTesting((root / "Lib").string());
        AddPictures();
    }
    void TearDown() override {
        Application->ResetForTesting();
        fs::current_path(previousDir);
        SetPictureLibraryRootForTesting("Lib");
        InitLayoutFor(0, 0);
        fs::remove_all(root);
    }

    // A fresh screen of the size, its layout and the pictures of that layout.
    void UseScreen(int w, int h) {
        Application->ResetForTesting();
        auto backend = std::make_unique<HeadlessBackend>(w, h);
        headless = backend.get();
        SetBackend(std::move(backend));
        Application->ResetForTesting();
        InitLayoutFor(w, h);
    }

    fs::path LibraryFile(const std::string& name) const { return root / "Lib" / "KSEN" / (name + ".bmp"); }
    void AddPair(const std::string& name, int w, int h, TColor colour) {
        SaveBitmap(LibraryFile(name + "_W"), w, h, colour);
        SaveBitmap(LibraryFile(name + "_B"), w, h, colour);
    }
    // The pictures of both layouts, made before the library first lists its folder.
    void AddPictures() {
        for (const auto& [mini, size] : {std::pair{"_mini", "_s"}, std::pair{"_maxi", "_b"}}) {
            const std::string mm = mini;
            SaveJpeg(root / "Data" / "Intf" / (std::string("op") + size + ".xji"), 16, 12);
            AddPair("opskanowanie" + mm, 100, 30, kLabel);
            AddPair("czasprzejsc" + mm, 80, 20, kLabel);
            for (int c = 0; c < 6; ++c) {
                // The scanning switch has only its enabled faces.
                const int faces = c < 2 ? 2 : 4;
                for (int f = 0; f < faces; ++f)
                    AddPair(kChecks[c] + mm + kFaceNames[f], 40, 20, FaceColour(c, static_cast<Face>(f)));
            }
            AddPair("track" + mm + "_as", kTrackW, kTrackH, kTrackOn);
            AddPair("track" + mm + "_nas", kTrackW, kTrackH, kTrackOff);
            AddPair("track" + mm + "_ap", kKnobW, kKnobH, kKnobOn);
            AddPair("track" + mm + "_nap", kKnobW, kKnobH, kKnobOff);
            for (const char* face : {"_a", "_d", "_c", "_na"})
                AddPair(std::string("exit") + face + size, 30, 30, kExit);
        }
    }

    // The options form over a hidden menu, shown and painted.
    TfmOptions* Open(CWybor& record) {
        menu = new TForm(Application);
        form = new TfmOptions(menu, &record);
        form->Show();
        Pump();
        return form;
    }
    void Pump() { Application->ProcessMessages(); }
    TColor ScreenPixel(int x, int y) const { return headless->Frame().GetPixel(x, y); }
    static TPoint Centre(const TControl* c) { return {c->Left() + c->Width() / 2, c->Top() + c->Height() / 2}; }
    void ClickOn(const TControl* c) {
        const TPoint p = Centre(c);
        headless->Click(p.x, p.y);
        Pump();
    }
    CButtonCheck* Check(int index) const {
        CButtonCheck* const checks[] = {form->checkWyl, form->checkWl,  form->checkWew,
                                        form->checkZew, form->check1p, form->check2p};
        return checks[index];
    }
    CButtonCheck* Check(const std::string& name) const {
        for (int c = 0; c < 6; ++c)
            if (name == kChecks[c])
                return Check(c);
        ADD_FAILURE() << "no check button " << name;
        return form->checkWyl;
    }
    // The knob's centre in screen pixels.
    TPoint KnobCentre() const {
        return {form->slider->Left() + form->slider->knobX + form->slider->knobOffset,
                form->slider->Top() + form->slider->knobY};
    }

    // What the form must show for a record: every check button checked by its bit and enabled by
    // the scanning switch, the slider enabled for one switch while scanning, and the screen
    // showing the face of each state.
    void ExpectShows(std::uint8_t scan) {
        const bool off = scan & 1;
        const bool checked[] = {off, !off, (scan & 16) != 0, (scan & 8) != 0, (scan & 2) != 0, (scan & 4) != 0};
        for (int c = 0; c < 6; ++c) {
            SCOPED_TRACE(kChecks[c]);
            const bool enabled = c < 2 || !off;
            EXPECT_EQ(Check(c)->checked != 0, checked[c]);
            EXPECT_EQ(Check(c)->Enabled(), enabled);
            const Face face = enabled ? (checked[c] ? kCheckedOn : kUncheckedOn)
                                      : (checked[c] ? kCheckedOff : kUncheckedOff);
            const TPoint p = Centre(Check(c));
            EXPECT_EQ(ScreenPixel(p.x, p.y), FaceColour(c, face));
        }
        const bool sliderOn = (scan & 2) && !off;
        EXPECT_EQ(form->slider->IsEnabled(), sliderOn);
        EXPECT_EQ(ScreenPixel(form->slider->Left() + 2, form->slider->Top() + 2), sliderOn ? kTrackOn : kTrackOff);
        const TPoint knob = KnobCentre();
        EXPECT_EQ(ScreenPixel(knob.x, knob.y), sliderOn ? kKnobOn : kKnobOff);
    }

    // A label picture covers exactly the rectangle.
    void ExpectLabelAt(int x, int y, int w, int h) {
        EXPECT_EQ(ScreenPixel(x, y), kLabel);
        EXPECT_EQ(ScreenPixel(x + w - 1, y + h - 1), kLabel);
        EXPECT_NE(ScreenPixel(x - 1, y), kLabel);
        EXPECT_NE(ScreenPixel(x, y - 1), kLabel);
        EXPECT_NE(ScreenPixel(x + w, y + h - 1), kLabel);
        EXPECT_NE(ScreenPixel(x + w - 1, y + h), kLabel);
    }

    fs::path previousDir, root;
    HeadlessBackend* headless = nullptr;
    TForm* menu = nullptr;
    TfmOptions* form = nullptr;
};

} // namespace

TEST_F(OptionsFormTest, DefaultRecordOpensWithScanningOffAndTheSliderAt29) {
    const struct {
        int w, h;
        int knobOffset;
    } layouts[] = {{1280, 960, 73}, {1024, 768, 58}};
    for (const auto& l : layouts) {
        SCOPED_TRACE(std::to_string(l.w) + "x" + std::to_string(l.h));
        UseScreen(l.w, l.h);
        CWybor record;
        ASSERT_EQ(record.scan, 13);
        ASSERT_EQ(record.scanTime, 1500);
        Open(record);
        EXPECT_EQ(form->BoundsRect(), Rect(0, 0, l.w, l.h));
        ExpectShows(13);
        // Position 29 places the knob; reading it back gives 28, which the hint shows.
        EXPECT_EQ(form->slider->knobOffset, l.knobOffset);
        EXPECT_EQ(form->slider->Hint.str(), "1" + DecimalPoint() + "4  s");
        // The labels are drawn at their places, "czasprzejsc" beside "opskzew".
        ExpectLabelAt(DesignX(505), DesignY(150), 100, 30);
        ExpectLabelAt(form->checkZew->Left() + form->checkZew->Width() + DesignLength(10),
                      form->checkZew->Top() + DesignLength(5), 80, 20);
        EXPECT_EQ(record.scan, 13);
        EXPECT_EQ(record.scanTime, 1500);
    }
}

TEST_F(OptionsFormTest, ControlsStackBelowEachOtherFromTheirPixelEdges) {
    UseScreen(1024, 768);
    CWybor record;
    Open(record);
    // 1024 layout: gaps of 8 (10 × 0.8), the slider 16 right of and 8 below "opsk1p".
    EXPECT_EQ(form->checkWyl->BoundsRect(), Bounds(412, 120 + 30 + 8, 40, 20));
    EXPECT_EQ(form->checkWl->Top(), 178 + 8);
    EXPECT_EQ(form->checkWew->Top(), 206 + 8);
    EXPECT_EQ(form->checkZew->Top(), 234 + 8);
    EXPECT_EQ(form->check1p->Top(), 262 + 8);
    EXPECT_EQ(form->slider->BoundsRect(), Bounds(412 + 40 + 16, 270 + 8, kTrackW, kTrackH));
    EXPECT_EQ(form->check2p->BoundsRect(), Bounds(412, 278 + kTrackH + 8, 40, 20));
    EXPECT_EQ(form->exitButton->BoundsRect(), Bounds(920, 583, 30, 30));
    for (CButtonCheck* c : {form->checkWl, form->checkWew, form->checkZew, form->check1p})
        EXPECT_EQ(c->Left(), 412);
    // The knob's centre and travel are scaled: 18, 36 and 202.
    EXPECT_EQ(form->slider->knobX, 18);
    EXPECT_EQ(form->slider->knobY, 36);
    EXPECT_EQ(form->slider->length, 202);
}

TEST_F(OptionsFormTest, StoredScanTimeOpensAtThePositionOfTheFloatStep) {
    // truncate(t ÷ 0.05f × 0.001): the float step is a little above 0.05, so every multiple of
    // 50 ms lands just below its position. knobOffset = truncate(position × 0.01 × 253).
    const struct {
        int scanTime, knobOffset;
    } cases[] = {{1500, 73}, {1550, 75}, {2500, 123}, {5000, 250}, {50, 0}, {1, 0}, {1520, 75},
                 // Outside 1..5000 the knob shows the scan time a game uses, at an end of the
                 // track; the stored value stays.
                 {0, 0}, {-5, 0}, {INT32_MIN, 0}, {5001, 250}, {INT32_MAX, 250}};
    UseScreen(1280, 960);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.scanTime);
        CWybor record;
        record.scanTime = c.scanTime;
        record.scan = 2 | 8;
        Open(record);
        EXPECT_EQ(form->slider->knobOffset, c.knobOffset);
        const TPoint knob = KnobCentre();
        EXPECT_EQ(ScreenPixel(knob.x, knob.y), kKnobOn) << "the knob is drawn on the track";
        EXPECT_EQ(record.scanTime, c.scanTime);
        Application->ResetForTesting();
    }
}

TEST_F(OptionsFormTest, ReleasingTheSliderStoresTheScanTimeOfItsPosition) {
    // A drag moves the knob to a target offset (clamped to the travel); the position read back
    // is truncated, and 0 ms is stored as 1.
    const struct {
        const char* what;
        bool drag;
        int target;
        int scanTime1280, scanTime1024;
    } cases[] = {
        {"click without moving", false, 0, 1400, 1400},
        {"far right", true, 1000, 5000, 5000},
        {"far left", true, -1000, 1, 1},
        {"offset 85", true, 85, 1650, 2100}, // 85 / 253 → 33, 85 / 202 → 42
        {"one pixel", true, 1, 1, 1},
    };
    for (const int w : {1280, 1024}) {
        UseScreen(w, w * 3 / 4);
        for (const auto& c : cases) {
            SCOPED_TRACE(std::to_string(w) + " " + c.what);
            CWybor record;
            record.scan = 2 | 8;
            Open(record);
            ASSERT_TRUE(form->slider->IsEnabled());
            const TPoint knob = KnobCentre();
            if (!c.drag) {
                headless->Click(knob.x, knob.y);
            } else {
                const int x = knob.x - form->slider->knobOffset + c.target;
                headless->MouseMove(knob.x, knob.y);
                headless->MouseDown(knob.x, knob.y);
                headless->MouseMove(x, knob.y);
                headless->MouseUp(x, knob.y);
            }
            Pump();
            EXPECT_EQ(record.scanTime, w == 1280 ? c.scanTime1280 : c.scanTime1024);
            EXPECT_EQ(record.scan, 2 | 8);
            // The knob is drawn where it was let go.
            const TPoint now = KnobCentre();
            EXPECT_EQ(ScreenPixel(now.x, now.y), kKnobOn);
            Application->ResetForTesting();
        }
    }
}

TEST_F(OptionsFormTest, ChoicesEditTheScanBitsInPlace) {
    const struct {
        std::uint8_t scan;
        std::vector<const char*> clicks;
        std::uint8_t expected;
    } cases[] = {
        // Turning scanning on enables the four; the slider only with one switch.
        {1 | 4 | 8, {"wl"}, 4 | 8},
        {1 | 2 | 8, {"wl"}, 2 | 8},
        // Turning it off keeps the switch bits, unreachable until it is on again.
        {2 | 16, {"wyl"}, 1 | 2 | 16},
        {2 | 8, {"wyl", "wl"}, 2 | 8},
        // Exclusive pairs: the partner is unchecked and its bit cleared.
        {4 | 8, {"opsk1p"}, 2 | 8},
        {2 | 8, {"opsk2p"}, 4 | 8},
        {4 | 8, {"opskwew"}, 4 | 16},
        {4 | 16, {"opskzew"}, 4 | 8},
        {4 | 8, {"opsk1p", "opskwew", "opsk2p", "opskzew"}, 4 | 8},
        // Neither bit of a pair stored: the first choice sets its own bit only.
        {8, {"opsk2p"}, 4 | 8},
        {8, {"opsk1p"}, 2 | 8},
        {2, {"opskzew"}, 2 | 8},
        {4, {"opskwew"}, 4 | 16},
        // Both bits stored: both show checked and clicking either changes nothing.
        {2 | 4 | 8 | 16, {"opsk1p", "opsk2p", "opskzew", "opskwew"}, 2 | 4 | 8 | 16},
        // A checked button stays checked; disabled ones take no clicks.
        {1 | 4 | 8, {"wyl", "opsk1p", "opskwew"}, 1 | 4 | 8},
        {2 | 8, {"wl", "opsk1p", "opskzew"}, 2 | 8},
    };
    UseScreen(1280, 960);
    for (const auto& c : cases) {
        std::string trace = std::to_string(c.scan);
        for (const char* click : c.clicks)
            trace += std::string(" ") + click;
        SCOPED_TRACE(trace);
        CWybor record;
        record.scan = c.scan;
        Open(record);
        ExpectShows(c.scan);
        for (const char* click : c.clicks)
            ClickOn(Check(click));
        EXPECT_EQ(+record.scan, +c.expected);
        EXPECT_EQ(record.scanTime, 1500);
        ExpectShows(c.expected);
        Application->ResetForTesting();
    }
}

TEST_F(OptionsFormTest, EscAndTheExitButtonEndTheModalDisplay) {
    UseScreen(1280, 960);
    for (const bool byKey : {true, false}) {
        SCOPED_TRACE(byKey ? "Esc" : "exit button");
        CWybor record;
        menu = new TForm(Application);
        form = new TfmOptions(menu, &record);
        const TPoint exit = Centre(form->exitButton);
        if (byKey)
            headless->Char(27);
        else
            headless->Click(exit.x, exit.y);
        // Ends a display that fails to close, so that the test reports instead of hanging.
        bool stuck = false;
        auto* watchdog = new TTimer(form);
        watchdog->SetInterval(3000);
        watchdog->OnTimer = [&](TObject*) {
            stuck = true;
            form->ModalResult = mrOk;
        };
        EXPECT_EQ(form->ShowModal(), mrCancel);
        EXPECT_FALSE(stuck);
        EXPECT_FALSE(form->Visible());
        delete form;
        Application->ResetForTesting();
    }
}

TEST_F(OptionsFormTest, AMissingOrBrokenPictureFailsWithCode1AndLeavesNothing) {
    const struct {
        const char* file; // relative to the working folder
        bool broken;      // overwritten with bytes that are no picture, else removed
    } cases[] = {
        {"Data/Intf/op_b.xji", false},
        {"Data/Intf/op_b.xji", true},
        {"Lib/KSEN/opskanowanie_maxi_W.bmp", false},
        {"Lib/KSEN/czasprzejsc_maxi_B.bmp", false},
        {"Lib/KSEN/wyl_maxi_A_NC_W.bmp", false},
        {"Lib/KSEN/opsk1p_maxi_NA_C_B.bmp", false},
        {"Lib/KSEN/opsk2p_maxi_A_NC_W.bmp", true},
        {"Lib/KSEN/track_maxi_nap_W.bmp", false},
        {"Lib/KSEN/exit_na_b_B.bmp", false},
    };
    UseScreen(1280, 960);
    {
        // The full set opens, and the library has listed its pictures before any goes.
        CWybor record;
        delete new TfmOptions(new TForm(Application), &record);
    }
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.file) + (c.broken ? " broken" : " missing"));
        if (c.broken)
            std::ofstream(root / c.file, std::ios::binary | std::ios::trunc) << "not a picture";
        else
            fs::remove(root / c.file);
        menu = new TForm(Application);
        const int forms = Screen->FormCount();
        CWybor record;
        try {
            delete new TfmOptions(menu, &record);
            ADD_FAILURE() << "no error";
        } catch (const CBlad& error) {
            EXPECT_EQ(error.code, 1);
            EXPECT_EQ(error.text.str(), kBrakZasobow);
        }
        EXPECT_EQ(Screen->FormCount(), forms);
        EXPECT_EQ(menu->ComponentCount(), 0);
        Application->ResetForTesting();
        AddPictures();
    }
}
