#pragma once

#include "CSlowo.h"

#include <array>

constexpr int kWordCount = 378;

// Every word of the game; a word's index is its word number. Built before main, never changed.
extern const std::array<CSlowo, kWordCount> wordTable;

// The word number of a stem; throws std::out_of_range for an unknown stem.
int WordNumber(const AnsiString& stem);
