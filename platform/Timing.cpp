#include "Timing.h"

#include <atomic>
#include <cerrno>
#include <ctime>

#include <sched.h>
#include <sys/prctl.h>

namespace {

constexpr std::int64_t kNanosecondsPerSecond = 1'000'000'000;

std::atomic<int> timerResolutionRequests{0};
std::atomic<bool> performanceCounterAvailable{true};
std::atomic<std::uint32_t> tickCountOffset{0};

std::int64_t MonotonicNanoseconds() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::int64_t>(now.tv_sec) * kNanosecondsPerSecond + now.tv_nsec;
}

}  // namespace

bool QueryPerformanceFrequency(std::int64_t* frequency) {
    if (frequency == nullptr)
        return false;
    if (!performanceCounterAvailable.load(std::memory_order_relaxed)) {
        *frequency = 0;
        return false;
    }
    *frequency = kNanosecondsPerSecond;
    return true;
}

bool QueryPerformanceCounter(std::int64_t* count) {
    if (count == nullptr)
        return false;
    *count = MonotonicNanoseconds();
    return true;
}

std::uint32_t GetTickCount() {
    // Truncating the 64-bit millisecond count gives the natural 32-bit wrap.
    const auto ms = static_cast<std::uint64_t>(MonotonicNanoseconds() / 1'000'000);
    return static_cast<std::uint32_t>(ms) + tickCountOffset.load(std::memory_order_relaxed);
}

void Sleep(std::uint32_t ms) {
    if (ms == 0) {
        sched_yield();
        return;
    }
    timespec remaining{static_cast<time_t>(ms / 1000), static_cast<long>(ms % 1000) * 1'000'000};
    while (nanosleep(&remaining, &remaining) != 0 && errno == EINTR) {
    }
}

void SleepUntilCounter(std::int64_t count) {
    if (count <= 0)
        return;
    const timespec until{static_cast<time_t>(count / kNanosecondsPerSecond),
                         static_cast<long>(count % kNanosecondsPerSecond)};
    // Timer slack lets the system wake a thread up to 50 µs late by default, to gather
    // wake-ups; a thread that sleeps to deadlines asks for none, once.
    thread_local const bool noSlack = prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL) == 0;
    (void)noSlack;
    // An absolute sleep is restarted with the same deadline after a signal.
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr) == EINTR) {
    }
}

unsigned timeBeginPeriod(unsigned periodMs) {
    if (periodMs == 0)
        return TIMERR_NOCANDO;
    timerResolutionRequests.fetch_add(1, std::memory_order_relaxed);
    return TIMERR_NOERROR;
}

unsigned timeEndPeriod(unsigned periodMs) {
    if (periodMs == 0)
        return TIMERR_NOCANDO;
    // Decrement only from a positive count, so an unmatched call cannot take back a request
    // made by someone else later.
    int outstanding = timerResolutionRequests.load(std::memory_order_relaxed);
    do {
        if (outstanding <= 0)
            return TIMERR_NOCANDO;
    } while (!timerResolutionRequests.compare_exchange_weak(outstanding, outstanding - 1,
                                                            std::memory_order_relaxed));
    return TIMERR_NOERROR;
}

int TimerResolutionRequests() {
    return timerResolutionRequests.load(std::memory_order_relaxed);
}

void SetPerformanceCounterAvailableForTesting(bool available) {
    performanceCounterAvailable.store(available, std::memory_order_relaxed);
}

void SetTickCountOffsetForTesting(std::uint32_t offset) {
    tickCountOffset.store(offset, std::memory_order_relaxed);
}
