/*
 * Checks an overlay that draws an enlargement centred on the layout design, puts the area back
 * from a second bitmap when hidden, and hands each changed rectangle to a callback. The fixture
 * gives it two bitmaps: screen, which it draws on, and scene, from which it restores. Tests call
 * Show and Hide or send mouse releases, then compare pixels of screen with the reports vector and
 * the paints counter. Both of these add up across calls, so a test clears them just before the
 * step it wants to count. Pictures come from a temporary folder that is also the working
 * directory, because the names under test are relative.
 */
#include "CBlad.h"
#include "CLudek.h"
#include "CPow.h"
#include "HeadlessBackend.h"
#include "Layout.h"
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

// The colours differ clearly, so one pixel tells which layer is on top. The tile and the vehicle
// are stored without loss and compared exactly, while the JPEG needs the tolerance in IsGrey.
constexpr TColor kScene = RGB(0, 0, 90), kTile = RGB(200, 200, 0), kVehicle = RGB(0, 220, 0);
// The doubled slashes are part of the name passed to Show, which is how a JPEG file is told from a
// library picture. The file system treats them as single ones, so this opens the file that SetUp
// saves under Data/Res/Kar/Nor/Pow.
constexpr const char* kCardName = "Data//Res//Kar//Nor//Pow//zaba_b.xji";

std::vector<TRect> reports;
// The callback owns the rectangle it is given. It copies the value first and then deletes it;
// without the delete each report would leak.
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

// A mid-grey JPEG file.
void SaveJpeg(const fs::path& path, int w, int h) { SaveSolidJpeg(path, w, h, RGB(128, 128, 128)); }

// JPEG is lossy, so a decoded channel may miss 128 by a little. Differences up to 7 pass, which
// accepts 121 to 135 in each channel.
bool IsGrey(TColor c) {
    return std::abs(GetRValue(c) - 128) < 8 && std::abs(GetGValue(c) - 128) < 8 && std::abs(GetBValue(c) - 128) < 8;
}

// The 1280×960 design centred on a 1600×1200 screen, in a working folder of its own: a tile
// enlargement "sz_b" (401 × 300) in the enlargement library, a card enlargement (200 × 100)
// in the card folder's "Pow" folder, and a 4 × 4 vehicle.
class CPowTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto backend = std::make_unique<HeadlessBackend>(1600, 1200);
        // The raw pointer is taken before the move, which leaves the unique_ptr empty. It is valid
        // only as long as this backend stays installed.
        headless = backend.get();
        SetBackend(std::move(backend));
        Application->ResetForTesting();
        InitLayoutFor(1600, 1200);
        // mkdtemp overwrites the X characters in place, so the pattern must be a writable array
        // and not a string literal.
        char pattern[] = "/tmp/powtest-XXXXXX";
        root = mkdtemp(pattern);
        // Remembered before the working directory changes, so that TearDown can go back to it.
        previous = fs::current_path();
        fs::current_path(root);
        fs::create_directories("Lib/VRD");
        fs::create_directories("Data/Res/Kar/Nor/Pow");
        SetPictureLibraryRootForTesting((root / "Lib").string());
        SaveBitmap("Lib/VRD/sz_b.bmp", 401, 300, kTile);
        SaveJpeg("Data/Res/Kar/Nor/Pow/zaba_b.xji", 200, 100);
        // A JPEG file named without folder marks: such a name still goes to the library.
        SaveJpeg("zaba_b.xji", 200, 100);

        // Both bitmaps start in the same colour, so a pixel of screen that reads kScene was either
        // left alone or restored.
        for (TBitmap* b : {&screen, &scene}) {
            b->SetPixelFormat(pf24bit);
            b->SetSize(1600, 1200);
            b->Canvas()->Brush.Color = kScene;
            b->Canvas()->FillRect(Rect(0, 0, 1600, 1200));
        }
        form = new TForm(Application);
        form->BorderStyle = bsNone;
        form->SetBounds(0, 0, 1600, 1200);
        form->OnPaint = [this](TObject*) { ++paints; };
        form->Show();
        pow = new CPow(screen.Canvas(), scene.Canvas(), nullptr, form, Record);
        // Showing the form may already have painted it, so counting starts afresh once the set-up
        // is finished.
        paints = 0;
        reports.clear();
    }
    void TearDown() override {
        Application->ResetForTesting();
        reports.clear();
        SetPictureLibraryRootForTesting("Lib");
        InitLayoutFor(0, 0);
        // The process leaves the temporary folder before it is deleted; otherwise its working
        // directory would vanish under it and later relative paths would fail.
        fs::current_path(previous);
        fs::remove_all(root);
    }
    size_t Boxes() const { return headless->MessageBoxes().size(); }

    HeadlessBackend* headless = nullptr;
    fs::path root, previous;
    TBitmap screen, scene;
    TForm* form = nullptr;
    CPow* pow = nullptr;
    int paints = 0;
};

