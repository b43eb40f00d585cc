/*
 * Checks fonts and text from the size arithmetic of TFont, through the face lookup and layout of
 * FontEngine, to the pixels that TCanvas draws. Most drawing tests paint a plain background, draw
 * Polish text and then scan the bitmap, comparing the ink with the measured extent, the font
 * metrics or a second drawing. Expected positions are derived from Metrics and TextExtent rather
 * than written down, so they hold for whichever face the machine provides. The exception is the
 * golden label, which needs one particular font and a stored picture.
 */
#include "FontEngine.h"
#include "TBitmap.h"
#include "TCanvas.h"
#include "TFont.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace {

// Contains all nine lower-case Polish letters with marks, so one drawing exercises marks above,
// below and across the letter.
const AnsiString kPangram = "Zażółć gęślą jaźń";
const AnsiString kPolishLetters = "ąćęłńóśźżĄĆĘŁŃÓŚŹŻ";

// The style is set back to solid because drawing may have left the brush clear. The brush keeps
// the background colour afterwards, so tests that need another one set it after this call.
void Fill(TBitmap& b, TPixelFormat format, int w, int h, TColor colour) {
    b.SetPixelFormat(format);
    b.SetSize(w, h);
    b.Canvas()->Brush.Style = bsSolid;
    b.Canvas()->Brush.Color = colour;
    b.Canvas()->FillRect(Rect(0, 0, w, h));
}

TFont FontOf(int size, TFontStyles style = {}, const AnsiString& name = "MS Sans Serif") {
    TFont font;
    font.Name = name;
    font.SetSize(size);
    font.Style = style;
    return font;
}

// The bounding box of every pixel that is not background.
TRect InkBox(const TBitmap& b, TColor background) {
    // Edges on the right and bottom are exclusive, and a picture without ink gives the all-zero
    // rectangle, which callers test with IsEmpty.
    TRect box{};
    bool any = false;
    for (int y = 0; y < b.Height(); ++y)
        for (int x = 0; x < b.Width(); ++x)
            if (b.GetPixel(x, y) != background) {
                // The first inked pixel replaces the zero rectangle; otherwise the minimum would
                // keep left and top at 0. Ink at (6, 9) alone gives (6,9)-(7,10).
                if (!any)
                    box = Rect(x, y, x + 1, y + 1);
                box = Rect(std::min(box.left, x), std::min(box.top, y), std::max(box.right, x + 1),
                           std::max(box.bottom, y + 1));
                any = true;
            }
    return box;
}

// Shared edges count as inside.
bool Inside(const TRect& inner, const TRect& outer) {
    return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
           inner.bottom <= outer.bottom;
}

std::string Show(const TRect& r) {
    return "(" + std::to_string(r.left) + "," + std::to_string(r.top) + ")-(" +
           std::to_string(r.right) + "," + std::to_string(r.bottom) + ")";
}

// Black text drawn over white with a clear brush, its cell at (kLeft, kTop).
constexpr int kLeft = 6, kTop = 5;
// The order matters: Fill changes the brush, and assigning the font replaces its colour, so black
// and the clear style are set last. With a clear brush any pixel that is not white comes from the
// text itself.
void Draw(TBitmap& b, const TFont& font, const AnsiString& text, int w = 240, int h = 60) {
    Fill(b, pf24bit, w, h, clWhite);
    TCanvas* c = b.Canvas();
    c->Font = font;
    c->Font.Color = clBlack;
    c->Brush.Style = bsClear;
    c->TextOut(kLeft, kTop, text);
}

bool SamePicture(const TBitmap& a, const TBitmap& b) {
    // Comparing the sizes first keeps the loop from reading outside the smaller bitmap.
    if (a.Width() != b.Width() || a.Height() != b.Height())
        return false;
    for (int y = 0; y < a.Height(); ++y)
        for (int x = 0; x < a.Width(); ++x)
            if (a.GetPixel(x, y) != b.GetPixel(x, y))
                return false;
    return true;
}

// The largest of the three channel differences, so one channel that is far off is not averaged
// away by two good ones.
int ChannelDistance(TColor a, TColor b) {
    return std::max({std::abs(GetRValue(a) - GetRValue(b)), std::abs(GetGValue(a) - GetGValue(b)),
                     std::abs(GetBValue(a) - GetBValue(b))});
}

} // namespace

