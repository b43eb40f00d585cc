/*
 * Checks how CGraf loads, places, draws and reports a picture, and when it reacts to clicks. The
 * fixture writes generated bitmaps to a temporary folder, makes that the working folder and hands
 * each picture the canvases of three differently coloured buffers, so a pixel read back tells what
 * was drawn where. Reported areas go through a callback into one shared list, which tests clear
 * just before the step they examine. The frame bitmap is static in CGraf and outlives single
 * pictures, so it is reset before and after each test.
 */
#include "CGraf.h"
#include "CBlad.h"
#include "CTransBitmap.h"
#include "Layout.h"

#include "HeadlessBackend.h"
#include "PictureLibrary.h"
#include "TApplication.h"
#include "TBitmap.h"
#include "TCanvas.h"
#include "TForm.h"
#include "TScreen.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

// gtest finds PrintTo through the namespace of the printed type, so it stands here and not in the
// unnamed namespace below.
static void PrintTo(const TRect& r, std::ostream* os) {
    *os << "(" << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << ")";
}

namespace {

namespace fs = std::filesystem;

std::vector<TRect> reports;
// The callback owns the rectangle it is given: the value is copied for the tests and the pointer
// freed here, otherwise each report would leak.
void Record(TRect* area) {
    reports.push_back(*area);
    delete area;
}

// All five colours differ, so a pixel shows whether it still holds a buffer's own fill or has been
// painted with ink or frame.
constexpr TColor kBackground = RGB(10, 20, 30);
constexpr TColor kScene = RGB(70, 80, 90);
constexpr TColor kScreen = RGB(130, 140, 150);
constexpr TColor kInk = RGB(200, 30, 40);
constexpr TColor kOrange = RGB(255, 128, 0);

// One rendering of the instruction picture: the left half opaque ink, the right half
// transparent (black on black, white on white).
void SaveRendering(const fs::path& file, int w, int h, TColor transparent,
                   TPixelFormat format = pf24bit) {
    TBitmap bitmap;
    bitmap.SetPixelFormat(pf24bit);
    bitmap.SetSize(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            bitmap.SetPixel(x, y, x < w / 2 ? kInk : transparent);
    // Conversion comes after painting, so SetPixel works on 24-bit data whatever format the file
    // ends up with.
    bitmap.SetPixelFormat(format);
    bitmap.SaveToFile(AnsiString(file.string()));
}

// A one-pixel orange border around white. At 8 × 6 the border is columns 0 and 7 and rows 0 and 5.
void SaveFrame(const fs::path& file, int w, int h) {
    TBitmap bitmap;
    bitmap.SetPixelFormat(pf24bit);
    bitmap.SetSize(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            bitmap.SetPixel(x, y, x == 0 || y == 0 || x == w - 1 || y == h - 1 ? kOrange : clWhite);
    bitmap.SaveToFile(AnsiString(file.string()));
}

// The caller owns the bitmap and must keep it alive while a picture draws on its canvas.
std::unique_ptr<TBitmap> Buffer(TColor colour) {
    auto bitmap = std::make_unique<TBitmap>();
    bitmap->SetPixelFormat(pf24bit);
    bitmap->SetSize(200, 150);
    bitmap->Canvas()->Brush.Color = colour;
    bitmap->Canvas()->FillRect(Rect(0, 0, 200, 150));
    return bitmap;
}

// The instruction pictures "mysl" (12 × 10 small, 24 × 20 large) in a temporary Data folder,
// the orange frame (8 × 6) in a temporary library, and a form with three buffers.
class CGrafTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the generated name over the X characters, so this must be a writable
        // array and not a pointer to a literal.
        char pattern[] = "/tmp/cgraf-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root = pattern;
        oldCwd = fs::current_path();
        // The tests pass Load the relative folder "Data\\Res\\", which resolves only while the
        // temporary folder is the current one.
        fs::current_path(root);
        const fs::path res = root / "Data" / "Res";
        fs::create_directories(res);
        fs::create_directories(root / "Lib" / "MIV");
        SaveRendering(res / "mysl_s_W.xbi", 12, 10, clWhite);
        SaveRendering(res / "mysl_s_B.xbi", 12, 10, clBlack);
        SaveRendering(res / "mysl_b_W.xbi", 24, 20, clWhite);
        SaveRendering(res / "mysl_b_B.xbi", 24, 20, clBlack);
        SaveRendering(res / "inny_s_W.xbi", 12, 10, clWhite);
        // Two pixels wider than its on-white partner, which makes "inny" a mismatched pair.
        SaveRendering(res / "inny_s_B.xbi", 14, 10, clBlack);
        SaveRendering(res / "szary_s_W.xbi", 12, 10, clWhite, pf8bit);
        SaveRendering(res / "szary_s_B.xbi", 12, 10, clBlack, pf8bit);
        // "pol" gets no on-black file on purpose; a failure case depends on that gap.
        SaveRendering(res / "pol_s_W.xbi", 12, 10, clWhite);
        SaveFrame(root / "Lib" / "MIV" / "ramka_orange_s.bmp", 8, 6);
        SetPictureLibraryRootForTesting((root / "Lib").string());

        InitLayoutFor(1024, 768);
        auto backend = std::make_unique<HeadlessBackend>(400, 300);
        // The raw pointer is taken before the move, because the unique_ptr is empty afterwards. It
        // does not own the backend.
        headless = backend.get();
        SetBackend(std::move(backend));
        Application->ResetForTesting();
        CGraf::ResetFrameForTesting();
        form = new TForm(Application);
        form->BorderStyle = bsNone;
        form->SetBounds(0, 0, 200, 150);
        form->Show();
        screen = Buffer(kScreen);
        background = Buffer(kBackground);
        scene = Buffer(kScene);
        reports.clear();
    }
    void TearDown() override {
        Application->ResetForTesting();
        CGraf::ResetFrameForTesting();
        SetPictureLibraryRootForTesting("Lib");
        InitLayoutFor(1024, 768);
        // The working folder is restored before the temporary one is removed, so the process is
        // not left in a deleted folder.
        fs::current_path(oldCwd);
        fs::remove_all(root);
    }

    CGraf* MakeGraf() {
        return new CGraf(screen->Canvas(), background->Canvas(), scene->Canvas(), form, Record);
    }

    fs::path root, oldCwd;
    HeadlessBackend* headless = nullptr;
    TForm* form = nullptr;
    std::unique_ptr<TBitmap> screen, background, scene;
};

TEST_F(CGrafTest, LoadDrawsAtTheInitialPlaceAndSetPositionMovesWithoutDrawing) {
    const struct {
        int screenW, screenH, w, h;
    } cases[] = {{1024, 768, 12, 10}, {1280, 960, 24, 20}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.screenW);
        // The layout decides which size Load picks: the small files at 1024 × 768, the large ones
        // at 1280 × 960. It must therefore be set before the picture is loaded.
        InitLayoutFor(c.screenW, c.screenH);
        reports.clear();
        CGraf* graf = MakeGraf();
        graf->Load("Data\\Res\\", "mysl");
        EXPECT_EQ(graf->Width(), c.w);
        EXPECT_EQ(graf->Height(), c.h);
        EXPECT_EQ(reports, std::vector<TRect>{Rect(0, 0, c.w, c.h)});
        for (TBitmap* buffer : {screen.get(), scene.get()})
            EXPECT_EQ(buffer->GetPixel(0, 0), kInk);
        EXPECT_EQ(screen->GetPixel(c.w - 1, 0), kScreen); // the transparent half
        EXPECT_EQ(scene->GetPixel(c.w - 1, 0), kScene);

        reports.clear();
        EXPECT_EQ(graf->SetPosition(100, 50), Rect(100, 50, 100 + c.w, 50 + c.h));
        EXPECT_EQ(graf->screenRect, Rect(100, 50, 100 + c.w, 50 + c.h));
        EXPECT_TRUE(reports.empty());
        EXPECT_EQ(screen->GetPixel(100, 50), kScreen);

        graf->Draw();
        EXPECT_EQ(reports, std::vector<TRect>{graf->screenRect});
        EXPECT_EQ(screen->GetPixel(100, 50), kInk);
        // The last opaque pixel of the bottom row. For the 12 × 10 picture this is (100 + 6 - 1,
        // 50 + 10 - 1) = (105, 59).
        EXPECT_EQ(scene->GetPixel(100 + c.w / 2 - 1, 50 + c.h - 1), kInk);
        EXPECT_EQ(background->GetPixel(100, 50), kBackground);
        // The picture is deleted before the buffers whose canvases it was given are replaced. The
        // next size then starts on clean colours.
        delete graf;
        screen = Buffer(kScreen);
        scene = Buffer(kScene);
    }
}

