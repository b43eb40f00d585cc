// The game form on the generated game folder: its construction, the drawing queue and its
// paint, the exercise places, the navigation buttons' places and the switch branch of its
// window procedure.

#include "CButton.h"
#include "CGra.h"
#include "CWybor.h"
#include "HeadlessBackend.h"
#include "Layout.h"
#include "Messages.h"
#include "PictureLibrary.h"
#include "TApplication.h"
#include "TBitmap.h"
#include "TCanvas.h"
#include "TScreen.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <vector>

namespace {

namespace fs = std::filesystem;

// A game form that starts no game when shown and records the switch uses it is given.
class CountingGame : public CGra {
public:
    using CGra::CGra;
    void StartGame() override {}
    // Recording replaces the form's own reaction, so a switch use changes nothing but this list,
    // which keeps the order of the calls.
    void UseSwitch(ScanSwitch which) override { switches.push_back(which); }
    std::vector<ScanSwitch> switches;
};

class GameFormTest : public ::testing::Test {
protected:
    void SetUp() override {
        previousDir = fs::current_path();
        fs::current_path(TRELVISTANO_GAME_DIR);
        SetPictureLibraryRootForTesting("Lib");
        UseScreen(1280, 960);
    }
    void TearDown() override {
        // The form goes before its owner Application is reset; a null pointer is harmless here,
        // for a test that stopped before making one.
        delete game;
        game = nullptr;
        Application->ResetForTesting();
        fs::current_path(previousDir);
        InitLayoutFor(0, 0);
    }
    void UseScreen(int w, int h) {
        // Application is reset on both sides of the backend's replacement. A form must be
        // constructed after this call, because its buffer takes its size from the layout's
        // screenRect.
        Application->ResetForTesting();
        SetBackend(std::make_unique<HeadlessBackend>(w, h));
        Application->ResetForTesting();
        InitLayoutFor(w, h);
    }
    // Paints the queued areas so that the queue starts empty.
    void DrainQueue() {
        // This must run while something is queued: with an empty queue FormPaint copies the whole
        // buffer instead.
        game->FormPaint(game);
        ASSERT_TRUE(game->dirtyRects.empty());
    }