TEST(TFont, SizeAndHeightFollowEachOther) {
    const TFont fresh;
    EXPECT_EQ(fresh.Name, AnsiString("MS Sans Serif"));
    EXPECT_EQ(fresh.Color, clWindowText);
    EXPECT_EQ(ColorToRGB(fresh.Color), clBlack);
    EXPECT_EQ(fresh.Size(), 8);
    EXPECT_EQ(fresh.Height(), -11);
    EXPECT_EQ(fresh.Charset, DEFAULT_CHARSET);
    EXPECT_TRUE(fresh.Style.Empty());

    struct Case {
        int size, height;
    };
    // Height = -MulDiv(Size, 96, 72), rounded half away from zero.
    for (const Case c : {Case{8, -11}, Case{9, -12}, Case{10, -13}, Case{11, -15}, Case{12, -16},
                         Case{14, -19}, Case{24, -32}, Case{1, -1}}) {
        // Size 11 is 14.67 pixels and rounds to -15, which reads back as 11.25 and so as 11. Every
        // size listed has to survive this double rounding.
        TFont font;
        font.SetSize(c.size);
        EXPECT_EQ(font.Height(), c.height) << "size " << c.size;
        EXPECT_EQ(font.Size(), c.size) << "size " << c.size << " read back";
    }
    // Size = -MulDiv(Height, 72, 96): a positive (cell) height reads as a negative size.
    for (const Case c : {Case{11, -14}, Case{11, -15}, Case{8, -11}, Case{-15, 20}, Case{0, 0}}) {
        // Height -14 is exactly 10.5 points and rounds away from zero to 11, the same size that
        // -15 gives, so different heights can share a size.
        TFont font;
        font.SetHeight(c.height);
        EXPECT_EQ(font.Size(), c.size) << "height " << c.height;
    }
}

TEST(TFont, StylesAddAndRemove) {
    TFontStyles s;
    s << fsBold << fsUnderline;
    EXPECT_TRUE(s.Contains(fsBold));
    EXPECT_TRUE(s.Contains(fsUnderline));
    EXPECT_FALSE(s.Contains(fsItalic));
    EXPECT_FALSE(s.Contains(fsStrikeOut));
    // Italic was not in the set; removing it must change nothing.
    s >> fsBold >> fsItalic;
    EXPECT_EQ(s, TFontStyles{fsUnderline});
    s >> fsUnderline;
    EXPECT_TRUE(s.Empty());
}

TEST(FontEngine, WindowsNamesResolveToAFaceWithEveryPolishLetter) {
    // Eighteen letters that take two bytes each in UTF-8: the length counts characters, and the
    // loop over Chars below visits whole letters.
    ASSERT_EQ(kPolishLetters.Length(), 18);
    const std::vector<TFontStyles> styles = {{}, {fsBold}, {fsItalic}, {fsBold, fsItalic}};
    for (const char* name : {"Tahoma", "MS Sans Serif", "Arial", "No Such Font 4711", ""}) {
        for (const TFontStyles& style : styles) {
            const TFont font = FontOf(8, style, name);
            const FontEngine::FaceInfo face = FontEngine::Instance().Describe(font);
            // Stops here when no face was found, since the glyph checks after it would only repeat
            // that failure. A made-up family name must still lead to a face, and that face needs
            // the Polish letters in all four styles too.
            ASSERT_TRUE(face.found) << "no font at all for \"" << name << "\"";
            for (const char32_t letter : kPolishLetters.Chars())
                EXPECT_TRUE(FontEngine::Instance().HasGlyph(font, letter))
                    << "\"" << name << "\" resolves to " << face.family << " (" << face.file
                    << "), which lacks " << EncodeUtf8(letter);
        }
    }
}

TEST(FontEngine, WithoutFontsNothingIsDrawnOrMeasured) {
    const TFont font = FontOf(12);
    // The argument is the list of directories to search for fonts, here with none in it. Each
    // query must then give a plain "nothing" answer instead of failing.
    FontEngine none(std::vector<std::string>{});
    EXPECT_FALSE(none.Describe(font).found);
    EXPECT_FALSE(none.HasGlyph(font, U'a'));
    EXPECT_EQ(none.Metrics(font).Height(), 0);
    const TextRun run = none.Layout(font, kPangram);
    EXPECT_EQ(run.width, 0);
    EXPECT_TRUE(run.glyphs.empty());

    // The same construction given the directory of the system's face does find fonts.
    const std::string file = FontEngine::Instance().Describe(font).file;
    ASSERT_FALSE(file.empty());
    // Shows that the empty results above come from the empty list and not from this way of
    // constructing an engine.
    FontEngine one({std::filesystem::path(file).parent_path().string()});
    EXPECT_TRUE(one.Describe(font).found);
    EXPECT_GT(one.Layout(font, kPangram).width, 0);
}

