/*
 * Checks how CLudek, a vehicle with sixteen numbered poses, moves, draws, detects contact with
 * tiles and cards, and turns. The fixture writes pose pictures, a hit mask and item pictures to a
 * temporary working folder before any object is built, because the vehicle reads its files when
 * constructed. Each pose has its own colour, so one pixel of the screen buffer tells which pose
 * was drawn last. Reported areas collect in a shared list. A second fixture adds the game form and
 * notes the visible pose at each of its repaints, which gives the order of a turn.
 */
#include "CKarta.h"
#include "CLitCyf.h"
#include "CLudek.h"
#include "CTransBitmap.h"
#include "Gra.h"
#include "HeadlessBackend.h"
#include "Layout.h"
#include "PictureLibrary.h"
#include "TApplication.h"
#include "TBitmap.h"
#include "TCanvas.h"
#include "TForm.h"

#include "TestJpeg.h"

#include <gtest/gtest.h>

#include <jpeglib.h>
#include <unistd.h>

#include <chrono>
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

constexpr TColor kScene = RGB(0, 0, 90);
// Pose N is drawn in one opaque colour whose red part tells the pose.
TColor PoseColour(int n) { return RGB(static_cast<std::uint8_t>(10 * n + 5), 100, 50); }
// The inverse of PoseColour: pose 11 has red 115, and (115 - 5) / 10 gives 11 again. The highest
// pose, 15, gives 155 and still fits a byte.
int PoseOf(TColor c) { return (GetRValue(c) - 5) / 10; }

std::vector<TRect> reports;
// Takes over the rectangle it receives, so it must delete it after copying the value.
void Record(TRect* area) {
    reports.push_back(*area);
    delete area;
}

void SaveBitmap(const fs::path& path, int w, int h, TColor colour) {
    TBitmap b;
    b.SetPixelFormat(pf24bit);
    b.SetSize(w, h);
    b.Canvas()->Brush.Color = colour;
    b.Canvas()->FillRect(Rect(0, 0, w, h));
    b.SaveToFile(AnsiString(path.string()));
}

void SaveJpeg(const fs::path& path, int w, int h) { SaveSolidJpeg(path, w, h, RGB(128, 128, 128)); }

// A working folder of its own with the vehicle's poses (8 × 6, 1280×960 design) in Data, the
// item frames and a tile in the picture library, and a word card picture; screen and scene
// buffers of 200 × 150 filled with the scene colour.
class CLudekTest : public ::testing::Test {
protected:
    static constexpr int kW = 8, kH = 6;

    void SetUp() override {
        auto backend = std::make_unique<HeadlessBackend>(1280, 960);
        SetBackend(std::move(backend));
        Application->ResetForTesting();
        // This layout matches the "_b" files written below; it has to be set before a vehicle,
        // tile or card is made.
        InitLayoutFor(1280, 960);
        char pattern[] = "/tmp/ludektest-XXXXXX";
        root = mkdtemp(pattern);
        previous = fs::current_path();
        fs::current_path(root);
        fs::create_directories("Data/Res/Kar/Nor");
        fs::create_directories("Lib/MIV");
        SetPictureLibraryRootForTesting((root / "Lib").string());
        for (int n = 0; n < 16; ++n) {
            // Both files of a pose hold the same colour. Equal pixels on black and on white mean
            // opaque, so the whole 8 × 6 block is painted.
            SaveBitmap("Data/pojazd_b_b_" + std::to_string(n) + ".xbi", kW, kH, PoseColour(n));
            SaveBitmap("Data/pojazd_b_w_" + std::to_string(n) + ".xbi", kW, kH, PoseColour(n));
        }
        // The default mask is solid. A test that needs another one must write it before calling
        // MakeVehicle.
        WriteMask(std::vector<std::string>(kH, std::string(kW, '#')));
        for (const char* colour : {"red", "green", "orange", "yellow", "blue"})
            SaveBitmap(std::string("Lib/MIV/ramka_") + colour + "_b.bmp", 24, 24, clWhite);
        // The sizes of this tile and of the card picture below fix the rectangles the contact
        // tests count on: 20 × 20 and 30 × 20.
        SaveBitmap("Lib/MIV/sz_b.bmp", 20, 20, RGB(200, 200, 0));
        SaveJpeg("Data/Res/Kar/Nor/zaba_b.xji", 30, 20);

        form = new TForm(Application);
        for (TBitmap* b : {&screen, &scene}) {
            b->SetPixelFormat(pf24bit);
            b->SetSize(200, 150);
            b->Canvas()->Brush.Color = kScene;
            b->Canvas()->FillRect(Rect(0, 0, 200, 150));
        }
        reports.clear();
    }
    void TearDown() override {
        Application->ResetForTesting();
        CLitCyf::ResetFramesForTesting();
        CKarta::ResetFramesForTesting();
        reports.clear();
        SetPictureLibraryRootForTesting("Lib");
        InitLayoutFor(0, 0);
        // Leaves the temporary folder before deleting it.
        fs::current_path(previous);
        fs::remove_all(root);
    }

