#pragma once

#include <cstdint>

// Two words that belong together, and the index of the set that holds them within its level.
struct CPara {
    std::int32_t wordA{};
    std::int32_t wordB{};
    std::int32_t setIndex{};
};
