#pragma once

#include "Types.h"

#include <vector>

// A window shape: for each row of a rectangle, the span of columns inside the shape.
class TRegion {
public:
    // The plain rectangle.
    explicit TRegion(const TRect& bounds);

    const TRect& Bounds() const { return bounds_; }
    bool Contains(TPoint p) const;
    // Columns [first, last) inside the shape on row y; empty when the row is outside.
    void Span(int y, int& first, int& last) const;
    // Narrows row y to [first, last) (used to build shapes).
    void SetSpan(int y, int first, int last);

private:
    TRect bounds_;
    std::vector<int> first_;
    std::vector<int> last_;
};

using HRGN = TRegion*;

HRGN CreateRectRgn(int left, int top, int right, int bottom);
// The rectangle (left, top)-(right, bottom) with its corners rounded by an ellipse of the
// given width and height.
HRGN CreateRoundRectRgn(int left, int top, int right, int bottom, int ellipseWidth, int ellipseHeight);
// Frees a region that no window took.
bool DeleteObject(HRGN region);