TEST_F(CGrafTest, RedrawAndDrawBackground) {
    CGraf* graf = MakeGraf();
    graf->Load("Data\\Res\\", "mysl");
    graf->SetPosition(30, 40);
    reports.clear();
    // Redraw reports the picture's place once, just as Draw does: 12 × 10 at (30, 40) ends at (42,
    // 50).
    graf->Redraw();
    EXPECT_EQ(reports, std::vector<TRect>{Rect(30, 40, 42, 50)});
    EXPECT_EQ(screen->GetPixel(30, 40), kInk);

    reports.clear();
    graf->DrawBackground();
    EXPECT_TRUE(reports.empty());
    EXPECT_EQ(background->GetPixel(30, 40), kInk);
    // Column 41 is column 11 of the picture, in the transparent half, so the background shows
    // through.
    EXPECT_EQ(background->GetPixel(41, 40), kBackground);

    // Hidden: neither draws nor reports.
    graf->SetVisible(false);
    screen = Buffer(kScreen);
    graf->Draw();
    graf->Redraw();
    EXPECT_TRUE(reports.empty());
    EXPECT_EQ(screen->GetPixel(30, 40), kScreen);
}

TEST_F(CGrafTest, LoadFailuresLeaveNoPictureAndRaiseMissingResources) {
    const struct {
        const char* what;
        const char* name;
    } cases[] = {
        {"no files", "brak"},
        {"on-black rendering missing", "pol"},
        {"renderings of different sizes", "inny"},
        {"8-bit renderings", "szary"},
    };
    CGraf* graf = MakeGraf();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A good picture is loaded before each bad one, so the null Picture() below proves that a
        // failed Load drops the old picture instead of keeping it.
        graf->Load("Data\\Res\\", "mysl");
        reports.clear();
        try {
            graf->Load("Data\\Res\\", c.name);
            ADD_FAILURE() << "no CBlad";
        } catch (const CBlad& error) {
            EXPECT_EQ(error.GetCode(), 1);
            EXPECT_EQ(error.text, AnsiString("Brak Zasobów\nPrzeinstaluj Trelvistano"));
        }
        EXPECT_EQ(graf->Picture(), nullptr);
        EXPECT_TRUE(reports.empty());
    }
}

