#include "FrameScaler.h"
#include "TBitmap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

namespace {

constexpr std::uint32_t kGuard = 0x12345678u; // screen pixels nothing has drawn

std::uint32_t Xrgb(TColor c) {
    return 0xFF000000u | std::uint32_t{GetRValue(c)} << 16 | std::uint32_t{GetGValue(c)} << 8 |
           GetBValue(c);
}
std::uint32_t Grey(int v) {
    return Xrgb(RGB(static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v),
                    static_cast<std::uint8_t>(v)));
}

// A 24-bit picture with the given colour at each pixel.
template <typename Colour> void Paint(TBitmap& picture, int w, int h, Colour colour) {
    picture.SetPixelFormat(pf24bit);
    picture.SetSize(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            picture.SetPixel(x, y, colour(x, y));
}

void PaintRandom(TBitmap& picture, int w, int h, unsigned seed) {
    std::mt19937 rng(seed);
    Paint(picture, w, h, [&](int, int) {
        return RGB(static_cast<std::uint8_t>(rng()), static_cast<std::uint8_t>(rng()),
                   static_cast<std::uint8_t>(rng()));
    });
}

// A screen of 32-bit pixels, each kGuard until drawn.
struct Screen {
    explicit Screen(TPoint size)
        : w(size.x), pixels(static_cast<std::size_t>(size.x * size.y), kGuard) {}
    // Draws the part of the area on the picture, as a caller does.
    void Draw(const FrameScaler& scaler, const TBitmap& picture, const TRect& area) {
        const TRect r = Intersect(area, scaler.Placed());
        scaler.Draw(picture, r, &pixels[static_cast<std::size_t>(r.top * w + r.left)], w * 4);
    }
    std::uint32_t At(int x, int y) const { return pixels[static_cast<std::size_t>(y * w + x)]; }
    int w;
    std::vector<std::uint32_t> pixels;
};

// The exact area-weighted mean of the picture under a screen pixel, one channel (0 blue, 1
// green, 2 red), in floating point: the reference for the fixed-point weights.
double AreaMean(const FrameScaler& scaler, const TBitmap& picture, int sx, int sy, int channel) {
    const TRect& placed = scaler.Placed();
    const double fx = static_cast<double>(picture.Width()) / placed.Width();
    const double fy = static_cast<double>(picture.Height()) / placed.Height();
    const double x0 = (sx - placed.left) * fx, x1 = x0 + fx;
    const double y0 = (sy - placed.top) * fy, y1 = y0 + fy;
    double sum = 0;
    for (int y = static_cast<int>(y0); y < y1 && y < picture.Height(); ++y)
        for (int x = static_cast<int>(x0); x < x1 && x < picture.Width(); ++x) {
            const double cover = (std::min<double>(x + 1, x1) - std::max<double>(x, x0)) *
                                 (std::min<double>(y + 1, y1) - std::max<double>(y, y0));
            sum += cover * ((Xrgb(picture.GetPixel(x, y)) >> (8 * channel)) & 0xFF);
        }
    return sum / (fx * fy);
}

} // namespace

TEST(FrameScaler, PlacesThePictureCentredAtTheLargestFactorThatFits) {
    const struct {
        TPoint picture, screen;
        TRect placed;
        bool oneToOne;
    } cases[] = {
        {{1920, 1080}, {1920, 1080}, Rect(0, 0, 1920, 1080), true},
        {{1920, 1080}, {1280, 1024}, Rect(0, 152, 1280, 872), false},
        {{1920, 1080}, {800, 600}, Rect(0, 75, 800, 525), false},
        {{1920, 1080}, {1024, 768}, Rect(0, 96, 1024, 672), false},
        {{1280, 1024}, {1920, 1080}, Rect(285, 0, 1635, 1080), false},
        {{1024, 768}, {1280, 1024}, Rect(0, 32, 1280, 992), false},
        {{1280, 1024}, {640, 512}, Rect(0, 0, 640, 512), false},
        // A factor of 1: the picture as it is, with black around it.
        {{1280, 1024}, {1280, 1080}, Rect(0, 28, 1280, 1052), true},
        {{1280, 1024}, {1400, 1024}, Rect(60, 0, 1340, 1024), true},
    };
    for (const auto& c : cases) {
        const FrameScaler scaler(c.picture, c.screen);
        EXPECT_EQ(scaler.Placed(), c.placed)
            << c.picture.x << "x" << c.picture.y << " on " << c.screen.x << "x" << c.screen.y;
        EXPECT_EQ(scaler.OneToOne(), c.oneToOne) << c.screen.x << "x" << c.screen.y;
    }
}

