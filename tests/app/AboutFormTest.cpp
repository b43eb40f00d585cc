#include "CBlad.h"
#include "CButton.h"
#include "CButtonCheck.h"
#include "HeadlessBackend.h"
#include "Layout.h"
#include "MainFormRef.h"
#include "PictureLibrary.h"
#include "TApplication.h"
#include "TBitmap.h"
#include "TCanvas.h"
#include "TForm.h"
#include "TScreen.h"
#include "TTimer.h"
#include "TfmAbout.h"

#include "TestJpeg.h"

#include <gtest/gtest.h>

#include <jpeglib.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

// Readable rectangles in failure messages.
static void PrintTo(const TRect& r, std::ostream* os) {
    *os << "(" << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << ")";
}

namespace {

namespace fs = std::filesystem;

// The panel (the faces of "jakgrac") is one colour per face; each text row has a colour of its
// own, so a pixel of the text window tells which row of which text it shows.
constexpr TColor kPanelAbout = RGB(0, 90, 0), kPanelHowTo = RGB(0, 0, 90), kExit = RGB(250, 0, 250),
                 kMenu = RGB(200, 30, 30);
constexpr int kPanelW = 120, kPanelH = 760, kTextW = 40, kAboutH = 700, kHowToH = 900;
TColor AboutRow(int y) { return RGB(static_cast<std::uint8_t>(y % 256), static_cast<std::uint8_t>(y / 256), 10); }
TColor HowToRow(int y) { return RGB(static_cast<std::uint8_t>(y % 256), static_cast<std::uint8_t>(y / 256), 200); }

void SaveRows(const fs::path& path, int w, int h, const std::function<TColor(int)>& rowColour) {
    TBitmap b;
    b.SetPixelFormat(pf24bit);
    b.SetSize(w, h);
    for (int y = 0; y < h; ++y) {
        b.Canvas()->Brush.Color = rowColour(y);
        b.Canvas()->FillRect(Rect(0, y, w, y + 1));
    }
    b.SaveToFile(AnsiString(path.string()));
}

void SaveJpeg(const fs::path& path, int w, int h) { SaveSolidJpeg(path, w, h, RGB(60, 60, 60)); }

// A working folder of its own holding Data/Intf and the button library Lib/KSEN, filled with
// the about form's pictures for the layout in use.
class AboutFormTest : public ::testing::Test {
protected:
    void SetUp() override {
        previousDir = fs::current_path();
        char pattern[] = "/tmp/aboutformtest-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root = pattern;
        fs::current_path(root);
        fs::create_directories(root / "Data" / "Intf");
        fs::create_directories(root / "Lib" / "KSEN");
        SetPictureLibraryRootForTesting((root / "Lib").string());
        AddPictures();
        UseScreen(1280, 960);
    }
    void TearDown() override {
        MainFormRef() = nullptr;
        Application->ResetForTesting();
        fs::current_path(previousDir);
        SetPictureLibraryRootForTesting("Lib");
        InitLayoutFor(0, 0);
        fs::remove_all(root);
    }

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
        for (const char* ground : {"_W", "_B"})
            SaveRows(LibraryFile(name + ground), w, h, [colour](int) { return colour; });
    }
    // The pictures of both layouts, made before the library first lists its folder.
    void AddPictures() {
        const fs::path intf = root / "Data" / "Intf";
        for (const auto& [mini, size] : {std::pair{"_mini", "_s"}, std::pair{"_maxi", "_b"}}) {
            const std::string s = size;
            SaveJpeg(intf / ("ab" + s + ".xji"), 16, 12);
            for (const char* face : {"_a", "_d", "_c", "_na"})
                AddPair(std::string("exit") + face + s, 30, 30, kExit);
            AddPair("jakgrac" + std::string(mini) + "_A_NC", kPanelW, kPanelH, kPanelAbout);
            AddPair("jakgrac" + std::string(mini) + "_A_C", kPanelW, kPanelH, kPanelHowTo);
            for (const char* ground : {"_w", "_b"}) {
                SaveRows(intf / ("abo" + std::string(ground) + s + ".xbi"), kTextW, kAboutH, AboutRow);
                SaveRows(intf / ("hp" + std::string(ground) + s + ".xbi"), kTextW, kHowToH, HowToRow);
            }
        }
    }

    TfmAbout* Open() {
        menu = new TForm(Application);
        form = new TfmAbout(menu);
        form->Show();
        Pump();
        return form;
    }
    void Pump() { Application->ProcessMessages(); }
    TColor ScreenPixel(int x, int y) const { return headless->Frame().GetPixel(x, y); }

