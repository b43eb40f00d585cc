/*
 * These tests put cards and tiles on a game form under a headless backend, then compare the pixels
 * left in the screen and scene buffers and the rectangles reported through the callbacks. The
 * fixture builds a temporary folder of generated pictures, makes it the working directory and
 * hands out items whose size and place are known, so expected rectangles can be written as plain
 * numbers. Reports collect in two global vectors, which a test clears just before the step it
 * checks. Layout, library root, working directory and the frame tables are process-wide state:
 * SetUp sets them before an item is made and TearDown puts them back.
 */
#include "CBlad.h"
#include "CKarta.h"
#include "CLitCyf.h"
#include "CPow.h"
#include "CWatek.h"
#include "Gra.h"
#include "Layout.h"

#include "HeadlessBackend.h"
#include "PictureLibrary.h"
#include "TApplication.h"
#include "TBitmap.h"
#include "TCanvas.h"
#include "TForm.h"
#include "TScreen.h"

#include "TestJpeg.h"

#include <gtest/gtest.h>

#include <jpeglib.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

// GoogleTest finds a PrintTo overload by argument-dependent lookup, so this one stands outside the
// unnamed namespace. With it, a failed comparison of rectangles, or of vectors of them, prints
// coordinates instead of raw bytes.
static void PrintTo(const TRect& r, std::ostream* os) {
    *os << "(" << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << ")";
}

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// What the items and the overlay report, in order.
std::vector<TRect> itemReports;
std::vector<TRect> overlayReports;
// The callback owns the rectangle it receives: it copies the value into the list and then deletes
// it.
void RecordItem(TRect* area) {
    itemReports.push_back(*area);
    delete area;
}
void RecordOverlay(TRect* area) {
    overlayReports.push_back(*area);
    delete area;
}

// The flat colours differ from one another and from the frame colours, so one pixel tells whether
// the background, an untouched buffer, a picture or a frame is showing there.
constexpr TColor kBackground = RGB(10, 20, 30);
constexpr TColor kScene = RGB(70, 80, 90);
constexpr TColor kScreen = RGB(130, 140, 150);
constexpr TColor kTileColour = RGB(200, 60, 120);
constexpr TColor kCardColour = RGB(40, 160, 90);
constexpr TColor kOrange = RGB(255, 128, 0);

// The frame pictures: 40 × 37, a border of 3 pixels in the frame's colour, white inside.
constexpr int kFrameW = 40, kFrameH = 37;
// The order matches the FrameBitmaps slots: entry i here is the colour whose bitmap sits in slot
// i, which is the enum value less one.
const struct {
    const char* name;
    TColor colour;
} kFrames[] = {
    {"red", clRed}, {"green", clLime}, {"yellow", clYellow}, {"blue", clBlue}, {"orange", kOrange}};

// With the default border width of 0 no pixel counts as edge and the picture is one flat colour.
// With 3 on a 40 pixel wide frame, columns 0 to 2 and 37 to 39 take the border colour, and rows
// likewise.
void SaveBitmap(const fs::path& file, int w, int h, TColor fill, TColor border = clWhite,
                int borderWidth = 0) {
    TBitmap bitmap;
    bitmap.SetPixelFormat(pf24bit);
    bitmap.SetSize(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const bool edge =
                x < borderWidth || y < borderWidth || x >= w - borderWidth || y >= h - borderWidth;
            bitmap.SetPixel(x, y, edge ? border : fill);
        }
    bitmap.SaveToFile(AnsiString(file.string()));
}

// A JPEG picture of one colour.
void SaveJpeg(const fs::path& file, int w, int h, TColor colour) { SaveSolidJpeg(file, w, h, colour, 100); }

// The parent folders are created each time because the sound test deletes them between steps. The
// content is no sound at all; the sound calls are still expected to return 1, so what counts is
// that the file exists.
void Touch(const fs::path& file) {
    fs::create_directories(file.parent_path());
    std::ofstream(file) << "not a wave";
}

std::unique_ptr<TBitmap> Buffer(int w, int h, TColor colour) {
    auto bitmap = std::make_unique<TBitmap>();
    bitmap->SetPixelFormat(pf24bit);
    bitmap->SetSize(w, h);
    bitmap->Canvas()->Brush.Color = colour;
    bitmap->Canvas()->FillRect(Rect(0, 0, w, h));
    return bitmap;
}

// The sizes of the tile pictures in the library, named "t<w>x<h>".
const int kTileSizes[][2] = {{30, 30}, {29, 30}, {30, 31}, {51, 45}};
// Tiles of the sound tests.
const char* const kSoundTiles[] = {"ss_red", "d7", "rz", "sz"};

// Cards and tiles share the CBoardItem interface, so one test body can run over both classes and
// name the failing one in its trace.
enum class Kind { Card, Tile };
const char* KindName(Kind kind) {
    return kind == Kind::Card ? "card" : "tile";
}

// A game form with its three buffers over a temporary working folder that holds the data and
// the picture libraries: the frames, tile pictures of the sizes above, their enlargements.
class BoardTest : public ::testing::Test {
protected:
    // The buffers are as large as the larger layout tested, so an enlargement centred at (640,
    // 480) still lies within them.
    static constexpr int kW = 1280, kH = 960;