TEST(FontEngine, MissingBoldAndItalicAreMadeFromTheRegularFace) {
    // An engine that knows one regular face only.
    const std::string regular = FontEngine::Instance().Describe(FontOf(12)).file;
    ASSERT_FALSE(regular.empty());
    // The process id in the name keeps test runs at the same time from sharing a directory.
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("trelvistano-text-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    std::filesystem::copy_file(regular, dir / "only.ttf",
                               std::filesystem::copy_options::overwrite_existing);
    {
        // The engine lives in its own block, so it is destroyed before the directory holding its
        // font is removed.
        FontEngine only({dir.string()});
        const TFont plain = FontOf(30), bold = FontOf(30, {fsBold}),
                    italic = FontOf(30, {fsItalic});
        const FontEngine::FaceInfo b = only.Describe(bold), i = only.Describe(italic);
        // Only the missing trait may be imitated: bold must not bring a slant with it, nor italic
        // extra weight.
        EXPECT_TRUE(b.found && b.syntheticBold && !b.syntheticItalic);
        EXPECT_TRUE(i.found && i.syntheticItalic && !i.syntheticBold);
        EXPECT_FALSE(only.Describe(plain).syntheticBold || only.Describe(plain).syntheticItalic);
        EXPECT_GT(only.Layout(bold, kPangram).width, only.Layout(plain, kPangram).width);

        // A slanted "l": the top row's ink starts further right than the bottom row's.
        const auto lean = [&only](const TFont& font) {
            // The run stays in scope while g refers to its image. A layout without glyphs makes
            // at(0) throw instead of reading past the end.
            const TextRun run = only.Layout(font, "l");
            const GlyphImage& g = *run.glyphs.at(0).image;
            const auto firstInk = [&g](int y) {
                int x = 0;
                // Coverage below 128, about half, counts as blank, so a faint smoothed edge does
                // not shift the result. A row without ink gives the image width.
                while (x < g.width && g.At(x, y) < 128)
                    ++x;
                return x;
            };
            // Top minus bottom: zero for an upright stem, positive when the top leans to the
            // right.
            return firstInk(0) - firstInk(g.rows - 1);
        };
        EXPECT_EQ(lean(plain), 0);
        EXPECT_GT(lean(italic), 2);
    }
    std::filesystem::remove_all(dir);
}

TEST(Text, PolishTextInksOnlyInsideItsExtent) {
    for (const TFont& font :
         {FontOf(8), FontOf(12), FontOf(12, {fsBold}), FontOf(20, {}, "Tahoma")}) {
        TBitmap b;
        Draw(b, font, kPangram);
        const TSize extent = b.Canvas()->TextExtent(kPangram);
        // The cell starts where the text was placed and has the measured extent as its width and
        // height.
        const TRect cell = Bounds(kLeft, kTop, extent.cx, extent.cy);
        const TRect ink = InkBox(b, clWhite);
        SCOPED_TRACE("size " + std::to_string(font.Size()) + ", cell " + Show(cell) + ", ink " +
                     Show(ink));
        ASSERT_FALSE(ink.IsEmpty());
        // Marks, descenders and the made-up or real bold must all fit in the measured cell, since
        // callers use the extent to reserve space.
        EXPECT_TRUE(Inside(ink, cell));
        // The ink spans the text, not a part of it.
        EXPECT_LT(ink.left, cell.left + extent.cx / 10);
        // For a cell 100 wide at 6, ink has to begin before column 16 and its right edge lie
        // beyond 96. A line that lost its first or last letters would still pass the check for
        // being inside.
        EXPECT_GT(ink.right, cell.right - extent.cx / 10);
        EXPECT_EQ(b.Canvas()->TextWidth(kPangram), extent.cx);
        EXPECT_EQ(b.Canvas()->TextHeight(kPangram), extent.cy);
    }
}

