/*
 * Builds window shapes as one column span per row, held in two arrays indexed by y minus the top.
 * Each shape starts as a full rectangle; the rounded one then cuts its corner rows through
 * SetSpan, and Contains reads the spans back.
 */
#include "Region.h"

#include <algorithm>
#include <cmath>

TRegion::TRegion(const TRect& bounds) : bounds_(bounds) {
    const int rows = std::max(0, bounds.Height());
    first_.assign(rows, bounds.left);
    last_.assign(rows, bounds.right);
}

void TRegion::Span(int y, int& first, int& last) const {
    if (y < bounds_.top || y >= bounds_.bottom) {
        // An empty span makes Contains reject every x on such a row.
        first = last = 0;
        return;
    }
    first = first_[y - bounds_.top];
    last = last_[y - bounds_.top];
}

void TRegion::SetSpan(int y, int first, int last) {
    if (y < bounds_.top || y >= bounds_.bottom)
        return;
    // Clamps to the bounds, not to the span the row had before.
    first_[y - bounds_.top] = std::max(first, bounds_.left);
    last_[y - bounds_.top] = std::min(last, bounds_.right);
}

bool TRegion::Contains(TPoint p) const {
    int first, last;
    Span(p.y, first, last);
    return p.x >= first && p.x < last;
}

HRGN CreateRectRgn(int left, int top, int right, int bottom) {
    // Reversed edges collapse to an empty region instead of being swapped.
    return new TRegion(Rect(left, top, std::max(left, right), std::max(top, bottom)));
}

HRGN CreateRoundRectRgn(int left, int top, int right, int bottom, int ellipseWidth, int ellipseHeight) {
    HRGN region = CreateRectRgn(left, top, right, bottom);
    const TRect b = region->Bounds();
    const double rx = std::min(ellipseWidth, b.Width()) / 2.0;
    const double ry = std::min(ellipseHeight, b.Height()) / 2.0;
    if (rx <= 0 || ry <= 0)
        return region;
    for (int y = b.top; y < b.bottom; ++y) {
        // Distance of the row's centre from the corner ellipses' centre line, if in a corner band.
        const double fromTop = y + 0.5 - b.top;
        const double fromBottom = b.bottom - (y + 0.5);
        const double band = std::min(fromTop, fromBottom);
        // Rows between the corner bands keep their full width.
        if (band >= ry)
            continue;
        const double dy = (ry - band) / ry;
        // With rx = ry = 10, the top row has band 0.5, dy 0.95 and inset about 6.88, so 7 columns
        // go from each side.
        const double inset = rx - rx * std::sqrt(std::max(0.0, 1.0 - dy * dy));
        const int cut = static_cast<int>(std::lround(inset));
        region->SetSpan(y, b.left + cut, b.right - cut);
    }
    return region;
}

bool DeleteObject(HRGN region) {
    delete region;
    return region != nullptr;
}