    void SetUp() override {
        // mkdtemp overwrites the six X characters in place, so the pattern has to be a writable
        // array rather than a pointer to a literal.
        char pattern[] = "/tmp/cardtile-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root = pattern;
        oldCwd = fs::current_path();
        // Cards and sounds are looked up by paths relative to the working directory, such as
        // "Data//Res//Kar//Nor//", so the test has to run from inside its own folder. The previous
        // directory is kept for TearDown.
        fs::current_path(root);
        SetPictureLibraryRootForTesting((root / "Lib").string());
        for (const char* lib : {"KSEN", "MIV", "VRD"})
            fs::create_directories(root / "Lib" / lib);
        fs::create_directories(root / "Data" / "Res" / "Kar" / "Nor" / "Pow");
        // Each library picture is written under both size suffixes with the same dimensions, so a
        // change of layout alters which file is read but not the frame arithmetic.
        for (const char* size : {"_s", "_b"}) {
            for (const auto& frame : kFrames)
                SaveBitmap(Miv(std::string("ramka_") + frame.name + size), kFrameW, kFrameH,
                           clWhite, frame.colour, 3);
            for (const auto& wh : kTileSizes)
                SaveBitmap(Miv(TileName(wh[0], wh[1]) + size), wh[0], wh[1], kTileColour);
            for (const char* name : kSoundTiles)
                SaveBitmap(Miv(std::string(name) + size), 20, 20, kTileColour);
        }
        // Tile enlargements: 24 × 16 in the small layout, 48 × 32 in the large one.
        SaveBitmap(root / "Lib" / "VRD" / "t30x30_s.bmp", 24, 16, clAqua);
        SaveBitmap(root / "Lib" / "VRD" / "t30x30_b.bmp", 48, 32, clAqua);

        // The 1024 × 768 layout uses the "_s" pictures. Tests that write or remove files with "_s"
        // spelled out depend on this call.
        InitLayoutFor(1024, 768);
        auto backend = std::make_unique<HeadlessBackend>(kW, kH);
        // The raw pointer is taken before ownership moves to SetBackend. It is only borrowed, for
        // sending clicks and reading message boxes.
        headless = backend.get();
        SetBackend(std::move(backend));
        Application->ResetForTesting();
        // The frame bitmaps are static and shared between items. Without the reset, frames loaded
        // by an earlier test would hide whether this one loads its own.
        CKarta::ResetFramesForTesting();
        CLitCyf::ResetFramesForTesting();

        screen = Buffer(kW, kH, kScreen);
        background = Buffer(kW, kH, kBackground);
        scene = Buffer(kW, kH, kScene);
        game = new TfmGry(Application);
        game->BorderStyle = bsNone;
        game->SetBounds(0, 0, 400, 300);
        game->Show();
        itemReports.clear();
        overlayReports.clear();
    }

    void TearDown() override {
        Application->ResetForTesting();
        CKarta::ResetFramesForTesting();
        CLitCyf::ResetFramesForTesting();
        SetPictureLibraryRootForTesting("Lib");
        InitLayoutFor(1024, 768);
        // The process leaves the temporary folder before it is deleted; otherwise the next test
        // would start in a directory that no longer exists and could not read its path.
        fs::current_path(oldCwd);
        fs::remove_all(root);
    }

    static std::string TileName(int w, int h) {
        return "t" + std::to_string(w) + "x" + std::to_string(h);
    }
    fs::path Miv(const std::string& name) const { return root / "Lib" / "MIV" / (name + ".bmp"); }
    fs::path CardFile(const std::string& stem) const {
        return root / "Data" / "Res" / "Kar" / "Nor" / stem;
    }

    // The picture must already exist as the stem plus the layout's suffix plus ".xji", for example
    // "cisza_s.xji". If it does not, the constructor throws CBlad, which the missing-picture test
    // relies on.
    CKarta* MakeCard(const std::string& stem, int left, int top) {
        CSlowo word;
        word.word = stem.c_str();
        return new CKarta(left, top, screen->Canvas(), background->Canvas(), scene->Canvas(), word,
                          "Data//Res//Kar//Nor//", game, false, true, RecordItem, 0);
    }
    // A card with a w × h picture of the layout's size.
    CKarta* MakeCard(int w, int h, int left, int top) {
        // A 30 × 30 card in the small layout becomes "k30x30_s.xji". The suffix is asked for at
        // each call, so a card made after a layout change gets a file of the right name.
        const std::string stem = "k" + std::to_string(w) + "x" + std::to_string(h);
        SaveJpeg(CardFile(stem + SizeSuffix() + ".xji"), w, h, kCardColour);
        return MakeCard(stem, left, top);
    }
    CLitCyf* MakeTile(const std::string& name, int left, int top) {
        return new CLitCyf(left, top, screen->Canvas(), background->Canvas(), scene->Canvas(),
                           name.c_str(), 7, true, 0, game, RecordItem);
    }
    // A card may have whatever size is asked for, since its picture is written on the spot. A tile
    // is limited to the sizes in kTileSizes, whose pictures SetUp has stored.
    CBoardItem* MakeItem(Kind kind, int w, int h, int left, int top) {
        if (kind == Kind::Card)
            return MakeCard(w, h, left, top);
        return MakeTile(TileName(w, h), left, top);
    }

