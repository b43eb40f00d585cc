#include "CWatek.h"
#include "Gra.h"

#include "HeadlessBackend.h"
#include "TApplication.h"
#include "TBitmap.h"
#include "TCanvas.h"
#include "TImage.h"
#include "TThread.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// --- The byte stepping ----------------------------------------------------------------------

TEST(FadeStep, BytesMoveAtMostTheStepAndStopOnTheirTarget) {
    const struct {
        std::uint8_t start, target;
        int maxStep;
        std::vector<std::pair<int, std::uint8_t>> after; // (step, value)
    } cases[] = {
        {90,
         100,
         2,
         {{1, 92}, {4, 98}, {5, 100}, {6, 100}, {40, 100}}}, // 10 under: there at step 5, stays
        {250, 50, 2, {{1, 248}, {39, 172}, {40, 170}}},      // 200 over: 120 over after 40
        {0, 255, 2, {{1, 2}, {40, 80}}},
        {255, 0, 2, {{1, 253}, {40, 175}}},
        {1, 0, 2, {{1, 0}, {2, 0}}},
        {254, 255, 2, {{1, 255}, {2, 255}}},
        {77, 77, 2, {{1, 77}}},
        {250, 50, 4, {{40, 90}}}, // the step of a sliding item
        {3, 250, 4, {{40, 163}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << int(c.start) << " -> " << int(c.target) << " by " << c.maxStep);
        // An odd count, so that a loop working in wide blocks also does its remainder.
        std::vector<std::uint8_t> bytes(37, c.start);
        const std::vector<std::uint8_t> target(37, c.target);
        std::size_t next = 0;
        for (int step = 1; next < c.after.size(); ++step) {
            FadeBytesTowards(bytes.data(), target.data(), bytes.size(), c.maxStep);
            if (step == c.after[next].first) {
                EXPECT_EQ(bytes, std::vector<std::uint8_t>(37, c.after[next].second))
                    << "step " << step;
                ++next;
            }
        }
        EXPECT_EQ(target, std::vector<std::uint8_t>(37, c.target));
    }
}

TBitmap* Grey24(int w, int h, std::uint8_t level) {
    auto* bitmap = new TBitmap();
    bitmap->SetPixelFormat(pf24bit);
    bitmap->SetSize(w, h);
    bitmap->Canvas()->Brush.Color = RGB(level, level, level);
    bitmap->Canvas()->FillRect(Rect(0, 0, w, h));
    return bitmap;
}

// A thread that never runs; only its Terminated flag is used.
class IdleThread : public TThread {
public:
    IdleThread() : TThread(true) {}

protected:
    void Execute() override {}
};

TEST(FadeStep, ImageStepCoversEveryRowAndStopsWhenTerminated) {
    // Width 5 at 24 bits: 15 bytes of pixels in a stride of 16.
    std::unique_ptr<TBitmap> working(Grey24(5, 3, 0)), target(Grey24(5, 3, 255));
    ASSERT_EQ(working->Stride(), 16);
    EXPECT_TRUE(FadeImageStep(working.get(), target.get(), working->Stride(), 2));
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x)
            EXPECT_EQ(working->GetPixel(x, y), RGB(2, 2, 2)) << x << "," << y;

    IdleThread stopped;
    stopped.Terminate();
    EXPECT_FALSE(FadeImageStep(working.get(), target.get(), working->Stride(), 2, &stopped));
    EXPECT_EQ(working->GetPixel(0, 0), RGB(2, 2, 2));
}

// --- The thread -------------------------------------------------------------------------------

// What the board showed at two places whenever the fade reported, and when.
struct Sample {
    double ms;
    TColor below; // a pixel whose board byte starts 10 under the picture's
    TColor above; // one that starts 200 over
};
std::vector<Sample> samples;
TBitmap* observedBoard = nullptr;
Clock::time_point started;
constexpr TPoint kBelow{21, 11}, kAbove{27, 15};
constexpr TRect kBoardRect{20, 10, 30, 18};
std::vector<TRect> reportedAreas;

