/*
 * Books the time between switching timing on and off on the last attempt, in whole seconds: 2999
 * ms add 2.
 */
#include "CStat.h"

#include "Timing.h"

CStat::CStat() : attempts(1) {}

CStat::~CStat() = default;

void CStat::StartTiming(bool on) {
    if (on && !timing) {
        startTick = GetTickCount();
        timing = true;
    } else if (!on && timing) {
        // Unsigned subtraction gives the elapsed time also when the counter wrapped meanwhile.
        const std::uint32_t elapsed = GetTickCount() - startTick;
        attempts.back().seconds += static_cast<std::int32_t>(elapsed / 1000);
        timing = false;
    }
}

void CStat::NextAttempt(bool finished) {
    if (!finished)
        ++unfinished;
    // Stopped before the new record is appended, so the elapsed time goes to the attempt being
    // closed.
    StartTiming(false);
    attempts.emplace_back();
    StartTiming(true);
}

std::int32_t CStat::TotalHints() const {
    std::int32_t total = 0;
    for (const CStatWart& attempt : attempts)
        total += attempt.hints;
    return total;
}
