#include "CSynchLoop.h"

#include "Timing.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double MsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double TimedWait(CSynchLoop& loop) {
    const auto start = Clock::now();
    loop.Wait();
    return MsSince(start);
}

// Makes GetTickCount read msBeforeWrap below 2^32 right now.
void PlaceTickCountBelowWrap(std::uint32_t msBeforeWrap) {
    SetTickCountOffsetForTesting(0);
    const std::uint32_t raw = GetTickCount();
    SetTickCountOffsetForTesting(0u - msBeforeWrap - raw);
}

std::uint32_t LowHalf(std::int64_t value) {
    return static_cast<std::uint32_t>(static_cast<std::uint64_t>(value));
}

bool InTickMode(const CSynchLoop& loop) {
    return (loop.LastTime() >> 32) == -1;
}

// Puts the timing test hooks back to their defaults whatever a test did with them.
class CSynchLoopTest : public ::testing::Test {
protected:
    void TearDown() override {
        SetPerformanceCounterAvailableForTesting(true);
        SetTickCountOffsetForTesting(0);
    }
};

const char* ModeName(bool counter) {
    return counter ? "counter mode" : "tick mode";
}

}  // namespace

TEST_F(CSynchLoopTest, FirstWaitAfterConstructionOrSetPeriodReturnsAtOnce) {
    for (bool counter : {true, false}) {
        SCOPED_TRACE(ModeName(counter));
        SetPerformanceCounterAvailableForTesting(counter);
        CSynchLoop loop(500);
        EXPECT_EQ(InTickMode(loop), !counter);
        EXPECT_LT(TimedWait(loop), 100.0);

        // SetPeriod starts over even though the previous Wait was just now.
        loop.SetPeriod(400);
        EXPECT_LT(TimedWait(loop), 100.0);
    }
}