    // The overlay of the game form, reporting to overlayReports.
    CPow* MakeOverlay() {
        game->pow = new CPow(screen->Canvas(), scene->Canvas(), nullptr, game, RecordOverlay);
        return game->pow;
    }

    // Counts of pixels of one colour on a buffer.
    static int CountPixels(const TBitmap& bitmap, TColor colour) {
        int count = 0;
        for (int y = 0; y < bitmap.Height(); ++y)
            for (int x = 0; x < bitmap.Width(); ++x)
                count += bitmap.GetPixel(x, y) == colour;
        return count;
    }

    // Every pixel of area: the item's picture inside boardRect, the background elsewhere.
    static void ExpectRestored(const TBitmap& buffer, const TRect& area, const CBoardItem& item,
                               const char* what) {
        // Mismatches are counted and judged once, so a badly restored area gives one failure
        // instead of one per pixel. A buffer pixel maps to the picture by subtracting the corner
        // of boardRect: with the item at (20, 30), buffer pixel (25, 35) is compared with picture
        // pixel (5, 5).
        int wrong = 0;
        for (int y = area.top; y < area.bottom; ++y)
            for (int x = area.left; x < area.right; ++x) {
                const bool inside = item.boardRect.Contains({x, y});
                const TColor expected = inside ? item.Picture()->GetPixel(x - item.boardRect.left,
                                                                          y - item.boardRect.top)
                                               : kBackground;
                wrong += buffer.GetPixel(x, y) != expected;
            }
        EXPECT_EQ(wrong, 0) << what;
    }

    fs::path root, oldCwd;
    HeadlessBackend* headless = nullptr;
    // Items draw through the canvases of these bitmaps. As fixture members the bitmaps are
    // destroyed after TearDown has run, so they are still there while the application is being
    // reset.
    std::unique_ptr<TBitmap> screen, background, scene;
    TfmGry* game = nullptr;
};

// --- Frames -----------------------------------------------------------------------------------

TEST_F(BoardTest, CardTileFrameRectGrowsByHalfTheDifferenceAndReportsAllItDraws) {
    // Frame 40 × 37 around pictures of these sizes; growth truncated towards zero; a frame
    // whose size differs by an odd number reaches one pixel past frameRect.
    const struct {
        Kind kind;
        int w, h, dx, dy, extraRight, extraBottom;
    } cases[] = {
        {Kind::Card, 30, 30, 5, 3, 0, 1},                                     // 10 wider, 7 taller
        {Kind::Tile, 30, 30, 5, 3, 0, 1},   {Kind::Card, 29, 30, 5, 3, 1, 1}, // 11 wider
        {Kind::Tile, 30, 31, 5, 3, 0, 0},                                     // even both ways
        {Kind::Tile, 51, 45, -5, -4, 0, 0}, // frame smaller: -11 / 2 is -5, not -6
    };
    // The items stay in place, so each case moves 70 pixels to the right. The widest frame picture
    // is 40 pixels, so the green of one case cannot reach the pixels tested for the next.
    int left = 20;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(KindName(c.kind)) + " " + std::to_string(c.w) + "x" +
                     std::to_string(c.h));
        CBoardItem* item = MakeItem(c.kind, c.w, c.h, left, 30);
        itemReports.clear();
        // The item itself has not been drawn, so whatever shows through the white inside of the
        // frame is the buffer's own colour.
        item->DrawFrame(ramkaGreen);
        // A 30 × 30 item at (20, 30) gives frameRect (15, 27, 55, 63), which is 36 rows high,
        // while the frame picture has 37, so the report reaches row 64. In the 51 × 45 case
        // frameRect is 41 wide around a 40 pixel picture; the report then stays at frameRect and
        // does not shrink.
        const TRect f = Rect(left - c.dx, 30 - c.dy, left + c.w + c.dx, 30 + c.h + c.dy);
        EXPECT_EQ(item->frameRect, f);
        EXPECT_EQ(item->frame, ramkaGreen);
        const TRect extent = Rect(f.left, f.top, f.right + c.extraRight, f.bottom + c.extraBottom);
        EXPECT_EQ(itemReports, std::vector<TRect>{extent});
        for (TBitmap* buffer : {screen.get(), scene.get()}) {
            // The frame picture's corners, and nothing past them.
            EXPECT_EQ(buffer->GetPixel(f.left, f.top), clLime);
            EXPECT_EQ(buffer->GetPixel(f.left + kFrameW - 1, f.top + kFrameH - 1), clLime);
            EXPECT_NE(buffer->GetPixel(f.left + kFrameW, f.top + kFrameH - 1), clLime);
            EXPECT_NE(buffer->GetPixel(f.left + kFrameW - 1, f.top + kFrameH), clLime);
            // The white inside is left out.
            EXPECT_EQ(buffer->GetPixel(f.left + kFrameW / 2, f.top + kFrameH / 2),
                      buffer == screen.get() ? kScreen : kScene);
        }
        left += 70;
    }
}