TEST(Text, PolishLettersCarryTheirMarks) {
    // Elsewhere is for the stroke through l and L, which does not extend the letter up or down in
    // a predictable way; those pairs only have to differ from the plain letter and from the
    // missing-glyph shape.
    enum Mark { Above, Below, Elsewhere };
    struct Case {
        const char* plain;
        const char* polish;
        Mark mark;
    };
    const TFont font = FontOf(18);
    const FontMetrics metrics = FontEngine::Instance().Metrics(font);
    const int baseline = kTop + metrics.ascent; // first row below the baseline
    const char32_t missing = 0x0378;            // an unassigned code point
    // The drawing below serves as the missing-glyph shape only if the font really lacks this code
    // point.
    ASSERT_FALSE(FontEngine::Instance().HasGlyph(font, missing));
    TBitmap box;
    // A letter without a glyph could still differ from its plain form by being drawn as this
    // shape, so each Polish letter is compared with it as well.
    Draw(box, font, AnsiString(missing), 40, 40);

    for (const Case c : {Case{"a", "ą", Below}, Case{"c", "ć", Above}, Case{"e", "ę", Below},
                         Case{"l", "ł", Elsewhere}, Case{"n", "ń", Above}, Case{"o", "ó", Above},
                         Case{"s", "ś", Above}, Case{"z", "ź", Above}, Case{"z", "ż", Above},
                         Case{"A", "Ą", Below}, Case{"C", "Ć", Above}, Case{"E", "Ę", Below},
                         Case{"L", "Ł", Elsewhere}, Case{"N", "Ń", Above}, Case{"O", "Ó", Above},
                         Case{"S", "Ś", Above}, Case{"Z", "Ź", Above}, Case{"Z", "Ż", Above}}) {
        SCOPED_TRACE(std::string(c.plain) + " / " + c.polish);
        TBitmap plain, polish;
        Draw(plain, font, c.plain, 40, 40);
        Draw(polish, font, c.polish, 40, 40);
        const TRect p = InkBox(plain, clWhite), q = InkBox(polish, clWhite);
        ASSERT_FALSE(q.IsEmpty());
        EXPECT_FALSE(SamePicture(polish, plain));
        EXPECT_FALSE(SamePicture(polish, box)) << "drawn as the missing-glyph shape";
        // Both letters are drawn at the same place in the same font, so a smaller top means ink
        // higher up, which must be the mark.
        if (c.mark == Above) {
            EXPECT_LT(q.top, p.top) << "no ink above the plain letter";
        } else if (c.mark == Below) {
            // The bottom edge is exclusive, so baseline + 1 allows one inked row below the
            // baseline, as round letters may overshoot it. The plain letter is held to that limit
            // first; otherwise deeper ink in the Polish one would prove nothing about its mark.
            EXPECT_LE(p.bottom, baseline + 1)
                << "the plain letter already reaches below the baseline";
            EXPECT_GT(q.bottom, baseline + 1) << "no ink below the baseline";
        }
    }
}

TEST(Text, ExtentGrowsWithTheSize) {
    TBitmap b;
    // Measuring needs a canvas but draws nothing, so one pixel is enough.
    Fill(b, pf24bit, 1, 1, clWhite);
    TCanvas* c = b.Canvas();
    TSize previous{};
    for (const int size : {6, 8, 10, 12, 16, 24, 36}) {
        // The font of the canvas is changed in place, so measurements must follow the new size and
        // not one kept from the previous round.
        c->Font.SetSize(size);
        const TSize extent = c->TextExtent(kPangram);
        EXPECT_GT(extent.cx, previous.cx) << "size " << size;
        EXPECT_GT(extent.cy, previous.cy) << "size " << size;
        // Width 0 but full height, so an empty line in a block of text still takes up its row.
        EXPECT_EQ(c->TextExtent(""), (TSize{0, extent.cy})) << "empty text keeps the line height";
        previous = extent;
    }
}

TEST(Text, HeightChoosesTheCellOrTheCharacterHeight) {
    TBitmap b;
    Fill(b, pf24bit, 1, 1, clWhite);
    TCanvas* c = b.Canvas();
    for (const int pixels : {12, 16, 20, 33, 50}) {
        c->Font.SetHeight(pixels);
        // A positive height covers the whole cell from ascent to descent; one pixel is allowed for
        // rounding.
        EXPECT_NEAR(c->TextHeight(kPangram), pixels, 1) << "a positive height is the cell";
        c->Font.SetHeight(-pixels);
        // A negative height measures the characters without the internal leading, so the cell
        // comes out taller. For -20 the text height must be between 21 and 29.
        EXPECT_GT(c->TextHeight(kPangram), pixels) << "a negative height leaves out the leading";
        EXPECT_LT(c->TextHeight(kPangram), pixels * 3 / 2);
    }
}

TEST(Text, BoldIsWiderThanRegular) {
    TBitmap b;
    Fill(b, pf24bit, 1, 1, clWhite);
    TCanvas* c = b.Canvas();
    for (const int size : {8, 12}) {
        // Assigning a fresh font each round clears the bold style that the previous round added.
        c->Font = FontOf(size);
        const int regular = c->TextWidth(kPangram);
        c->Font.Style << fsBold;
        EXPECT_GT(c->TextWidth(kPangram), regular) << "size " << size;
    }
}