TEST(FrameScaler, OneToOneCopiesEachPixelAtItsPlaceAndNothingElse) {
    TBitmap picture;
    PaintRandom(picture, 7, 3, 1);
    for (const TPoint screenSize : {TPoint{7, 3}, TPoint{7, 6}}) {
        SCOPED_TRACE(screenSize.y);
        const FrameScaler scaler({7, 3}, screenSize);
        ASSERT_TRUE(scaler.OneToOne());
        const int top = scaler.Placed().top;
        EXPECT_EQ(scaler.ScreenArea(Rect(2, 1, 5, 3)), Rect(2, 1 + top, 5, 3 + top));
        EXPECT_EQ(scaler.PicturePoint({6, 2 + top}), (TPoint{6, 2}));
        Screen screen(screenSize);
        screen.Draw(scaler, picture, Rect(1, 0, 6, 1 + top)); // clipped to the picture's rows
        for (int y = 0; y < screenSize.y; ++y)
            for (int x = 0; x < 7; ++x) {
                const bool drawn = x >= 1 && x < 6 && y == top;
                EXPECT_EQ(screen.At(x, y), drawn ? Xrgb(picture.GetPixel(x, y - top)) : kGuard)
                    << x << "," << y;
            }
    }
}

// Whole ratios down and up: each screen pixel is the mean of the pixels it covers, rounded
// half up. Down 2:1 a mean of four; up 2:3 the corners copies, the edges' middles means of two
// and the centre the mean of all four.
TEST(FrameScaler, WholeRatiosGiveExactRoundedMeans) {
    TBitmap picture;
    const int values[4][4] = {{0, 1, 10, 20}, {0, 0, 30, 40}, {255, 254, 7, 8}, {254, 254, 9, 9}};
    Paint(picture, 4, 4, [&](int x, int y) {
        const auto v = static_cast<std::uint8_t>(values[y][x]);
        return RGB(v, static_cast<std::uint8_t>(255 - v), v / 2);
    });
    const auto mean = [&](std::initializer_list<TPoint> points) {
        int r = 0, g = 0, b = 0;
        for (const TPoint p : points) {
            const TColor c = picture.GetPixel(p.x, p.y);
            r += GetRValue(c), g += GetGValue(c), b += GetBValue(c);
        }
        const int n = static_cast<int>(points.size());
        return 0xFF000000u | std::uint32_t((r + n / 2) / n) << 16 |
               std::uint32_t((g + n / 2) / n) << 8 | std::uint32_t((b + n / 2) / n);
    };

    const FrameScaler down({4, 4}, {2, 2});
    Screen small({2, 2});
    small.Draw(down, picture, down.Placed());
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x)
            EXPECT_EQ(small.At(x, y), mean({{2 * x, 2 * y},
                                            {2 * x + 1, 2 * y},
                                            {2 * x, 2 * y + 1},
                                            {2 * x + 1, 2 * y + 1}}))
                << x << "," << y;

    TBitmap corner; // the top-left 2 × 2 of the picture
    Paint(corner, 2, 2, [&](int x, int y) { return picture.GetPixel(x, y); });
    const FrameScaler up({2, 2}, {3, 3});
    Screen large({3, 3});
    large.Draw(up, corner, up.Placed());
    EXPECT_EQ(large.At(0, 0), mean({{0, 0}}));
    EXPECT_EQ(large.At(2, 0), mean({{1, 0}}));
    EXPECT_EQ(large.At(0, 2), mean({{0, 1}}));
    EXPECT_EQ(large.At(2, 2), mean({{1, 1}}));
    EXPECT_EQ(large.At(1, 0), mean({{0, 0}, {1, 0}}));
    EXPECT_EQ(large.At(0, 1), mean({{0, 0}, {0, 1}}));
    EXPECT_EQ(large.At(1, 1), mean({{0, 0}, {1, 0}, {0, 1}, {1, 1}}));
}

// 3:2, one white pixel in the middle of black: each screen pixel covers 1.5 × 1.5 pixels, of
// them a 0.5 × 0.5 corner of the white one, so 255 / 9 = 28.3.
TEST(FrameScaler, FractionalRatiosWeighThePartsOfPixelsByArea) {
    TBitmap picture;
    Paint(picture, 3, 3, [](int x, int y) { return x == 1 && y == 1 ? clWhite : clBlack; });
    const FrameScaler scaler({3, 3}, {2, 2});
    Screen screen({2, 2});
    screen.Draw(scaler, picture, scaler.Placed());
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x)
            EXPECT_EQ(screen.At(x, y), Grey(28)) << x << "," << y;
}

