#pragma once

#include <cstdint>

// Time functions under the names and with the behaviour the game's code was written against,
// built on the system's monotonic clock. Every reading is monotonic: setting the wall clock
// never moves them.

// Return value of timeBeginPeriod / timeEndPeriod on success.
constexpr unsigned TIMERR_NOERROR = 0;
// Return value of timeBeginPeriod / timeEndPeriod when the request cannot be honoured.
constexpr unsigned TIMERR_NOCANDO = 97;

// Counts per second of QueryPerformanceCounter. The counter counts nanoseconds, so this is
// always 1'000'000'000. Returns false (and stores 0) only when the counter has been hidden with
// SetPerformanceCounterAvailableForTesting(false), or when frequency is null.
bool QueryPerformanceFrequency(std::int64_t* frequency);

// Current value of the high-resolution counter: nanoseconds since an arbitrary start, never
// decreasing. Returns false only when count is null.
bool QueryPerformanceCounter(std::int64_t* count);

// Milliseconds since an arbitrary start, as a 32-bit value that wraps to 0 after 2^32 - 1
// (about every 49.7 days), plus the offset set with SetTickCountOffsetForTesting.
std::uint32_t GetTickCount();

// Suspends the calling thread for at least ms milliseconds; signals do not cut the sleep short.
// Sleep(0) only gives the rest of the time slice to other ready threads.
void Sleep(std::uint32_t ms);

// Suspends the calling thread until QueryPerformanceCounter reaches at least count (an absolute
// deadline on the same clock, so time lost to waking up is not added on top). Returns at once
// when count has passed; signals do not cut the sleep short. The thread may wake a little late,
// by the system's wake-up latency, never early.
void SleepUntilCounter(std::int64_t count);

// Asks for (timeBeginPeriod) and gives back (timeEndPeriod) a timer resolution of periodMs
// milliseconds. Linux sleeps at millisecond resolution anyway, so the only effect is a
// process-wide count of outstanding requests, kept safely across threads. A period of 0 is
// out of range and gets TIMERR_NOCANDO; so does timeEndPeriod when no request is outstanding,
// which leaves the count at 0.
unsigned timeBeginPeriod(unsigned periodMs);
unsigned timeEndPeriod(unsigned periodMs);

// Number of timeBeginPeriod requests not yet given back.
int TimerResolutionRequests();

// ---- Test hooks ------------------------------------------------------------------------------
// They change process-wide state; a test that uses them puts back the defaults (available,
// offset 0) before it ends.

// With false, QueryPerformanceFrequency reports that there is no high-resolution counter, as
// on machines without one. QueryPerformanceCounter keeps counting so that code that already
// measures with it is not disturbed.
void SetPerformanceCounterAvailableForTesting(bool available);

// Added (modulo 2^32) to every GetTickCount result, so that a test can put the tick count just
// below the 32-bit wrap.
void SetTickCountOffsetForTesting(std::uint32_t offset);
