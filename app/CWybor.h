#pragma once

#include <cstdint>

// The five choices that shape a game; always copied by value.
struct CWybor {
    std::int16_t ilosc = 1;      // 1, 2, 4: 5, 10, 15 exercises
    std::int16_t poziom = 1;     // 1, 2, 4, 8: levels I to IV
    std::int16_t gloski = 1;     // 4 hushing, 2 hissing, 1 soft series
    std::uint8_t scan = 13;      // 1 no scan, 2 one switch, 4 two switches, 8/16 buttons in the cycle
    std::int32_t scanTime = 1500; // scan step in milliseconds

    // The scan times a game can use, in milliseconds.
    static constexpr std::int32_t kMinScanTime = 1;
    static constexpr std::int32_t kMaxScanTime = 5000;

    bool HasScanFlag(std::uint8_t mask) const { return (mask & scan) == mask; }
    // Fills the record from the settings store, creating the values it lacks. A store that can
    // be read but not written still gives its values.
    void LoadOptions();
    // Writes the record to the settings store; nothing when the store cannot be written (the
    // store reports that on stderr).
    void SaveOptions() const;
};

// The values a stored record stands for, which a game plays; the menu takes its series from
// here and the options form its scan time, and the stored record itself is kept as it is until
// the user changes a field. An amount or a level the menu cannot set is the default; the series
// are the low three bits of gloski (0, no series, stays 0); scanTime lies in
// kMinScanTime..kMaxScanTime. Of the scan bits only 1, 2, 4, 8 and 16 remain, one switch (2)
// wins over two (4) and neither means two switches; bit 8 wins over 16 and neither means 16,
// which is how a game treats it.
CWybor Normalised(CWybor stored);
