#include "PixelRows.h"

#include <bit>
#include <cstring>

// On x86-64 a CPU with SSSE3 (nearly every one since 2011) moves the bytes of four pixels into
// place with one byte shuffle; the compiler's vector types say it without an instruction set's
// intrinsics, and the function that uses them is built for SSSE3 and called only where the CPU
// has it. Elsewhere, and under ThreadSanitizer, the word-at-a-time blocks serve alone.
#if defined(__GNUC__) && defined(__x86_64__) && !defined(TRELVISTANO_NO_CPU_DISPATCH)
#define PIXEL_ROWS_BYTE_SHUFFLES 1
#endif

namespace {

constexpr int kBlock = 16; // pixels of one step: 48 bytes in, 64 out

std::uint32_t Xrgb(const std::uint8_t* p) {
    return 0xFF000000u | static_cast<std::uint32_t>(p[2]) << 16 |
           static_cast<std::uint32_t>(p[1]) << 8 | p[0];
}

// kBlock pixels, a word at a time: three little-endian words hold four pixels. With the fixed
// trip count and the restrict parameters the compiler vectorises it.
inline void ConvertBlock(const std::uint8_t* __restrict s, std::uint32_t* __restrict d) {
    for (int i = 0; i < kBlock; i += 4) {
        std::uint32_t a, b, c;
        std::memcpy(&a, s + 3 * i, 4);
        std::memcpy(&b, s + 3 * i + 4, 4);
        std::memcpy(&c, s + 3 * i + 8, 4);
        d[i] = a | 0xFF000000u;
        d[i + 1] = a >> 24 | b << 8 | 0xFF000000u;
        d[i + 2] = b >> 16 | c << 16 | 0xFF000000u;
        d[i + 3] = c >> 8 | 0xFF000000u;
    }
}

#ifdef PIXEL_ROWS_BYTE_SHUFFLES
using Bytes16 = std::uint8_t __attribute__((vector_size(16)));
using Words4 = std::uint32_t __attribute__((vector_size(16)));

// Four pixels at a time: 16 bytes loaded (the four pixels' 12 and 4 of the next), their bytes
// spread into four words whose fourth bytes are then set. Returns how many pixels it did: all
// but the last few, whose 16 bytes would reach past the row.
[[gnu::target("ssse3")]] int ConvertShuffled(const std::uint8_t* s, std::uint32_t* d, int pixels) {
    const Words4 opaque = {0xFF000000u, 0xFF000000u, 0xFF000000u, 0xFF000000u};
    int i = 0;
    for (; 3 * i + 16 <= 3 * pixels; i += 4) {
        Bytes16 v;
        std::memcpy(&v, s + 3 * i, 16);
#ifdef __clang__
        v = __builtin_shufflevector(v, v, 0, 1, 2, 0, 3, 4, 5, 0, 6, 7, 8, 0, 9, 10, 11, 0);
#else
        v = __builtin_shuffle(v, Bytes16{0, 1, 2, 0, 3, 4, 5, 0, 6, 7, 8, 0, 9, 10, 11, 0});
#endif
        Words4 w;
        std::memcpy(&w, &v, 16);
        w |= opaque;
        std::memcpy(d + i, &w, 16);
    }
    return i;
}

bool HasByteShuffles() {
    static const bool has = __builtin_cpu_supports("ssse3");
    return has;
}
#endif

} // namespace

void ConvertBgr24ToXrgb32(const std::uint8_t* from, std::uint32_t* to, int pixels) {
#ifdef PIXEL_ROWS_BYTE_SHUFFLES
    if (HasByteShuffles()) {
        const int done = ConvertShuffled(from, to, pixels);
        from += 3 * done;
        to += done;
        pixels -= done;
    }
#endif
    ConvertBgr24ToXrgb32Portable(from, to, pixels);
}

void ConvertBgr24ToXrgb32Portable(const std::uint8_t* from, std::uint32_t* to, int pixels) {
    int i = 0;
    if constexpr (std::endian::native == std::endian::little)
        for (; i + kBlock <= pixels; i += kBlock)
            ConvertBlock(from + 3 * i, to + i);
    for (; i < pixels; ++i)
        to[i] = Xrgb(from + 3 * i);
}
