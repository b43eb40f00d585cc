/*
 * Checks the code that recovers a colour picture and an opacity mask from one picture drawn on
 * black and on white, and that blends the result over a background. The path runs from files or
 * bitmaps through LoadPair or SetPair to ExtractAlpha, then through ComposeOver, BlendInto or
 * DrawBlended to the result. The helpers build bitmaps in memory and read them byte by byte.
 * Expected values are worked out by hand or come from a plain reference version of the rule.
 * Random data uses fixed seeds, so a failing run can be repeated exactly.
 */
#include "CTransBitmap.h"
#include "LoadCorrectBitmap.h"

#include "Exception.h"
#include "TBitmap.h"
#include "TCanvas.h"
#include "TMemoryStream.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;
using Px = std::array<std::uint8_t, 3>; // blue, green, red

// Makes a device-independent bitmap, whose rows can be reached through ScanLine. A zero width is
// allowed and is used for the empty picture test.
std::unique_ptr<TBitmap> MakeBitmap(TPixelFormat format, int width, int height) {
    auto bitmap = std::make_unique<TBitmap>();
    bitmap->SetPixelFormat(format);
    bitmap->SetSize(width, height);
    bitmap->SetHandleType(bmDIB);
    return bitmap;
}

// The step follows the bitmap's own pixel size, so the same helper serves 8, 24 and 32 bits.
// Coordinates are not checked; the caller keeps them inside the bitmap.
std::uint8_t* At(TBitmap& bitmap, int x, int y) {
    return static_cast<std::uint8_t*>(bitmap.ScanLine(y)) +
           static_cast<std::size_t>(x) * bitmap.BytesPerPixel();
}

// Writes three bytes, blue first. On a 32-bit bitmap the fourth byte keeps its value, and on an
// 8-bit one this would run into the neighbouring pixels.
void Put(TBitmap& bitmap, int x, int y, Px p) {
    std::uint8_t* q = At(bitmap, x, y);
    q[0] = p[0];
    q[1] = p[1];
    q[2] = p[2];
}

Px Get(TBitmap& bitmap, int x, int y) {
    const std::uint8_t* q = At(bitmap, x, y);
    return {q[0], q[1], q[2]};
}

void Fill(TBitmap& bitmap, Px p) {
    for (int y = 0; y < bitmap.Height(); ++y)
        for (int x = 0; x < bitmap.Width(); ++x)
            Put(bitmap, x, y, p);
}

// An 8-bit mask filled with one value.
std::unique_ptr<TBitmap> MakeMask(int width, int height, std::uint8_t value) {
    // Goes through At with one byte per pixel, so the row padding is not set.
    auto mask = MakeBitmap(pf8bit, width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            *At(*mask, x, y) = value;
    return mask;
}

// Every stored byte, row padding included.
Bytes Dump(const TBitmap& bitmap) {
    // Taking the whole stride lets a comparison catch a write past the last pixel of a row, and
    // also a change to the unused byte of 32-bit pixels.
    Bytes bytes;
    for (int y = 0; y < bitmap.Height(); ++y) {
        const auto* row = static_cast<const std::uint8_t*>(bitmap.ScanLine(y));
        bytes.insert(bytes.end(), row, row + bitmap.Stride());
    }
    return bytes;
}

// Fills up to the stride, padding included, so a stray write there is very likely to change a byte
// that Dump compares.
void FillRandom(TBitmap& bitmap, std::mt19937& rng) {
    for (int y = 0; y < bitmap.Height(); ++y) {
        auto* row = static_cast<std::uint8_t*>(bitmap.ScanLine(y));
        for (int i = 0; i < bitmap.Stride(); ++i)
            row[i] = static_cast<std::uint8_t>(rng());
    }
}

// Mask bytes as pictures have them: mostly fully transparent or opaque, some in between.
void FillRandomMask(TBitmap& mask, std::mt19937& rng) {
    // Random bytes go in first and the picks then overwrite the first byte of a pixel. In 24-bit
    // and 32-bit masks the other bytes stay random, which would expose code that reads the wrong
    // one.
    FillRandom(mask, rng);
    for (int y = 0; y < mask.Height(); ++y) {
        auto* row = static_cast<std::uint8_t*>(mask.ScanLine(y));
        for (int i = 0; i < mask.Stride(); i += mask.BytesPerPixel()) {
            // Of five equally likely picks two give 0, two give 255 and one keeps the random
            // value, so about 40, 40 and 20 percent.
            const unsigned pick = rng() % 5;
            if (pick < 2)
                row[i] = 0;
            else if (pick < 4)
                row[i] = 255;
        }
    }
}

// The blending tests change a bitmap and compare it with such a copy, so the copy has to keep the
// old bytes.
std::unique_ptr<TBitmap> Copy(const TBitmap& bitmap) {
    auto copy = std::make_unique<TBitmap>();
    copy->Assign(&bitmap);
    return copy;
}

std::string TempPath(const std::string& name) {
    return testing::TempDir() + "CTransBitmapTest_" + name;
}

// Writes the bytes as they are, without making sure that they form a bitmap. The broken-file cases
// depend on this, including the one with no bytes at all.
void WriteFile(const std::string& path, const Bytes& bytes) {
    TMemoryStream stream;
    stream.Write(bytes.data(), bytes.size());
    stream.SaveToFile(path.c_str());
}

// Gives the bytes that saving the bitmap would put in a file, so a test can damage single header
// fields before writing them.
Bytes FileImage(const TBitmap& bitmap) {
    TMemoryStream stream;
    bitmap.SaveToStream(stream);
    return Bytes(stream.Memory(), stream.Memory() + stream.Size());
}

// Stores the lowest byte first, as bitmap headers do: 48 becomes 48, 0, 0, 0. The checked access
// throws if the field would reach past the end.
void Set32(Bytes& bytes, std::size_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i)
        bytes.at(at + i) = static_cast<std::uint8_t>(value >> (8 * i));
}

// ---------------------------------------------------------------------------------------------

TEST(ETransBitmapTest, EveryCodeHasItsText) {
    // The index in this table is the error code. Codes 0 and 19 lie just outside the named ones
    // and share the text for unknown errors. The colon after "Błąd" appears in 0 to 5 and 19 but
    // not in 6 to 18, and the comparison is exact.
    const char* expected[] = {
        "CTransBitmap, Błąd: NIEZNANY!",        "CTransBitmap, Błąd: berrUnknown",
        "CTransBitmap, Błąd: berrFileOpen",     "CTransBitmap, Błąd: berrFileCreate",
        "CTransBitmap, Błąd: berrBroken",       "CTransBitmap, Błąd: berrUnknownType",
        "CTransBitmap, Błąd berrLoad",          "CTransBitmap, Błąd berrSave",
        "CTransBitmap, Błąd berrSize",          "CTransBitmap, Błąd berrRead",
        "CTransBitmap, Błąd berrWrite",         "CTransBitmap, Błąd berrClose",
        "CTransBitmap, Błąd berrWidth",         "CTransBitmap, Błąd berrHeight",
        "CTransBitmap, Błąd berrFormat",        "CTransBitmap, Błąd berrEmpty",
        "CTransBitmap, Błąd berrBadIndex",      "CTransBitmap, Błąd berrPixelFormat",
        "CTransBitmap, Błąd berrDifferentType", "CTransBitmap, Błąd: NIEZNANY!",
    };
    for (int code = 0; code <= 19; ++code)
        EXPECT_EQ(ETransBitmap::ErrorText(code).str(), expected[code]) << "code " << code;
    // Values far outside the table, negative ones included, must give the fallback text and not
    // index past the end.
    EXPECT_EQ(ETransBitmap::ErrorText(255).str(), "CTransBitmap, Błąd: NIEZNANY!");
    EXPECT_EQ(ETransBitmap::ErrorText(-1).str(), "CTransBitmap, Błąd: NIEZNANY!");
}