    // The hit mask, one text row a pixel row: '#' belongs to the vehicle, '.' is white.
    static void WriteMask(const std::vector<std::string>& rows) {
        TBitmap b;
        b.SetPixelFormat(pf24bit);
        // The width comes from the first row, so there must be at least one row, and all rows must
        // be as long as the first.
        b.SetSize(static_cast<int>(rows[0].size()), static_cast<int>(rows.size()));
        for (int y = 0; y < b.Height(); ++y)
            for (int x = 0; x < b.Width(); ++x)
                b.SetPixel(x, y, rows[y][x] == '#' ? clBlack : clWhite);
        b.SaveToFile("Data/pojazd_b_obszar.xbi");
    }

    // Throws if a pose or the mask cannot be loaded or the sizes disagree. Passing a null proc
    // gives a vehicle that reports nothing.
    std::unique_ptr<CLudek> MakeVehicle(int left = 0, int top = 0, DirtyRectProc proc = Record) {
        return std::make_unique<CLudek>(form, left, top, &screen, nullptr, &scene, "pojazd", proc);
    }
    CLitCyf* MakeTile(int left, int top) {
        return new CLitCyf(left, top, screen.Canvas(), scene.Canvas(), scene.Canvas(), "sz", 0, true, 0, form,
                           nullptr);
    }
    // The word picks the picture: "zaba" leads to zaba_b.xji in the folder passed here, which
    // SetUp has written.
    CKarta* MakeCard(int left, int top) {
        CSlowo word;
        word.word = "zaba";
        return new CKarta(left, top, screen.Canvas(), scene.Canvas(), scene.Canvas(), word, "Data//Res//Kar//Nor//",
                          form, false, true, nullptr, 0);
    }
    // Puts the vehicle's top-left corner at (x, y).
    static void Place(CLudek& v, int x, int y) { v.Offset(x - v.rect.left, y - v.rect.top); }

    fs::path root, previous;
    TForm* form = nullptr;
    TBitmap screen, scene;
};

TEST_F(CLudekTest, StartsFacingDownWithThePoseSizeAndDrawsNothing) {
    auto v = MakeVehicle(30, 40);
    EXPECT_EQ(v->width, kW);
    EXPECT_EQ(v->height, kH);
    EXPECT_EQ(v->rect, Rect(30, 40, 30 + kW, 40 + kH));
    EXPECT_EQ(v->pose, 8);
    // 255 stands for no contact; the touch tests below expect it again after each miss.
    EXPECT_EQ(v->contactSide, 255);
    EXPECT_EQ(screen.GetPixel(31, 41), kScene);
    EXPECT_TRUE(reports.empty());
    v->Draw();
    EXPECT_EQ(screen.GetPixel(31, 41), PoseColour(8));
    EXPECT_EQ(scene.GetPixel(31, 41), kScene) << "the scene never holds the vehicle";
}