TEST(Text, BrushStyleDecidesWhetherTheCellIsFilled) {
    // Blue background, red brush, green text: every pixel tells which of them reached it.
    for (const TBrushStyle style : {bsSolid, bsClear}) {
        SCOPED_TRACE(style == bsSolid ? "bsSolid" : "bsClear");
        TBitmap b;
        Fill(b, pf24bit, 200, 40, clBlue);
        TCanvas* c = b.Canvas();
        c->Font = FontOf(12);
        c->Font.Color = clLime;
        c->Brush.Color = clRed;
        c->Brush.Style = style;
        c->TextOut(10, 8, kPangram);
        const TSize extent = c->TextExtent(kPangram);
        const TRect cell = Bounds(10, 8, extent.cx, extent.cy);
        int untouched = 0, fullInk = 0;
        for (int y = 0; y < b.Height(); ++y) {
            for (int x = 0; x < b.Width(); ++x) {
                const TColor p = b.GetPixel(x, y);
                // Neither the brush nor the glyphs may reach a pixel outside the measured cell.
                if (!cell.Contains(Point(x, y))) {
                    ASSERT_EQ(p, clBlue) << "outside the cell at " << x << "," << y;
                    continue;
                }
                // A solid brush paints the cell before the text, so the letters blend over red; a
                // clear one leaves them on the blue background.
                const TColor under = style == bsSolid ? clRed : clBlue;
                untouched += p == under;
                fullInk += p == clLime;
                // A blend of the text colour over what lay under it, nothing else.
                if (style == bsSolid) {
                    // No blue may be left, since the red fill covers it completely. A blend of red
                    // and lime splits 255 between the two channels: a quarter coverage gives about
                    // 64 green and 191 red. One unit is allowed for rounding.
                    ASSERT_EQ(GetBValue(p), 0) << x << "," << y;
                    ASSERT_NEAR(GetRValue(p) + GetGValue(p), 255, 1) << x << "," << y;
                } else {
                    // With a clear brush the red brush colour must not appear at all, and the 255
                    // is shared between blue and green.
                    ASSERT_EQ(GetRValue(p), 0) << x << "," << y;
                    ASSERT_NEAR(GetBValue(p) + GetGValue(p), 255, 1) << x << "," << y;
                }
            }
        }
        // Text covers less than half of its cell, so most of it has to show the bare background,
        // while some pixels carry the full text colour.
        EXPECT_GT(untouched, cell.Width() * cell.Height() / 2);
        EXPECT_GT(fullInk, 0);
    }
}

TEST(Text, FullyCoveredPixelsTakeTheFontColour) {
    struct Case {
        TPixelFormat format;
        TColor background, ink;
    };
    // Background and ink differ in their channels, so a swapped red and blue would be caught. The
    // 8-bit case keeps to white and black.
    for (const Case c :
         {Case{pf24bit, RGB(10, 220, 160), RGB(200, 30, 90)},
          Case{pf32bit, RGB(250, 250, 0), RGB(0, 40, 120)},
          Case{pfDevice, clWhite, RGB(128, 0, 255)}, Case{pf8bit, clWhite, clBlack}}) {
        SCOPED_TRACE("format " + std::to_string(c.format));
        TBitmap b;
        Fill(b, c.format, 120, 50, c.background);
        TCanvas* canvas = b.Canvas();
        // Large bold letters have stems several pixels wide, which gives pixels that are covered
        // completely.
        canvas->Font = FontOf(28, {fsBold});
        canvas->Font.Color = c.ink;
        canvas->Brush.Style = bsClear;
        canvas->TextOut(4, 2, "HIL");
        int exact = 0, partial = 0;
        for (int y = 0; y < b.Height(); ++y) {
            for (int x = 0; x < b.Width(); ++x) {
                const TColor p = b.GetPixel(x, y);
                // Full coverage must give the exact ink colour; a blend that rounds one unit short
                // would leave this count near zero.
                exact += p == c.ink;
                partial += p != c.ink && p != c.background;
                // Every channel lies between the background's and the ink's.
                const auto between = [](int v, int a, int b) {
                    return v >= std::min(a, b) && v <= std::max(a, b);
                };
                // Catches blends that overflow or overshoot: a channel going from 10 to 200 may
                // not come out as 5 or 210.
                ASSERT_TRUE(between(GetRValue(p), GetRValue(c.background), GetRValue(c.ink)) &&
                            between(GetGValue(p), GetGValue(c.background), GetGValue(c.ink)) &&
                            between(GetBValue(p), GetBValue(c.background), GetBValue(c.ink)))
                    << std::hex << p << " at " << std::dec << x << "," << y;
            }
        }
        EXPECT_GT(exact, 100) << "the solid stems of H, I and L";
        EXPECT_GT(partial, 0) << "edges are anti-aliased";
    }
}