TEST(ETransBitmapTest, ConstructorsSetCodeAndMessage) {
    const ETransBitmap withFile(berrLoad, "Data\\Res\\t1_B.xbi");
    EXPECT_EQ(withFile.code, berrLoad);
    EXPECT_EQ(withFile.Message.str(), "CTransBitmap, Błąd berrLoad, Plik: Data\\Res\\t1_B.xbi");
    EXPECT_STREQ(withFile.what(), "CTransBitmap, Błąd berrLoad, Plik: Data\\Res\\t1_B.xbi");

    // An empty file name is treated like none, so the message does not end in a bare "Plik:".
    const ETransBitmap emptyName(berrSize, "");
    EXPECT_EQ(emptyName.Message.str(), "CTransBitmap, Błąd berrSize");

    const ETransBitmap codeOnly(berrPixelFormat);
    EXPECT_EQ(codeOnly.code, berrPixelFormat);
    EXPECT_EQ(codeOnly.Message.str(), "CTransBitmap, Błąd berrPixelFormat");

    // Binding to the base class shows that a handler for general exceptions sees the same message.
    const Exception& base = codeOnly; // caught as any exception of the class library
    EXPECT_EQ(base.Message.str(), "CTransBitmap, Błąd berrPixelFormat");
}

// ---------------------------------------------------------------------------------------------

TEST(TransBitmapExtractAlphaTest, IdenticalPairIsOpaqueWithThePictureAsColour) {
    std::mt19937 rng(7);
    auto onBlack = MakeBitmap(pf24bit, 3, 2);
    FillRandom(*onBlack, rng);
    auto onWhite = Copy(*onBlack);
    // The outputs start with another format and size, so the checks below prove that ExtractAlpha
    // sets both up itself.
    auto colour = MakeBitmap(pf32bit, 9, 9); // whatever the outputs were before
    TBitmap mask;

    ASSERT_TRUE(ExtractAlpha(onBlack.get(), onWhite.get(), colour.get(), &mask));
    EXPECT_EQ(colour->PixelFormat(), pf24bit);
    EXPECT_EQ(colour->HandleType(), bmDIB);
    EXPECT_EQ(mask.PixelFormat(), pf8bit);
    EXPECT_EQ(mask.HandleType(), bmDIB);
    EXPECT_EQ(mask.Palette(), GreyPaletteEntries());
    ASSERT_EQ(colour->Width(), 3);
    ASSERT_EQ(colour->Height(), 2);
    ASSERT_EQ(mask.Width(), 3);
    ASSERT_EQ(mask.Height(), 2);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) {
            // With no difference between the two pictures the background does not show through, so
            // the mask is 255 and the colour needs no scaling.
            EXPECT_EQ(Get(*colour, x, y), Get(*onBlack, x, y)) << x << "," << y;
            EXPECT_EQ(*At(mask, x, y), 255) << x << "," << y;
        }
}

TEST(TransBitmapExtractAlphaTest, PixelRules) {
    struct Case {
        Px onBlack, onWhite;
        std::uint8_t alpha;
        Px colour;
    };
    // The value d is 255 + blue on black − blue on white, and the mask is d capped at 255. The
    // colour is the on-black pixel times 255 / d, cut to a whole number and capped at 255. For the
    // third case d = 255 + 64 − 191 = 128, so 64 gives 127, 32 gives 63, and 200 would give 398
    // and stops at 255. For the fourth d = 355, and 200 × 255 / 355 gives 143.
    const Case cases[] = {
        // Black on black and white on white: the background alone.
        {{0, 0, 0}, {255, 255, 255}, 0, {0, 0, 0}},
        // d = 0 gives a black colour whatever the other bytes hold.
        {{0, 10, 20}, {255, 30, 40}, 0, {0, 0, 0}},
        // d = 128: half covered; the colour is scaled by 255 / 128 and capped at 255.
        {{64, 32, 200}, {191, 40, 250}, 128, {127, 63, 255}},
        // Blue brighter on black than on white: d = 355, opaque, the colour divided by d.
        {{200, 100, 50}, {100, 90, 80}, 255, {143, 71, 35}},
        // Only the red byte differs: d = 255, the colour is the on-black pixel.
        {{10, 20, 30}, {10, 20, 31}, 255, {10, 20, 30}},
    };
    const int n = static_cast<int>(std::size(cases));
    // All cases share one row, so a pixel whose result leaked into its neighbour would show too.
    auto onBlack = MakeBitmap(pf24bit, n, 1);
    auto onWhite = MakeBitmap(pf24bit, n, 1);
    for (int i = 0; i < n; ++i) {
        Put(*onBlack, i, 0, cases[i].onBlack);
        Put(*onWhite, i, 0, cases[i].onWhite);
    }
    TBitmap colour, mask;
    ASSERT_TRUE(ExtractAlpha(onBlack.get(), onWhite.get(), &colour, &mask));
    for (int i = 0; i < n; ++i) {
        EXPECT_EQ(*At(mask, i, 0), cases[i].alpha) << "case " << i;
        EXPECT_EQ(Get(colour, i, 0), cases[i].colour) << "case " << i;
    }
}

TEST(TransBitmapExtractAlphaTest, UnsuitableInputsChangeNothing) {
    auto picture = MakeBitmap(pf24bit, 2, 2);
    auto wider = MakeBitmap(pf24bit, 3, 2);
    auto taller = MakeBitmap(pf24bit, 2, 3);
    auto deep = MakeBitmap(pf32bit, 2, 2);
    auto paletted = MakeBitmap(pf8bit, 2, 2);
    // The two outputs have formats and sizes that a successful call would replace, so any early
    // change is visible even though the function returns false.
    auto colour = MakeBitmap(pf32bit, 5, 1);
    auto mask = MakeBitmap(pf24bit, 1, 5);
    struct Case {
        const char* what;
        TBitmap *onBlack, *onWhite, *colourOut, *maskOut;
    };
    // Only a pair of 24-bit pictures of equal size with two separate outputs is accepted. One
    // bitmap for both outputs is refused, since it cannot hold a 24-bit colour picture and an
    // 8-bit mask at once.
    const Case cases[] = {
        {"wider on white", picture.get(), wider.get(), colour.get(), mask.get()},
        {"taller on black", taller.get(), picture.get(), colour.get(), mask.get()},
        {"32-bit on black", deep.get(), picture.get(), colour.get(), mask.get()},
        {"8-bit on white", picture.get(), paletted.get(), colour.get(), mask.get()},
        {"no on-black picture", nullptr, picture.get(), colour.get(), mask.get()},
        {"no mask", picture.get(), picture.get(), colour.get(), nullptr},
        {"one bitmap for both outputs", picture.get(), picture.get(), colour.get(), colour.get()},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(ExtractAlpha(c.onBlack, c.onWhite, c.colourOut, c.maskOut)) << c.what;
        EXPECT_EQ(colour->PixelFormat(), pf32bit) << c.what;
        EXPECT_EQ(colour->Width(), 5) << c.what;
        EXPECT_EQ(mask->PixelFormat(), pf24bit) << c.what;
        EXPECT_EQ(mask->Height(), 5) << c.what;
    }
}