TEST_F(CSynchLoopTest, SetPeriodChoosesTheModeAndEncodesIt) {
    CSynchLoop loop(30);
    EXPECT_EQ(loop.PeriodMs(), 30u);
    EXPECT_EQ(loop.Frequency(), 1'000'000'000);
    EXPECT_EQ(loop.PeriodCounts(), 30'000'000);
    EXPECT_EQ(loop.LastTime(), 0);

    SetPerformanceCounterAvailableForTesting(false);
    loop.SetPeriod(70);
    EXPECT_EQ(loop.PeriodMs(), 70u);
    EXPECT_EQ(static_cast<std::uint64_t>(loop.LastTime()), 0xFFFF'FFFF'0000'0000ull);
    const std::uint32_t before = GetTickCount();
    loop.Wait();
    const std::uint32_t after = GetTickCount();
    EXPECT_TRUE(InTickMode(loop));
    EXPECT_LE(LowHalf(loop.LastTime()) - before, after - before);

    SetPerformanceCounterAvailableForTesting(true);
    loop.SetPeriod(90);
    EXPECT_EQ(loop.LastTime(), 0);
    EXPECT_EQ(loop.PeriodCounts(), 90'000'000);
    loop.Wait();
    EXPECT_FALSE(InTickMode(loop));
    EXPECT_GT(loop.LastTime(), 0);
}

TEST_F(CSynchLoopTest, LoopOfWaitsTakesOnePeriodPerWait) {
    // Periods of 1 and 2 ms are reached by polling alone; longer ones sleep first.
    struct Case {
        bool counter;
        unsigned periodMs;
        int waits;
    } cases[] = {
        {true, 1, 30}, {true, 2, 20}, {true, 10, 10}, {true, 30, 6}, {false, 20, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(ModeName(c.counter)) + ", period " + std::to_string(c.periodMs));
        SetPerformanceCounterAvailableForTesting(c.counter);
        CSynchLoop loop(c.periodMs);
        const auto start = Clock::now();
        for (int i = 0; i < c.waits; ++i)
            loop.Wait();
        const double elapsed = MsSince(start);
        const double expected = (c.waits - 1) * static_cast<double>(c.periodMs);
        EXPECT_GE(elapsed, expected - 2.0);
        EXPECT_LT(elapsed, 2 * expected + 250.0);
    }
}

TEST_F(CSynchLoopTest, OneMillisecondPeriodIsKeptOnEveryWait) {
    // Counting the first sleep step as spent must not make short periods return early.
    CSynchLoop loop(1);
    constexpr int kWaits = 40;
    std::vector<Clock::time_point> returns;
    returns.reserve(kWaits);
    for (int i = 0; i < kWaits; ++i) {
        loop.Wait();
        returns.push_back(Clock::now());
    }
    int shortGaps = 0;
    for (int i = 1; i < kWaits; ++i)
        if (returns[i] - returns[i - 1] < std::chrono::microseconds(500))
            ++shortGaps;
    // A preempted thread may see the odd short gap; a faulty pacer shows one in every two.
    EXPECT_LE(shortGaps, kWaits / 4);
    EXPECT_LT(returns.back() - returns.front(), std::chrono::milliseconds(500));
}

TEST_F(CSynchLoopTest, LateLoopBodyIsNotMadeUpWithABurstOfWaits) {
    constexpr unsigned kPeriodMs = 60;
    for (bool counter : {true, false}) {
        SCOPED_TRACE(ModeName(counter));
        SetPerformanceCounterAvailableForTesting(counter);
        CSynchLoop loop(kPeriodMs);
        loop.Wait();
        Sleep(150);  // two and a half periods of work
        EXPECT_LT(TimedWait(loop), kPeriodMs / 2.0);
        // The next period counts from the late return, not from the missed schedule.
        const double next = TimedWait(loop);
        EXPECT_GE(next, kPeriodMs - 10.0);
        EXPECT_LT(next, kPeriodMs + 500.0);
    }
}

TEST_F(CSynchLoopTest, TickModeWaitEndsWhenTheTickCountWrapsDuringIt) {
    SetPerformanceCounterAvailableForTesting(false);
    CSynchLoop loop(80);
    PlaceTickCountBelowWrap(30);
    loop.Wait();
    ASSERT_GT(LowHalf(loop.LastTime()), 0x8000'0000u) << "tick count already wrapped";

    const double elapsed = TimedWait(loop);
    EXPECT_LT(LowHalf(loop.LastTime()), 1000u) << "the wait did not cross the wrap";
    EXPECT_GE(elapsed, 70.0);
    EXPECT_LT(elapsed, 2000.0);
}

TEST_F(CSynchLoopTest, TickModeWaitIsSkippedWhenTheTickCountWrappedSinceTheLastOne) {
    SetPerformanceCounterAvailableForTesting(false);
    CSynchLoop loop(500);
    PlaceTickCountBelowWrap(30);
    loop.Wait();
    ASSERT_GT(LowHalf(loop.LastTime()), 0x8000'0000u) << "tick count already wrapped";
    Sleep(80);
    ASSERT_LT(GetTickCount(), 1000u);

    // 80 ms of a 500 ms period have passed, but a wrapped count ends the wait at once.
    EXPECT_LT(TimedWait(loop), 250.0);
    // Pacing resumes from there.
    EXPECT_GE(TimedWait(loop), 480.0);
}

TEST_F(CSynchLoopTest, EachPacerHoldsOneResolutionRequestForItsLifetime) {
    const int baseline = TimerResolutionRequests();
    {
        CSynchLoop first;
        EXPECT_EQ(first.PeriodMs(), 20u);
        EXPECT_EQ(TimerResolutionRequests(), baseline + 1);
        {
            CSynchLoop second(10);
            EXPECT_EQ(TimerResolutionRequests(), baseline + 2);
        }
        EXPECT_EQ(TimerResolutionRequests(), baseline + 1);
        first.SetPeriod(30);
        EXPECT_EQ(TimerResolutionRequests(), baseline + 1);
    }
    EXPECT_EQ(TimerResolutionRequests(), baseline);
}
