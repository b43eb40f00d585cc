#pragma once

#include <cstdint>

// The five choices that shape a game; always copied by value.
struct CWybor {
    std::int16_t ilosc = 1;      // 1, 2, 4: 5, 10, 15 exercises
    std::int16_t poziom = 1;     // 1, 2, 4, 8: levels I to IV
    std::int16_t gloski = 1;     // 4 hushing, 2 hissing, 1 soft series
    std::uint8_t scan = 13;      // 1 no scan, 2 one switch, 4 two switches, 8/16 buttons in the cycle
    std::int32_t scanTime = 1500; // scan step in milliseconds

    bool HasScanFlag(std::uint8_t mask) const { return (mask & scan) == mask; }
    // Fills the record from the settings store, creating the values it lacks.
    void LoadOptions();
    // Writes the record to the settings store.
    void SaveOptions() const;
};
