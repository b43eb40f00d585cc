/*
 * Checks TBitmap through its public calls and through the raw bytes it saves and loads. Paint
 * builds pictures whose pixels differ by position, so a shifted, flipped or dropped row shows up
 * in GetPixel. SavedBytes and LoadBytes carry a bitmap to a byte vector and back through a memory
 * stream; between the two, tests patch header fields with Put32 or reorder rows to make unusual
 * and broken files. The byte positions used there are those of the BMP file header and the 40-byte
 * info header after it.
 */
#include "Exception.h"
#include "TBitmap.h"
#include "TCanvas.h"
#include "TMemoryStream.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// A bitmap of the format and size with a distinct colour at every pixel.
void Paint(TBitmap& b, TPixelFormat format, int w, int h) {
    b.SetPixelFormat(format);
    b.SetSize(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            b.SetPixel(x, y, RGB(x * 20, y * 30, (x + y) * 7));
}

std::vector<std::uint8_t> Bytes(const TMemoryStream& s) {
    return {s.Memory(), s.Memory() + s.Size()};
}

// Writes the value low byte first, the order BMP headers use: 30000 (0x7530) becomes 30 75 00 00
// in hex. The vector must already hold at + 4 bytes, since nothing is appended or checked.
void Put32(std::vector<std::uint8_t>& v, std::size_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i)
        v[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

std::vector<std::uint8_t> SavedBytes(const TBitmap& b) {
    TMemoryStream s;
    b.SaveToStream(s);
    return Bytes(s);
}

void LoadBytes(TBitmap& b, const std::vector<std::uint8_t>& bytes) {
    TMemoryStream s;
    s.Write(bytes.data(), bytes.size());
    // Writing leaves the position behind the last byte, so without this rewind the load would find
    // nothing to read.
    s.SetPosition(0);
    b.LoadFromStream(s);
}

} // namespace

TEST(TBitmap, StridesAndBottomUpRows) {
    const struct {
        TPixelFormat format;
        int width, stride;
    } cases[] = {{pf24bit, 1, 4}, {pf24bit, 2, 8}, {pf24bit, 3, 12}, {pf24bit, 5, 16},
                 {pf8bit, 1, 4},  {pf8bit, 4, 4},  {pf8bit, 5, 8},   {pf32bit, 3, 12},
                 {pfDevice, 3, 12}};
    // A stride is the row's byte count rounded up to a multiple of 4. Five 24-bit pixels need 15
    // bytes and get 16; five 8-bit pixels need 5 and get 8. pfDevice takes 12 bytes for three
    // pixels, the same as pf32bit.
    for (const auto& c : cases) {
        TBitmap b;
        b.SetPixelFormat(c.format);
        b.SetSize(c.width, 3);
        EXPECT_EQ(b.Stride(), c.stride) << c.format << " " << c.width;
        // The last row starts the buffer; row r lies (h-1-r) strides above it.
        const auto* last = static_cast<std::uint8_t*>(b.ScanLine(2));
        EXPECT_EQ(static_cast<std::uint8_t*>(b.ScanLine(0)), last + 2 * c.stride);
    }
    TBitmap b;
    b.SetSize(2, 2);
    // With a height of 2 the valid rows are 0 and 1, so 2 and -1 are the nearest misses on either
    // side.
    EXPECT_THROW(b.ScanLine(2), EInvalidGraphicOperation);
    EXPECT_THROW(b.ScanLine(-1), EInvalidGraphicOperation);
}

TEST(TBitmap, PixelLayoutIsBlueGreenRed) {
    TBitmap b;
    b.SetPixelFormat(pf24bit);
    b.SetSize(2, 2);
    b.SetPixel(1, 0, RGB(10, 20, 30));
    const auto* row = static_cast<std::uint8_t*>(b.ScanLine(0));
    // Pixel 1 of a 24-bit row starts at byte 3, and its bytes run blue, green, red, so the red
    // value 10 comes last.
    EXPECT_EQ(row[3], 30);
    EXPECT_EQ(row[4], 20);
    EXPECT_EQ(row[5], 10);
    EXPECT_EQ(b.GetPixel(1, 0), RGB(10, 20, 30));
    EXPECT_EQ(b.GetPixel(0, 1), clWhite) << "new pixels are white";
}

TEST(TBitmap, ResizeAndFormatChangeKeepThePicture) {
    TBitmap b;
    Paint(b, pf24bit, 5, 4);
    const TColor corner = b.GetPixel(2, 1);
    // Widening adds columns on the right and lowering the height drops rows at the bottom, so (2,
    // 1) must still hold RGB(40, 30, 21). Since rows are stored bottom-up, this only works if a
    // height change keeps rows by their distance from the top. Column 6 is new and therefore
    // white.
    b.SetWidth(7);
    b.SetHeight(3);
    EXPECT_EQ(b.GetPixel(2, 1), corner);
    EXPECT_EQ(b.GetPixel(6, 0), clWhite);
    b.SetPixelFormat(pf32bit);
    EXPECT_EQ(b.GetPixel(2, 1), corner);
    b.SetPixelFormat(pf24bit);
    EXPECT_EQ(b.GetPixel(2, 1), corner);
    // An empty bitmap still remembers its other dimension.
    b.SetHeight(0);
    EXPECT_TRUE(b.Empty());
    EXPECT_EQ(b.Width(), 7);
    // The first size has one side that is too long. The second would need 30000 * 3 * 30000 = 2.7
    // billion bytes at 24 bits, more than a signed 32-bit count can hold.
    EXPECT_THROW(b.SetSize(40000, 1), EInvalidGraphic);
    EXPECT_THROW(b.SetSize(30000, 30000), EInvalidGraphic);
}

TEST(TBitmap, FileRoundTripKeepsPaddingAndPalette) {
    // 24-bit, width 5: one padding byte per row, filled with a marker that must survive.
    TBitmap wide;
    Paint(wide, pf24bit, 5, 3);
    // Five pixels fill bytes 0 to 14, so byte 15 is the padding. The marker differs per row (0xA0,
    // 0xA1, 0xA2), which also reveals swapped rows.
    for (int r = 0; r < 3; ++r)
        static_cast<std::uint8_t*>(wide.ScanLine(r))[15] = static_cast<std::uint8_t>(0xA0 + r);
    const auto saved = SavedBytes(wide);
    TBitmap back;
    LoadBytes(back, saved);
    EXPECT_EQ(back.PixelFormat(), pf24bit);
    EXPECT_EQ(back.HandleType(), bmDIB);
    // Saving the loaded bitmap again and comparing whole files covers the headers as well as the
    // pixels.
    EXPECT_EQ(SavedBytes(back), saved);
    EXPECT_EQ(static_cast<std::uint8_t*>(back.ScanLine(1))[15], 0xA1);

    // 8-bit with a palette of its own.
    TBitmap indexed;
    // Sixteen entries rather than 256, so the round trip must also keep the length of the palette.
    // Entry 7 is red 112, green 248, blue 7, the colour expected after loading.
    std::vector<TPaletteEntry> palette;
    for (int i = 0; i < 16; ++i)
        palette.push_back({std::uint8_t(i * 16), std::uint8_t(255 - i), std::uint8_t(i), 0});
    indexed.SetPalette(palette);
    indexed.SetPixelFormat(pf8bit);
    indexed.SetSize(3, 2);
    // Stores a palette index directly: in an 8-bit row byte 1 is pixel 1.
    static_cast<std::uint8_t*>(indexed.ScanLine(0))[1] = 7;
    const auto savedIndexed = SavedBytes(indexed);
    TBitmap backIndexed;
    LoadBytes(backIndexed, savedIndexed);
    EXPECT_EQ(backIndexed.PixelFormat(), pf8bit);
    EXPECT_EQ(backIndexed.Palette(), palette);
    EXPECT_EQ(backIndexed.GetPixel(1, 0), RGB(7 * 16, 255 - 7, 7));
    EXPECT_EQ(SavedBytes(backIndexed), savedIndexed);
}

TEST(TBitmap, SaveToFileAndLoadFromFile) {
    TBitmap b;
    Paint(b, pf32bit, 4, 4);
    const AnsiString file = AnsiString(testing::TempDir()) + "roundtrip.xbi";
    b.SaveToFile(file);
    TBitmap back;
    back.LoadFromFile(file);
    EXPECT_EQ(back.PixelFormat(), pf32bit);
    EXPECT_EQ(back.GetPixel(3, 2), b.GetPixel(3, 2));
    // A file that can't be opened raises a different exception from one whose content is bad.
    EXPECT_THROW(back.LoadFromFile("no/such/file.xbi"), EFOpenError);
}

TEST(TBitmap, TopDownFilesAreStoredBottomUp) {
    TBitmap b;
    Paint(b, pf24bit, 2, 3);
    auto bytes = SavedBytes(b);
    // Reverse the rows and negate the height: the same picture, stored top-down.
    const std::size_t stride = 8, at = 54;
    std::vector<std::uint8_t> flipped(bytes.begin(), bytes.begin() + at);
    for (int r = 2; r >= 0; --r)
        flipped.insert(flipped.end(), bytes.begin() + at + r * stride, bytes.begin() + at + (r + 1) * stride);
    // Offset 22 holds the height as a signed number, and a negative one marks the rows as stored
    // top first.
    Put32(flipped, 22, static_cast<std::uint32_t>(-3));
    TBitmap back;
    LoadBytes(back, flipped);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 2; ++x)
            EXPECT_EQ(back.GetPixel(x, y), b.GetPixel(x, y));
}

