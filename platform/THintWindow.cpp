/*
 * Sizes a borderless pop-up to its text, places it by the last cursor position and paints it.
 * ActivateHint stores that position before SetText computes the bounds from it, and PaintHint
 * draws whatever text SetText stored last.
 */
#include "THintWindow.h"

#include "TCanvas.h"
#include "TScreen.h"

#include <algorithm>

namespace {
constexpr TColor kHintColour = 0xE1FFFF; // pale yellow
constexpr int kPadding = 3;
} // namespace

THintWindow::THintWindow(TComponent* owner) : TForm(owner) {
    BorderStyle = bsNone;
    FormStyle = fsStayOnTop;
    Color = kHintColour;
    Canvas()->Font.Name = "Tahoma";
    Canvas()->Font.SetSize(8);
    OnPaint = [this](TObject*) { PaintHint(); };
}

void THintWindow::ActivateHint(TPoint cursor, const AnsiString& text) {
    cursor_ = cursor;
    SetText(text);
    SetVisible(true);
}

void THintWindow::SetText(const AnsiString& text) {
    // While hidden, the same text still goes through, because the cursor may have moved since.
    if (text == text_ && Visible())
        return;
    text_ = text;
    const TSize extent = Canvas()->TextExtent(text_);
    const int width = extent.cx + 2 * kPadding + 2;
    const int height = extent.cy + 2 * kPadding;
    const int left = std::clamp(cursor_.x, 0, std::max(0, Screen->Width() - width));
    // Flips above the pointer at the bottom edge: with screen height 600, cursor y 590 and height
    // 19, top goes from 610 to 567.
    int top = cursor_.y + 20;
    if (top + height > Screen->Height())
        top = cursor_.y - height - 4;
    SetBounds(left, std::max(0, top), width, height);
    Invalidate();
}

void THintWindow::PaintHint() {
    TCanvas* canvas = Canvas();
    canvas->Brush.Color = clBlack;
    canvas->FillRect(ClientRect());
    canvas->Brush.Color = kHintColour;
    canvas->FillRect(Rect(1, 1, Width() - 1, Height() - 1));
    canvas->Brush.Style = bsClear;
    canvas->Font.Color = clBlack;
    canvas->TextOut(kPadding + 1, kPadding, text_);
    canvas->Brush.Style = bsSolid;
}
