/*
 * Draws pictures, filled rectangles and text into a target TBitmap, clipping each operation to the
 * bitmap first. The picture methods share Blit, and TextOut and TextRect share DrawText, which
 * fills the background through FillRect before blending glyphs over it. Fast paths write through
 * row addresses that record no damage and then report the drawn area once with Touch; 8-bit
 * targets mostly go through SetPixel, which finds the palette index and reports each pixel itself.
 * A missing target turns the drawing calls into no-ops.
 */
#include "TCanvas.h"

#include "FontEngine.h"
#include "TBitmap.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

// Opaque copies of equal size take a fast path; scaling and transparency go pixel by pixel. The
// key matters only when transparent is set.
void TCanvas::Blit(const TRect& dest, const TBitmap* source, const TRect& srcRect,
                   bool transparent, TColor key) {
    if (!target_ || !source || dest.IsEmpty() || srcRect.IsEmpty() || source->Empty() ||
        target_->Empty())
        return;
    const TRect targetBounds = Rect(0, 0, target_->Width(), target_->Height());
    const TRect sourceBounds = Rect(0, 0, source->Width(), source->Height());
    const bool sameSize = dest.Width() == srcRect.Width() && dest.Height() == srcRect.Height();

    if (sameSize && !transparent) {
        // Clip both rectangles together, then copy whole row spans where formats agree.
        const int dx = srcRect.left - dest.left, dy = srcRect.top - dest.top;
        TRect d = Intersect(dest, targetBounds);
        // Source column = target column + dx, so the source bounds move by -dx into target
        // coordinates. With dest.left 10 and srcRect.left 2, dx is -8 and a source 100 wide covers
        // target columns 8 to 107.
        d = Intersect(d, Rect(sourceBounds.left - dx, sourceBounds.top - dy,
                              sourceBounds.right - dx, sourceBounds.bottom - dy));
        if (d.IsEmpty())
            return;
        // Equal 8-bit indices mean equal colours only when the palettes match; otherwise the copy
        // has to go through real colours.
        const bool sameLayout = source->BytesPerPixel() == target_->BytesPerPixel() &&
                                (source->BytesPerPixel() != 1 || source->Palette() == target_->Palette());
        if (sameLayout) {
            const int bpp = source->BytesPerPixel();
            for (int y = d.top; y < d.bottom; ++y) {
                const auto* from = static_cast<const std::uint8_t*>(source->ScanLine(y + dy));
                auto* to = static_cast<std::uint8_t*>(target_->ScanLineUntracked(y));
                std::memcpy(to + static_cast<std::size_t>(d.left) * bpp,
                            from + static_cast<std::size_t>(d.left + dx) * bpp,
                            static_cast<std::size_t>(d.Width()) * bpp);
            }
        } else if (source->BytesPerPixel() >= 3 && target_->BytesPerPixel() >= 3) {
            // 24 and 32 bits a pixel: the first three bytes carry the colour.
            const int from_bpp = source->BytesPerPixel(), to_bpp = target_->BytesPerPixel();
            for (int y = d.top; y < d.bottom; ++y) {
                const auto* from = static_cast<const std::uint8_t*>(source->ScanLine(y + dy)) +
                                   static_cast<std::size_t>(d.left + dx) * from_bpp;
                auto* to = static_cast<std::uint8_t*>(target_->ScanLineUntracked(y)) +
                           static_cast<std::size_t>(d.left) * to_bpp;
                for (int x = 0; x < d.Width(); ++x, from += from_bpp, to += to_bpp) {
                    to[0] = from[0];
                    to[1] = from[1];
                    to[2] = from[2];
                }
            }
        } else {
            for (int y = d.top; y < d.bottom; ++y)
                for (int x = d.left; x < d.right; ++x)
                    target_->SetPixel(x, y, source->GetPixel(x + dx, y + dy));
        }
        // The untracked row writes above recorded nothing, so this call is what makes them known
        // to a display.
        target_->Touch(d);
        return;
    }

    // General case: every target pixel of dest takes its nearest source pixel.
    const TRect d = Intersect(dest, targetBounds);
    if (d.IsEmpty())
        return;
    // GetPixel returns plain RGB values, so the key must be in that form to compare equal.
    const TColor keyRGB = ColorToRGB(key);
    for (int y = d.top; y < d.bottom; ++y) {
        // Measured from dest.top, not from the clipped top, so clipping does not shift the
        // picture. Stretching 2 source rows to 4 gives offsets 0, 0, 1, 1. The 64-bit product
        // avoids overflow for large rectangles.
        const int sy = srcRect.top + static_cast<int>(static_cast<std::int64_t>(y - dest.top) *
                                                      srcRect.Height() / dest.Height());
        // srcRect may reach beyond the source; target pixels that map there keep their colour.
        if (sy < 0 || sy >= source->Height())
            continue;
        for (int x = d.left; x < d.right; ++x) {
            const int sx = srcRect.left + static_cast<int>(static_cast<std::int64_t>(x - dest.left) *
                                                           srcRect.Width() / dest.Width());
            if (sx < 0 || sx >= source->Width())
                continue;
            const TColor colour = source->GetPixel(sx, sy);
            // Only an exact match is left out, so colours close to the key are drawn.
            if (transparent && colour == keyRGB)
                continue;
            target_->SetPixel(x, y, colour);
        }
    }
    target_->Touch(d);
}