// The design starts at (160, 120), since (1600 − 1280) / 2 = 160 and (1200 − 960) / 2 = 120. Half
// of the odd width 401 is cut to 200, so the right edge is 600 + 401 = 1001.
const TRect kTileRect = Rect(600, 450, 1001, 750); // (160 + 640 − 200, 120 + 480 − 150)
// The screen centre (800, 600) less half of 200 × 100 gives (700, 550). This lies wholly inside
// kTileRect, which the replacement test relies on.
const TRect kCardRect = Rect(700, 550, 900, 650);

TEST_F(CPowTest, StartsHiddenWithNothingShown) {
    EXPECT_FALSE(pow->Visible());
    EXPECT_FALSE(pow->Shown());
    EXPECT_EQ(pow->Picture(), nullptr);
    pow->Hide();
    EXPECT_TRUE(reports.empty());
    EXPECT_EQ(paints, 0) << "Hide with nothing shown does not repaint";
}

TEST_F(CPowTest, ShowsALibraryPictureOrAJpegFileCentredOnTheDesign) {
    const struct {
        const char* name;
        TRect rect;
        bool jpeg;
    } cases[] = {{"sz_b", kTileRect, false}, {kCardName, kCardRect, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Takes down the picture of the previous case before the counters are cleared, so its
        // restore report and repaint are not counted with this case. In the first round there is
        // nothing to hide.
        pow->Hide();
        reports.clear();
        paints = 0;
        // The rectangle passed here is unlike either expected area, which shows that the placement
        // comes from the picture size and the layout.
        pow->Show(c.name, Rect(1, 2, 3, 4), form);
        EXPECT_TRUE(pow->Shown());
        EXPECT_TRUE(pow->Visible());
        EXPECT_TRUE(pow->Enabled());
        EXPECT_EQ(pow->Parent(), form);
        EXPECT_EQ(pow->ShownRect(), c.rect);
        EXPECT_EQ(pow->BoundsRect(), c.rect);
        EXPECT_EQ(reports, std::vector<TRect>{c.rect});
        EXPECT_EQ(paints, 1);
        const TColor inside = screen.GetPixel(c.rect.left, c.rect.top);
        EXPECT_TRUE(c.jpeg ? IsGrey(inside) : inside == kTile);
        EXPECT_EQ(screen.GetPixel(c.rect.left - 1, c.rect.top), kScene);
        // Right and bottom are exclusive: column right − 1 still belongs to the picture, but row
        // bottom is the first one below it.
        EXPECT_EQ(screen.GetPixel(c.rect.right - 1, c.rect.bottom), kScene);
        EXPECT_EQ(scene.GetPixel(c.rect.left, c.rect.top), kScene) << "the scene is never drawn on";
    }
    EXPECT_EQ(Boxes(), 0u);
}

TEST_F(CPowTest, CentresInTheSmallDesignToo) {
    InitLayoutFor(1024, 768);
    pow->Show("sz_b", TRect{}, form);
    // The design centre is (512, 384), so the area is (312, 234, 713, 534).
    EXPECT_EQ(pow->ShownRect(), Rect(512 - 200, 384 - 150, 512 - 200 + 401, 384 - 150 + 300));
}

TEST_F(CPowTest, ShowingAnotherPictureRestoresAndReportsTheOldOneFirst) {
    pow->Show("sz_b", TRect{}, form);
    pow->Show(kCardName, TRect{}, form);
    // The first report is the tile being shown, the second the tile being restored and the third
    // the card being shown.
    EXPECT_EQ(reports, (std::vector<TRect>{kTileRect, kTileRect, kCardRect}));
    // The tile's corner (600, 450) lies outside the card, so it reads kScene only if the old
    // picture was really taken off.
    EXPECT_EQ(screen.GetPixel(kTileRect.left, kTileRect.top), kScene);
    EXPECT_TRUE(IsGrey(screen.GetPixel(kCardRect.left, kCardRect.top)));
    EXPECT_EQ(pow->BoundsRect(), kCardRect);
}

TEST_F(CPowTest, HideRestoresFromTheSceneReportsRepaintsAndForgets) {
    pow->Show("sz_b", TRect{}, form);
    reports.clear();
    paints = 0;
    pow->Hide();
    EXPECT_EQ(reports, std::vector<TRect>{kTileRect});
    EXPECT_EQ(paints, 1);
    EXPECT_FALSE(pow->Visible());
    EXPECT_FALSE(pow->Enabled());
    EXPECT_FALSE(pow->Shown());
    EXPECT_EQ(pow->Picture(), nullptr);
    EXPECT_EQ(screen.GetPixel(kTileRect.left + 5, kTileRect.top + 5), kScene);
    reports.clear();
    pow->Hide();
    EXPECT_TRUE(reports.empty());
    // The counter was not cleared before the second Hide, so 1 means that no further repaint took
    // place.
    EXPECT_EQ(paints, 1);
}

TEST_F(CPowTest, HideDrawsTheVehicleAgain) {
    fs::create_directories("Data");
    for (int n = 0; n < 16; ++n) {
        SaveBitmap("Data/pojazd_b_b_" + std::to_string(n) + ".xbi", 4, 4, kVehicle);
        SaveBitmap("Data/pojazd_b_w_" + std::to_string(n) + ".xbi", 4, 4, kVehicle);
    }
    SaveBitmap("Data/pojazd_b_obszar.xbi", 4, 4, clBlack);
    // The 4 × 4 vehicle at (700, 500) lies under the tile, whose area is (600, 450, 1001, 750).
    // Hide restores the scene and must then draw the vehicle again, or it would vanish with the
    // enlargement.
    CLudek vehicle(form, 700, 500, &screen, nullptr, &scene, "pojazd", nullptr);
    vehicle.Draw();
    auto* withVehicle = new CPow(screen.Canvas(), scene.Canvas(), &vehicle, form, nullptr);
    withVehicle->Show("sz_b", TRect{}, form);
    EXPECT_EQ(screen.GetPixel(701, 501), kTile);
    withVehicle->Hide();
    EXPECT_EQ(screen.GetPixel(701, 501), kVehicle);
    // The vehicle covers columns 700 to 703, so column 705 shows the restored scene beside it.
    EXPECT_EQ(screen.GetPixel(705, 501), kScene);
    // The overlay draws the vehicle through the pointer it was given, so it is deleted while the
    // vehicle still exists.
    delete withVehicle;
}

TEST_F(CPowTest, AFailedShowReportsTheErrorAndLeavesTheOverlayOutOfTheWay) {
    int formRightUps = 0;
    form->OnMouseUp = [&](TObject* sender, TMouseButton button, TShiftState, int, int) {
        if (sender == form && button == mbRight)
            ++formRightUps;
    };
    // A successful round first gives the overlay bounds in the middle of the screen. The clicks
    // below would hit it there if a failed Show left it visible.
    pow->Show("sz_b", TRect{}, form);
    pow->Hide();
    const struct {
        const char* what;
        const char* name;
    } cases[] = {{"a picture the library lacks", "brak_b"},
                 {"a missing JPEG file", "Data//Res//Kar//Nor//Pow//brak_b.xji"},
                 {"a file name without the folder marks", "zaba_b.xji"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        reports.clear();
        paints = 0;
        // The backend keeps earlier message boxes, so each case compares with the count before its
        // own call.
        const size_t boxes = Boxes();
        EXPECT_NO_THROW(pow->Show(c.name, TRect{}, form));
        ASSERT_EQ(Boxes(), boxes + 1);
        EXPECT_EQ(headless->MessageBoxes().back().text.str(), kBrakZasobow);
        EXPECT_FALSE(pow->Visible());
        EXPECT_FALSE(pow->Enabled());
        EXPECT_EQ(pow->Picture(), nullptr);
        EXPECT_TRUE(reports.empty());
        EXPECT_EQ(paints, 0);
        pow->Hide();
        EXPECT_TRUE(reports.empty()) << "nothing was shown, so Hide does nothing";
        // A right click where the last picture lay reaches the form, not the overlay.
        const int before = formRightUps;
        // Button 2 is the right one, and (800, 600) is the middle of the area the tile had. The
        // click is queued, so the messages must be processed before counting.
        headless->Click(800, 600, 2);
        Application->ProcessMessages();
        EXPECT_EQ(formRightUps, before + 1);
    }
}

TEST_F(CPowTest, AFailedReplacementLeavesTheOldAreaForHide) {
    pow->Show("sz_b", TRect{}, form);
    pow->Show("brak_b", TRect{}, form);
    // The old picture is restored and reported before the new one fails to load, which gives the
    // second report. The old area stays remembered, so the Hide below reports it a third time.
    EXPECT_EQ(reports, (std::vector<TRect>{kTileRect, kTileRect}));
    EXPECT_EQ(screen.GetPixel(kTileRect.left, kTileRect.top), kScene);
    reports.clear();
    pow->Hide();
    EXPECT_EQ(reports, std::vector<TRect>{kTileRect});
    EXPECT_FALSE(pow->Shown());
}

TEST_F(CPowTest, ButtonReleaseHidesItOnlyWhileItsFormIsActive) {
    for (int button : {1, 2}) {
        SCOPED_TRACE(button);
        pow->Show("sz_b", TRect{}, form);
        headless->Click(800, 600, button);
        Application->ProcessMessages();
        EXPECT_FALSE(pow->Shown());
        EXPECT_FALSE(pow->Visible());
    }
    pow->Show("sz_b", TRect{}, form);
    auto* other = new TForm(Application);
    other->SetBounds(0, 0, 10, 10);
    other->Show();
    // The rest of the test proves something only if the second form really took over as the active
    // one.
    ASSERT_EQ(Screen->ActiveForm(), other);
    // Perform hands the message straight to the overlay without hit testing, so only its own check
    // of the active form can make it ignore the release.
    pow->Perform(WM_LBUTTONUP);
    pow->Perform(WM_RBUTTONUP);
    EXPECT_TRUE(pow->Shown());
    other->Hide();
    pow->Perform(WM_RBUTTONUP);
    EXPECT_FALSE(pow->Shown());
}

} // namespace
