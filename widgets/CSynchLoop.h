#pragma once

#include <cstdint>

// Paces a loop to a fixed period: each Wait returns one period after the previous Wait
// returned. A loop that falls behind is not made to catch up; the next period simply counts
// from the late return. A wait sleeps to an absolute moment shortly before the deadline and
// polls the high-resolution counter for the short rest, so that it ends close to the period
// boundary without keeping a processor busy.
//
// With a high-resolution counter the pacer works in counter counts; without one it falls back
// to GetTickCount milliseconds ("tick mode"). While a pacer exists it holds a 1 ms timer
// resolution request.
//
// A pacer belongs to the thread that uses it; there is no locking. Any number of pacers may
// exist at once.
class CSynchLoop {
public:
    CSynchLoop() : CSynchLoop(20) {}
    explicit CSynchLoop(unsigned periodMs);
    ~CSynchLoop();

    CSynchLoop(const CSynchLoop&) = delete;
    CSynchLoop& operator=(const CSynchLoop&) = delete;

    // Sets the period and starts over: the next Wait returns at once. Picks counter mode when
    // the high-resolution counter is available and tick mode otherwise.
    void SetPeriod(unsigned periodMs);

    // Returns one period after the previous Wait returned, or at once when that moment has
    // passed or this is the first Wait since construction or SetPeriod.
    void Wait();

    // Counts per second of the counter (0 in tick mode).
    std::int64_t Frequency() const { return frequency; }
    // Counter value at which the previous Wait returned, 0 before the first one. In tick mode
    // the high 32 bits are all ones and the low 32 bits hold the tick count instead.
    std::int64_t LastTime() const { return lastTime; }
    // The period in counter counts.
    std::int64_t PeriodCounts() const { return periodCounts; }
    std::uint32_t PeriodMs() const { return periodMs; }

private:
    void WaitCounter();
    void WaitTicks();

    std::int64_t frequency = 0;
    std::int64_t lastTime = 0;
    std::int64_t periodCounts = 0;
    std::uint32_t periodMs = 0;
};
