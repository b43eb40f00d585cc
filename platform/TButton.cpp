/*
 * Draws a push button whose look follows down_, which WndProc sets from the last left-button
 * message before asking for a repaint.
 */
#include "TButton.h"

#include "TCanvas.h"

TButton::TButton(TComponent* owner) : TControl(owner) {
    SetBounds(0, 0, 75, 25);
    Font.Name = "MS Sans Serif";
}

void TButton::WndProc(TMessage& message) {
    if (message.Msg == WM_LBUTTONDOWN || message.Msg == WM_LBUTTONUP) {
        down_ = message.Msg == WM_LBUTTONDOWN;
        Invalidate();
    }
    TControl::WndProc(message);
}

void TButton::Paint(TCanvas* canvas) {
    const TRect r = BoundsRect();
    canvas->Brush.Style = bsSolid;
    canvas->Brush.Color = down_ ? clGray : clWhite;
    // Three nested fills form the bevel: the first stays visible at the left and top, the second
    // at the right and bottom.
    canvas->FillRect(r);
    canvas->Brush.Color = down_ ? clWhite : clGray;
    canvas->FillRect(Rect(r.left + 1, r.top + 1, r.right, r.bottom));
    canvas->Brush.Color = Enabled() ? clSilver : 0xD8D8D8;
    canvas->FillRect(Rect(r.left + 1, r.top + 1, r.right - 1, r.bottom - 1));
    const TFont saved = canvas->Font;
    canvas->Font = Font;
    canvas->Font.Color = Enabled() ? clBlack : clGray;
    canvas->Brush.Style = bsClear;
    const TSize extent = canvas->TextExtent(Caption);
    canvas->TextRect(r, r.left + (r.Width() - extent.cx) / 2, r.top + (r.Height() - extent.cy) / 2,
                     Caption);
    canvas->Brush.Style = bsSolid;
    // The canvas gets its font back, so later drawing is unaffected.
    canvas->Font = saved;
}