TEST(TransBitmapExtractAlphaTest, EmptyPictureGivesEmptyOutputs) {
    // A picture with no columns is not an error. The outputs lose their old 4 × 4 size and take
    // over 0 × 3, with the mask still in its 8-bit format.
    auto onBlack = MakeBitmap(pf24bit, 0, 3);
    auto onWhite = MakeBitmap(pf24bit, 0, 3);
    auto colour = MakeBitmap(pf24bit, 4, 4);
    auto mask = MakeBitmap(pf8bit, 4, 4);
    ASSERT_TRUE(ExtractAlpha(onBlack.get(), onWhite.get(), colour.get(), mask.get()));
    EXPECT_EQ(colour->Width(), 0);
    EXPECT_EQ(colour->Height(), 3);
    EXPECT_EQ(mask->Width(), 0);
    EXPECT_EQ(mask->PixelFormat(), pf8bit);
}

// ---------------------------------------------------------------------------------------------

// Each case fills a whole row (wide enough for the vector blocks of the full-opacity path and a
// remainder) with one background byte, one colour byte and one mask value.
TEST(TransBitmapBlendRuleTest, ResultBytes) {
    struct Case {
        int opacity;
        std::uint8_t m, b, c, expected;
    };
    // The step is (|c − b| × k) >> 8, added or subtracted towards the colour. At full opacity k =
    // m + 1, except that mask 0 and 255 give background and colour unchanged. Below it k = ((m ×
    // (opacity + 1)) >> 8) + 1. For opacity 64 and mask 200, 200 × 65 >> 8 is 50, so k = 51; the
    // step is 200 × 51 >> 8 = 39, giving 79 upwards and 201 downwards.
    const Case cases[] = {
        {255, 128, 0, 255, 128},  // k = 129
        {255, 128, 255, 0, 127},  // rounds towards the background
        {255, 0, 77, 200, 77},    // fully transparent
        {255, 255, 77, 200, 200}, // fully opaque
        {255, 1, 0, 255, 1},      // k = 2
        {255, 254, 255, 0, 1},    // k = 255 stops one short of the colour
        {254, 255, 0, 255, 254},  // below full opacity the colour is never reached
        {128, 255, 0, 200, 100},  // k = ((255 * 129) >> 8) + 1 = 129
        {128, 1, 10, 250, 10},    // k = 1 keeps the background
        {64, 200, 40, 240, 79},   // k = 51
        {64, 200, 240, 40, 201},  // the same step downwards
        {0, 255, 10, 250, 10},    // opacity 0: the background
        {-5, 255, 10, 250, 10},   // as 0
        {300, 128, 0, 255, 128},  // as 255
    };
    // 35 leaves three pixels over after blocks of 4, 8, 16 or 32, so the code for the remainder
    // runs as well.
    constexpr int kWidth = 35;
    for (const Case& t : cases) {
        SCOPED_TRACE("opacity " + std::to_string(t.opacity) + " mask " + std::to_string(t.m) +
                     " b " + std::to_string(t.b) + " c " + std::to_string(t.c));
        auto colour = MakeBitmap(pf24bit, kWidth, 1);
        Fill(*colour, {t.c, t.c, t.c});
        auto mask = MakeMask(kWidth, 1, t.m);
        auto background = MakeBitmap(pf24bit, kWidth, 1);
        Fill(*background, {t.b, t.b, t.b});
        const Px want{t.expected, t.expected, t.expected};

        // This bitmap is not filled, because the blend covers it completely and takes its
        // background from the other one.
        auto dest = MakeBitmap(pf24bit, kWidth, 1);
        BlendInto(dest.get(), 0, 0, colour.get(), mask.get(), Rect(0, 0, kWidth, 1),
                  background.get(), 0, 0, t.opacity);
        // The same input goes through both entry points, so the two cannot drift apart in their
        // rounding. A new object for each case means that no earlier work bitmap can supply the
        // expected bytes.
        CTransBitmap picture;
        picture.ComposeOver(colour.get(), mask.get(), background.get(), 0, 0, t.opacity);
        ASSERT_NE(picture.work, nullptr);
        for (int x = 0; x < kWidth; ++x) {
            ASSERT_EQ(Get(*dest, x, 0), want) << "BlendInto, pixel " << x;
            ASSERT_EQ(Get(*picture.work, x, 0), want) << "ComposeOver, pixel " << x;
        }
    }
}

// A 3 x 2 picture blended in place over a plain background; the expected bytes were worked out
// by hand from the rule, channel by channel.
TEST(TransBitmapBlendIntoTest, GoldenPictureInPlace) {
    // The six colours go up, down and nowhere from the background within single pixels, so a
    // branch chosen per pixel instead of per channel would fail.
    const Px colours[6] = {{200, 0, 255},   {1, 2, 3}, {110, 28, 50},
                           {255, 255, 255}, {0, 0, 0}, {10, 129, 0}};
    const std::uint8_t masks[6] = {0, 255, 128, 64, 1, 200};
    const Px background{10, 128, 250};
    struct Case {
        int opacity;
        Px expected[6];
    };
    // For the third pixel the mask is 128. At opacity 255 k = 129, and blue goes from 10 to 110 by
    // 100 × 129 >> 8 = 50, giving 60. At opacity 128 k = (128 × 129 >> 8) + 1 = 65, so the step is
    // 25 and blue becomes 35.
    const Case cases[] = {
        {255,
         {{10, 128, 250}, {1, 2, 3}, {60, 78, 150}, {72, 160, 251}, {10, 127, 249}, {10, 128, 54}}},
        {128,
         {{10, 128, 250},
          {6, 65, 126},
          {35, 103, 200},
          {41, 144, 250},
          {10, 128, 250},
          {10, 128, 152}}},
    };
    auto colour = MakeBitmap(pf24bit, 3, 2);
    auto mask = MakeMask(3, 2, 0);
    for (int i = 0; i < 6; ++i) {
        Put(*colour, i % 3, i / 3, colours[i]);
        *At(*mask, i % 3, i / 3) = masks[i];
    }
    for (const Case& t : cases) {
        auto dest = MakeBitmap(pf24bit, 3, 2);
        // Filled again for each opacity, because the blend overwrites the background it reads.
        Fill(*dest, background);
        // Here dest is also the background at the same coordinates, so each pixel has to be read
        // before it is written.
        BlendInto(dest.get(), 0, 0, colour.get(), mask.get(), Rect(0, 0, 3, 2), dest.get(), 0, 0,
                  t.opacity);
        for (int i = 0; i < 6; ++i)
            EXPECT_EQ(Get(*dest, i % 3, i / 3), t.expected[i])
                << "opacity " << t.opacity << ", pixel " << i;
    }
}