void TCanvas::CopyRect(const TRect& dest, TCanvas* source, const TRect& srcRect) {
    if (source)
        Blit(dest, source->target_, srcRect, false, clBlack);
}

void TCanvas::Draw(int x, int y, TBitmap* bitmap) {
    // Checked here because the bitmap's size is read before Blit could test the pointer.
    if (!bitmap)
        return;
    Blit(Bounds(x, y, bitmap->Width(), bitmap->Height()), bitmap,
         Rect(0, 0, bitmap->Width(), bitmap->Height()), bitmap->Transparent,
         bitmap->TransparentColor());
}

void TCanvas::StretchDraw(const TRect& rect, TBitmap* bitmap) {
    if (!bitmap)
        return;
    Blit(rect, bitmap, Rect(0, 0, bitmap->Width(), bitmap->Height()), bitmap->Transparent,
         bitmap->TransparentColor());
}

void TCanvas::FillRect(const TRect& rect) {
    if (!target_ || Brush.Style == bsClear)
        return;
    const TRect d = Intersect(rect, Rect(0, 0, target_->Width(), target_->Height()));
    if (d.IsEmpty())
        return;
    const TColor colour = ColorToRGB(Brush.Color);
    const int bpp = target_->BytesPerPixel();
    // SetPixel reports its own damage, so this branch needs no Touch.
    if (bpp == 1) {
        for (int y = d.top; y < d.bottom; ++y)
            for (int x = d.left; x < d.right; ++x)
                target_->SetPixel(x, y, colour);
        return;
    }
    const std::uint8_t b = GetBValue(colour), g = GetGValue(colour), r = GetRValue(colour);
    for (int y = d.top; y < d.bottom; ++y) {
        auto* row = static_cast<std::uint8_t*>(target_->ScanLineUntracked(y));
        for (int x = d.left; x < d.right; ++x) {
            // At 32 bits the fourth byte is left as it was.
            std::uint8_t* p = row + static_cast<std::size_t>(x) * bpp;
            p[0] = b;
            p[1] = g;
            p[2] = r;
        }
    }
    target_->Touch(d);
}

TColor TCanvas::GetPixel(int x, int y) const { return target_ ? target_->GetPixel(x, y) : clBlack; }

void TCanvas::SetPixel(int x, int y, TColor colour) {
    if (target_)
        target_->SetPixel(x, y, colour);
}

