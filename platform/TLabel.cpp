/*
 * Measures and draws a caption line by line, splitting it the same way both times. AdjustBounds
 * measures on a shared off-screen canvas, since it is handed none, while Paint draws on the canvas
 * it receives and puts that canvas's font and brush back afterwards.
 */
#include "TLabel.h"

#include "TBitmap.h"
#include "TCanvas.h"

#include <algorithm>

namespace {
// Measuring needs a canvas; any will do.
TCanvas* MeasuringCanvas() {
    static TBitmap bitmap;
    return bitmap.Canvas();
}
} // namespace

TLabel::TLabel(TComponent* owner) : TControl(owner) {}

void TLabel::SetCaption(const AnsiString& caption) {
    caption_ = caption;
    AdjustBounds();
    Invalidate();
}

void TLabel::AdjustBounds() {
    if (!AutoSize)
        return;
    TCanvas* canvas = MeasuringCanvas();
    // The canvas is shared by all labels, so the font is set before each measurement.
    canvas->Font = Font;
    int width = 0, height = 0;
    for (const AnsiString& line : SplitLines(caption_)) {
        const TSize extent = canvas->TextExtent(line);
        width = std::max(width, extent.cx);
        height += extent.cy;
    }
    // An empty caption still gets the height of one text line.
    if (caption_.IsEmpty())
        height = canvas->TextHeight("Ag");
    // Keeps the right edge fixed: left 100 and width 50 with a new width of 30 give left 120.
    int left = Left();
    if (Alignment == taRightJustify)
        left = Left() + Width() - width;
    SetBounds(left, Top(), width, height);
}

void TLabel::Paint(TCanvas* canvas) {
    const TFont savedFont = canvas->Font;
    const TBrush savedBrush = canvas->Brush;
    if (!Transparent) {
        canvas->Brush.Color = Color;
        canvas->Brush.Style = bsSolid;
        canvas->FillRect(BoundsRect());
    }
    canvas->Font = Font;
    canvas->Brush.Style = bsClear;
    int y = Top();
    for (const AnsiString& line : SplitLines(caption_)) {
        const TSize extent = canvas->TextExtent(line);
        int x = Left();
        if (Alignment == taCenter)
            x = Left() + (Width() - extent.cx) / 2;
        else if (Alignment == taRightJustify)
            x = Left() + Width() - extent.cx;
        canvas->TextRect(BoundsRect(), x, y, line);
        y += extent.cy;
    }
    canvas->Font = savedFont;
    canvas->Brush = savedBrush;
}