// Maps of a 4 x 3 dest after blending an opaque 3 x 3 picture whose pixels are named a to i
// (row by row); "." is a dest pixel left alone.
TEST(TransBitmapBlendIntoTest, WritesOnlyThePixelsInsideAllBounds) {
    struct Case {
        const char* what;
        int x, y;
        TRect clip;
        int srcWidth, srcHeight, srcX, srcY; // srcWidth 0: dest itself is the background
        const char* rows[3];
    };
    const TRect all = Rect(0, 0, 3, 3);
    // In the first case the picture starts at (−1, −1), so its middle pixel "e" lands in the
    // corner of dest. Reading the background from srcX −1 means that picture column j needs
    // background column j − 1. Column 0 has none and is left out, which gives ".bc.". With srcY 2
    // only picture row 0 finds a background row among the three.
    const Case cases[] = {
        {"left of and above dest", -1, -1, all, 0, 0, 0, 0, {"ef..", "hi..", "...."}},
        {"past the right and bottom", 2, 1, all, 0, 0, 0, 0, {"....", "..ab", "..de"}},
        {"clip to the middle column", 0, 0, Rect(1, 0, 2, 2), 0, 0, 0, 0, {".b..", ".e..", "...."}},
        {"clip past the picture", 0, 0, Rect(-5, -5, 99, 99), 0, 0, 0, 0, {"abc.", "def.", "ghi."}},
        {"empty clip", 0, 0, Rect(2, 2, 2, 3), 0, 0, 0, 0, {"....", "....", "...."}},
        {"small background", 1, 0, all, 2, 2, 0, 0, {".ab.", ".de.", "...."}},
        {"background read from the left of it", 0, 0, all, 4, 3, -1, 0, {".bc.", ".ef.", ".hi."}},
        {"background offset down", 0, 0, all, 4, 3, 0, 2, {"abc.", "....", "...."}},
    };
    auto colour = MakeBitmap(pf24bit, 3, 3);
    for (int i = 0; i < 9; ++i)
        Put(*colour, i % 3, i / 3, {static_cast<std::uint8_t>('a' + i), 0, 0});
    auto mask = MakeMask(3, 3, 255);
    {
        for (const Case& t : cases) {
            auto dest = MakeBitmap(pf24bit, 4, 3);
            Fill(*dest, {'.', 0, 0});
            // A separate background is left unfilled. Mask and opacity are both 255, so the result
            // is the colour whatever the background holds; only its bounds matter here.
            std::unique_ptr<TBitmap> separate;
            TBitmap* src = dest.get();
            // When dest is its own background, the reading position must equal the drawing
            // position for an in-place blend.
            int srcX = t.x, srcY = t.y;
            if (t.srcWidth > 0) {
                separate = MakeBitmap(pf24bit, t.srcWidth, t.srcHeight);
                src = separate.get();
                srcX = t.srcX;
                srcY = t.srcY;
            }
            BlendInto(dest.get(), t.x, t.y, colour.get(), mask.get(), t.clip, src, srcX, srcY, 255);
            for (int y = 0; y < 3; ++y) {
                std::string row;
                for (int x = 0; x < 4; ++x)
                    row += static_cast<char>(Get(*dest, x, y)[0]);
                EXPECT_EQ(row, t.rows[y])
                    << t.what << ", row " << y;
            }
        }
    }
}

// The blend rule for one byte, written out case by case as the rule states it, apart from the
// code under test.
std::uint8_t ReferenceBlend(unsigned b, unsigned c, unsigned m, int opacity) {
    // Opacities outside the range count as the nearest end: −5 as 0 and 300 as 255.
    opacity = std::clamp(opacity, 0, 255);
    unsigned k;
    if (opacity == 0)
        return static_cast<std::uint8_t>(b);
    if (opacity == 255) {
        if (m == 0)
            return static_cast<std::uint8_t>(b);
        if (m == 255)
            return static_cast<std::uint8_t>(c);
        // Adding one makes up for dividing by 256. Mask 255 has returned above, so k stays between
        // 2 and 255 here.
        k = m + 1;
    } else {
        // With opacity 128 and mask 255 this is (255 × 129 >> 8) + 1 = 129. A product below 256
        // gives k = 1, which counts as fully transparent.
        k = ((m * static_cast<unsigned>(opacity + 1)) >> 8) + 1;
        if (k == 1)
            return static_cast<std::uint8_t>(b);
    }
    // The operands are unsigned, so the smaller is always taken from the larger. As the shift cuts
    // the fraction in both directions, the result stays on the background's side.
    if (b < c)
        return static_cast<std::uint8_t>(b + (((c - b) * k) >> 8));
    return static_cast<std::uint8_t>(b - (((b - c) * k) >> 8));
}

// What BlendInto must leave in dest, pixel by pixel from the bounds and the rule: background
// pixels come from before, a copy of src taken before the call.
void ReferenceBlendInto(TBitmap& dest, int x, int y, TBitmap& colour, TBitmap& mask,
                        const TRect& clip, TBitmap& before, int srcX, int srcY, int opacity) {
    // These bounds are in picture coordinates. Column j is used only if j, x + j and srcX + j all
    // lie inside their bitmaps and j lies inside the clip. With x = −1 the first usable column is
    // 1. If left reaches right, the loops below do nothing.
    const int left = std::max({0, -x, -srcX, clip.left});
    const int right =
        std::min({colour.Width(), dest.Width() - x, before.Width() - srcX, clip.right});
    const int top = std::max({0, -y, -srcY, clip.top});
    const int bottom =
        std::min({colour.Height(), dest.Height() - y, before.Height() - srcY, clip.bottom});
    for (int i = top; i < bottom; ++i)
        for (int j = left; j < right; ++j) {
            const std::uint8_t* b = At(before, srcX + j, srcY + i);
            const std::uint8_t* c = At(colour, j, i);
            // The opacity is the first byte of the mask pixel, also in 24-bit and 32-bit masks.
            const std::uint8_t m = *At(mask, j, i);
            std::uint8_t* d = At(dest, x + j, y + i);
            for (int byte = 0; byte < 3; ++byte)
                d[byte] = ReferenceBlend(b[byte], c[byte], m, opacity);
        }
}