// For a visible item one report covers the whole drawn frame. Inside boardRect the item's picture
// must be back and around it the background, in both buffers, including the column or row that
// lies past frameRect.
TEST_F(BoardTest, CardTileRemoveFrameOnAVisibleItemRestoresTheWholeDrawnFrame) {
    const struct {
        Kind kind;
        int w, h;
        TRect extent;
    } cases[] = {
        {Kind::Card, 29, 30, Rect(15, 27, 55, 64)}, // one past frameRect (15, 27, 54, 63) both ways
        {Kind::Tile, 30, 31, Rect(15, 27, 55, 64)}, // even: frameRect itself
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(KindName(c.kind));
        CBoardItem* item = MakeItem(c.kind, c.w, c.h, 20, 30);
        item->Draw();
        item->DrawFrame(ramkaRed);
        itemReports.clear();
        item->RemoveFrame();
        EXPECT_EQ(item->frame, ramkaNone);
        EXPECT_EQ(itemReports, std::vector<TRect>{c.extent});
        ExpectRestored(*screen, c.extent, *item, "screen");
        ExpectRestored(*scene, c.extent, *item, "scene");
        // Counting over the whole buffer also catches frame pixels left outside the extent checked
        // above.
        EXPECT_EQ(CountPixels(*screen, clRed), 0);
        EXPECT_EQ(CountPixels(*scene, clRed), 0);
        delete item;
    }
}