TEST(Text, ClippedDrawingMatchesTheUnclippedPicture) {
    // The same text drawn into a large picture and, shifted, into a small one that cuts it:
    // every pixel of the small one must be the large one's, and the row padding untouched.
    const TFont font = FontOf(14, {fsUnderline, fsStrikeOut});
    // A width of 41 leaves padding to watch: 123 bytes in a stride of 124 at 24 bits, and 41 in 44
    // at 8 bits. At 32 bits the rows fill their stride and there is none. The reference text
    // starts at (60, 40), so that lookups to the left of it and above it stay inside the large
    // bitmap.
    constexpr int kRefX = 60, kRefY = 40, kW = 41, kH = 13;
    for (const TPixelFormat format : {pf24bit, pf32bit, pf8bit}) {
        TBitmap reference;
        Fill(reference, format, 400, 120, clBlue);
        TCanvas* r = reference.Canvas();
        r->Font = font;
        r->Font.Color = clYellow;
        r->Brush.Color = clRed;
        r->TextOut(kRefX, kRefY, kPangram);
        const TSize extent = r->TextExtent(kPangram);

        struct Offset {
            int x, y;
        };
        // The offsets cut the text at the left, top, right and bottom, and one leaves just the
        // last 5 columns and 4 rows of the cell in view. The last three place the text wholly
        // outside, where nothing may change.
        for (const Offset o : {Offset{-15, -8}, Offset{-3, 2}, Offset{kW - 12, 5},
                               Offset{10, kH - 6}, Offset{-extent.cx + 5, -extent.cy + 4},
                               Offset{-extent.cx - 3, 0}, Offset{kW, 0}, Offset{0, kH}}) {
            SCOPED_TRACE("format " + std::to_string(format) + " at " + std::to_string(o.x) + "," +
                         std::to_string(o.y));
            TBitmap small;
            Fill(small, format, kW, kH, clBlue);
            const int used = kW * small.BytesPerPixel();
            // Marks the bytes behind the pixels of each row. This comes after Fill, which gives
            // the bitmap the rows being marked.
            for (int y = 0; y < kH; ++y)
                std::memset(static_cast<std::uint8_t*>(small.ScanLine(y)) + used, 0x5A,
                            small.Stride() - used);
            TCanvas* s = small.Canvas();
            // Copies the colour along with the size and styles, so both drawings use yellow.
            s->Font = r->Font;
            s->Brush.Color = clRed;
            s->TextOut(o.x, o.y, kPangram);
            for (int y = 0; y < kH; ++y) {
                // Moves from the text origin in the small bitmap to the one in the reference: at
                // offset -15, column 0 shows what the reference has in column 0 + 15 + 60 = 75.
                for (int x = 0; x < kW; ++x)
                    ASSERT_EQ(small.GetPixel(x, y),
                              reference.GetPixel(x - o.x + kRefX, y - o.y + kRefY))
                        << x << "," << y;
                const auto* row =
                    static_cast<const std::uint8_t*>(std::as_const(small).ScanLine(y));
                // An unclipped span would first run into these bytes, a place GetPixel never looks
                // at.
                for (int i = used; i < small.Stride(); ++i)
                    ASSERT_EQ(row[i], 0x5A) << "padding of row " << y;
            }
        }
    }
}

TEST(Text, TextRectChangesNothingOutsideItsRectangle) {
    const TRect clip = Rect(30, 2, 95, 38); // cuts the text left and right, taller than its cell
    for (const TBrushStyle style : {bsClear, bsSolid}) {
        SCOPED_TRACE(style == bsSolid ? "bsSolid" : "bsClear");
        // What the rectangle must show: for a solid brush, text over a rectangle of brush.
        TBitmap expected;
        // For the solid brush the whole expected bitmap is red, because TextRect must fill all of
        // the rectangle and not just the text cell, which is shorter. For the clear brush the blue
        // background shows through.
        Fill(expected, pf24bit, 160, 40, style == bsSolid ? clRed : clBlue);
        TCanvas* e = expected.Canvas();
        e->Font = FontOf(12);
        e->Font.Color = clWhite;
        e->Brush.Style = bsClear;
        e->TextOut(8, 10, kPangram);

        TBitmap b;
        Fill(b, pf24bit, 160, 40, clBlue);
        TCanvas* c = b.Canvas();
        // The font is copied after its colour was set to white, so both pictures use the same ink.
        c->Font = e->Font;
        c->Brush.Color = clRed;
        c->Brush.Style = style;
        c->TextRect(clip, 8, 10, kPangram);
        int ink = 0;
        for (int y = 0; y < b.Height(); ++y)
            for (int x = 0; x < b.Width(); ++x) {
                if (clip.Contains(Point(x, y))) {
                    ASSERT_EQ(b.GetPixel(x, y), expected.GetPixel(x, y)) << x << "," << y;
                    // Counting pure white pixels makes sure there was text to compare; without it
                    // two pictures lacking text would agree.
                    ink += b.GetPixel(x, y) == clWhite;
                } else {
                    ASSERT_EQ(b.GetPixel(x, y), clBlue) << x << "," << y;
                }
            }
        EXPECT_GT(ink, 0);
    }
}

