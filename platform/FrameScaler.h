#pragma once

#include "Types.h"

#include <cstdint>
#include <vector>

class TBitmap;

// How a picture of one size is shown on a screen of another: scaled by one factor to fit, its
// aspect kept, centred; the rest of the screen stays for the caller to paint black. At the same
// size (or wherever the factor comes out at 1) the picture is copied 1:1. A scaled screen pixel
// is the area-weighted mean of the picture pixels that it covers (an exact mean of whole pixels
// at whole ratios, a copy of one pixel when it lies inside one). Pixel work only: the screen is
// rows of 32-bit 0xFFRRGGBB words.
class FrameScaler {
public:
    // The picture shown 1:1 on a screen of its own size.
    explicit FrameScaler(TPoint size = {});
    // A size below 1 × 1 places nothing.
    FrameScaler(TPoint picture, TPoint screen);

    TPoint PictureSize() const { return picture_; }
    TPoint ScreenSize() const { return screen_; }
    // Where the picture lands on the screen.
    const TRect& Placed() const { return placed_; }
    bool OneToOne() const {
        return placed_.Width() == picture_.x && placed_.Height() == picture_.y;
    }

    // The screen pixels that show something of `area` of the picture; empty for none.
    TRect ScreenArea(const TRect& area) const;
    // The picture point shown at a screen point (the picture pixel under the screen pixel's
    // centre); a point beside the picture goes to the nearest picture pixel.
    TPoint PicturePoint(TPoint screen) const;
    // Writes the screen pixels of `area` (screen coordinates inside Placed(), as ScreenArea
    // gives them) from a 24-bit picture of PictureSize(). `to` is the screen pixel at the area's
    // top left, `pitch` the bytes from one screen row to the next.
    void Draw(const TBitmap& picture, const TRect& area, std::uint32_t* to, int pitch) const;

    // Fixed-point weights of one axis: each screen pixel's weights add up to kOne.
    static constexpr int kOne = 256;

private:
    // Which picture pixels each screen pixel of one axis covers, and by how much.
    struct Axis {
        std::vector<int> first;             // first picture pixel of screen pixel i
        std::vector<int> count;             // how many follow from it
        std::vector<std::uint16_t> weights; // `taps` a screen pixel, the unused ones 0
        int taps = 0;
        void Build(int pictureLength, int screenLength);
    };

    // n screen pixels from column x0 of one picture row, filtered across into three planes
    // (blue, green, red) `stride` apart; the planes' ends past n are 0.
    void FilterAcross(const std::uint8_t* row, int x0, int n, int stride,
                      std::uint16_t* planes) const;

    TPoint picture_{};
    TPoint screen_{};
    TRect placed_{};
    Axis across_;
    Axis down_;
};
