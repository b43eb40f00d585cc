/*
 * Loads a bitmap file by way of memory, so that the image size field of a 24-bit header can be
 * recomputed before the bitmap reader sees it. LoadCorrectBitmap reads the file into a stream, has
 * CorrectBitmapHeader patch the stream's bytes in place, then rewinds and hands it over.
 */
#include "LoadCorrectBitmap.h"

#include "Exception.h"
#include "Files.h"
#include "TBitmap.h"
#include "TMemoryStream.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

constexpr std::size_t kHeadersSize = 14 + 40;
constexpr std::size_t kWidthAt = 18;
constexpr std::size_t kHeightAt = 22;
constexpr std::size_t kBitCountAt = 28;
constexpr std::size_t kImageSizeAt = 34;

// Joining single bytes, lowest first, works at any alignment; the width at offset 18 is not 4-byte
// aligned.
std::uint16_t Read16(const std::uint8_t* p) {
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

std::uint32_t Read32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

void Write32(std::uint8_t* p, std::uint32_t value) {
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

} // namespace

bool CorrectBitmapHeader(TMemoryStream& stream) {
    if (stream.Size() < kHeadersSize)
        return false;
    std::uint8_t* header = stream.Memory();
    if (Read16(header + kBitCountAt) != 24)
        return false;
    const std::int64_t width = static_cast<std::int32_t>(Read32(header + kWidthAt));
    // A negative height marks rows stored top-down, so only its magnitude counts. Widening to 64
    // bits first keeps the lowest 32-bit value representable.
    const std::int64_t height = std::llabs(static_cast<std::int32_t>(Read32(header + kHeightAt)));
    if (width <= 0 || height == 0)
        return false;
    // rowBytes is below 2^33 and height at most 2^31: the product fits 64 bits.
    const std::uint64_t rowBytes = static_cast<std::uint64_t>(width * 3 + width % 4);
    // Width 5 and height 2 give rows of 15 + 1 = 16 bytes and a size of 32.
    const std::uint64_t size = rowBytes * static_cast<std::uint64_t>(height);
    if (size > UINT32_MAX)
        return false;
    Write32(header + kImageSizeAt, static_cast<std::uint32_t>(size));
    return true;
}

void LoadCorrectBitmap(TBitmap* bitmap, AnsiString fileName) {
    if (!bitmap)
        throw EInvalidGraphicOperation("LoadCorrectBitmap: no bitmap to read \"" + fileName +
                                       "\" into");
    LoadReportingFailure("picture", fileName, [&] {
        TMemoryStream stream;
        stream.LoadFromFile(fileName);
        // The result is ignored because an unchanged header still goes to the reader, which
        // decides.
        CorrectBitmapHeader(stream);
        stream.SetPosition(0);
        bitmap->LoadFromStream(stream);
    });
}