TEST(Text, UnderlineAndStrikeOutSpanTheTextOnTheirRows) {
    const AnsiString text = "Zażółć"; // nothing below the baseline
    const TFont base = FontOf(16);
    const FontMetrics m = FontEngine::Instance().Metrics(base);
    const int baseline = kTop + m.ascent; // first row below the baseline
    // Rows inked across the whole width of the text.
    const auto fullRows = [&](TFontStyles style) {
        // Each call starts from the same base font, so the style is the sole difference between
        // the drawings.
        TFont font = base;
        font.Style = style;
        TBitmap b;
        Draw(b, font, text);
        const int width = b.Canvas()->TextWidth(text);
        std::vector<int> rows;
        for (int y = 0; y < b.Height(); ++y) {
            int inked = 0;
            // Any pixel that is not white counts, smoothed edges included. Gaps between letters
            // keep ordinary text from filling a row, so a full row must belong to a line.
            for (int x = kLeft; x < kLeft + width; ++x)
                inked += b.GetPixel(x, y) != clWhite;
            if (inked == width)
                rows.push_back(y);
        }
        return rows;
    };
    EXPECT_TRUE(fullRows({}).empty());
    const std::vector<int> under = fullRows({fsUnderline});
    ASSERT_FALSE(under.empty());
    for (const int y : under) {
        // The underline lies at or below the baseline but may not leave the cell, or it would be
        // cut off or run into the next line.
        EXPECT_GE(y, baseline);
        EXPECT_LT(y, kTop + m.Height()) << "inside the cell";
    }
    const std::vector<int> strike = fullRows({fsStrikeOut});
    ASSERT_FALSE(strike.empty());
    for (const int y : strike) {
        // With an ascent of 20 the baseline is row 25, and the strike-out line must lie in rows 16
        // to 24, the lower half of the ascent.
        EXPECT_LT(y, baseline);
        EXPECT_GT(y, baseline - m.ascent / 2) << "through the small letters";
    }
}

TEST(Text, RedrawingAfterOtherSizesGivesTheSamePicture) {
    TBitmap first, other, again;
    Draw(first, FontOf(10), kPangram);
    // Drawing another size in between would expose glyphs or metrics kept for the wrong size when
    // the first size returns.
    Draw(other, FontOf(20), kPangram);
    Draw(again, FontOf(10), kPangram);
    EXPECT_TRUE(SamePicture(first, again));
    // Confirms that the comparison can tell the two sizes apart.
    EXPECT_FALSE(SamePicture(first, other));
}

TEST(Text, DrawingReportsTheChangedArea) {
    TBitmap b;
    Fill(b, pf24bit, 300, 60, clWhite);
    TCanvas* c = b.Canvas();
    c->Font = FontOf(12);
    c->Font.Color = clBlack;
    c->Brush.Style = bsClear;
    // Discards the area reported by Fill. Taking the damage also resets it, so the next call
    // covers just what was drawn since.
    b.TakeDamage();
    c->TextOut(40, 20, kPangram);
    const TRect damage = b.TakeDamage();
    const TSize extent = c->TextExtent(kPangram);
    const TRect ink = InkBox(b, clWhite);
    ASSERT_FALSE(ink.IsEmpty());
    // The reported area has to include all the ink, or parts of the text would not be refreshed,
    // and it may not extend beyond the text cell.
    EXPECT_TRUE(Inside(ink, damage)) << Show(ink) << " in " << Show(damage);
    EXPECT_TRUE(Inside(damage, Bounds(40, 20, extent.cx, extent.cy))) << Show(damage);

    // Column 400 lies to the right of the 300-wide bitmap, so everything is clipped and the damage
    // stays empty.
    c->TextOut(400, 20, kPangram);
    EXPECT_TRUE(b.TakeDamage().IsEmpty()) << "nothing drawn, nothing to show";
}

