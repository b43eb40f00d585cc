#pragma once

#include <cstdint>

// 24-bit pixels as TBitmap stores them (blue, green, red bytes) to the 32-bit words of the usual
// desktop screen, 0xFFRRGGBB in the machine's byte order. Reads exactly 3 × pixels bytes and
// writes exactly `pixels` words; the two must not overlap.
void ConvertBgr24ToXrgb32(const std::uint8_t* from, std::uint32_t* to, int pixels);
// The same without the byte shuffles of the CPU: what a CPU without them runs (and the rest of
// a row after the whole blocks); public for tests.
void ConvertBgr24ToXrgb32Portable(const std::uint8_t* from, std::uint32_t* to, int pixels);
