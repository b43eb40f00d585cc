/*
 * Checks filling, copying, stretching, transparent drawing and single-pixel access on TCanvas.
 * Fill prepares a small bitmap of one colour, the test draws on its canvas, and Picture turns the
 * result into a string through kLegend, so the expected picture can be read in the assertion
 * itself. Rectangles leave out their right and bottom edges, and Pixels is indexed by x first and
 * then y.
 */
#include "TBitmap.h"
#include "TCanvas.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace {

// The canvas brush keeps this colour afterwards, so a test that fills with another one must set it
// first.
void Fill(TBitmap& b, TPixelFormat format, int w, int h, TColor colour) {
    b.SetPixelFormat(format);
    b.SetSize(w, h);
    b.Canvas()->Brush.Color = colour;
    b.Canvas()->FillRect(Rect(0, 0, w, h));
}

// Every pixel of a small bitmap as a string of one letter per pixel, rows separated by '|'.
std::string Picture(TBitmap& b, const std::map<TColor, char>& legend) {
    std::string out;
    for (int y = 0; y < b.Height(); ++y) {
        if (y)
            out += '|';
        for (int x = 0; x < b.Width(); ++x) {
            // A colour that is not in the legend becomes '?', which makes an unexpected or blended
            // colour fail the comparison.
            const auto found = legend.find(b.GetPixel(x, y));
            out += found == legend.end() ? '?' : found->second;
        }
    }
    return out;
}

const std::map<TColor, char> kLegend = {
    {clBlack, '.'}, {clWhite, 'W'}, {clRed, 'R'}, {clBlue, 'B'}, {clLime, 'G'}};

} // namespace

TEST(TCanvas, FillRectClips) {
    TBitmap b;
    Fill(b, pf24bit, 4, 3, clBlack);
    b.Canvas()->Brush.Color = clRed;
    // Clipped to the 4 by 3 bitmap, the rectangle shrinks to columns 0 and 1 of rows 1 and 2.
    b.Canvas()->FillRect(Rect(-2, 1, 2, 10));
    EXPECT_EQ(Picture(b, kLegend), "....|RR..|RR..");
}

TEST(TCanvas, CopyRectClipsAtBothBitmaps) {
    TBitmap src, dst;
    Fill(src, pf24bit, 3, 3, clRed);
    src.Canvas()->Pixels[0][0] = clBlue;
    Fill(dst, pf24bit, 4, 4, clBlack);
    // Partly left of and above the destination, and partly outside the source.
    dst.Canvas()->CopyRect(Rect(-1, -1, 3, 3), src.Canvas(), Rect(0, 0, 4, 4));
    // Both rectangles are 4 by 4, so nothing is scaled. The blue source pixel lands on (-1, -1)
    // and is cut off, and source column 3 does not exist, so destination column 2 stays black.
    EXPECT_EQ(Picture(dst, kLegend), "RR..|RR..|....|....");
    // Now the blue corner lands on (2, 2), and the third row and column fall off the destination.
    dst.Canvas()->CopyRect(Rect(2, 2, 5, 5), src.Canvas(), Rect(0, 0, 3, 3));
    EXPECT_EQ(Picture(dst, kLegend), "RR..|RR..|..BR|..RR");
}

TEST(TCanvas, CopyRectBetweenFormats) {
    TBitmap src, dst;
    Fill(src, pf32bit, 2, 2, clLime);
    Fill(dst, pf24bit, 2, 2, clBlack);
    dst.Canvas()->CopyRect(Rect(0, 0, 2, 1), src.Canvas(), Rect(0, 0, 2, 1));
    EXPECT_EQ(Picture(dst, kLegend), "GG|..");
    TBitmap device;
    Fill(device, pfDevice, 2, 2, clBlue);
    dst.Canvas()->CopyRect(Rect(0, 1, 2, 2), device.Canvas(), Rect(0, 0, 2, 1));
    EXPECT_EQ(Picture(dst, kLegend), "GG|BB");
}

TEST(TCanvas, CopyRectStretches) {
    TBitmap src, dst;
    Fill(src, pf24bit, 2, 1, clRed);
    src.Canvas()->Pixels[1][0] = clBlue;
    Fill(dst, pf24bit, 4, 2, clBlack);
    // Doubling both sides turns each source pixel into a 2 by 2 block with no mixed colours at the
    // border.
    dst.Canvas()->CopyRect(Rect(0, 0, 4, 2), src.Canvas(), Rect(0, 0, 2, 1));
    EXPECT_EQ(Picture(dst, kLegend), "RRBB|RRBB");
}

TEST(TCanvas, DrawLeavesTheTransparentColourUndrawn) {
    TBitmap frame, board;
    Fill(frame, pf24bit, 3, 3, clWhite);
    frame.Canvas()->Pixels[1][0] = clRed;
    frame.Canvas()->Pixels[0][1] = clRed;
    Fill(board, pf24bit, 4, 4, clBlack);
    board.Canvas()->Draw(0, 0, &frame);
    EXPECT_EQ(Picture(board, kLegend), "WRW.|RWW.|WWW.|....") << "opaque when not transparent";

    // Repainting the board removes the first drawing, so whatever is left was drawn by the
    // transparent call.
    Fill(board, pf24bit, 4, 4, clBlack);
    frame.Transparent = true;
    frame.SetTransparentColor(clWhite);
    // The offset moves the red pixel at (1, 0) up to row -1, where it is clipped, and the one at
    // (0, 1) to (1, 0).
    board.Canvas()->Draw(1, -1, &frame);
    EXPECT_EQ(Picture(board, kLegend), ".R..|....|....|....");
}

TEST(TCanvas, PixelsReadAndWrite) {
    TBitmap b;
    Fill(b, pf8bit, 2, 2, clWhite);
    TCanvas* c = b.Canvas();
    c->Pixels[1][1] = clBlack;
    // Indexing yields an element that can be assigned to as well as read; the conversion to TColor
    // makes the comparison one of colours.
    EXPECT_EQ(TColor(c->Pixels[1][1]), clBlack);
    EXPECT_EQ(TColor(c->Pixels[0][1]), clWhite);
    EXPECT_EQ(TColor(c->Pixels[5][5]), clBlack) << "outside reads black";
    c->Pixels[5][5] = clRed; // ignored
}