TEST(SplitLines, BreaksAtNewlinesAndCrLfPairs) {
    struct Case {
        const char* text;
        std::vector<AnsiString> lines;
    };
    // There is always one line more than there are newlines, so empty text gives one empty line
    // and a trailing newline adds another. A carriage return is dropped only directly before a
    // newline: "a\r\r\nb" keeps its first one, and "a\rb" is not split.
    for (const Case& c : std::vector<Case>{{"", {""}},
                                           {"jeden", {"jeden"}},
                                           {"a\nb", {"a", "b"}},
                                           {"a\r\nb", {"a", "b"}},
                                           {"żółw\r\nźrebię\nćma", {"żółw", "źrebię", "ćma"}},
                                           {"a\n", {"a", ""}},
                                           {"\n\n", {"", "", ""}},
                                           {"\r\n", {"", ""}},
                                           {"a\rb", {"a\rb"}},
                                           {"a\r\r\nb", {"a\r", "b"}}}) {
        EXPECT_EQ(SplitLines(c.text), c.lines) << "\"" << c.text << "\"";
    }
}

// A short Polish label compared with a stored picture, allowing the small differences another
// FreeType release may make. To redraw the picture after an intended change, run
//     TRELVISTANO_UPDATE_GOLDEN=1 build/tests/platform/platform_tests
//     --gtest_filter='Text.GoldenLabel'
// and look at tests/platform/golden/polish-label.bmp before committing it.
TEST(Text, GoldenLabel) {
    const std::string golden = std::string(TRELVISTANO_GOLDEN_DIR) + "/polish-label.bmp";
    TBitmap actual;
    Fill(actual, pf24bit, 150, 44, clBtnFace);
    TCanvas* c = actual.Canvas();
    c->Font = FontOf(10, {}, "DejaVu Sans");
    const FontEngine::FaceInfo face = FontEngine::Instance().Describe(c->Font);
    // Another family would differ from the stored picture in nearly every letter, so the test
    // stops here with the font it got instead of reporting a pixel count.
    ASSERT_EQ(face.family, "DejaVu Sans")
        << "the picture was drawn with DejaVu Sans (fonts-dejavu-core); "
        << "this machine gives " << face.file;
    // The first label must use a real regular face; made-up bold or slant would change its shapes.
    ASSERT_FALSE(face.syntheticBold || face.syntheticItalic);
    c->Font.Color = clBlack;
    // The first label has a white box behind it and the second, with a clear brush, lies directly
    // on the button colour, so the picture covers both ways of drawing.
    c->Brush.Color = clWhite;
    c->TextOut(3, 2, "Żółw gęś źdźbło");
    c->Font.SetSize(12);
    c->Font.Style = TFontStyles{fsBold, fsUnderline};
    c->Font.Color = clNavy;
    c->Brush.Style = bsClear;
    c->TextOut(3, 20, "Ćma łąka ŃŚ");

    if (std::getenv("TRELVISTANO_UPDATE_GOLDEN")) {
        actual.SaveToFile(golden.c_str());
        // Skipping makes a rewriting run visible as such; comparing the new picture with itself
        // would always succeed.
        GTEST_SKIP() << "rewrote " << golden;
    }
    TBitmap expected;
    ASSERT_NO_THROW(expected.LoadFromFile(golden.c_str())) << "missing " << golden;
    // Equal sizes are required before the pixel loop, which uses the actual picture's dimensions
    // for both.
    ASSERT_EQ(expected.Width(), actual.Width());
    ASSERT_EQ(expected.Height(), actual.Height());
    int differing = 0;
    for (int y = 0; y < actual.Height(); ++y)
        for (int x = 0; x < actual.Width(); ++x)
            differing += ChannelDistance(actual.GetPixel(x, y), expected.GetPixel(x, y)) > 24;
    // One pixel in a hundred: 150 * 44 / 100 = 66.
    const int allowed = actual.Width() * actual.Height() / 100;
    if (differing > allowed) {
        // On Linux this link names the running test program, so the picture is saved beside it
        // whatever the working directory is. It is written before FAIL, which leaves the test.
        const std::filesystem::path saved =
            std::filesystem::read_symlink("/proc/self/exe").parent_path() /
            "polish-label.actual.bmp";
        actual.SaveToFile(saved.string().c_str());
        FAIL() << differing << " pixels differ from " << golden << " (at most " << allowed
               << " may); the picture drawn now is " << saved.string();
    }
}