TEST_F(CLudekTest, MoveByErasesFromTheSceneAndDrawsAtTheNewPlace) {
    auto v = MakeVehicle(30, 40);
    v->Draw();
    reports.clear();
    v->MoveBy(5, -2);
    // The old place is reported first, then the new one: (30, 40) moved by (5, -2) is (35, 38),
    // and the size stays 8 × 6.
    EXPECT_EQ(reports, (std::vector<TRect>{Rect(30, 40, 38, 46), Rect(35, 38, 43, 44)}));
    // This pixel belongs to the old place only, so it must show the scene again.
    EXPECT_EQ(screen.GetPixel(31, 45), kScene);
    EXPECT_EQ(screen.GetPixel(35, 38), PoseColour(8));
    reports.clear();
    v->Erase();
    v->Draw();
    EXPECT_EQ(reports, (std::vector<TRect>{Rect(35, 38, 43, 44), Rect(35, 38, 43, 44)}));
    // Offset changes only the rectangle. The count stays at the two reports from Erase and Draw.
    v->Offset(-35, -38);
    EXPECT_EQ(v->rect, Rect(0, 0, kW, kH));
    EXPECT_EQ(reports.size(), 2u) << "Offset reports nothing";
}

TEST_F(CLudekTest, WithoutACallbackNothingIsReportedAndDrawingStillWorks) {
    auto v = MakeVehicle(30, 40, nullptr);
    v->MoveBy(10, 0);
    v->TurnTo(4, 0);
    EXPECT_EQ(screen.GetPixel(41, 41), PoseColour(4));
    EXPECT_TRUE(reports.empty());
}

// A touch means that a solid mask pixel lies on one of the lines x = 50, x = 70, y = 50 or y = 70.
// Since 70 is already outside the tile, a vehicle directly right of or below it touches, while one
// directly left of or above it does not: at x = 42 its last column is 49. The sides are numbered
// like poses: 0 top, 4 left, 8 bottom, 12 right.
TEST_F(CLudekTest, ContactSideOfATile) {
    // The tile covers (50, 50) to (69, 69); its boardRect's right and bottom are 70.
    struct Case {
        const char* what;
        int x, y; // the vehicle's top-left corner; its mask is a solid 8 × 6 block
        bool touches;
        int side;
    };
    const Case cases[] = {
        {"over the top-left corner: left is tried first", 46, 47, true, 4},
        {"over the left edge", 45, 60, true, 4},
        {"one pixel right of the tile", 70, 55, true, 12},
        {"two pixels right", 71, 55, false, 255},
        {"one pixel left of the tile", 42, 55, false, 255},
        {"over the top edge", 55, 45, true, 0},
        {"just above", 55, 44, false, 255},
        {"one pixel below the tile", 55, 70, true, 8},
        {"inside, touching no edge", 55, 55, false, 255},
    };
    auto v = MakeVehicle();
    CLitCyf* tile = MakeTile(50, 50);
    ASSERT_EQ(tile->boardRect, Rect(50, 50, 70, 70));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // No side has the number 99, so the check below fails if TouchesTile leaves the field
        // unwritten, even on a miss.
        v->contactSide = 99;
        Place(*v, c.x, c.y);
        EXPECT_EQ(v->TouchesTile(tile), c.touches);
        EXPECT_EQ(v->contactSide, c.side);
    }
}

TEST_F(CLudekTest, WhitePixelsOfTheMaskDoNotTouch) {
    // Written before the vehicle is made, since the mask is read in the constructor.
    WriteMask({"..######", "..######", "..######", "..######", "..######", "........"});
    auto v = MakeVehicle();
    CLitCyf* tile = MakeTile(50, 50);
    Place(*v, 69, 55); // only the two white columns reach past the tile's right edge
    EXPECT_FALSE(v->TouchesTile(tile));
    // The line x = 70 now meets mask column 70 - 68 = 2, the first solid one. At 69 it met column
    // 1, which is white.
    Place(*v, 68, 55);
    EXPECT_TRUE(v->TouchesTile(tile));
    EXPECT_EQ(v->contactSide, 12);
    Place(*v, 55, 70 - 5); // the white bottom row lies on y = 70, the rows above inside
    EXPECT_FALSE(v->TouchesTile(tile));
    EXPECT_EQ(v->contactSide, 255);
}