void Record(TRect* area) {
    reportedAreas.push_back(*area);
    delete area;
    samples.push_back({std::chrono::duration<double, std::milli>(Clock::now() - started).count(),
                       observedBoard->GetPixel(kBelow.x, kBelow.y),
                       observedBoard->GetPixel(kAbove.x, kAbove.y)});
}

constexpr TColor Grey(std::uint8_t level) {
    return RGB(level, level, level);
}

// A 10 × 8 picture, left half grey 110 and right half grey 50, faded onto a board of grey 77
// whose item area is grey 100 on the left and 250 on the right.
class CWatekFade : public ::testing::Test {
protected:
    void SetUp() override {
        SetBackend(std::make_unique<HeadlessBackend>(320, 240));
        Application->ResetForTesting();
        source.reset(Grey24(10, 8, 110));
        source->Canvas()->Brush.Color = Grey(50);
        source->Canvas()->FillRect(Rect(5, 0, 10, 8));
        board.reset(Grey24(64, 48, 77));
        board->Canvas()->Brush.Color = Grey(100);
        board->Canvas()->FillRect(Rect(20, 10, 25, 18));
        board->Canvas()->Brush.Color = Grey(250);
        board->Canvas()->FillRect(Rect(25, 10, 30, 18));
        item = new TImage(Application);
        item->SetVisible(false);
        observedBoard = board.get();
        samples.clear();
        reportedAreas.clear();
        started = Clock::now();
    }
    void TearDown() override {
        Application->ResetForTesting();
        observedBoard = nullptr;
    }

    CWatek* NewFade(DirtyRectProc callback) {
        return new CWatek(false, board->Canvas(), item, source->Canvas(), Rect(0, 0, 10, 8),
                          kBoardRect, callback);
    }
    static double MsSince(Clock::time_point t) {
        return std::chrono::duration<double, std::milli>(Clock::now() - t).count();
    }

    std::unique_ptr<TBitmap> source, board;
    TImage* item = nullptr;
};

TEST_F(CWatekFade, FullRunStepsEveryByteAndEndsWithTheExactPicture) {
    auto* game = new TfmGry(Application);
    game->BorderStyle = bsNone;
    game->SetBounds(0, 0, 64, 48);
    game->Show();
    std::unique_ptr<CWatek> fade(NewFade(Record));
    ASSERT_TRUE(Application->RunUntil([&] { return fade->Finished(); }, 15000));
    EXPECT_TRUE(fade->FatalExceptionMessage().IsEmpty());

    // The capture, the 40 steps, the final copy; all of the item's place.
    ASSERT_EQ(samples.size(), 42u);
    EXPECT_EQ(reportedAreas, std::vector<TRect>(42, kBoardRect));
    EXPECT_EQ(samples[0].below, Grey(100));
    EXPECT_EQ(samples[0].above, Grey(250));
    EXPECT_EQ(samples[1].below, Grey(102));
    EXPECT_EQ(samples[4].below, Grey(108));
    for (int step = 5; step <= 40; ++step)
        EXPECT_EQ(samples[step].below, Grey(110)) << step;
    EXPECT_EQ(samples[1].above, Grey(248));
    EXPECT_EQ(samples[40].above, Grey(170));
    EXPECT_EQ(samples[41].above, Grey(50));

    // The board's item area is the picture now, and nothing around it changed.
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x) {
            const TColor expected = !kBoardRect.Contains({x, y}) ? Grey(77)
                                    : x < 25                     ? Grey(110)
                                                                 : Grey(50);
            ASSERT_EQ(board->GetPixel(x, y), expected) << x << "," << y;
        }
    EXPECT_TRUE(item->Visible());

    // Steps 1 and 2 back to back, then one every 80 ms. A paced gap is at least 95 % of the
    // period (76 ms); the unpaced one is only held below that, since a loaded machine may
    // stretch any gap, and the end is not bounded from above.
    EXPECT_LT(samples[2].ms - samples[1].ms, 70.0);
    EXPECT_GE(samples[3].ms - samples[2].ms, 60.0);
    EXPECT_GE(samples[40].ms - samples[2].ms, 38 * 80 * 0.95);
}