// BlendInto's vector and block paths give the bytes of the rule for every format, width
// (whole vector blocks, remainders), opacity and placement, and touch nothing else (row padding
// and the fourth byte of 32-bit pixels included). A background that is dest itself at other
// coordinates is read as it was before the call. The masks mix random values with runs of 0
// and 255 long enough to fill whole blocks.
TEST(TransBitmapBlendIntoTest, EveryPathGivesTheBytesOfTheRule) {
    // The last two kinds use dest as its own background, once at the same place and once at
    // another. In the second case a plain left-to-right blend could read pixels it has already
    // changed.
    enum SrcKind { kSeparate24, kSeparate32, kDestInPlace, kDestShifted };
    std::mt19937 rng(2024);
    const TPixelFormat rgb[] = {pf24bit, pf32bit};
    const TPixelFormat maskFormats[] = {pf8bit, pf24bit, pf32bit};
    // The widths lie below, on and just past multiples of likely block sizes, such as 31, 32 and
    // 33, so whole blocks, remainders and rows too short for a block all occur.
    const int widths[] = {1, 3, 4, 7, 31, 32, 33, 70, 100};
    const int opacities[] = {255, 254, 200, 128, 127, 64, 2, 1, 0, -5, 300};
    int runs = 0;
    for (TPixelFormat destFormat : rgb)
        for (SrcKind srcKind : {kSeparate24, kSeparate32, kDestInPlace, kDestShifted})
            for (TPixelFormat colourFormat : rgb)
                for (TPixelFormat maskFormat : maskFormats)
                    for (int width : widths) {
                        // The height runs through 1, 2 and 3 as the cases go by. That varies it
                        // without another nested loop over the 432 combinations, each blended at
                        // 11 opacities.
                        const int height = 1 + runs % 3;
                        auto colour = MakeBitmap(colourFormat, width, height);
                        auto mask = MakeBitmap(maskFormat, width, height);
                        FillRandom(*colour, rng);
                        FillRandomMask(*mask, rng);
                        // Runs of 0 and 255 across whole blocks in some rows.
                        for (int row = 0; row < height; ++row) {
                            // Kind 0 makes a transparent run, 1 an opaque one and 2 leaves the row
                            // as it is.
                            const int kind = static_cast<int>(rng() % 3);
                            if (kind == 2)
                                continue;
                            // The start may equal the width, which makes the run empty. A start
                            // inside the row often falls within a block, so mixed blocks come up
                            // as well.
                            const int from = static_cast<int>(rng() % (width + 1));
                            for (int j = from; j < width; ++j)
                                *At(*mask, j, row) = kind == 0 ? 0 : 255;
                        }
                        // dest is two columns wider and one row taller than the picture. With
                        // positions from −1 to 1 the picture can hang over on the left and at the
                        // top, and some pixels stay outside it to show stray writes.
                        auto original = MakeBitmap(destFormat, width + 2, height + 1);
                        FillRandom(*original, rng);
                        const int x = static_cast<int>(rng() % 3) - 1;
                        const int y = static_cast<int>(rng() % 3) - 1;
                        int srcX = static_cast<int>(rng() % 3) - 1;
                        const int srcY = static_cast<int>(rng() % 3) - 1;
                        std::unique_ptr<TBitmap> separate;
                        if (srcKind == kSeparate24 || srcKind == kSeparate32) {
                            separate = MakeBitmap(srcKind == kSeparate24 ? pf24bit : pf32bit,
                                                  width + 1, height + 2);
                            FillRandom(*separate, rng);
                        } else if (srcKind == kDestInPlace) {
                            srcX = x;
                        } else if (srcX == x) {
                            // A random position equal to x could make this the in-place case
                            // again, so it is moved one column on. The largest value, 2, still
                            // fits in the width + 2 columns of dest.
                            srcX = x + 1;
                        }
                        const int fromY = srcKind == kDestInPlace ? y : srcY;
                        const TRect clip = Rect(0, 0, width, height);
                        for (int opacity : opacities) {
                            // Each opacity starts from the same original, so the result of one
                            // blend is not the input of the next.
                            auto dest = Copy(*original);
                            TBitmap* src = separate ? separate.get() : dest.get();
                            // Copied before the call because src may be dest itself. The reference
                            // reads from this copy, which sets the rule that an overlapping
                            // background counts as it was at the start.
                            auto before = Copy(*src);
                            auto expected = Copy(*original);
                            ReferenceBlendInto(*expected, x, y, *colour, *mask, clip, *before,
                                               srcX, fromY, opacity);
                            BlendInto(dest.get(), x, y, colour.get(), mask.get(), clip, src,
                                      srcX, fromY, opacity);
                            ASSERT_EQ(Dump(*dest), Dump(*expected))
                                << "opacity " << opacity << " dest " << destFormat
                                << " src kind " << srcKind << " colour " << colourFormat
                                << " mask " << maskFormat << " width " << width << " at " << x
                                << "," << y << " from " << srcX << "," << fromY;
                        }
                        ++runs;
                    }
}

TEST(TransBitmapBlendIntoTest, OpacityZeroCopiesTheBackground) {
    std::mt19937 rng(5);
    auto colour = MakeBitmap(pf24bit, 2, 2);
    auto mask = MakeMask(2, 2, 255);
    auto src = MakeBitmap(pf32bit, 3, 3);
    FillRandom(*src, rng);
    auto dest = MakeBitmap(pf24bit, 3, 3);
    Fill(*dest, {1, 2, 3});
    // The picture covers columns 1 and 2 and rows 0 and 1 of dest, and reads src from (0, 1). So
    // dest (x, y) takes src (x − 1, y + 1), across two different pixel sizes.
    BlendInto(dest.get(), 1, 0, colour.get(), mask.get(), Rect(0, 0, 2, 2), src.get(), 0, 1, 0);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x) {
            // The mask is fully opaque, so the colour would show here if opacity 0 did not take
            // precedence.
            const bool covered = x >= 1 && y < 2;
            EXPECT_EQ(Get(*dest, x, y), (covered ? Get(*src, x - 1, y + 1) : Px{1, 2, 3}))
                << x << "," << y;
        }
}

TEST(TransBitmapBlendIntoTest, UnsuitableArgumentsLeaveDestAlone) {
    auto colour = MakeBitmap(pf24bit, 2, 2);
    Fill(*colour, {9, 9, 9});
    auto mask = MakeMask(2, 2, 255);
    auto colour8 = MakeBitmap(pf8bit, 2, 2);
    auto wideMask = MakeMask(3, 2, 255);
    auto src = MakeBitmap(pf24bit, 2, 2);
    auto src8 = MakeBitmap(pf8bit, 2, 2);
    struct Case {
        const char* what;
        TBitmap *colour, *mask, *src;
    };
    // One argument is wrong in each case and the rest are usable, so a failure points to a single
    // missing check.
    const Case cases[] = {
        {"no colour", nullptr, mask.get(), src.get()},
        {"no mask", colour.get(), nullptr, src.get()},
        {"no background", colour.get(), mask.get(), nullptr},
        {"8-bit colour", colour8.get(), mask.get(), src.get()},
        {"mask of another size", colour.get(), wideMask.get(), src.get()},
        {"8-bit background", colour.get(), mask.get(), src8.get()},
    };
    for (const Case& t : cases) {
        auto dest = MakeBitmap(pf24bit, 2, 2);
        Fill(*dest, {1, 2, 3});
        // Taken after the fill, so the comparison covers the whole bitmap and not just the
        // picture's area.
        const Bytes before = Dump(*dest);
        BlendInto(dest.get(), 0, 0, t.colour, t.mask, Rect(0, 0, 2, 2), t.src, 0, 0, 255);
        EXPECT_EQ(Dump(*dest), before) << t.what;
    }
    auto dest8 = MakeBitmap(pf8bit, 2, 2);
    const Bytes before = Dump(*dest8);
    BlendInto(dest8.get(), 0, 0, colour.get(), mask.get(), Rect(0, 0, 2, 2), src.get(), 0, 0, 255);
    EXPECT_EQ(Dump(*dest8), before);
    // There is nothing to compare for a null dest; the call just has to return.
    BlendInto(nullptr, 0, 0, colour.get(), mask.get(), Rect(0, 0, 2, 2), src.get(), 0, 0, 255);
}

TEST(TransBitmapBlendIntoTest, DeviceFormatDestBecomesA24BitDib) {
    auto colour = MakeBitmap(pf24bit, 1, 1);
    Put(*colour, 0, 0, {4, 5, 6});
    auto mask = MakeMask(1, 1, 255);
    TBitmap dest; // pfDevice, bmDDB
    dest.SetSize(2, 1);
    // dest is also the background here, and its format must be converted before its rows can be
    // blended. The pixel beside the picture stays white, so the conversion keeps what the bitmap
    // showed.
    BlendInto(&dest, 1, 0, colour.get(), mask.get(), Rect(0, 0, 1, 1), &dest, 1, 0, 255);
    EXPECT_EQ(dest.PixelFormat(), pf24bit);
    EXPECT_EQ(dest.HandleType(), bmDIB);
    EXPECT_EQ(Get(dest, 1, 0), (Px{4, 5, 6}));
    EXPECT_EQ(Get(dest, 0, 0), (Px{255, 255, 255}));
}

// ---------------------------------------------------------------------------------------------