// Against the exact area mean in floating point, at the ratios of real screen changes
// (1920 → 800 is 2.4:1, 1280 → 1350 a little above 1) and odd ones: within one step.
TEST(FrameScaler, EveryScreenPixelIsTheAreaMeanOfThePictureUnderIt) {
    const struct {
        TPoint picture, screen;
    } cases[] = {{{24, 10}, {10, 6}}, {{32, 25}, {34, 27}}, {{23, 17}, {15, 13}},
                 {{5, 4}, {8, 7}},    {{7, 3}, {40, 31}},   {{31, 2}, {4, 9}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.picture.x << "x" << c.picture.y << " on " << c.screen.x
                                        << "x" << c.screen.y);
        TBitmap picture;
        PaintRandom(picture, c.picture.x, c.picture.y, 7);
        const FrameScaler scaler(c.picture, c.screen);
        ASSERT_FALSE(scaler.OneToOne());
        Screen screen(c.screen);
        screen.Draw(scaler, picture, Rect(0, 0, c.screen.x, c.screen.y));
        const TRect& placed = scaler.Placed();
        for (int y = 0; y < c.screen.y; ++y)
            for (int x = 0; x < c.screen.x; ++x) {
                const std::uint32_t got = screen.At(x, y);
                if (!placed.Contains({x, y})) {
                    ASSERT_EQ(got, kGuard) << "drawn beside the picture at " << x << "," << y;
                    continue;
                }
                ASSERT_EQ(got >> 24, 0xFFu);
                for (int channel = 0; channel < 3; ++channel)
                    ASSERT_NEAR(static_cast<double>((got >> (8 * channel)) & 0xFF),
                                AreaMean(scaler, picture, x, y, channel), 1.0)
                        << "channel " << channel << " at " << x << "," << y;
            }
    }
}

// What the changed areas of a frame need: a change inside an area shows on the screen only
// inside ScreenArea(area), and drawing just that area gives the screen a full drawing gives.
TEST(FrameScaler, RedrawingTheScreenAreaOfAChangeEqualsRedrawingAll) {
    const TPoint pictureSize{23, 17};
    const TRect areas[] = {Rect(0, 0, 1, 1), Rect(22, 16, 23, 17), Rect(5, 3, 9, 11),
                           Rect(10, 0, 11, 17), Rect(-4, -4, 40, 2)};
    for (const TPoint screenSize : {TPoint{15, 13}, TPoint{40, 31}, TPoint{9, 30}}) {
        const FrameScaler scaler(pictureSize, screenSize);
        for (const TRect& area : areas) {
            SCOPED_TRACE(testing::Message()
                         << screenSize.x << "x" << screenSize.y << ", area " << area.left << ","
                         << area.top << "-" << area.right << "," << area.bottom);
            TBitmap picture;
            PaintRandom(picture, pictureSize.x, pictureSize.y, 3);
            Screen before(screenSize);
            before.Draw(scaler, picture, scaler.Placed());
            const TRect changed = Intersect(area, Rect(0, 0, pictureSize.x, pictureSize.y));
            for (int y = changed.top; y < changed.bottom; ++y)
                for (int x = changed.left; x < changed.right; ++x)
                    picture.SetPixel(x, y, picture.GetPixel(x, y) ^ 0x00808080);
            Screen all(screenSize), part = before;
            all.Draw(scaler, picture, scaler.Placed());
            const TRect reached = scaler.ScreenArea(area);
            part.Draw(scaler, picture, reached);
            EXPECT_EQ(part.pixels, all.pixels);
            for (int y = 0; y < screenSize.y; ++y)
                for (int x = 0; x < screenSize.x; ++x)
                    if (before.At(x, y) != all.At(x, y)) {
                        ASSERT_TRUE(reached.Contains({x, y})) << x << "," << y;
                    }
        }
    }
}

// A pointer on the screen lands on the picture pixel it sees: the one under its pixel's
// centre, so that it lies inside what that screen pixel shows; beside the picture, on the
// nearest edge.
TEST(FrameScaler, ScreenPointsMapBackToThePicturePixelTheyShow) {
    const FrameScaler down({1920, 1080}, {800, 600}); // placed at (0, 75) to (800, 525)
    const struct {
        TPoint screen, picture;
    } cases[] = {{{0, 0}, {1, 0}},      {{799, 599}, {1918, 1079}}, {{400, 74}, {961, 0}},
                 {{400, 75}, {961, 1}}, {{0, 524}, {1, 1078}},      {{799, 525}, {1918, 1079}},
                 {{-5, 300}, {0, 541}}, {{900, 300}, {1919, 541}}};
    for (const auto& c : cases)
        EXPECT_EQ(down.PicturePoint(c.screen), c.picture) << c.screen.x << "," << c.screen.y;

    for (const FrameScaler& scaler :
         {FrameScaler({23, 17}, {15, 13}), FrameScaler({7, 5}, {40, 31})}) {
        const TRect& placed = scaler.Placed();
        for (int y = placed.top; y < placed.bottom; ++y)
            for (int x = placed.left; x < placed.right; ++x) {
                const TPoint p = scaler.PicturePoint({x, y});
                ASSERT_TRUE(scaler.ScreenArea(Bounds(p.x, p.y, 1, 1)).Contains({x, y}))
                    << x << "," << y << " maps to " << p.x << "," << p.y;
            }
    }
}
