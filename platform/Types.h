#pragma once

// Rectangles and points in pixels. A rectangle includes left and top and excludes right and
// bottom, as the window system the game was written for has it.
struct TPoint {
    int x{};
    int y{};
    friend bool operator==(const TPoint&, const TPoint&) = default;
};

struct TSize {
    int cx{};
    int cy{};
    friend bool operator==(const TSize&, const TSize&) = default;
};

struct TRect {
    int left{};
    int top{};
    int right{};
    int bottom{};

    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    bool IsEmpty() const { return right <= left || bottom <= top; }
    bool Contains(TPoint p) const { return p.x >= left && p.x < right && p.y >= top && p.y < bottom; }
    friend bool operator==(const TRect&, const TRect&) = default;
};

inline TRect Rect(int left, int top, int right, int bottom) { return {left, top, right, bottom}; }
inline TRect Bounds(int left, int top, int width, int height) {
    return {left, top, left + width, top + height};
}
inline TPoint Point(int x, int y) { return {x, y}; }

// The overlap of two rectangles; empty (all zero) when they do not overlap.
inline TRect Intersect(const TRect& a, const TRect& b) {
    const TRect r{a.left > b.left ? a.left : b.left, a.top > b.top ? a.top : b.top,
                  a.right < b.right ? a.right : b.right, a.bottom < b.bottom ? a.bottom : b.bottom};
    return r.IsEmpty() ? TRect{} : r;
}
