/*
 * Checks a set of Windows-style timing calls against std::chrono::steady_clock: the nanosecond
 * counter, the 32-bit tick count, the relative and absolute sleeps, and the count of timer
 * resolution requests. The sleep tests hold to a strict lower bound, since waking early is an
 * error, and a loose upper bound, since a busy machine may wake a thread late. The fixture
 * restores the two test hooks after each test, but not the resolution count, so a test that begins
 * periods must also end them.
 */
#include "Timing.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <thread>
#include <vector>

#include <signal.h>
#include <sys/time.h>

namespace {

using Clock = std::chrono::steady_clock;

double MsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Puts the test hooks back to their defaults whatever a test did with them.
class Timing : public ::testing::Test {
protected:
    void TearDown() override {
        SetPerformanceCounterAvailableForTesting(true);
        SetTickCountOffsetForTesting(0);
    }
};

// Makes GetTickCount read msBeforeWrap below 2^32 right now.
void PlaceTickCountBelowWrap(std::uint32_t msBeforeWrap) {
    // Clearing the offset first makes the next read the raw tick count; an offset left from before
    // would otherwise be taken for part of it. With raw 1000 and msBeforeWrap 20 the new offset is
    // 2^32 - 1020, and 1000 plus that reads 2^32 - 20.
    SetTickCountOffsetForTesting(0);
    const std::uint32_t raw = GetTickCount();
    SetTickCountOffsetForTesting(0u - msBeforeWrap - raw);
}

// A signal handler may portably write only a few kinds of object, and volatile sig_atomic_t is one
// of them.
volatile sig_atomic_t alarmsCaught = 0;
void CountAlarm(int) {
    alarmsCaught = alarmsCaught + 1;
}

}  // namespace