TEST(TransBitmapComposeOverTest, WritesTheOverlapAndKeepsTheRestOfWork) {
    auto colour = MakeBitmap(pf24bit, 3, 3);
    for (int i = 0; i < 9; ++i)
        Put(*colour, i % 3, i / 3, {static_cast<std::uint8_t>('a' + i), 0, 0});
    // The opaque mask first fills work with the small letters. The clear mask then lets the
    // background's capitals through, so the rows show exactly which pixels the second call wrote.
    auto opaque = MakeMask(3, 3, 255);
    auto clear = MakeMask(3, 3, 0); // the result is the background
    auto background = MakeBitmap(pf32bit, 3, 3);
    for (int i = 0; i < 9; ++i)
        Put(*background, i % 3, i / 3, {static_cast<std::uint8_t>('A' + i), 0, 0});

    struct Case {
        const char* what;
        int x, y;
        const char* rows[3];
    };
    // x and y give the background position that falls under the picture's corner. For (−1, −1),
    // work (1, 1) takes background (0, 0), which is "A". For (2, 1), work (0, 0) takes background
    // (2, 1), which is "F". Pixels without a background keep their small letter.
    const Case cases[] = {
        {"left of and above", -1, -1, {"abc", "dAB", "gDE"}},
        {"right of and below", 2, 1, {"Fbc", "Ief", "ghi"}},
        {"wholly outside", 3, 0, {"abc", "def", "ghi"}},
    };
    for (const Case& t : cases) {
        CTransBitmap picture;
        picture.ComposeOver(colour.get(), opaque.get(), background.get(), 0, 0, 255);
        // The picture keeps ownership; this copy of the pointer just serves to show that the
        // second call does not make a new bitmap.
        TBitmap* const work = picture.work;
        ASSERT_NE(work, nullptr);
        EXPECT_EQ(work->PixelFormat(), pf24bit);
        picture.ComposeOver(colour.get(), clear.get(), background.get(), t.x, t.y, 255);
        ASSERT_EQ(picture.work, work) << t.what << ": work of the right size is reused";
        for (int y = 0; y < 3; ++y) {
            std::string row;
            for (int x = 0; x < 3; ++x)
                row += static_cast<char>(Get(*work, x, y)[0]);
            EXPECT_EQ(row, t.rows[y]) << t.what << ", row " << y;
        }
    }
}

TEST(TransBitmapComposeOverTest, UnsuitableArgumentsMakeNoWork) {
    auto colour = MakeBitmap(pf24bit, 2, 2);
    auto mask = MakeMask(2, 2, 255);
    auto background8 = MakeBitmap(pf8bit, 2, 2);
    TBitmap device; // pfDevice
    device.SetSize(2, 2);
    CTransBitmap picture;
    picture.ComposeOver(colour.get(), mask.get(), background8.get(), 0, 0, 255);
    // A device-format background is refused and not converted, unlike a device-format dest in
    // BlendInto. The last check of this test confirms that the caller's bitmap was not altered.
    picture.ComposeOver(colour.get(), mask.get(), &device, 0, 0, 255);
    picture.ComposeOver(nullptr, mask.get(), colour.get(), 0, 0, 255);
    picture.ComposeOver(colour.get(), mask.get(), nullptr, 0, 0, 255);
    EXPECT_EQ(picture.work, nullptr);
    EXPECT_EQ(device.PixelFormat(), pfDevice);
}

TEST(TransBitmapDrawBlendedTest, BlendsOntoTheCanvasAndDropsWork) {
    auto onBlack = MakeBitmap(pf24bit, 2, 1);
    auto onWhite = MakeBitmap(pf24bit, 2, 1);
    Put(*onBlack, 0, 0, {0, 0, 200}); // opaque red-ish: same on both
    Put(*onWhite, 0, 0, {0, 0, 200});
    Put(*onBlack, 1, 0, {0, 0, 0}); // fully transparent
    Put(*onWhite, 1, 0, {255, 255, 255});
    CTransBitmap picture;
    auto target = MakeBitmap(pf32bit, 4, 2);
    Fill(*target, {50, 60, 70});
    const Bytes untouched = Dump(*target);

    // Without a pair there is no colour or mask, so the call must return without touching the
    // canvas.
    picture.DrawBlended(target->Canvas(), 1, 1, 255); // empty picture
    EXPECT_EQ(Dump(*target), untouched);

    picture.SetPair(onBlack.get(), onWhite.get());
    picture.DrawBlended(target->Canvas(), 1, 1, 255);
    // The work bitmap is needed only during the drawing and is freed afterwards, so a picture that
    // is drawn once does not hold on to it.
    EXPECT_EQ(picture.work, nullptr);
    // The picture is two pixels wide and also covers (2, 1), but its second pixel is transparent
    // and the canvas keeps its colour there.
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(Get(*target, x, y), (x == 1 && y == 1 ? Px{0, 0, 200} : Px{50, 60, 70}))
                << x << "," << y;

    // Half opacity over the canvas: k = ((255 * 129) >> 8) + 1 = 129.
    picture.DrawBlended(target->Canvas(), 0, 0, 128);
    // Blue falls from 50 by 50 × 129 >> 8 = 25, green from 60 by 30, and red rises from 70 by 130
    // × 129 >> 8 = 65 to 135.
    EXPECT_EQ(Get(*target, 0, 0), (Px{25, 30, 135}));
    EXPECT_EQ(Get(*target, 1, 0), (Px{50, 60, 70}));
}

TEST(CTransBitmapTest, WorkBitmapHelpers) {
    // NewBitmap24 hands over ownership as a raw pointer, so the unique_ptr frees it.
    std::unique_ptr<TBitmap> made(NewBitmap24(3, 2));
    EXPECT_EQ(made->PixelFormat(), pf24bit);
    EXPECT_EQ(made->HandleType(), bmDIB);
    EXPECT_EQ(made->Width(), 3);
    EXPECT_EQ(made->Height(), 2);

    auto bitmap = MakeBitmap(pf8bit, 5, 5);
    // Format, size and handle type all differ from the wanted ones beforehand, so the reset has to
    // change each of them.
    bitmap->SetHandleType(bmDDB);
    ResetBitmap24(bitmap.get(), 2, 4);
    EXPECT_EQ(bitmap->PixelFormat(), pf24bit);
    EXPECT_EQ(bitmap->HandleType(), bmDIB);
    EXPECT_EQ(bitmap->Width(), 2);
    EXPECT_EQ(bitmap->Height(), 4);

    CTransBitmap picture;
    TBitmap* const work = picture.EnsureWork(4, 4);
    EXPECT_EQ(picture.work, work);
    // A different size resizes the same bitmap, so a pointer from an earlier call stays valid
    // until Clear.
    EXPECT_EQ(picture.EnsureWork(1, 2), work);
    EXPECT_EQ(work->Width(), 1);
    EXPECT_EQ(work->Height(), 2);
    picture.Clear();
    // The local pointer work now refers to a freed bitmap, so only the picture's own field is
    // looked at.
    EXPECT_EQ(picture.work, nullptr);
}

// ---------------------------------------------------------------------------------------------

Bytes Image24(int width, int height) {
    auto bitmap = MakeBitmap(pf24bit, width, height);
    // The seed depends on the size alone, so the same size gives the same image in each test: 5 ×
    // 3 uses seed 503.
    std::mt19937 rng(static_cast<unsigned>(width * 100 + height));
    FillRandom(*bitmap, rng);
    return FileImage(*bitmap);
}

