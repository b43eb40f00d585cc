#pragma once

#include "AnsiString.h"
#include "TColor.h"
#include "TFont.h"
#include "Types.h"

#include <vector>

class TBitmap;

// bsClear paints nothing: FillRect leaves the picture alone and text keeps the background.
enum TBrushStyle { bsSolid, bsClear };

struct TBrush {
    TColor Color = clWhite;
    TBrushStyle Style = bsSolid;
};

// Drawing onto one bitmap. Every operation clips at the edges of the bitmaps involved and does
// nothing for an empty or missing source.
class TCanvas {
public:
    explicit TCanvas(TBitmap* target) : target_(target) {}

    TBitmap* Target() const { return target_; }

    // Copies source's srcRect onto dest; rectangles of different sizes stretch (nearest pixel).
    void CopyRect(const TRect& dest, TCanvas* source, const TRect& srcRect);
    // Draws the whole bitmap with its top-left pixel at (x, y). A bitmap whose Transparent is
    // set leaves the pixels of its transparent colour undrawn.
    void Draw(int x, int y, TBitmap* bitmap);
    // Draws the bitmap scaled into rect, honouring transparency like Draw.
    void StretchDraw(const TRect& rect, TBitmap* bitmap);
    // Fills rect with Brush.Color (nothing when Brush.Style is bsClear).
    void FillRect(const TRect& rect);

    // Text, one line each (callers split at line breaks, see SplitLines). (x, y) is the
    // top-left corner of the text's cell, which is TextExtent(text) big. Unless Brush.Style is
    // bsClear the cell is first filled with Brush.Color; then the glyphs are blended over
    // the picture in Font.Color by their anti-aliased coverage, with the underline and
    // strikeout of Font.Style. Glyphs may reach a little outside the cell (slanted letters).
    void TextOut(int x, int y, const AnsiString& text);
    // Like TextOut, but nothing outside rect changes; unless Brush.Style is bsClear the whole
    // of rect (not only the cell) is filled with Brush.Color first, as the window system does.
    void TextRect(const TRect& rect, int x, int y, const AnsiString& text);
    // Width: the sum of the glyph advances; height: the face's ascent plus descent, also for
    // empty text. Zero when no font can be found.
    TSize TextExtent(const AnsiString& text) const;
    int TextWidth(const AnsiString& text) const { return TextExtent(text).cx; }
    int TextHeight(const AnsiString& text) const { return TextExtent(text).cy; }

    TColor GetPixel(int x, int y) const;
    void SetPixel(int x, int y, TColor colour);

    // Canvas->Pixels[x][y], readable and assignable.
    class PixelRef {
    public:
        PixelRef(TCanvas* canvas, int x, int y) : canvas_(canvas), x_(x), y_(y) {}
        operator TColor() const { return canvas_->GetPixel(x_, y_); }
        PixelRef& operator=(TColor colour) {
            canvas_->SetPixel(x_, y_, colour);
            return *this;
        }

    private:
        TCanvas* canvas_;
        int x_, y_;
    };
    class PixelColumn {
    public:
        PixelColumn(TCanvas* canvas, int x) : canvas_(canvas), x_(x) {}
        PixelRef operator[](int y) const { return PixelRef(canvas_, x_, y); }

    private:
        TCanvas* canvas_;
        int x_;
    };
    class PixelGrid {
    public:
        explicit PixelGrid(TCanvas* canvas) : canvas_(canvas) {}
        PixelColumn operator[](int x) const { return PixelColumn(canvas_, x); }

    private:
        TCanvas* canvas_;
    };

    TBrush Brush;
    TFont Font;
    PixelGrid Pixels{this};

private:
    // Copies source's srcRect to dest of this canvas; transparent skips pixels of key.
    void Blit(const TRect& dest, const TBitmap* source, const TRect& srcRect, bool transparent,
              TColor key);

    // Draws text with its cell at (x, y), changing nothing outside clip. Unless Brush.Style
    // is bsClear it first fills the whole clip (fillWholeClip) or the text's cell.
    void DrawText(const TRect& clip, bool fillWholeClip, int x, int y, const AnsiString& text);

    TBitmap* target_;
};

// The lines of a caption: split at each "\n" (a "\r\n" pair counts as one break), so n
// breaks give n + 1 lines, and empty text one empty line. A lone "\r" stays in its line.
std::vector<AnsiString> SplitLines(const AnsiString& text);
