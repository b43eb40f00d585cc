/*
 * Turns mouse messages into scroll positions and draws the bar. Thumb computes the thumb's place
 * from the range, page size and position; WndProc uses it for hit testing and Paint for drawing,
 * so both agree. User actions pass through Scroll, which lets OnScroll adjust the position before
 * SetPosition stores it and runs OnChange.
 */
#include "TScrollBar.h"

#include "TCanvas.h"

#include <algorithm>

TScrollBar::TScrollBar(TComponent* owner) : TControl(owner) { SetBounds(0, 0, 16, 121); }

void TScrollBar::SetPosition(int position) {
    // The inner max keeps the bounds in order, as std::clamp requires; with Max below Min the
    // result is Min.
    position = std::clamp(position, Min, std::max(Min, Max));
    if (position == position_)
        return;
    position_ = position;
    Invalidate();
    if (OnChange)
        OnChange(this);
}

int TScrollBar::UserMax() const {
    // Min 0, Max 100 and PageSize 10 give 91, the first line of the last full page. A page larger
    // than the range yields Min.
    const int top = PageSize > 0 ? Max - PageSize + 1 : Max;
    return std::max(Min, top);
}

void TScrollBar::Thumb(int& start, int& length) const {
    const int arrow = Thickness();
    const int track = std::max(0, Length() - 2 * arrow);
    const int range = std::max(1, Max - Min + 1);
    length = PageSize > 0 ? track * std::min(PageSize, range) / range : std::min(track, arrow);
    // At least 8 pixels long, unless the track itself is shorter.
    length = std::clamp(length, std::min(track, 8), track);
    const int travel = track - length;
    const int span = std::max(1, UserMax() - Min);
    // Code may set a position past UserMax; the thumb then rests at the end of its travel.
    const int pos = std::clamp(position_, Min, UserMax());
    start = arrow + static_cast<int>(static_cast<long long>(travel) * (pos - Min) / span);
}

void TScrollBar::Scroll(TScrollCode code, int position) {
    position = std::clamp(position, Min, UserMax());
    // The handler receives the position by reference and may change it; SetPosition limits the
    // outcome to Min..Max, not to UserMax.
    if (OnScroll)
        OnScroll(this, code, position);
    SetPosition(position);
}

void TScrollBar::WndProc(TMessage& message) {
    const int along = Along(message.XPos(), message.YPos());
    int thumbStart, thumbLength;
    Thumb(thumbStart, thumbLength);
    const int arrow = Thickness();
    switch (message.Msg) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        if (!Enabled())
            break;
        if (along < arrow)
            Scroll(scLineUp, position_ - SmallChange);
        else if (along >= Length() - arrow)
            Scroll(scLineDown, position_ + SmallChange);
        else if (along < thumbStart)
            Scroll(scPageUp, position_ - LargeChange);
        else if (along >= thumbStart + thumbLength)
            Scroll(scPageDown, position_ + LargeChange);
        else {
            dragging_ = true;
            // Remembers where on the thumb the press landed, so the thumb does not jump when
            // dragging begins.
            grab_ = along - thumbStart;
        }
        break;
    case WM_MOUSEMOVE:
        if (dragging_) {
            // Inverse of Thumb's mapping. Length 121, arrows and thumb of 16 leave a travel of 73;
            // a pointer at 60 grabbed at 5 gives offset 39, which is position 53 in 0..100.
            const int travel = std::max(1, Length() - 2 * arrow - thumbLength);
            const int offset = std::clamp(along - grab_ - arrow, 0, travel);
            Scroll(scTrack, Min + static_cast<int>(static_cast<long long>(offset) * (UserMax() - Min) / travel));
        }
        break;
    case WM_LBUTTONUP:
        if (dragging_) {
            dragging_ = false;
            Scroll(scPosition, position_);
        }
        if (OnScroll) {
            // A copy, so what the handler writes to it does not move the bar.
            int pos = position_;
            OnScroll(this, scEndScroll, pos);
        }
        break;
    default:
        break;
    }
    TControl::WndProc(message);
}

void TScrollBar::Paint(TCanvas* canvas) {
    const TRect r = BoundsRect();
    const int arrow = Thickness();
    canvas->Brush.Style = bsSolid;
    canvas->Brush.Color = 0xE0E0E0;
    canvas->FillRect(r);
    auto part = [&](int from, int length) {
        return Kind == sbVertical ? Rect(r.left, r.top + from, r.right, r.top + from + length)
                                  : Rect(r.left + from, r.top, r.left + from + length, r.bottom);
    };
    canvas->Brush.Color = clSilver;
    canvas->FillRect(part(0, arrow));
    canvas->FillRect(part(Length() - arrow, arrow));
    // Arrow heads: small triangles pointing away from the track.
    canvas->Brush.Color = Enabled() ? clBlack : clGray;
    // An arrow size of 16 draws four rows, 1, 3, 5 and 7 pixels wide, starting 5 pixels from the
    // outer edge.
    for (int i = 0; i < arrow / 4; ++i) {
        const int c = arrow / 2;
        for (int k = -i; k <= i; ++k) {
            if (Kind == sbVertical) {
                canvas->Pixels[r.left + c + k][r.top + arrow / 3 + i] = canvas->Brush.Color;
                canvas->Pixels[r.left + c + k][r.bottom - 1 - arrow / 3 - i] = canvas->Brush.Color;
            } else {
                canvas->Pixels[r.left + arrow / 3 + i][r.top + c + k] = canvas->Brush.Color;
                canvas->Pixels[r.right - 1 - arrow / 3 - i][r.top + c + k] = canvas->Brush.Color;
            }
        }
    }
    int thumbStart, thumbLength;
    Thumb(thumbStart, thumbLength);
    // The length is 0 when the two arrows use up the whole bar.
    if (thumbLength > 0) {
        canvas->Brush.Color = clGray;
        canvas->FillRect(part(thumbStart, thumbLength));
        // Filling one pixel further in leaves the gray as a border.
        canvas->Brush.Color = clSilver;
        const TRect t = part(thumbStart, thumbLength);
        canvas->FillRect(Rect(t.left + 1, t.top + 1, t.right - 1, t.bottom - 1));
    }
}
