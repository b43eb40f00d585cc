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

// A short pause between counter reads. The volatile counter keeps the compiler from removing
// the loop.
void SpinBriefly() {
    volatile int i = 0;
    while (i < 10000)
        i = i + 1;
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
        std::int64_t prev = now;
        if (periodMs > 2) {
            // Count one millisecond as spent already, then sleep in 1 ms steps as long as one
            // more step, judged by how long the last one took, still ends before the deadline.
            // Only the remainder is left to the busy wait below.
            now += frequency / 1000;
            while (deadline > now + (now - prev)) {
                prev = now;
                Sleep(1);
                QueryPerformanceCounter(&now);
            }
        }
        while (deadline > now) {
            QueryPerformanceCounter(&now);
            SpinBriefly();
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
