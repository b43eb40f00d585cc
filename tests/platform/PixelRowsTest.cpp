#include "PixelRows.h"
#include "TBitmap.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

std::uint32_t Xrgb(TColor c) {
    return 0xFF000000u | std::uint32_t{GetRValue(c)} << 16 | std::uint32_t{GetGValue(c)} << 8 |
           GetBValue(c);
}

// The conversion this CPU runs, and the one other CPUs run.
const struct {
    const char* name;
    void (*convert)(const std::uint8_t*, std::uint32_t*, int);
} kConversions[] = {{"ConvertBgr24ToXrgb32", ConvertBgr24ToXrgb32},
                    {"ConvertBgr24ToXrgb32Portable", ConvertBgr24ToXrgb32Portable}};

} // namespace

// Every width from one pixel to past three blocks of 16: the vector steps (4 or 16 pixels), the
// pixels after them, and rows whose stored length has padding, which must not leak into the
// result. The input of each row is copied to a buffer of exactly its pixels' bytes
// (AddressSanitizer sees a read past it), and the output has guard words on both sides.
TEST(PixelRows, ConversionGivesEveryPixelAndTouchesNothingElse) {
    constexpr std::uint32_t guard = 0x5A5A5A5Au;
    for (const auto& conversion : kConversions)
        for (int width = 1; width <= 53; ++width) {
            SCOPED_TRACE(testing::Message() << conversion.name << ", width " << width);
            TBitmap picture;
            picture.SetPixelFormat(pf24bit);
            picture.SetSize(width, 2);
            for (int y = 0; y < 2; ++y) {
                auto* row = static_cast<std::uint8_t*>(picture.ScanLine(y));
                // Padding bytes of a junk value first, then the pixels over the rest.
                std::memset(row, 0xEE, static_cast<std::size_t>(picture.Stride()));
                for (int x = 0; x < width; ++x)
                    picture.SetPixel(x, y, RGB(x * 37 + y, 255 - x * 11, x * 5 + 128 * y));
            }
            for (int y = 0; y < 2; ++y) {
                const auto* row = static_cast<const std::uint8_t*>(
                    static_cast<const TBitmap&>(picture).ScanLine(y));
                std::vector<std::uint8_t> from(row, row + 3 * width);
                std::vector<std::uint32_t> to(static_cast<std::size_t>(width) + 2, guard);
                conversion.convert(from.data(), to.data() + 1, width);
                EXPECT_EQ(to.front(), guard);
                EXPECT_EQ(to.back(), guard);
                for (int x = 0; x < width; ++x)
                    ASSERT_EQ(to[static_cast<std::size_t>(x) + 1], Xrgb(picture.GetPixel(x, y)))
                        << "pixel " << x << " of row " << y;
            }
        }
}

// Each byte of the source lands in its own place: a ramp of all byte values, at an offset
// that leaves the source unaligned.
TEST(PixelRows, ConversionKeepsTheBytesOfEachPixelInOrder) {
    constexpr int pixels = 85; // 255 bytes
    std::vector<std::uint8_t> bytes(3 * pixels + 1);
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<std::uint8_t>(i - 1);
    for (const auto& conversion : kConversions) {
        std::vector<std::uint32_t> words(pixels);
        conversion.convert(bytes.data() + 1, words.data(), pixels);
        for (int x = 0; x < pixels; ++x) {
            const std::uint32_t b = 3 * x, g = 3 * x + 1, r = 3 * x + 2;
            ASSERT_EQ(words[static_cast<std::size_t>(x)], 0xFF000000u | r << 16 | g << 8 | b)
                << conversion.name << ", pixel " << x;
        }
    }
}