TEST(TBitmap, BrokenFilesAreRejectedAndLeaveThePicture) {
    TBitmap good;
    Paint(good, pf8bit, 5, 4);
    const auto valid = SavedBytes(good);
    using Bytes = std::vector<std::uint8_t>;
    struct Case {
        const char* what;
        Bytes bytes;
    };
    // Takes a fresh copy of the valid file and changes four bytes at one place, so that the rest
    // of the file gives no other cause for rejection.
    auto with = [&](std::size_t at, std::uint32_t value) {
        Bytes b = valid;
        Put32(b, at, value);
        return b;
    };
    // The patched offsets are 0 signature, 10 start of the pixels, 14 info header size, 18 width,
    // 22 height, 30 compression and 46 number of palette colours. Cutting at 60 bytes leaves 6
    // bytes of palette after the 54 of headers, one and a half entries.
    const Case cases[] = {
        {"empty", {}},
        {"shorter than the headers", Bytes(valid.begin(), valid.begin() + 30)},
        {"no signature", with(0, 0x4D41)},
        {"truncated pixels", Bytes(valid.begin(), valid.end() - 1)},
        {"truncated palette", Bytes(valid.begin(), valid.begin() + 60)},
        {"zero width", with(18, 0)},
        {"negative width", with(18, 0xFFFFFFF0)},
        {"zero height", with(22, 0)},
        {"huge height", with(22, 0x7FFFFFFF)},
        {"huge picture", [&] { Bytes b = with(18, 30000); Put32(b, 22, 30000); return b; }()},
        {"pixel offset beyond the end", with(10, 0xFFFFFFF0)},
        {"pixel offset inside the header", with(10, 4)},
        {"palette too large", with(46, 100000)},
        {"compressed", with(30, 1)},
        {"unknown header size", with(14, 20)},
    };
    // The target is 2 wide and 24-bit while the valid file is 5 wide and 8-bit, so a load that
    // changed the bitmap before failing would show in either check.
    for (const Case& c : cases) {
        TBitmap b;
        Paint(b, pf24bit, 2, 2);
        EXPECT_THROW(LoadBytes(b, c.bytes), EInvalidGraphic) << c.what;
        EXPECT_EQ(b.Width(), 2) << c.what;
        EXPECT_EQ(b.PixelFormat(), pf24bit) << c.what;
    }
}

TEST(TBitmap, TransparentColourAutoAndFixed) {
    TBitmap b;
    Paint(b, pf24bit, 3, 3);
    EXPECT_EQ(b.TransparentColor(), b.GetPixel(0, 2)) << "auto: the bottom-left pixel";
    // Setting a colour also switches the mode to tmFixed, so the bottom-left pixel no longer
    // decides. Assign must carry the flag, the colour and the pixels to the copy.
    b.SetTransparentColor(clWhite);
    EXPECT_EQ(b.TransparentMode, tmFixed);
    EXPECT_EQ(b.TransparentColor(), clWhite);
    TBitmap copy;
    b.Transparent = true;
    copy.Assign(&b);
    EXPECT_TRUE(copy.Transparent);
    EXPECT_EQ(copy.TransparentColor(), clWhite);
    EXPECT_EQ(copy.GetPixel(1, 1), b.GetPixel(1, 1));
}
