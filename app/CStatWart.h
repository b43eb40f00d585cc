#pragma once

#include <cstdint>

// One attempt at an exercise: from its set-up or restart to its next restart.
struct CStatWart {
    std::int32_t correct = 0; // right answers
    std::int32_t hints = 0;   // hints given
    std::int32_t wrong = 0;   // wrong answers
    std::int32_t seconds = 0; // whole seconds on screen with timing on
};