// The point (x, y) is the top-left corner of the text. fillWholeClip decides whether the
// background covers all of clip, as for TextRect, or just the box of the text, as for TextOut.
void TCanvas::DrawText(const TRect& clip, bool fillWholeClip, int x, int y,
                       const AnsiString& text) {
    if (!target_ || target_->Empty())
        return;
    const TRect bounds = Intersect(clip, Rect(0, 0, target_->Width(), target_->Height()));
    if (bounds.IsEmpty())
        return;
    const TextRun run = FontEngine::Instance().Layout(Font, text);
    const FontMetrics& m = run.metrics;
    // The background must come first because blend mixes with the pixels already there. It also
    // comes before the test for glyphs, so TextRect with an empty text still clears its rectangle.
    if (Brush.Style != bsClear)
        FillRect(Intersect(fillWholeClip ? clip : Bounds(x, y, run.width, m.Height()), bounds));
    if (run.glyphs.empty())
        return;

    const TColor colour = ColorToRGB(Font.Color);
    const int bpp = target_->BytesPerPixel();
    // Ordered blue, green, red like the stored bytes, so that ink[i] belongs to p[i].
    const int ink[3] = {GetBValue(colour), GetGValue(colour), GetRValue(colour)};
    // Rows are written through the read-only accessor so that the damage reported is the
    // area drawn, not whole rows; it is reported once at the end.
    const auto row = [this](int line) {
        return static_cast<std::uint8_t*>(
            const_cast<void*>(static_cast<const TBitmap*>(target_)->ScanLine(line)));
    };
    // Blends colour over pixel (px, py) by coverage 1..255: 255 gives colour exactly.
    const auto blend = [&](int px, int py, int coverage) {
        const int rest = 255 - coverage;
        // Palette indices cannot be averaged, so the old colour is looked up, mixed, and matched
        // to the nearest entry again.
        if (bpp == 1) {
            const TColor old = target_->GetPixel(px, py);
            const auto mix = [&](int fore, int back) {
                return static_cast<std::uint8_t>((fore * coverage + back * rest + 127) / 255);
            };
            target_->SetPixel(px, py,
                              RGB(mix(ink[2], GetRValue(old)), mix(ink[1], GetGValue(old)),
                                  mix(ink[0], GetBValue(old))));
            return;
        }
        std::uint8_t* p = row(py) + static_cast<std::size_t>(px) * bpp;
        // Adding 127 rounds to nearest: ink 100 over 0 at coverage 127 is 12700 / 255 = 49.8 and
        // gives 50, where plain division would give 49.
        for (int i = 0; i < 3; ++i)
            p[i] = static_cast<std::uint8_t>((ink[i] * coverage + p[i] * rest + 127) / 255);
    };
    TRect changed{};
    const auto grow = [&changed](const TRect& r) {
        changed = changed.IsEmpty()
                      ? r
                      : Rect(std::min(changed.left, r.left), std::min(changed.top, r.top),
                             std::max(changed.right, r.right), std::max(changed.bottom, r.bottom));
    };

    // Glyph tops count upwards from the baseline: with y 10 and an ascent of 12 the baseline is
    // 22, and a glyph whose top is 9 starts at row 13.
    const int baseline = y + m.ascent;
    for (const TextRun::Placed& placed : run.glyphs) {
        const GlyphImage& g = *placed.image;
        const TRect box = Bounds(x + placed.x + g.left, baseline - g.top, g.width, g.rows);
        const TRect d = Intersect(box, bounds);
        if (d.IsEmpty())
            continue;
        // Coverage is looked up relative to box, not to the clipped d, so a partly hidden glyph
        // keeps its shape. Zero coverage is skipped.
        for (int py = d.top; py < d.bottom; ++py)
            for (int px = d.left; px < d.right; ++px)
                if (const int coverage = g.At(px - box.left, py - box.top))
                    blend(px, py, coverage);
        grow(d);
    }
    // Underline and strikeout are solid bars, clipped like glyphs and drawn at full coverage.
    const auto line = [&](const TRect& r) {
        const TRect d = Intersect(r, bounds);
        if (d.IsEmpty())
            return;
        for (int py = d.top; py < d.bottom; ++py)
            for (int px = d.left; px < d.right; ++px)
                blend(px, py, 255);
        grow(d);
    };
    if (Font.Style.Contains(fsUnderline))
        line(Bounds(x, baseline + m.underlineOffset, run.width, m.underlineThickness));
    if (Font.Style.Contains(fsStrikeOut))
        line(Bounds(x, baseline - m.strikeoutOffset, run.width, m.strikeoutThickness));
    // The background fill has already reported its own area, so changed holds just the glyphs and
    // bars.
    if (!changed.IsEmpty())
        target_->Touch(changed);
}

void TCanvas::TextOut(int x, int y, const AnsiString& text) {
    if (target_)
        DrawText(Rect(0, 0, target_->Width(), target_->Height()), false, x, y, text);
}

void TCanvas::TextRect(const TRect& rect, int x, int y, const AnsiString& text) {
    DrawText(rect, true, x, y, text);
}

TSize TCanvas::TextExtent(const AnsiString& text) const {
    // The same layout call as in DrawText, so the measured size agrees with what is drawn in this
    // font.
    const TextRun run = FontEngine::Instance().Layout(Font, text);
    return {run.width, run.metrics.Height()};
}

// The result has at least one line, since the rest after the last line feed is added even when
// empty: "a\r\nb\n" gives "a", "b" and an empty line.
std::vector<AnsiString> SplitLines(const AnsiString& text) {
    std::vector<AnsiString> lines;
    const std::string& bytes = text.str();
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = bytes.find('\n', start);
        if (end == std::string::npos) {
            lines.emplace_back(bytes.substr(start));
            return lines;
        }
        // Drops a carriage return directly before the line feed. The test end > start keeps the
        // look back within the current line, and within the text when end is 0.
        const std::size_t cut = end > start && bytes[end - 1] == '\r' ? end - 1 : end;
        lines.emplace_back(bytes.substr(start, cut - start));
        start = end + 1;
    }
}