    fs::path previousDir;
    CGra* game = nullptr;
};

bool SameRect(const TRect& a, const TRect& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

TEST_F(GameFormTest, DefaultConstructionQueuesTheLayoutOnly) {
    game = new CGra(Application, CWybor{});
    ASSERT_NE(game->screenBitmap, nullptr);
    EXPECT_EQ(game->screenBitmap->Width(), screenRect.Width());
    EXPECT_EQ(game->screenBitmap->Height(), screenRect.Height());
    EXPECT_EQ(game->exercises.size(), 5u);
    // One rectangle is expected, so construction must not queue further areas for the widgets it
    // makes.
    ASSERT_EQ(game->dirtyRects.size(), 1u);
    EXPECT_TRUE(SameRect(*game->dirtyRects[0], layoutRect));
    EXPECT_EQ(fmGry, game);
    EXPECT_FALSE(game->wsteczButton->Enabled());
    EXPECT_TRUE(game->dalejButton->Enabled());
}

TEST_F(GameFormTest, PaintCopiesExactlyTheQueuedAreasAndEmptiesTheQueue) {
    game = new CGra(Application, CWybor{});
    DrainQueue();
    // Buffer and window get different colours, so a pixel of the window tells whether the paint
    // copied it.
    const TColor buffer = RGB(10, 200, 30), window = RGB(220, 5, 90);
    game->screenCanvas->Brush.Color = buffer;
    game->screenCanvas->FillRect(screenRect);
    game->Canvas()->Brush.Color = window;
    game->Canvas()->FillRect(screenRect);

    // The last area ends in the screen's bottom right corner, where no pixel lies below it.
    const std::vector<TRect> areas = {Rect(10, 20, 60, 50), Rect(300, 300, 310, 420), Rect(1000, 900, 1280, 960)};
    // The queue gets copies on the heap, and areas stays intact for the checks after the paint.
    for (const TRect& r : areas)
        AddDirtyRect(new TRect(r));
    ASSERT_EQ(game->dirtyRects.size(), 3u);
    game->FormPaint(game);
    EXPECT_TRUE(game->dirtyRects.empty());

    const TBitmap& surface = game->Surface();
    for (const TRect& r : areas) {
        EXPECT_EQ(surface.GetPixel(r.left, r.top), buffer);
        // Right and bottom are exclusive: for Rect(10, 20, 60, 50) the last copied pixel is (59,
        // 49), while (9, 20) and (10, 50) must keep the window's colour.
        EXPECT_EQ(surface.GetPixel(r.right - 1, r.bottom - 1), buffer);
        if (r.left > 0) {
            EXPECT_EQ(surface.GetPixel(r.left - 1, r.top), window);
        }
        // For the area ending at 960 this is false, as row 960 is outside the surface.
        if (r.bottom < screenRect.bottom) {
            EXPECT_EQ(surface.GetPixel(r.left, r.bottom), window);
        }
    }
    // x = 640 lies between the second area, which ends at 310, and the third, which starts at
    // 1000.
    EXPECT_EQ(surface.GetPixel(640, 100), window);

    // With nothing queued the whole buffer is copied.
    game->FormPaint(game);
    EXPECT_EQ(surface.GetPixel(640, 100), buffer);
}

TEST_F(GameFormTest, AmountCodeGivesThePlaces) {
    CWybor settings;
    settings.ilosc = 2;
    game = new CGra(Application, settings);
    // Code 2 gives ten places, against five for the default record; they start as null pointers.
    ASSERT_EQ(game->exercises.size(), 10u);
    for (CSuperSchemat* place : game->exercises)
        EXPECT_EQ(place, nullptr);
    delete game;
    // Cleared so that TearDown does not delete the form a second time if the test stops before the
    // next one is made.
    game = nullptr;
    EXPECT_EQ(fmGry, nullptr);

    // A code the menu cannot set plays the default five.
    settings.ilosc = 3;
    game = new CGra(Application, settings);
    EXPECT_EQ(game->exercises.size(), 5u);
}

TEST_F(GameFormTest, StopButtonInTheSmallLayout) {
    UseScreen(1024, 768);
    // The offsets below belong to this layout, so the test stops here if another one was chosen.
    ASSERT_EQ(layoutMode, 1);
    game = new CGra(Application, CWybor{});
    // Measured from layoutRect, so the check does not depend on where the layout lies on the
    // screen.
    EXPECT_EQ(game->stopButton->Left(), layoutRect.left + 936);
    EXPECT_EQ(game->stopButton->Top(), layoutRect.top + 317);
}

TEST_F(GameFormTest, ReleaseClaimedByAWidgetIsNoSwitch) {
    CWybor settings;
    settings.scan = 2; // one switch: scanning on
    // Two pointers to one form: counting reaches the recorded switches, and game is the one
    // TearDown deletes.
    auto* counting = new CountingGame(Application, settings);
    game = counting;
    game->SetVisible(true);
    Application->ProcessMessages();
    ASSERT_EQ(Screen->ActiveForm(), game);

    const TRect stop = game->stopButton->BoundsRect();
    // The middle of the button, packed as a mouse message carries it, with x in the low word and y
    // in the high word.
    const auto onStop = MakeLParam((stop.left + stop.right) / 2, (stop.top + stop.bottom) / 2);
    // A result of 1 means that the button claimed the release, and the list must then stay empty.
    EXPECT_EQ(game->Perform(WM_LBUTTONUP, 0, onStop), 1);
    EXPECT_TRUE(counting->switches.empty());

    // The same release where no widget is reaches the switch, left and right alike.
    const auto empty = MakeLParam(layoutRect.left + 5, layoutRect.top + 5);
    game->Perform(WM_LBUTTONUP, 0, empty);
    game->Perform(WM_RBUTTONUP, 0, empty);
    using Switch = TfmGry::ScanSwitch;
    // Comparing the whole list checks the order and the number too: the left release gives Select,
    // the right one Step, and the release on the button adds nothing.
    EXPECT_EQ(counting->switches, (std::vector<Switch>{Switch::Select, Switch::Step}));
}

} // namespace