TEST_F(CLudekTest, TouchesACardLikeATile) {
    auto v = MakeVehicle();
    CKarta* card = MakeCard(100, 40);
    ASSERT_EQ(card->boardRect, Rect(100, 40, 130, 60));
    // The vehicle covers columns 126 to 133 and rows 58 to 63, so it crosses the right and the
    // bottom line at once and the order of the tests decides.
    Place(*v, 126, 58);
    EXPECT_TRUE(v->TouchesCard(card));
    EXPECT_EQ(v->contactSide, 12) << "x = 130 is tried before y = 60";
    Place(*v, 0, 0);
    EXPECT_FALSE(v->TouchesCard(card));
    EXPECT_EQ(v->contactSide, 255);
}

// Near means that the vehicle lies on a ring drawn five pixels outside the item, not that it is
// within five pixels. A vehicle wholly inside the ring, even on top of the item, is not near.
TEST_F(CLudekTest, NearCardLooksFivePixelsOutAndLeavesContactSide) {
    struct Case {
        const char* what;
        int x, y;
        bool near;
    };
    // Card (100, 40)-(130, 60): the ring looked at runs along x = 95 and 135, y = 35 and 65.
    const Case cases[] = {
        {"right column 5 left of the card", 88, 45, true}, {"6 left", 87, 45, false},
        {"left column 5 right of the edge", 135, 45, true}, {"6 right", 136, 45, false},
        {"bottom row 5 above", 110, 30, true},              {"6 above", 110, 29, false},
        {"top row 5 below", 110, 65, true},                 {"6 below", 110, 66, false},
        {"on the ring's corner", 135, 65, true},            {"on the card, inside the ring", 110, 45, false},
    };
    auto v = MakeVehicle();
    CKarta* card = MakeCard(100, 40);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Place(*v, c.x, c.y);
        // A value left by an earlier touch must survive, because NearCard only answers and does
        // not record a side.
        v->contactSide = 12;
        EXPECT_EQ(v->NearCard(card), c.near);
        EXPECT_EQ(v->contactSide, 12);
    }
    // The tile covers (10, 10) to (30, 30), so its ring runs along x = 5 and 35 and y = 5 and 35.
    CLitCyf* tile = MakeTile(10, 10);
    Place(*v, 28, 12); // its right column on x = 35, the ring's right edge
    EXPECT_TRUE(v->NearTile(tile));
    Place(*v, 36, 12); // just outside the ring
    EXPECT_FALSE(v->NearTile(tile));
    Place(*v, 12, 12); // over the tile, inside the ring
    EXPECT_FALSE(v->NearTile(tile));
}

TEST_F(CLudekTest, HotSpotIsTheMiddleColumnThreeQuartersDown) {
    auto v = MakeVehicle();
    // The expected point is left + width / 2 and top + height * 3 / 4, rounded down from the size
    // and not from the coordinates. In the first case 41 / 2 = 20 and 30 * 3 / 4 = 22, giving
    // (120, 222). The negative case shows the difference: -11 + 7 / 2 is -8, whereas halving the
    // sum -15 would give -7.
    const struct {
        TRect rect;
        TPoint spot;
    } cases[] = {{Rect(100, 200, 141, 230), {120, 222}}, {Rect(0, 0, 8, 6), {4, 4}}, {Rect(-11, -9, -4, -2), {-8, -4}}};
    for (const auto& c : cases) {
        v->rect = c.rect;
        EXPECT_EQ(v->HotSpot(), c.spot);
    }
}

TEST_F(CLudekTest, AMaskOfAnotherSizeOrAMissingPictureIsRejected) {
    WriteMask(std::vector<std::string>(kH, std::string(kW - 1, '#')));
    try {
        MakeVehicle();
        ADD_FAILURE() << "a 7-wide mask was accepted";
    } catch (const ETransBitmap& e) {
        EXPECT_EQ(e.code, berrSize);
    }
    // The good mask is put back first, so the next construction can fail only because of the
    // missing pose.
    WriteMask(std::vector<std::string>(kH, std::string(kW, '#')));
    fs::remove("Data/pojazd_b_w_11.xbi");
    try {
        MakeVehicle();
        ADD_FAILURE() << "a missing pose was accepted";
    } catch (const ETransBitmap& e) {
        EXPECT_EQ(e.code, berrLoad);
    }
    fs::remove("Data/pojazd_b_obszar.xbi");
    EXPECT_THROW(MakeVehicle(), Exception);
}