TEST_F(CWatekFade, TerminatedWhileWaitingEndsWithinAPeriodVisibleWithoutTheFinalCopy) {
    std::unique_ptr<CWatek> fade(NewFade(Record));
    // The capture and steps 1 and 2: the thread now waits for its period.
    ASSERT_TRUE(Application->RunUntil([] { return samples.size() >= 3; }, 5000));
    const auto stoppedAt = Clock::now();
    fade->Terminate();
    ASSERT_TRUE(Application->RunUntil([&] { return fade->Finished(); }, 5000));
    EXPECT_LT(MsSince(stoppedAt), 250.0);

    EXPECT_TRUE(item->Visible());
    EXPECT_EQ(samples.size(), 3u);
    EXPECT_EQ(board->GetPixel(kAbove.x, kAbove.y), Grey(246));
    EXPECT_EQ(board->GetPixel(kBelow.x, kBelow.y), Grey(104));
}

TEST_F(CWatekFade, DeletingAFadeStopsItAtOnceWithoutCallbackOrGameForm) {
    ASSERT_EQ(fmGry, nullptr);
    CWatek* fade = NewFade(nullptr);
    ASSERT_TRUE(Application->RunUntil(
        [&] { return board->GetPixel(kBelow.x, kBelow.y) != Grey(100); }, 5000));
    const auto deletedAt = Clock::now();
    delete fade;
    EXPECT_LT(MsSince(deletedAt), 250.0);
    EXPECT_TRUE(item->Visible());
    EXPECT_NE(board->GetPixel(kAbove.x, kAbove.y), Grey(50));

    // Deleted before its queued start: it draws nothing, and still shows the item.
    item->SetVisible(false);
    const TColor before = board->GetPixel(kAbove.x, kAbove.y);
    delete NewFade(nullptr);
    Application->ProcessMessages();
    EXPECT_TRUE(item->Visible());
    EXPECT_EQ(board->GetPixel(kAbove.x, kAbove.y), before);
}

// Stopped the way the game form stops the fade of an exercise it leaves (Terminate, WaitFor,
// delete), at three points of the fade's life: the item always ends visible, and the board
// keeps what was drawn up to the stop.
enum class StopPoint { BeforeItsStart, MidFade, AfterTheEnd };

class CWatekStop : public CWatekFade, public ::testing::WithParamInterface<StopPoint> {};

TEST_P(CWatekStop, TheItemEndsVisibleWheneverTheStopComes) {
    std::unique_ptr<CWatek> fade(NewFade(Record));
    switch (GetParam()) {
    case StopPoint::BeforeItsStart: // its queued start not yet served
        break;
    case StopPoint::MidFade: // the capture and steps 1 and 2 drawn
        ASSERT_TRUE(Application->RunUntil([] { return samples.size() >= 3; }, 5000));
        break;
    case StopPoint::AfterTheEnd:
        ASSERT_TRUE(Application->RunUntil([&] { return fade->Finished(); }, 15000));
        break;
    }
    fade->Terminate();
    fade->WaitFor();
    fade.reset();

    EXPECT_TRUE(item->Visible());
    const TColor above = board->GetPixel(kAbove.x, kAbove.y);
    switch (GetParam()) {
    case StopPoint::BeforeItsStart:
        EXPECT_TRUE(samples.empty());
        EXPECT_EQ(above, Grey(250));
        EXPECT_EQ(board->GetPixel(kBelow.x, kBelow.y), Grey(100));
        break;
    case StopPoint::MidFade: // stepped, but short of the final copy
        EXPECT_LT(samples.size(), 42u);
        EXPECT_NE(above, Grey(250));
        EXPECT_NE(above, Grey(50));
        break;
    case StopPoint::AfterTheEnd:
        EXPECT_EQ(samples.size(), 42u);
        EXPECT_EQ(above, Grey(50));
        break;
    }
}

std::string StopPointName(const ::testing::TestParamInfo<StopPoint>& info) {
    const char* const names[] = {"BeforeItsStart", "MidFade", "AfterTheEnd"};
    return names[static_cast<int>(info.param)];
}

INSTANTIATE_TEST_SUITE_P(StopPoints, CWatekStop,
                         ::testing::Values(StopPoint::BeforeItsStart, StopPoint::MidFade,
                                           StopPoint::AfterTheEnd),
                         StopPointName);

} // namespace