// A hidden item's own area must not be touched, so the frame is taken away as four strips around
// it, each reported separately. The order of the reports is part of what is checked.
TEST_F(BoardTest, CardTileRemoveFrameOnAHiddenItemRestoresFourStripsInOrder) {
    const struct {
        Kind kind;
        int w, h;
        // The strips run the full length of the frame and so overlap at the corners. In the first
        // case the top one spans rows 27 to 30, from frame top to board top, and the bottom one
        // rows 60 to 64, from board bottom to the end of the drawn picture.
        std::vector<TRect> strips; // top, left, right, bottom
    } cases[] = {
        // Board (20, 30, 50, 60), frame (15, 27, 55, 63), drawn to row 63.
        {Kind::Card,
         30,
         30,
         {Rect(15, 27, 55, 30), Rect(15, 27, 20, 64), Rect(50, 27, 55, 64), Rect(15, 60, 55, 64)}},
        // Board (20, 30, 49, 60), frame (15, 27, 54, 63), drawn to column 54 and row 63.
        {Kind::Tile,
         29,
         30,
         {Rect(15, 27, 55, 30), Rect(15, 27, 20, 64), Rect(49, 27, 55, 64), Rect(15, 60, 55, 64)}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(KindName(c.kind));
        CBoardItem* item = MakeItem(c.kind, c.w, c.h, 20, 30);
        item->Draw();
        item->DrawFrame(ramkaYellow);
        // The item is hidden only after it has been drawn, so its picture is still in the buffers
        // and any repainting of its area would show.
        item->SetVisible(false);
        itemReports.clear();
        item->RemoveFrame();
        EXPECT_EQ(itemReports, c.strips);
        EXPECT_EQ(CountPixels(*screen, clYellow), 0);
        EXPECT_EQ(CountPixels(*scene, clYellow), 0);
        // The area under the item keeps the picture.
        const TColor picture = item->Picture()->GetPixel(0, 0);
        EXPECT_EQ(screen->GetPixel(item->boardRect.left, item->boardRect.top), picture);
        EXPECT_EQ(scene->GetPixel(item->boardRect.right - 1, item->boardRect.bottom - 1), picture);
        // Row 63 is just past frameRect, whose bottom edge is exclusive, so this pixel shows that
        // the extra drawn row was restored too.
        EXPECT_EQ(screen->GetPixel(15, 63), kBackground);
        delete item;
    }
}

TEST_F(BoardTest, CardTileFrameCallsThatCannotDrawReportAtMostTheFrameRect) {
    for (Kind kind : {Kind::Card, Kind::Tile}) {
        SCOPED_TRACE(KindName(kind));
        CBoardItem* item = MakeItem(kind, 30, 30, 20, 30);
        item->Draw();
        itemReports.clear();
        const int before = CountPixels(*screen, kScreen);

        // No frame: nothing to take away, nothing reported.
        item->RemoveFrame();
        EXPECT_TRUE(itemReports.empty());

        // A colour whose picture is not loaded: nothing drawn, the frame unchanged, frameRect
        // reported.
        TBitmap** frames = kind == Kind::Card ? CKarta::FrameBitmaps : CLitCyf::FrameBitmaps;
        // The slot is set to null after the delete, so the shared table holds no dangling pointer
        // when it is reset or used again.
        delete frames[ramkaBlue - 1];
        frames[ramkaBlue - 1] = nullptr;
        item->DrawFrame(ramkaBlue);
        EXPECT_EQ(item->frame, ramkaNone);
        // With no frame picture to measure, the report is the bare frameRect ending at 63; a frame
        // that was really drawn would extend it to 64.
        EXPECT_EQ(itemReports, std::vector<TRect>{Rect(15, 27, 55, 63)});
        EXPECT_EQ(CountPixels(*screen, kScreen), before);
        delete item;
    }
}

TEST_F(BoardTest, CardTileWithoutCallbackDrawsAndReportsNothing) {
    SaveJpeg(CardFile("cisza_s.xji"), 30, 30, kCardColour);
    CSlowo word;
    word.word = "cisza";
    // The card is built by hand because MakeCard always passes RecordItem, and this test needs a
    // null callback. The calls that follow cover each operation that otherwise reports.
    auto* card = new CKarta(20, 30, screen->Canvas(), background->Canvas(), scene->Canvas(), word,
                            "Data//Res//Kar//Nor//", game, false, true, nullptr, 0);
    card->Draw();
    card->DrawFrame(ramkaGreen);
    card->RemoveFrame();
    card->MoveCard(100, 100);
    card->Erase();
    card->Draw();
    EXPECT_TRUE(itemReports.empty());
    EXPECT_EQ(screen->GetPixel(100, 100), card->Picture()->GetPixel(0, 0));
}

// --- Moving and drawing -----------------------------------------------------------------------

TEST_F(BoardTest, CardTileMoveReportsTheOldPlaceAndDrawsNothing) {
    // A move updates boardRect, the control's bounds and frameRect, and reports the place left
    // behind, but leaves both buffers as they are. A caller that wants the old place cleared must
    // erase before moving, since Erase afterwards works on the new place.
    for (Kind kind : {Kind::Card, Kind::Tile}) {
        SCOPED_TRACE(KindName(kind));
        CBoardItem* item = MakeItem(kind, 30, 30, 20, 30);
        item->Draw();
        itemReports.clear();
        const int screenBefore = CountPixels(*screen, kScreen),
                  sceneBefore = CountPixels(*scene, kScene);

        // The two classes name their move differently, so the shared pointer is cast back to the
        // class that MakeItem created for this kind.
        const TRect moved = kind == Kind::Card ? static_cast<CKarta*>(item)->MoveCard(200, 100)
                                               : static_cast<CLitCyf*>(item)->MoveTile(200, 100);
        EXPECT_EQ(moved, Rect(200, 100, 230, 130));
        EXPECT_EQ(item->boardRect, moved);
        EXPECT_EQ(item->BoundsRect(), moved);
        EXPECT_EQ(item->frameRect, Rect(195, 97, 235, 133));
        EXPECT_EQ(itemReports, std::vector<TRect>{Rect(20, 30, 50, 60)});
        EXPECT_EQ(CountPixels(*screen, kScreen), screenBefore);
        EXPECT_EQ(CountPixels(*scene, kScene), sceneBefore);

        itemReports.clear();
        item->Erase();
        item->Draw();
        // The extra parentheses keep the preprocessor from splitting the braced list at its comma
        // into two macro arguments.
        EXPECT_EQ(itemReports, (std::vector<TRect>{moved, moved}));
        EXPECT_EQ(screen->GetPixel(200, 100), item->Picture()->GetPixel(0, 0));
        EXPECT_EQ(scene->GetPixel(229, 129), item->Picture()->GetPixel(0, 0));
        delete item;
    }
}

TEST_F(BoardTest, CardTileDrawShowsAVisibleItemWithItsFrameAndEraseBringsTheBackground) {
    CBoardItem* tile = MakeItem(Kind::Tile, 30, 30, 20, 30);
    EXPECT_EQ(tile->Picture()->GetPixel(3, 3), kTileColour);

    tile->SetVisible(false);
    tile->Draw();
    EXPECT_TRUE(itemReports.empty());
    EXPECT_EQ(screen->GetPixel(20, 30), kScreen);

    tile->SetVisible(true);
    // Setting the field draws nothing by itself. The next Draw puts the frame around the item and
    // reports twice, first the picture's place and then the frame's extent.
    tile->frame = ramkaOrange;
    tile->Draw();
    EXPECT_EQ(itemReports, (std::vector<TRect>{Rect(20, 30, 50, 60), Rect(15, 27, 55, 64)}));
    EXPECT_EQ(screen->GetPixel(25, 35), kTileColour);
    EXPECT_EQ(scene->GetPixel(15, 27), kOrange);

    itemReports.clear();
    tile->Erase();
    EXPECT_EQ(itemReports, std::vector<TRect>{Rect(20, 30, 50, 60)});
    EXPECT_EQ(screen->GetPixel(25, 35), kBackground);
    EXPECT_EQ(scene->GetPixel(49, 59), kBackground);
    EXPECT_EQ(scene->GetPixel(15, 27), kOrange); // Erase leaves the frame alone
}

// --- Frame loading ----------------------------------------------------------------------------

TEST_F(BoardTest, CardTileTwentyCardsLoadTheFramesOnceAndKeepThemAfterwards) {
    // The first card loads the frames. The other nineteen have to reuse them, and deleting all
    // twenty must not free what is shared.
    std::vector<CKarta*> cards{MakeCard(30, 30, 0, 0)};
    TBitmap* loaded[kFrameColours];
    for (int i = 0; i < kFrameColours; ++i) {
        loaded[i] = CKarta::FrameBitmaps[i];
        ASSERT_NE(loaded[i], nullptr) << i;
    }
    EXPECT_EQ(CLitCyf::FrameBitmaps[0], nullptr); // the tiles' set is separate
    // Without the frame files any further load would fail.
    for (const auto& frame : kFrames)
        fs::remove(Miv(std::string("ramka_") + frame.name + "_s"));
    for (int i = 1; i < 20; ++i)
        cards.push_back(MakeCard(30, 30, i * 10, 0));
    for (CKarta* card : cards)
        delete card;
    for (int i = 0; i < kFrameColours; ++i)
        EXPECT_EQ(CKarta::FrameBitmaps[i], loaded[i]) << i;

    // Unchanged pointers do not prove that the bitmaps are still alive, so one is drawn as well. A
    // 30 × 30 card at (10, 10) has its frame corner at (10 - 5, 10 - 3), which is (5, 7).
    CKarta* next = MakeCard(30, 30, 10, 10);
    next->DrawFrame(ramkaGreen);
    EXPECT_EQ(screen->GetPixel(5, 7), clLime);
    EXPECT_EQ(CKarta::FrameBitmaps[ramkaGreen - 1], loaded[ramkaGreen - 1]);
}

TEST_F(BoardTest, CardTileLoadFramesLoadsItsSetAndStopsAtTheFirstMissingFrame) {
    const struct {
        std::int16_t set;
        bool loaded[kFrameColours]; // red, green, yellow, blue, orange
    } cases[] = {
        {0, {true, true, false, false, true}},     {1, {false, false, true, true, false}},
        {2, {true, true, true, true, true}},       {3, {false, false, false, false, false}},
        {-1, {false, false, false, false, false}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.set);
        // LoadFrames adds to what is already there, so the table is emptied first; otherwise set 1
        // would be judged with the frames of set 0 still loaded.
        CLitCyf::ResetFramesForTesting();
        CLitCyf::LoadFrames(c.set);
        for (int i = 0; i < kFrameColours; ++i) {
            EXPECT_EQ(CLitCyf::FrameBitmaps[i] != nullptr, c.loaded[i]) << kFrames[i].name;
            if (CLitCyf::FrameBitmaps[i]) {
                // White as the transparent colour is what lets DrawFrame leave the inside of a
                // frame open.
                EXPECT_TRUE(CLitCyf::FrameBitmaps[i]->Transparent);
                EXPECT_EQ(CLitCyf::FrameBitmaps[i]->TransparentColor(), clWhite);
            }
        }
    }

    // Green missing: red stays loaded, orange is not tried, and the next call tries green again.
    CKarta::ResetFramesForTesting();
    fs::remove(Miv("ramka_green_s"));
    try {
        CKarta::LoadFrames(0);
        ADD_FAILURE() << "no CBlad";
    } catch (const CBlad& error) {
        EXPECT_EQ(error.GetCode(), 1);
        EXPECT_EQ(error.text, AnsiString("Brak Zasobów\nPrzeinstaluj Trelvistano"));
    }
    EXPECT_NE(CKarta::FrameBitmaps[ramkaRed - 1], nullptr);
    EXPECT_EQ(CKarta::FrameBitmaps[ramkaGreen - 1], nullptr);
    EXPECT_EQ(CKarta::FrameBitmaps[ramkaOrange - 1], nullptr);
    // Set 2 includes yellow, which comes after green. The second throw and the empty yellow slot
    // together show that green was tried again and that loading stopped there.
    EXPECT_THROW(CKarta::LoadFrames(2), CBlad);
    EXPECT_EQ(CKarta::FrameBitmaps[ramkaYellow - 1], nullptr);
}

TEST_F(BoardTest, CardTileMissingPicturesRaiseMissingResources) {
    // The file exists under the right name but is no JPEG, so the failure comes from decoding and
    // not from the lookup.
    std::ofstream(CardFile("zepsuta_s.xji")) << "no jpeg";
    const struct {
        const char* what;
        std::function<void()> make;
        bool removeFrames;
    } cases[] = {
        {"card without its file", [this] { MakeCard("brak", 0, 0); }, false},
        {"card with a broken file", [this] { MakeCard("zepsuta", 0, 0); }, false},
        {"tile not in the library", [this] { MakeTile("xx", 0, 0); }, false},
        {"card without frames", [this] { MakeCard(30, 30, 0, 0); }, true},
        {"tile without frames", [this] { MakeTile("t30x30", 0, 0); }, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // With the tables empty, each constructor has to load the frames itself; frames left from
        // an earlier case would let the cases without frames succeed.
        CKarta::ResetFramesForTesting();
        CLitCyf::ResetFramesForTesting();
        if (c.removeFrames)
            SetPictureLibraryRootForTesting((root / "Empty").string());
        // The count is taken before the failing constructor runs. If it were higher afterwards, a
        // half-built item would still be listed among the form's controls.
        const std::size_t controls = game->Controls().size();
        try {
            c.make();
            ADD_FAILURE() << "no CBlad";
        } catch (const CBlad& error) {
            EXPECT_EQ(error.GetCode(), 1);
            EXPECT_EQ(error.text, AnsiString("Brak Zasobów\nPrzeinstaluj Trelvistano"));
        }
        EXPECT_EQ(game->Controls().size(), controls);
        SetPictureLibraryRootForTesting((root / "Lib").string());
    }
}

// --- Input and class-library painting -----------------------------------------------------------

// Records the result every button release reaches the game form with.
struct ReleaseResults {
    // The form's handler is saved and wrapped for as long as this object lives. The wrapper
    // captures this, so the object must stay where it is and must be destroyed before the form,
    // which its destructor writes to.
    explicit ReleaseResults(TForm* form) : form(form), saved(form->WindowProc) {
        // The saved handler runs first, because m.Result holds the outcome of a release only after
        // the message has been handled.
        form->WindowProc = [this](TMessage& m) {
            saved(m);
            if (m.Msg == WM_LBUTTONUP || m.Msg == WM_RBUTTONUP)
                results.push_back(m.Result);
        };
    }
    ~ReleaseResults() { form->WindowProc = saved; }
    TForm* form;
    TWndMethod saved;
    std::vector<std::intptr_t> results;
};

TEST_F(BoardTest, CardTilePresentOnlyWhileTheGameFormIsActive) {
    // The right click shows the card's enlargement, so its file has to exist or a message box
    // would appear. The tile's enlargement is already in the library.
    SaveJpeg(CardFile("Pow/k30x30_b.xji"), 60, 40, kCardColour);
    MakeOverlay();
    CBoardItem* items[] = {MakeItem(Kind::Card, 30, 30, 20, 30),
                           MakeItem(Kind::Tile, 30, 30, 100, 30)};
    int clicks = 0;
    for (CBoardItem* item : items)
        item->OnClick = [&](TObject*) { ++clicks; };
    ReleaseResults releases(game);

    // A second form takes the activation away from the game form. The same clicks are then sent
    // before and after it is hidden, so that activation is the only difference.
    auto* other = new TForm(Application);
    other->BorderStyle = bsNone;
    other->SetBounds(300, 200, 50, 50);
    other->Show();
    ASSERT_EQ(Screen->ActiveForm(), other);
    for (CBoardItem* item : items) {
        headless->Click(item->Left() + 5, item->Top() + 5);
        headless->Click(item->Left() + 5, item->Top() + 5, 2);
    }
    // Queued messages are worked off before the counts are judged, so a delayed reaction to a
    // click would be seen too.
    Application->ProcessMessages();
    EXPECT_EQ(clicks, 0);
    EXPECT_TRUE(overlayReports.empty());
    EXPECT_EQ(releases.results, (std::vector<std::intptr_t>{0, 0, 0, 0}));

    other->Hide();
    ASSERT_EQ(Screen->ActiveForm(), game);
    releases.results.clear();
    for (CBoardItem* item : items) {
        headless->Click(item->Left() + 5, item->Top() + 5);
        headless->Click(item->Left() + 5, item->Top() + 5, 2);
    }
    Application->ProcessMessages();
    EXPECT_EQ(clicks, 2);
    // The releases alternate left and right for each item: a left one leaves the result at 0 and a
    // right one sets it to 1.
    EXPECT_EQ(releases.results, (std::vector<std::intptr_t>{0, 1, 0, 1}));
    // Each right click showed and hid one enlargement.
    EXPECT_EQ(overlayReports.size(), 4u);
    EXPECT_TRUE(headless->MessageBoxes().empty());
}

TEST_F(BoardTest, CardTileVisibilityChangesNeverRepaintThroughTheClassLibrary) {
    CBoardItem* items[] = {MakeItem(Kind::Card, 30, 30, 20, 30),
                           MakeItem(Kind::Tile, 30, 30, 100, 30)};
    ASSERT_EQ(Screen->ActiveForm(), game);
    for (CBoardItem* item : items) {
        // A repaint still pending from creating the items is worked off first, so a later
        // NeedsPaint can only come from SetVisible.
        Application->ProcessMessages();
        ASSERT_FALSE(game->NeedsPaint());
        item->SetVisible(false);
        EXPECT_FALSE(item->Visible());
        EXPECT_FALSE(game->NeedsPaint());
        item->SetVisible(true);
        EXPECT_FALSE(game->NeedsPaint());
    }
    EXPECT_TRUE(itemReports.empty());
}

// --- Sounds and enlargements --------------------------------------------------------------------

TEST_F(BoardTest, CardTilePresentPlaysTheMappedSoundFile) {
    const struct {
        const char* tile;
        const char* sound;
    } cases[] = {{"ss_red", "ss"}, {"d7", "siedem"}, {"rz", "zz"}, {"sz", "sz"}};
    const fs::path folder = root / "Data" / "Res" / "Snd" / "LC";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tile);
        CLitCyf* tile = MakeTile(c.tile, 0, 0);
        // Starting without the folder gives the case where no file exists and the call returns 0;
        // the mapped file added next turns that into 1.
        fs::remove_all(folder);
        EXPECT_EQ(tile->PlayTileSound(), 0);
        Touch(folder / (std::string(c.sound) + ".snd"));
        EXPECT_EQ(tile->PlayTileSound(), 1);
        // "sz" maps to itself, so for that tile a file under its own name is the right one and the
        // opposite check would not hold.
        if (std::string(c.sound) != c.tile) {
            // The tile's own name is not what is looked for.
            fs::remove_all(folder);
            Touch(folder / (std::string(c.tile) + ".snd"));
            EXPECT_EQ(tile->PlayTileSound(), 0);
        }
        delete tile;
    }

    CKarta* card = MakeCard(30, 30, 0, 0);
    EXPECT_EQ(card->PlayCardSound(), 0);
    Touch(root / "Data" / "Res" / "Snd" / "k30x30.snd");
    EXPECT_EQ(card->PlayCardSound(), 1);
}