TEST(TransBitmapCorrectBitmapHeaderTest, SetsTheSizeOfPlausible24BitHeadersOnly) {
    // Byte offsets in the file: the 14-byte file header is followed by a 40-byte info header,
    // which holds the width, height, bits per pixel and image size. The pixels therefore start at
    // 54.
    constexpr std::size_t kWidth = 18, kHeight = 22, kBits = 28, kSize = 34;
    struct Case {
        const char* what;
        std::int32_t width, height;
        std::uint16_t bits;
        std::uint32_t field;
        std::size_t length; // 0: the whole image
        bool written;
        std::uint32_t size;
    };
    // The size is the row length rounded up to a multiple of 4, times the height without its sign.
    // Width 5 takes 15 bytes, rounded up to 16, and 3 rows give 48, also for the top-down height
    // −3. The 65536 square would need 196608 × 65536 bytes, more than 32 bits can hold, so its
    // field stays as it was. With the largest width the height is the lowest 32-bit number, whose
    // sign cannot be removed within 32 bits.
    const Case cases[] = {
        {"field 0", 5, 3, 24, 0, 0, true, 48},
        {"field garbage", 5, 3, 24, 0xDEADBEEF, 0, true, 48},
        {"width a multiple of 4", 4, 2, 24, 7, 0, true, 24},
        {"width 2 mod 4", 6, 1, 24, 7, 0, true, 20},
        {"width 3 mod 4", 3, 1, 24, 7, 0, true, 12},
        {"top-down", 5, -3, 24, 1, 0, true, 48},
        {"8 bits", 5, 3, 8, 0xDEADBEEF, 0, false, 0},
        {"32 bits", 5, 3, 32, 0xDEADBEEF, 0, false, 0},
        {"width 0", 0, 3, 24, 0xDEADBEEF, 0, false, 0},
        {"negative width", -5, 3, 24, 0xDEADBEEF, 0, false, 0},
        {"height 0", 5, 0, 24, 0xDEADBEEF, 0, false, 0},
        {"size beyond 32 bits", 65536, 65536, 24, 0xDEADBEEF, 0, false, 0},
        {"largest width", 0x7FFFFFFF, -0x7FFFFFFF - 1, 24, 0xDEADBEEF, 0, false, 0},
        {"headers only", 5, 3, 24, 0, 54, true, 48},
        {"one byte short of the headers", 5, 3, 24, 0, 53, false, 0},
        {"file header only", 5, 3, 24, 0, 14, false, 0},
    };
    for (const Case& t : cases) {
        // Starts from a real 5 × 3 file and overwrites its header fields. The pixel data then may
        // not match the header, which does not matter as only the headers decide the result.
        Bytes image = Image24(5, 3);
        Set32(image, kWidth, static_cast<std::uint32_t>(t.width));
        Set32(image, kHeight, static_cast<std::uint32_t>(t.height));
        image[kBits] = static_cast<std::uint8_t>(t.bits);
        image[kBits + 1] = static_cast<std::uint8_t>(t.bits >> 8);
        Set32(image, kSize, t.field);
        // Cutting comes after the fields are set, so the short images are also plausible up to the
        // point where they end. 54 bytes are enough to correct the header and 53 are not.
        if (t.length)
            image.resize(t.length);
        TMemoryStream stream;
        stream.Write(image.data(), image.size());

        EXPECT_EQ(CorrectBitmapHeader(stream), t.written) << t.what;
        // The expected image differs in the size field at most, so a change to any other byte
        // fails as well.
        Bytes expected = image;
        if (t.written)
            Set32(expected, kSize, t.size);
        ASSERT_EQ(stream.Size(), image.size()) << t.what;
        EXPECT_EQ(Bytes(stream.Memory(), stream.Memory() + stream.Size()), expected) << t.what;
    }
}

TEST(TransBitmapLoadCorrectBitmapTest, ReadsFilesWhateverTheirSizeField) {
    std::mt19937 rng(11);
    auto picture = MakeBitmap(pf24bit, 5, 3);
    FillRandom(*picture, rng);
    Bytes image = FileImage(*picture);
    // Puts the largest value into the image size field, which a reader that believed it would take
    // for far more data than the file has.
    Set32(image, 34, 0xFFFFFFFF);
    const std::string path24 = TempPath("garbage_size.xbi");
    WriteFile(path24, image);
    TBitmap loaded;
    LoadCorrectBitmap(&loaded, path24.c_str());
    EXPECT_EQ(loaded.PixelFormat(), pf24bit);
    EXPECT_EQ(loaded.Width(), 5);
    EXPECT_EQ(loaded.Height(), 3);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x)
            EXPECT_EQ(Get(loaded, x, y), Get(*picture, x, y)) << x << "," << y;

    // An 8-bit file falls outside the header correction and must load as it is, which the
    // comparison of all stored bytes confirms.
    auto paletted = MakeBitmap(pf8bit, 3, 2);
    FillRandom(*paletted, rng);
    const std::string path8 = TempPath("paletted.xbi");
    paletted->SaveToFile(path8.c_str());
    TBitmap loaded8;
    LoadCorrectBitmap(&loaded8, path8.c_str());
    EXPECT_EQ(loaded8.PixelFormat(), pf8bit);
    EXPECT_EQ(Dump(loaded8), Dump(*paletted));
    std::remove(path24.c_str());
    std::remove(path8.c_str());
}

// ---------------------------------------------------------------------------------------------

class TransBitmapLoadPairTest : public testing::Test {
protected:
    // Also runs after a failed assertion, so the files are removed even when the test body was
    // left early.
    void TearDown() override {
        for (const std::string& path : written_)
            std::remove(path.c_str());
    }

    std::string Write(const std::string& name, const Bytes& bytes) {
        const std::string path = TempPath(name);
        WriteFile(path, bytes);
        // Recorded after writing, so that TearDown knows the path. A file made without this helper
        // has to be removed by its own test.
        written_.push_back(path);
        return path;
    }

    std::string Write(const std::string& name, const TBitmap& bitmap) {
        return Write(name, FileImage(bitmap));
    }

    // LoadPair's failure code and message; -1 when it succeeded.
    static std::pair<int, std::string>
    LoadPairFailure(CTransBitmap& picture, const std::string& onBlack, const std::string& onWhite) {
        // Only ETransBitmap is turned into a code and message. Any other exception passes through
        // and fails the test, so a file error that leaks out in another type is noticed.
        try {
            picture.LoadPair(onBlack.c_str(), onWhite.c_str());
        } catch (const ETransBitmap& e) {
            return {e.code, e.Message.str()};
        }
        return {-1, ""};
    }

    std::vector<std::string> written_;
};

TEST_F(TransBitmapLoadPairTest, BuildsColourAndMaskFromTheFiles) {
    auto onBlack = MakeBitmap(pf24bit, 3, 1);
    auto onWhite = MakeBitmap(pf24bit, 3, 1);
    Put(*onBlack, 0, 0, {10, 20, 30});
    Put(*onWhite, 0, 0, {10, 20, 30});
    Put(*onBlack, 1, 0, {0, 0, 0});
    Put(*onWhite, 1, 0, {255, 255, 255});
    Put(*onBlack, 2, 0, {64, 32, 16});
    Put(*onWhite, 2, 0, {191, 160, 144});
    Bytes blackImage = FileImage(*onBlack);
    // A size field of 0 is allowed for uncompressed bitmaps, and the pair must load all the same.
    Set32(blackImage, 34, 0); // as the game's files may have it
    const std::string black = Write("t1_B.xbi", blackImage);
    const std::string white = Write("t1_W.xbi", *onWhite);

    CTransBitmap picture;
    // TryLoadPair gives the result as a number, 0 for success, where LoadPair throws. The pointers
    // are asserted next because the later checks read through them.
    ASSERT_EQ(picture.TryLoadPair(black.c_str(), white.c_str()), 0);
    ASSERT_NE(picture.colour, nullptr);
    ASSERT_NE(picture.mask, nullptr);
    EXPECT_EQ(picture.colour->Width(), 3);
    EXPECT_EQ(picture.mask->PixelFormat(), pf8bit);
    EXPECT_EQ(Get(*picture.colour, 0, 0), (Px{10, 20, 30}));
    EXPECT_EQ(*At(*picture.mask, 0, 0), 255);
    EXPECT_EQ(*At(*picture.mask, 1, 0), 0);
    // Blue is 64 on black and 191 on white, so the mask is 255 + 64 − 191 = 128. The colour is
    // scaled back by 255 / 128, which turns 64, 32 and 16 into 127, 63 and 31.
    EXPECT_EQ(*At(*picture.mask, 2, 0), 128);
    EXPECT_EQ(Get(*picture.colour, 2, 0), (Px{127, 63, 31}));
}