TEST_F(Timing, PerformanceCounterCountsNanosecondsAndNeverGoesBack) {
    std::int64_t frequency = 0;
    ASSERT_TRUE(QueryPerformanceFrequency(&frequency));
    EXPECT_EQ(frequency, 1'000'000'000);

    std::int64_t previous = 0;
    ASSERT_TRUE(QueryPerformanceCounter(&previous));
    for (int i = 0; i < 100000; ++i) {
        std::int64_t now = 0;
        ASSERT_TRUE(QueryPerformanceCounter(&now));
        ASSERT_GE(now, previous);
        previous = now;
    }

    // The counter advances at the stated frequency: 20 ms of sleep is at least 20 ms of counts.
    std::int64_t before = 0, after = 0;
    QueryPerformanceCounter(&before);
    // The steady clock is read inside the two counter reads at this end, so the counter's span can
    // be slightly longer than realMs; the extra millisecond in the upper bound covers that.
    const auto start = Clock::now();
    Sleep(20);
    QueryPerformanceCounter(&after);
    const double realMs = MsSince(start);
    EXPECT_GE(after - before, 20 * frequency / 1000);
    EXPECT_LE(after - before, static_cast<std::int64_t>((realMs + 1) * frequency / 1000));
}

TEST_F(Timing, CounterHookHidesOnlyTheFrequency) {
    SetPerformanceCounterAvailableForTesting(false);
    // Starts nonzero so that the zero checked below must have been written by the failing call.
    std::int64_t frequency = 123;
    EXPECT_FALSE(QueryPerformanceFrequency(&frequency));
    EXPECT_EQ(frequency, 0);
    std::int64_t count = 0;
    EXPECT_TRUE(QueryPerformanceCounter(&count));
    EXPECT_GT(count, 0);

    SetPerformanceCounterAvailableForTesting(true);
    EXPECT_TRUE(QueryPerformanceFrequency(&frequency));
    EXPECT_EQ(frequency, 1'000'000'000);
}

TEST_F(Timing, TickCountFollowsMillisecondsAndWrapsAt32Bits) {
    const std::uint32_t first = GetTickCount();
    const auto start = Clock::now();
    Sleep(30);
    const std::uint32_t second = GetTickCount();
    const double realMs = MsSince(start);
    // Both ends are whole milliseconds, so each bound leaves room for rounding: a real time of
    // 30.4 ms accepts differences from 29 to 32.
    EXPECT_GE(second - first, 29u);
    EXPECT_LE(second - first, static_cast<std::uint32_t>(realMs) + 2u);

    PlaceTickCountBelowWrap(20);
    const std::uint32_t beforeWrap = GetTickCount();
    // The value aimed at is 2^32 - 20, or 4294967276, and the bound is 4294967265. Should more
    // than 20 ms pass between placing the offset and this read, the count would already have
    // wrapped and the check would fail.
    EXPECT_GE(beforeWrap, 0xFFFF'FFFFu - 30u);
    // Twice the distance to the wrap, so the second read lands about 20 past zero. Then 20 -
    // 4294967276 in 32 bits is 40, the time really slept.
    Sleep(40);
    const std::uint32_t afterWrap = GetTickCount();
    EXPECT_LT(afterWrap, 1000u);
    // Elapsed time still comes out right as an unsigned difference across the wrap.
    EXPECT_GE(static_cast<std::uint32_t>(afterWrap - beforeWrap), 39u);
    EXPECT_LT(static_cast<std::uint32_t>(afterWrap - beforeWrap), 1000u);
}

TEST_F(Timing, SleepLastsAtLeastTheRequestedTime) {
    for (std::uint32_t ms : {1u, 15u, 40u}) {
        SCOPED_TRACE(ms);
        const auto start = Clock::now();
        Sleep(ms);
        const double elapsed = MsSince(start);
        EXPECT_GE(elapsed, ms);
        EXPECT_LT(elapsed, ms + 500.0);
    }
    const auto start = Clock::now();
    Sleep(0);
    EXPECT_LT(MsSince(start), 50.0);
}

TEST_F(Timing, SleepUntilCounterWakesAtTheDeadlineNotBefore) {
    for (std::int64_t ms : {1, 15, 40}) {
        SCOPED_TRACE(ms);
        std::int64_t start = 0, end = 0;
        QueryPerformanceCounter(&start);
        // The deadline is a point on the counter's own scale, not a duration: 15 ms is start +
        // 15000000 counts.
        SleepUntilCounter(start + ms * 1'000'000);
        QueryPerformanceCounter(&end);
        EXPECT_GE(end - start, ms * 1'000'000);
        EXPECT_LT(end - start, (ms + 500) * 1'000'000);
    }
    // A deadline that has passed returns at once.
    std::int64_t now = 0;
    QueryPerformanceCounter(&now);
    const auto start = Clock::now();
    // One deadline is a second in the past and the other is zero; together they must take less
    // than 50 ms.
    SleepUntilCounter(now - 1'000'000'000);
    SleepUntilCounter(0);
    EXPECT_LT(MsSince(start), 50.0);
}

TEST_F(Timing, SleepsAreNotCutShortBySignals) {
    struct sigaction action {};
    action.sa_handler = CountAlarm;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;  // no SA_RESTART: the sleep sees EINTR
    struct sigaction previousAction {};
    // The handler has to be installed before the timer starts, because the default action of
    // SIGALRM ends the process.
    ASSERT_EQ(sigaction(SIGALRM, &action, &previousAction), 0);
    // The first pair is the repeat interval and the second the delay to the first alarm, both 5000
    // microseconds, so a 60 ms sleep meets about twelve alarms.
    itimerval every5ms{{0, 5000}, {0, 5000}};
    itimerval previousTimer{};
    ASSERT_EQ(setitimer(ITIMER_REAL, &every5ms, &previousTimer), 0);

    for (bool absolute : {false, true}) {
        SCOPED_TRACE(absolute ? "SleepUntilCounter" : "Sleep");
        alarmsCaught = 0;
        const auto start = Clock::now();
        if (absolute) {
            std::int64_t now = 0;
            QueryPerformanceCounter(&now);
            SleepUntilCounter(now + 60'000'000);
        } else {
            Sleep(60);
        }
        const double elapsed = MsSince(start);
        // Without a caught alarm the pass would prove nothing about interrupted sleeps.
        EXPECT_GT(alarmsCaught, 0);
        EXPECT_GE(elapsed, 60.0);
        EXPECT_LT(elapsed, 1000.0);
    }

    // The timer goes back before the handler does; in the other order an alarm could arrive under
    // the default action and end the process.
    setitimer(ITIMER_REAL, &previousTimer, nullptr);
    sigaction(SIGALRM, &previousAction, nullptr);
}

TEST_F(Timing, ResolutionRequestsAreCountedAndNeverGoNegative) {
    const int baseline = TimerResolutionRequests();
    // The exact counts below hold only from zero, so requests left open by an earlier test stop
    // this one here.
    ASSERT_EQ(baseline, 0);

    EXPECT_EQ(timeEndPeriod(1), TIMERR_NOCANDO);
    EXPECT_EQ(TimerResolutionRequests(), 0);

    EXPECT_EQ(timeBeginPeriod(1), TIMERR_NOERROR);
    EXPECT_EQ(timeBeginPeriod(1), TIMERR_NOERROR);
    EXPECT_EQ(TimerResolutionRequests(), 2);
    EXPECT_EQ(timeEndPeriod(1), TIMERR_NOERROR);
    EXPECT_EQ(TimerResolutionRequests(), 1);
    EXPECT_EQ(timeEndPeriod(1), TIMERR_NOERROR);
    EXPECT_EQ(TimerResolutionRequests(), 0);
    EXPECT_EQ(timeEndPeriod(1), TIMERR_NOCANDO);
    EXPECT_EQ(TimerResolutionRequests(), 0);

    // A zero period is out of range and changes nothing.
    EXPECT_EQ(timeBeginPeriod(0), TIMERR_NOCANDO);
    EXPECT_EQ(TimerResolutionRequests(), 0);
}

TEST_F(Timing, ResolutionRequestsFromManyThreadsBalance) {
    constexpr int kThreads = 8, kRequests = 5000;
    const int baseline = TimerResolutionRequests();
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([] {
            for (int i = 0; i < kRequests; ++i)
                timeBeginPeriod(1);
        });
    for (std::thread& thread : threads)
        thread.join();
    // Read after the joins, so all 40000 begins are finished; a lost update between threads would
    // show as a smaller number.
    EXPECT_EQ(TimerResolutionRequests(), baseline + kThreads * kRequests);

    // More ends than begins: the surplus is refused and the count stops at zero.
    threads.clear();
    // Each thread increments only its own element and the vector is not resized while they run, so
    // no lock is needed.
    std::vector<int> refused(kThreads + 2, 0);
    for (int t = 0; t < kThreads + 2; ++t)
        threads.emplace_back([&refused, t] {
            for (int i = 0; i < kRequests; ++i)
                if (timeEndPeriod(1) == TIMERR_NOCANDO)
                    ++refused[t];
        });
    for (std::thread& thread : threads)
        thread.join();
    int totalRefused = 0;
    for (int r : refused)
        totalRefused += r;
    EXPECT_EQ(TimerResolutionRequests(), 0);
    // Ten threads make 50000 ends against 40000 begins plus the baseline. From a baseline of 0,
    // exactly 10000 are refused, whatever the order in which the threads run.
    EXPECT_EQ(totalRefused, 2 * kRequests - baseline);
}