    // The text window, on the screen and in the display bitmap, shows the text from row offset
    // down, and the panel where the text has ended.
    void ExpectWindow(const std::function<TColor(int)>& row, int textHeight, TColor panel, int offset) {
        const int height = form->ScrollBar->Height();
        std::vector<int> rows = {0, 1, height / 2, height - 1};
        if (textHeight - offset < height)
            rows.insert(rows.end(), {textHeight - offset - 1, textHeight - offset});
        for (const int y : rows) {
            SCOPED_TRACE("window row " + std::to_string(y));
            const TColor expected = y + offset < textHeight ? row(y + offset) : panel;
            for (const int x : {form->textX, form->textX + kTextW - 1}) {
                EXPECT_EQ(form->displayBitmap->GetPixel(x, form->textY + y), expected);
                EXPECT_EQ(ScreenPixel(x, form->textY + y), expected);
            }
        }
    }
    // The scroll bar's top arrow is on the screen.
    void ExpectScrollBarShown() {
        EXPECT_EQ(ScreenPixel(form->ScrollBar->Left() + 1, form->ScrollBar->Top() + 1), clSilver);
    }
    void Scroll(int position) {
        int p = position;
        form->ScrollBar->OnScroll(form->ScrollBar, scTrack, p);
        Pump();
    }
    // A press in the scroll bar's track below the thumb: one large change down.
    void PageDown() {
        const TRect bar = form->ScrollBar->BoundsRect();
        headless->Click(bar.left + bar.Width() / 2, bar.bottom - bar.Width() - 4);
        Pump();
    }

    fs::path previousDir, root;
    HeadlessBackend* headless = nullptr;
    TForm* menu = nullptr;
    TfmAbout* form = nullptr;
};

} // namespace

TEST_F(AboutFormTest, OpensWithTheAboutTextFromItsTopBesideTheScrollBar) {
    const struct {
        int w, h;
        int textX, textY, height;
    } layouts[] = {{1280, 960, 583, 150, 640}, {1024, 768, 466, 120, 512}};
    for (const auto& l : layouts) {
        SCOPED_TRACE(std::to_string(l.w) + "x" + std::to_string(l.h));
        UseScreen(l.w, l.h);
        Open();
        EXPECT_EQ(form->BoundsRect(), Rect(0, 0, l.w, l.h));
        EXPECT_EQ(form->textX, l.textX);
        EXPECT_EQ(form->textY, l.textY);
        EXPECT_EQ(form->ScrollBar->BoundsRect(), Bounds(l.textX + kTextW, l.textY, 16, l.height));
        EXPECT_EQ(form->ScrollBar->Position(), 0);
        // The platform's scroll bar lets the user reach Max − PageSize + 1 with a page of 12.
        EXPECT_EQ(form->ScrollBar->UserMax(), 89);
        EXPECT_EQ(form->checkJakgrac->checked, 0);
        ExpectWindow(AboutRow, kAboutH, kPanelAbout, 0);
        // Beside and below the window the panel shows.
        EXPECT_EQ(ScreenPixel(l.textX - 1, l.textY), kPanelAbout);
        EXPECT_EQ(ScreenPixel(l.textX, l.textY + l.height), kPanelAbout);
        ExpectScrollBarShown();
    }
}

TEST_F(AboutFormTest, ScrollPositionMovesTheTextUpByHeightTimesPositionOver100) {
    // 640-pixel window; the about text has 700 rows, so from offset 61 on the panel shows below
    // its end.
    const struct {
        int position, offset;
    } cases[] = {{50, 320}, {7, 44}, {89, 569}, {0, 0}, {100, 640}};
    Open();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.position);
        Scroll(c.position);
        ExpectWindow(AboutRow, kAboutH, kPanelAbout, c.offset);
        ExpectScrollBarShown();
    }
}

TEST_F(AboutFormTest, TheScrollBarTakesDragsAndClicksOverThePanel) {
    Open();
    // At position 0 the thumb starts right below the top arrow; dragged far down it stops at
    // the largest position the user may reach. The bar lies on the panel picture, and the
    // presses are its own, not the panel's.
    const TRect bar = form->ScrollBar->BoundsRect();
    const int x = bar.left + 8;
    headless->MouseMove(x, bar.top + 16 + 3);
    headless->MouseDown(x, bar.top + 16 + 3);
    headless->MouseMove(x, bar.bottom + 500);
    Pump();
    EXPECT_EQ(form->ScrollBar->Position(), 89);
    ExpectWindow(AboutRow, kAboutH, kPanelAbout, 640 * 89 / 100);
    // Letting go redraws the window once more; the bar stays on the screen.
    headless->MouseUp(x, bar.bottom + 500);
    Pump();
    EXPECT_EQ(form->ScrollBar->Position(), 89);
    ExpectWindow(AboutRow, kAboutH, kPanelAbout, 640 * 89 / 100);
    ExpectScrollBarShown();

    // A press in the track above the thumb: one large change up.
    headless->Click(x, bar.top + 16 + 4);
    Pump();
    EXPECT_EQ(form->ScrollBar->Position(), 89 - 15);
    ExpectWindow(AboutRow, kAboutH, kPanelAbout, 640 * 74 / 100);
    EXPECT_EQ(form->checkJakgrac->checked, 0);
    ExpectScrollBarShown();
}

