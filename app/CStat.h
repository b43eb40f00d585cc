#pragma once

#include "CStatWart.h"
#include "DynamicArray.h"

#include <cstdint>

// The statistics of one exercise: one record per attempt, the last being the current one,
// and the time the exercise is on screen. Main thread only.
class CStat {
public:
    // One empty attempt, timing off.
    CStat();
    ~CStat();

    // On while off: timing starts now. Off while on: the whole seconds since the start are
    // added to the current attempt (correct across the tick counter's wrap). Otherwise nothing.
    void StartTiming(bool on);
    // Closes the current attempt (counted as unfinished unless finished, its time added) and
    // opens a new one with timing on.
    void NextAttempt(bool finished);

    // The hints of all attempts.
    std::int32_t TotalHints() const;
    // The counts of the current attempt.
    std::int32_t GetCorrect() const { return attempts.back().correct; }
    std::int32_t GetWrong() const { return attempts.back().wrong; }
    std::int32_t GetHints() const { return attempts.back().hints; }
    // The current attempt, for raising its counts.
    CStatWart& CurrentAttempt() { return attempts.back(); }

    std::uint32_t startTick = 0;
    bool timing = false;
    std::int32_t unfinished = 0;
    DynamicArray<CStatWart> attempts;
};
