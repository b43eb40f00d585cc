#include "PixelRows.h"

#include <bit>
#include <cstring>

// On x86-64 a CPU with SSSE3 (nearly every one since 2011) moves the bytes of four pixels into
// place with one shuffle; the compiler's vector types say it without an instruction set's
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

// Four pixels of 16 loaded bytes, starting at byte `at` (0 or 4), spread into four words whose
// fourth bytes are still to be set.
template <int at> [[gnu::always_inline]] inline Bytes16 Spread(Bytes16 v) {
#ifdef __clang__
    return __builtin_shufflevector(v, v, at, at + 1, at + 2, 0, at + 3, at + 4, at + 5, 0, at + 6,
                                   at + 7, at + 8, 0, at + 9, at + 10, at + 11, 0);
#else
    return __builtin_shuffle(v, Bytes16{at, at + 1, at + 2, 0, at + 3, at + 4, at + 5, 0, at + 6,
                                        at + 7, at + 8, 0, at + 9, at + 10, at + 11, 0});
#endif
}

// `blocks` blocks of kBlock pixels. Each block reads its own 48 bytes and no more: the last
// four pixels come from the block's last 16 bytes.
[[gnu::target("ssse3")]] void ConvertBlocksShuffled(const std::uint8_t* s, std::uint32_t* d,
                                                    int blocks) {
    const Words4 opaque = {0xFF000000u, 0xFF000000u, 0xFF000000u, 0xFF000000u};
    for (int n = 0; n < blocks; ++n, s += 3 * kBlock, d += kBlock) {
        Bytes16 v[4];
        std::memcpy(&v[0], s, 16);
        std::memcpy(&v[1], s + 12, 16);
        std::memcpy(&v[2], s + 24, 16);
        std::memcpy(&v[3], s + 32, 16);
        const Bytes16 spread[4] = {Spread<0>(v[0]), Spread<0>(v[1]), Spread<0>(v[2]),
                                   Spread<4>(v[3])};
        for (int k = 0; k < 4; ++k) {
            Words4 w;
            std::memcpy(&w, &spread[k], 16);
            w |= opaque;
            std::memcpy(d + 4 * k, &w, 16);
        }
    }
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
        const int blocks = pixels / kBlock;
        ConvertBlocksShuffled(from, to, blocks);
        from += 3 * kBlock * blocks;
        to += kBlock * blocks;
        pixels -= kBlock * blocks;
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