TEST_F(AboutFormTest, SwitchingTextsStartsEachFromItsTop) {
    Open();
    const TRect panel = form->checkJakgrac->BoundsRect();
    PageDown();
    ASSERT_EQ(form->ScrollBar->Position(), 15);

    headless->Click(panel.left + 10, panel.top + 10);
    Pump();
    EXPECT_EQ(form->checkJakgrac->checked, 1);
    EXPECT_EQ(form->ScrollBar->Position(), 0);
    ExpectWindow(HowToRow, kHowToH, kPanelHowTo, 0);
    EXPECT_EQ(ScreenPixel(form->textX, form->textY + 640), kPanelHowTo);
    ExpectScrollBarShown();

    PageDown();
    ExpectWindow(HowToRow, kHowToH, kPanelHowTo, 96);

    headless->Click(panel.left + 20, panel.bottom - 10);
    Pump();
    EXPECT_EQ(form->checkJakgrac->checked, 0);
    EXPECT_EQ(form->ScrollBar->Position(), 0);
    ExpectWindow(AboutRow, kAboutH, kPanelAbout, 0);
    ExpectScrollBarShown();
}

TEST_F(AboutFormTest, TheMenuHidesWhileTheFormIsUpAndReturnsAtItsPlace) {
    for (const bool byKey : {true, false}) {
        SCOPED_TRACE(byKey ? "Esc" : "exit button");
        UseScreen(1280, 960);
        menu = new TForm(Application);
        menu->BorderStyle = bsNone;
        menu->Color = kMenu;
        menu->SetBounds(10, 20, 300, 200);
        MainFormRef() = menu;
        menu->Show();
        Pump();
        ASSERT_NE(ScreenPixel(5, 5), kMenu);
        form = new TfmAbout(menu);

        bool menuHidden = false, stuck = false;
        auto* during = new TTimer(form);
        during->SetInterval(1);
        during->OnTimer = [&](TObject*) {
            during->SetEnabled(false);
            menuHidden = !menu->Visible() && Screen->ActiveForm() == form;
            if (byKey) {
                headless->Char(27);
            } else {
                const TRect exit = form->exitButton->BoundsRect();
                headless->Click(exit.left + exit.Width() / 2, exit.top + exit.Height() / 2);
            }
        };
        // Ends a display that fails to close, so that the test reports instead of hanging.
        auto* watchdog = new TTimer(form);
        watchdog->SetInterval(3000);
        watchdog->OnTimer = [&](TObject*) {
            stuck = true;
            form->ModalResult = mrOk;
        };
        EXPECT_EQ(form->ShowModal(), mrCancel);
        EXPECT_FALSE(stuck);
        EXPECT_TRUE(menuHidden);
        EXPECT_TRUE(menu->Visible());
        EXPECT_EQ(menu->Left(), form->Left());
        EXPECT_EQ(menu->Top(), form->Top());
        EXPECT_EQ(Screen->ActiveForm(), menu);
        delete form;
        form = nullptr;
        Pump();
        EXPECT_EQ(ScreenPixel(5, 5), kMenu);
        MainFormRef() = nullptr;
    }
}

TEST_F(AboutFormTest, AMissingOrBrokenPictureFailsWithCode1AndLeavesNothing) {
    enum Damage { kRemoved, kGarbage, kOtherSize };
    const struct {
        const char* file; // relative to the working folder
        Damage damage;
    } cases[] = {
        {"Data/Intf/ab_b.xji", kRemoved},
        {"Data/Intf/ab_b.xji", kGarbage},
        {"Lib/KSEN/exit_c_b_W.bmp", kRemoved},
        {"Lib/KSEN/jakgrac_maxi_A_NC_B.bmp", kRemoved},
        {"Data/Intf/abo_w_b.xbi", kRemoved},
        {"Data/Intf/abo_b_b.xbi", kGarbage},
        {"Data/Intf/hp_b_b.xbi", kRemoved},
        // The two halves of a text pair differ in size.
        {"Data/Intf/hp_w_b.xbi", kOtherSize},
    };
    // The full set opens, and the library has listed its pictures before any goes.
    delete new TfmAbout(new TForm(Application));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file + std::to_string(c.damage));
        switch (c.damage) {
        case kRemoved: fs::remove(root / c.file); break;
        case kGarbage: std::ofstream(root / c.file, std::ios::binary | std::ios::trunc) << "not a picture"; break;
        case kOtherSize: SaveRows(root / c.file, kTextW, kHowToH - 1, HowToRow); break;
        }
        menu = new TForm(Application);
        const int forms = Screen->FormCount();
        try {
            delete new TfmAbout(menu);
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
