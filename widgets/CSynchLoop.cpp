#include "CSynchLoop.h"

#include "Timing.h"

namespace {

// lastTime's high half is all ones in tick mode; counter values never look like that.
constexpr std::uint64_t kTickModeHigh = 0xFFFF'FFFF'0000'0000ull;

bool IsTickMode(std::int64_t lastTime) {
    return (lastTime >> 32) == -1;
}

std::uint32_t LowHalf(std::int64_t value) {
    return static_cast<std::uint32_t>(static_cast<std::uint64_t>(value));
}

std::int64_t TickModeTime(std::uint32_t tickCount) {
    return static_cast<std::int64_t>(kTickModeHigh | tickCount);
}

// How long before the deadline the sleep ends and polling takes over: a little more than the
// usual wake-up latency of a sleeping thread, so that most waits wake before the deadline and
// poll for a few tens of microseconds.
constexpr std::int64_t kSpinMicroseconds = 150;

// A short pause between two counter reads, telling the processor that this is a wait loop.
inline void PauseBriefly() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#elif defined(__aarch64__)
    asm volatile("yield");
#endif
}

}  // namespace

CSynchLoop::CSynchLoop(unsigned periodMs) {
    timeBeginPeriod(1);
    SetPeriod(periodMs);
}

CSynchLoop::~CSynchLoop() {
    timeEndPeriod(1);
}

void CSynchLoop::SetPeriod(unsigned ms) {
    periodMs = ms;
    if (QueryPerformanceFrequency(&frequency)) {
        periodCounts = frequency * static_cast<std::int64_t>(ms) / 1000;
        lastTime = 0;
    } else {
        lastTime = TickModeTime(0);
    }
}

void CSynchLoop::Wait() {
    if (IsTickMode(lastTime))
        WaitTicks();
    else
        WaitCounter();
}

void CSynchLoop::WaitCounter() {
    std::int64_t now = 0;
    QueryPerformanceCounter(&now);
    const std::int64_t deadline = lastTime + periodCounts;
    if (deadline > now) {
        // Sleep to an absolute moment shortly before the deadline: time lost to waking up is
        // not added to the period, and the thread uses no processor while it sleeps. The short
        // rest is polled, so that the return lands on the deadline itself. Periods of 1 and
        // 2 ms only poll.
        const std::int64_t margin = frequency * kSpinMicroseconds / 1'000'000;
        if (periodMs > 2 && deadline - margin > now) {
            SleepUntilCounter(deadline - margin);
            QueryPerformanceCounter(&now);
        }
        while (deadline > now) {
            PauseBriefly();
            QueryPerformanceCounter(&now);
        }
    }
    lastTime = now;
}

void CSynchLoop::WaitTicks() {
    const std::uint32_t last = LowHalf(lastTime);
    std::uint32_t now = GetTickCount();
    // A tick count below the previous one means it wrapped past zero: no waiting then.
    if (now >= last) {
        // Elapsed time is taken as an unsigned 32-bit difference, which stays right when the
        // tick count wraps during the wait. Comparing "last + period > now" instead would, after
        // such a wrap, keep waiting until the count came round again, about 49.7 days later.
        while (static_cast<std::uint32_t>(now - last) < periodMs) {
            Sleep(1);
            now = GetTickCount();
        }
    }
    lastTime = TickModeTime(now);
}