TEST_F(CGrafTest, FrameIsDrawnCentredAndReportsThePictureRect) {
    CGraf* graf = MakeGraf();
    graf->Load("Data\\Res\\", "mysl");
    graf->SetPosition(50, 60);
    reports.clear();

    graf->DrawFrame(); // not loaded yet
    EXPECT_TRUE(reports.empty());

    CGraf::LoadFrame();
    ASSERT_NE(CGraf::FrameBitmap, nullptr);
    graf->SetVisible(false);
    graf->DrawFrame(); // hidden
    EXPECT_TRUE(reports.empty());
    EXPECT_EQ(screen->GetPixel(52, 62), kScreen);

    graf->SetVisible(true);
    graf->DrawFrame();
    // 8 × 6 inside 12 × 10: two pixels in on every side.
    EXPECT_EQ(reports, std::vector<TRect>{Rect(50, 60, 62, 70)});
    for (TBitmap* buffer : {screen.get(), scene.get()}) {
        // Centring gives an offset of (12 - 8) / 2 = 2 and (10 - 6) / 2 = 2, so the frame spans
        // (52, 62) to (59, 67). These two checks are its opposite corners, and (51, 61) is the
        // pixel just outside.
        EXPECT_EQ(buffer->GetPixel(52, 62), kOrange);
        EXPECT_EQ(buffer->GetPixel(59, 67), kOrange);
        EXPECT_NE(buffer->GetPixel(51, 61), kOrange);
        EXPECT_NE(buffer->GetPixel(55, 64), kOrange); // white is left out
    }

    // The frame stays loaded while pictures come and go.
    TBitmap* frame = CGraf::FrameBitmap;
    delete graf;
    delete MakeGraf();
    CGraf::LoadFrame();
    EXPECT_EQ(CGraf::FrameBitmap, frame);
}

TEST_F(CGrafTest, LoadFrameWithoutThePictureRaisesMissingResources) {
    // This folder is never created, and SetUp has cleared the static frame, so LoadFrame has to
    // look for a file and cannot find one.
    SetPictureLibraryRootForTesting((root / "Empty").string());
    try {
        CGraf::LoadFrame();
        ADD_FAILURE() << "no CBlad";
    } catch (const CBlad& error) {
        EXPECT_EQ(error.GetCode(), 1);
        EXPECT_EQ(error.text, AnsiString("Brak Zasobów\nPrzeinstaluj Trelvistano"));
    }
    EXPECT_EQ(CGraf::FrameBitmap, nullptr);
}

TEST_F(CGrafTest, InputOnlyOnTheActiveFormAndVisibilityNeverRepaints) {
    CGraf* graf = MakeGraf();
    graf->Load("Data\\Res\\", "mysl");
    graf->SetPosition(20, 20);
    int clicks = 0;
    graf->OnClick = [&](TObject*) { ++clicks; };

    auto* other = new TForm(Application);
    other->BorderStyle = bsNone;
    other->SetBounds(300, 200, 50, 50);
    other->Show();
    // The point lies inside the picture, (20, 20) to (32, 30), and far from the other form at
    // (300, 200). The click is ignored because its form is not active, not because something
    // covers it.
    headless->Click(25, 25);
    Application->ProcessMessages();
    EXPECT_EQ(clicks, 0);

    other->Hide();
    headless->Click(30, 28); // far enough from the first press not to make a double click
    Application->ProcessMessages();
    EXPECT_EQ(clicks, 1);

    // A repaint already pending would make the check after the toggling meaningless, so the test
    // stops here if there is one.
    ASSERT_FALSE(form->NeedsPaint());
    graf->SetVisible(false);
    graf->SetVisible(true);
    EXPECT_FALSE(form->NeedsPaint());
}

} // namespace