// Turning, watched through the game form's repaints.
class CLudekTurnTest : public CLudekTest {
protected:
    void SetUp() override {
        // The base must run first: it resets the application and writes the files that the game
        // form and the vehicle need.
        CLudekTest::SetUp();
        game = new TfmGry(Application);
        // The constructor of TfmGry is expected to set the global fmGry; the turns are watched
        // through this form's repaints.
        ASSERT_EQ(fmGry, game);
        game->SetBounds(0, 0, 100, 100);
        game->Show();
        vehicle = MakeVehicle(20, 20);
        // The vehicle stands at (20, 20), so (21, 21) is always inside it, and its colour names
        // the pose on the screen buffer at that repaint.
        game->OnPaint = [this](TObject*) { drawn.push_back(PoseOf(screen.GetPixel(21, 21))); };
    }
    void TearDown() override {
        // The vehicle was built on the base fixture's form and buffers, so it goes before the base
        // takes them down.
        vehicle.reset();
        CLudekTest::TearDown();
    }

    TfmGry* game = nullptr;
    std::unique_ptr<CLudek> vehicle;
    std::vector<int> drawn;
};

// The direction follows from (to - from) modulo 16: below 8 the numbers rise, from 8 upwards they
// fall. So 14 to 2 gives 4 and rises through 15 and 0, while 2 to 14 gives 12 and falls. The
// starting pose is not drawn again, but the final one is.
TEST_F(CLudekTurnTest, TurnsTheShortWayRound) {
    struct Case {
        int from, to;
        std::vector<int> poses;
    };
    const Case cases[] = {
        {8, 4, {7, 6, 5, 4}},
        {8, 12, {9, 10, 11, 12}},
        {0, 8, {15, 14, 13, 12, 11, 10, 9, 8}}, // a half turn goes through decreasing numbers
        {12, 4, {11, 10, 9, 8, 7, 6, 5, 4}},     // also from above
        {10, 3, {9, 8, 7, 6, 5, 4, 3}},          // 3 − 10 is −7, which is 9 modulo 16
        {14, 2, {15, 0, 1, 2}},
        {2, 14, {1, 0, 15, 14}},
        {15, 0, {0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << " to " << c.to);
        // Brings the vehicle to the starting pose, since the previous case left it elsewhere. The
        // poses drawn on the way are cleared before the turn that counts.
        vehicle->TurnTo(static_cast<std::uint8_t>(c.from), 0);
        ASSERT_EQ(vehicle->pose, c.from);
        drawn.clear();
        EXPECT_EQ(vehicle->TurnTo(static_cast<std::uint8_t>(c.to), 1), 1);
        EXPECT_EQ(drawn, c.poses);
        EXPECT_EQ(vehicle->pose, c.to);
    }
}

TEST_F(CLudekTurnTest, TurningToThePoseItHasDrawsNothing) {
    vehicle->TurnTo(3, 0);
    drawn.clear();
    reports.clear();
    // The result is 0 when there is nothing to turn, against 1 for the real turns above.
    EXPECT_EQ(vehicle->TurnTo(3, 1), 0);
    EXPECT_TRUE(drawn.empty());
    EXPECT_TRUE(reports.empty());
}

TEST_F(CLudekTurnTest, SpinGoesRoundAndBackAtThirtyMillisecondsAPose) {
    const auto start = std::chrono::steady_clock::now();
    vehicle->Spin(1);
    const auto elapsed = std::chrono::steady_clock::now() - start;
    // One full round falls from 8 through 0 and 15 back to 8, which makes sixteen drawn poses.
    EXPECT_EQ(drawn, (std::vector<int>{7, 6, 5, 4, 3, 2, 1, 0, 15, 14, 13, 12, 11, 10, 9, 8}));
    EXPECT_EQ(vehicle->pose, 8);
    // Sixteen poses at 30 ms take about 480 ms; the bound is lower to allow for timer tolerance.
    // There is no upper bound, so a slow machine does not fail the test.
    EXPECT_GE(elapsed, std::chrono::milliseconds(400));
}

} // namespace