TEST_F(BoardTest, CardTilePresentShowsTheLargeCardAndTheTileOfItsLayout) {
    const struct {
        int screenW, screenH;
        TSize card, tile; // the enlargement sizes shown
        TPoint centre;
    } cases[] = {
        {1024, 768, {60, 40}, {24, 16}, {512, 384}},
        {1280, 960, {60, 40}, {48, 32}, {640, 480}},
    };
    // The small card enlargement exists too, so that showing it would be seen.
    SaveJpeg(CardFile("Pow/k30x30_s.xji"), 30, 20, kCardColour);
    SaveJpeg(CardFile("Pow/k30x30_b.xji"), 60, 40, kCardColour);
    CPow* overlay = MakeOverlay();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.screenW);
        // The layout is set before the items are made, because MakeCard names its file by the
        // current suffix.
        InitLayoutFor(c.screenW, c.screenH);
        CKarta* card = MakeCard(30, 30, 20, 30);
        CLitCyf* tile = MakeTile("t30x30", 100, 30);
        for (bool isCard : {true, false}) {
            const TSize size = isCard ? c.card : c.tile;
            overlayReports.clear();
            const auto start = Clock::now();
            if (isCard)
                card->SayCard();
            else
                tile->SayTile();
            const auto ms =
                std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
            // The call blocks while the enlargement is on show. Only a lower limit is checked,
            // since a loaded machine may take longer, and a steady clock keeps changes of the
            // system time out of the measurement.
            EXPECT_GE(ms, 390);
            // The left and top edges come from halving the size, and the right and bottom from
            // adding the full size to them. A 60 × 40 card centred on (512, 384) gives (482, 364,
            // 542, 404), and a 48 × 32 tile on (640, 480) gives (616, 464, 664, 496).
            const TRect shown =
                Rect(c.centre.x - size.cx / 2, c.centre.y - size.cy / 2,
                     c.centre.x - size.cx / 2 + size.cx, c.centre.y - size.cy / 2 + size.cy);
            // Shown, then hidden again.
            EXPECT_EQ(overlayReports, (std::vector<TRect>{shown, shown}));
            EXPECT_FALSE(overlay->Shown());
        }
        delete card;
        delete tile;
    }
    EXPECT_TRUE(headless->MessageBoxes().empty());
}

