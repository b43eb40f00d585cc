#pragma once

#include "DynamicArray.h"

#include <cstdint>

// One word group of the course: a theme's words and words that do not belong to it.
// Both lists hold word numbers in three runs: hushing, then hissing, then soft. The counts
// stand in the reverse order, soft first.
struct CGrupa {
    DynamicArray<int> groupWords;
    DynamicArray<int> otherWords;
    std::int32_t groupSoft{};
    std::int32_t groupHissing{};
    std::int32_t groupHushing{};
    std::int32_t usableSoft{};    // leading soft group words that may be the level-III model
    std::int32_t usableHissing{};
    std::int32_t usableHushing{};
    std::int32_t otherSoft{};
    std::int32_t otherHissing{};
    std::int32_t otherHushing{};
    std::int32_t levels{}; // 16: serves level II, 32: serves level III
};