TEST_F(TransBitmapLoadPairTest, MissingFilesFailWithBerrLoadNamingTheFile) {
    auto bitmap = MakeBitmap(pf24bit, 2, 2);
    const std::string present = Write("present_W.xbi", *bitmap);
    // This path is never written, so opening it fails. It is tried in both places, and the message
    // must name the missing file and not its partner.
    const std::string missing = TempPath("missing_B.xbi");
    CTransBitmap picture;
    EXPECT_EQ(picture.TryLoadPair(missing.c_str(), present.c_str()), 6);
    EXPECT_EQ(LoadPairFailure(picture, missing, present),
              std::make_pair(6, "CTransBitmap, Błąd berrLoad, Plik: " + missing));
    EXPECT_EQ(LoadPairFailure(picture, present, missing),
              std::make_pair(6, "CTransBitmap, Błąd berrLoad, Plik: " + missing));
    EXPECT_EQ(picture.colour, nullptr);
    EXPECT_EQ(picture.mask, nullptr);
}

TEST_F(TransBitmapLoadPairTest, PairsThatDoNotFitFail) {
    auto small = MakeBitmap(pf24bit, 2, 2);
    auto wide = MakeBitmap(pf24bit, 3, 2);
    auto paletted = MakeBitmap(pf8bit, 2, 2);
    const std::string smallPath = Write("small.xbi", *small);
    const std::string widePath = Write("wide.xbi", *wide);
    const std::string palettedPath = Write("paletted.xbi", *paletted);

    CTransBitmap picture;
    // One file given twice is a valid, fully opaque pair. It fills the picture first, so that the
    // checks below can show that a failure empties it again.
    ASSERT_EQ(picture.TryLoadPair(smallPath.c_str(), smallPath.c_str()), 0);
    // Both files load well by themselves and only fail to match each other, so the message has the
    // code's text but no file name.
    EXPECT_EQ(
        LoadPairFailure(picture, smallPath, widePath),
        std::make_pair(static_cast<int>(berrSize), std::string("CTransBitmap, Błąd berrSize")));
    EXPECT_EQ(picture.colour, nullptr) << "a failure leaves the picture empty";
    EXPECT_EQ(LoadPairFailure(picture, palettedPath, smallPath),
              std::make_pair(static_cast<int>(berrPixelFormat),
                             std::string("CTransBitmap, Błąd berrPixelFormat")));
    EXPECT_EQ(picture.mask, nullptr);
}

TEST_F(TransBitmapLoadPairTest, BrokenFilesFailWithBerrLoad) {
    // The whole image is 54 + 48 = 102 bytes, which the cut-off lengths below are measured
    // against.
    const Bytes good = Image24(4, 4); // 54 header bytes + 4 rows of 12 bytes
    // Works on a copy, so each case has exactly one fault and the good image stays intact for the
    // next.
    auto edit = [&](auto change) {
        Bytes bytes = good;
        change(bytes);
        return bytes;
    };
    struct Case {
        const char* name;
        Bytes bytes;
    };
    // Cutting 13 bytes removes one row of 12 and one byte more. The edited fields are the pixel
    // offset at 10, the header size at 14, the width at 18 and the height at 22; 0xFFFFFFFC reads
    // as width −4. In the last case the file no longer begins with the bitmap signature.
    const Case cases[] = {
        {"empty.xbi", {}},
        {"short.xbi", Bytes(good.begin(), good.begin() + 20)},
        {"headers_cut.xbi", Bytes(good.begin(), good.begin() + 53)},
        {"headers_only.xbi", Bytes(good.begin(), good.begin() + 54)},
        {"truncated.xbi", Bytes(good.begin(), good.end() - 13)},
        {"huge_width.xbi", edit([](Bytes& b) { Set32(b, 18, 0x7FFFFFFF); })},
        {"tall.xbi", edit([](Bytes& b) { Set32(b, 22, 1000); })},
        {"negative_width.xbi", edit([](Bytes& b) { Set32(b, 18, 0xFFFFFFFC); })},
        {"zero_height.xbi", edit([](Bytes& b) { Set32(b, 22, 0); })},
        {"pixels_past_end.xbi", edit([](Bytes& b) { Set32(b, 10, 0x7FFFFFF0); })},
        {"header_size_lies.xbi", edit([](Bytes& b) { Set32(b, 14, 124); })},
        {"not_a_bitmap.xbi", edit([](Bytes& b) { b[0] = 'X'; })},
    };
    auto partner = MakeBitmap(pf24bit, 4, 4);
    const std::string partnerPath = Write("partner.xbi", *partner);
    for (const Case& t : cases) {
        const std::string path = Write(t.name, t.bytes);
        CTransBitmap picture;
        // The broken file is tried on either side of a good partner, so both loads must be
        // guarded. It has to fail while loading, with its own name in the message, before the
        // sizes of the pair are compared.
        EXPECT_EQ(LoadPairFailure(picture, path, partnerPath),
                  std::make_pair(6, "CTransBitmap, Błąd berrLoad, Plik: " + path));
        EXPECT_EQ(picture.TryLoadPair(partnerPath.c_str(), path.c_str()), 6) << t.name;
        EXPECT_EQ(picture.colour, nullptr) << t.name;
    }
}

TEST(TransBitmapSetPairTest, LeavesTheBitmapsWithTheCaller) {
    auto onBlack = MakeBitmap(pf24bit, 2, 1);
    auto onWhite = MakeBitmap(pf24bit, 2, 1);
    Put(*onBlack, 0, 0, {0, 0, 0});
    Put(*onWhite, 0, 0, {255, 255, 255});
    CTransBitmap picture;
    picture.SetPair(onBlack.get(), onWhite.get());
    ASSERT_NE(picture.colour, nullptr);
    // The picture has bitmaps of its own. If it had kept the caller's, both the unique_ptr and the
    // picture would free them.
    EXPECT_NE(picture.colour, onBlack.get());
    EXPECT_NE(picture.mask, onWhite.get());
    EXPECT_EQ(*At(*picture.mask, 0, 0), 0);
    EXPECT_EQ(onBlack->Width(), 2); // still usable: not taken over

    auto deep = MakeBitmap(pf32bit, 2, 1);
    try {
        // The picture still holds the earlier pair at this point, so the null check after the
        // handler shows that a refused pair also clears the old one.
        picture.SetPair(onBlack.get(), deep.get());
        FAIL() << "a 32-bit picture was accepted";
    } catch (const ETransBitmap& e) {
        EXPECT_EQ(e.code, berrPixelFormat);
    }
    EXPECT_EQ(picture.colour, nullptr);
    // A null bitmap is reported through the same exception type as the other faults, so callers
    // need just one handler.
    EXPECT_THROW(picture.SetPair(nullptr, onWhite.get()), ETransBitmap);
}

} // namespace