TEST_F(BoardTest, CardTilePresentWithoutEnlargementStillPauses) {
    MakeOverlay();
    CKarta* card = MakeCard(30, 30, 20, 30); // no "Pow//" picture
    const auto start = Clock::now();
    card->SayCard();
    EXPECT_GE(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count(),
              390);
    EXPECT_TRUE(overlayReports.empty());
    // This is an assertion because the next check reads element 0, which must not happen on an
    // empty list. The missing picture ends in one message box here, not in an exception reaching
    // the caller.
    ASSERT_EQ(headless->MessageBoxes().size(), 1u);
    EXPECT_EQ(headless->MessageBoxes()[0].text,
              AnsiString("Brak Zasobów\nPrzeinstaluj Trelvistano"));
}

// --- Fading in ----------------------------------------------------------------------------------

TEST_F(BoardTest, CardTileStartFadeFadesThePictureIntoTheScreenBuffer) {
    for (Kind kind : {Kind::Card, Kind::Tile}) {
        SCOPED_TRACE(KindName(kind));
        CBoardItem* item = MakeItem(kind, 30, 30, 20, 30);
        item->SetVisible(false);
        itemReports.clear();
        // The start colour is read, not taken as kScreen, because both passes use the same place
        // and the card's fade has already changed it when the tile's turn comes.
        const TColor start = screen->GetPixel(25, 35);
        std::unique_ptr<CWatek> fade(kind == Kind::Card
                                         ? static_cast<CKarta*>(item)->StartCardFade(RecordItem)
                                         : static_cast<CLitCyf*>(item)->StartTileFade(RecordItem));
        // The capture and the first step.
        ASSERT_TRUE(Application->RunUntil([] { return itemReports.size() >= 2; }, 5000));
        fade->Terminate();
        // Waiting for the thread to end fixes the number of reports, so the step count derived
        // from them matches the pixels read afterwards.
        fade->WaitFor();
        EXPECT_TRUE(item->Visible());
        ASSERT_GE(itemReports.size(), 2u);
        for (const TRect& area : itemReports)
            EXPECT_EQ(area, item->boardRect);
        // Each colour byte has moved towards the picture by 2 per step drawn.
        const int steps = static_cast<int>(itemReports.size()) - 1;
        // The target is read from the loaded picture because JPEG is lossy and the card's pixels
        // may differ slightly from kCardColour. Pixel (5, 5) of the picture lies at (25, 35) on
        // the screen buffer.
        const TColor picture = item->Picture()->GetPixel(5, 5);
        const TColor shown = screen->GetPixel(25, 35);
        auto moved = [&](int from, int to) {
            // The limit is the target itself, so a byte does not overshoot. After 2 steps, 130 on
            // the way to 200 is 134 and 140 on the way to 60 is 136.
            return to > from ? std::min(from + 2 * steps, to) : std::max(from - 2 * steps, to);
        };
        EXPECT_EQ(GetRValue(shown), moved(GetRValue(start), GetRValue(picture)));
        EXPECT_EQ(GetGValue(shown), moved(GetGValue(start), GetGValue(picture)));
        EXPECT_EQ(GetBValue(shown), moved(GetBValue(start), GetBValue(picture)));
        EXPECT_EQ(scene->GetPixel(25, 35), kScene); // only the screen buffer is faded
        // The fade was given the item it fades in, so it is destroyed before that item is deleted.
        fade.reset();
        delete item;
    }
}

} // namespace
