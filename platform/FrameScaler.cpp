#include "FrameScaler.h"

#include "PixelRows.h"
#include "TBitmap.h"

#include <algorithm>
#include <cassert>

namespace {

// a × b / c rounded to the nearest whole number, for positive values.
int MulDivRound(std::int64_t a, std::int64_t b, std::int64_t c) {
    return static_cast<int>((a * b + c / 2) / c);
}

constexpr int kLanes = 16; // screen pixels of one step down

void AddWeighted(const std::uint16_t* __restrict blue, int stride, std::uint32_t w,
                 std::uint32_t* __restrict b, std::uint32_t* __restrict g,
                 std::uint32_t* __restrict r) {
    const std::uint16_t* __restrict green = blue + stride;
    const std::uint16_t* __restrict red = green + stride;
    for (int i = 0; i < kLanes; ++i) {
        b[i] += w * blue[i];
        g[i] += w * green[i];
        r[i] += w * red[i];
    }
}

// kLanes screen pixels of one row: the rows filtered across (each three planes `stride` apart)
// from `at` on, weighted down, rounded and packed. With the fixed trip counts and the restrict
// parameters the compiler vectorises the sums.
void DownBlock(const std::uint16_t* const* planes, const std::uint16_t* weights, int count, int at,
               int stride, std::uint32_t* __restrict out) {
    std::uint32_t b[kLanes] = {}, g[kLanes] = {}, r[kLanes] = {};
    for (int k = 0; k < count; ++k)
        AddWeighted(planes[k] + at, stride, weights[k], b, g, r);
    constexpr std::uint32_t half = FrameScaler::kOne * FrameScaler::kOne / 2;
    constexpr int shift = 16; // kOne × kOne
    for (int i = 0; i < kLanes; ++i)
        out[i] = 0xFF000000u | ((r[i] + half) >> shift) << 16 | ((g[i] + half) >> shift) << 8 |
                 (b[i] + half) >> shift;
}

} // namespace

FrameScaler::FrameScaler(TPoint size) : FrameScaler(size, size) {}

FrameScaler::FrameScaler(TPoint picture, TPoint screen) : picture_(picture), screen_(screen) {
    if (picture.x < 1 || picture.y < 1 || screen.x < 1 || screen.y < 1)
        return; // nothing to place
    // One factor for both axes, the smaller of the two that fit.
    int width = screen.x, height = screen.y;
    if (static_cast<std::int64_t>(screen.x) * picture.y <=
        static_cast<std::int64_t>(screen.y) * picture.x)
        height = std::clamp(MulDivRound(picture.y, screen.x, picture.x), 1, screen.y);
    else
        width = std::clamp(MulDivRound(picture.x, screen.y, picture.y), 1, screen.x);
    // A factor that comes out at 1 along one axis is 1 along both: the picture fits as it is.
    if (width == picture.x || height == picture.y) {
        width = std::min(picture.x, screen.x);
        height = std::min(picture.y, screen.y);
    }
    placed_ = Bounds((screen.x - width) / 2, (screen.y - height) / 2, width, height);
    if (!OneToOne()) {
        across_.Build(picture.x, width);
        down_.Build(picture.y, height);
    }
}

// Screen pixel i covers the picture from i × p / s to (i + 1) × p / s; in units of 1/s picture
// pixel, [i × p, (i + 1) × p), and picture pixel j is [j × s, (j + 1) × s). A pixel's weight is
// the rounded share of the covered length up to its end less that up to its start, so that
// the weights of a screen pixel add up to exactly kOne.
void FrameScaler::Axis::Build(int p, int s) {
    first.assign(static_cast<std::size_t>(s), 0);
    count.assign(static_cast<std::size_t>(s), 0);
    taps = (p + s - 1) / s + 1;
    weights.assign(static_cast<std::size_t>(s) * static_cast<std::size_t>(taps), 0);
    for (int i = 0; i < s; ++i) {
        const std::int64_t start = static_cast<std::int64_t>(i) * p, end = start + p;
        const int j0 = static_cast<int>(start / s), j1 = static_cast<int>((end - 1) / s);
        first[static_cast<std::size_t>(i)] = j0;
        count[static_cast<std::size_t>(i)] = j1 - j0 + 1;
        assert(j1 - j0 + 1 <= taps);
        int before = 0;
        for (int j = j0; j <= j1; ++j) {
            const std::int64_t covered =
                std::min<std::int64_t>((j + 1) * std::int64_t{s}, end) - start;
            const int upTo = MulDivRound(covered, kOne, p);
            weights[static_cast<std::size_t>(i) * static_cast<std::size_t>(taps) +
                    static_cast<std::size_t>(j - j0)] = static_cast<std::uint16_t>(upTo - before);
            before = upTo;
        }
    }
}

void FrameScaler::FilterAcross(const std::uint8_t* row, int x0, int n, int stride,
                               std::uint16_t* planes) const {
    std::fill_n(planes, 3 * static_cast<std::size_t>(stride), std::uint16_t{0});
    for (int x = 0; x < n; ++x) {
        const auto j = static_cast<std::size_t>(x0 + x);
        const std::uint16_t* w = &across_.weights[j * static_cast<std::size_t>(across_.taps)];
        const std::uint8_t* p = row + 3 * static_cast<std::size_t>(across_.first[j]);
        unsigned b = 0, g = 0, r = 0;
        for (int k = 0; k < across_.count[j]; ++k, p += 3) {
            b += w[k] * p[0];
            g += w[k] * p[1];
            r += w[k] * p[2];
        }
        planes[x] = static_cast<std::uint16_t>(b);
        planes[stride + x] = static_cast<std::uint16_t>(g);
        planes[2 * stride + x] = static_cast<std::uint16_t>(r);
    }
}

TRect FrameScaler::ScreenArea(const TRect& area) const {
    const TRect a = Intersect(area, Rect(0, 0, picture_.x, picture_.y));
    if (a.IsEmpty())
        return {};
    const int w = placed_.Width(), h = placed_.Height();
    if (OneToOne())
        return Intersect(Bounds(placed_.left + a.left, placed_.top + a.top, a.Width(), a.Height()),
                         placed_);
    // Screen pixel i touches picture pixels [j0, j1) when i × p < j1 × s and (i + 1) × p > j0 × s.
    const auto firstTouching = [](int j0, int s, int p) {
        return static_cast<int>(static_cast<std::int64_t>(j0) * s / p);
    };
    const auto endTouching = [](int j1, int s, int p) {
        return static_cast<int>((static_cast<std::int64_t>(j1) * s + p - 1) / p);
    };
    return Rect(placed_.left + firstTouching(a.left, w, picture_.x),
                placed_.top + firstTouching(a.top, h, picture_.y),
                placed_.left + endTouching(a.right, w, picture_.x),
                placed_.top + endTouching(a.bottom, h, picture_.y));
}

TPoint FrameScaler::PicturePoint(TPoint screen) const {
    const auto back = [](int at, int origin, int s, int p) {
        const int i = at - origin;
        if (i < 0)
            return 0;
        if (i >= s)
            return p - 1;
        return static_cast<int>((2 * static_cast<std::int64_t>(i) + 1) * p / (2 * std::int64_t{s}));
    };
    return {back(screen.x, placed_.left, placed_.Width(), picture_.x),
            back(screen.y, placed_.top, placed_.Height(), picture_.y)};
}

void FrameScaler::Draw(const TBitmap& picture, const TRect& area, std::uint32_t* to,
                       int pitch) const {
    assert(picture.PixelFormat() == pf24bit && picture.Width() == picture_.x &&
           picture.Height() == picture_.y);
    assert(Intersect(area, placed_) == area || area.IsEmpty());
    const TRect& r = area;
    if (r.IsEmpty())
        return;
    const auto screenRow = [&](int y) {
        return reinterpret_cast<std::uint32_t*>(reinterpret_cast<std::uint8_t*>(to) +
                                                static_cast<std::ptrdiff_t>(y - r.top) * pitch);
    };
    if (OneToOne()) {
        for (int y = r.top; y < r.bottom; ++y)
            ConvertBgr24ToXrgb32(
                static_cast<const std::uint8_t*>(picture.ScanLine(y - placed_.top)) +
                    3 * (r.left - placed_.left),
                screenRow(y), r.Width());
        return;
    }
    // Across first, each picture row once: the screen columns of the area as three planes
    // (blue, green, red) of sums that still carry the factor kOne, kept in a ring for as long as
    // screen rows need them; then down, each screen row from the rows under it.
    const int x0 = r.left - placed_.left, n = r.Width();
    const int stride = (n + kLanes - 1) / kLanes * kLanes; // of a plane, whole blocks
    const int ringSize = down_.taps;
    std::vector<std::uint16_t> ring(static_cast<std::size_t>(ringSize) * 3 * stride);
    std::vector<int> ringRow(static_cast<std::size_t>(ringSize), -1);
    const auto across = [&](int row) {
        const auto slot = static_cast<std::size_t>(row % ringSize);
        std::uint16_t* planes = &ring[slot * 3 * static_cast<std::size_t>(stride)];
        if (ringRow[slot] != row) {
            ringRow[slot] = row;
            FilterAcross(static_cast<const std::uint8_t*>(picture.ScanLine(row)), x0, n, stride,
                         planes);
        }
        return static_cast<const std::uint16_t*>(planes);
    };
    std::vector<const std::uint16_t*> planes(static_cast<std::size_t>(down_.taps));
    std::uint32_t block[kLanes];
    for (int y = r.top; y < r.bottom; ++y) {
        const auto i = static_cast<std::size_t>(y - placed_.top);
        const int count = down_.count[i];
        for (int k = 0; k < count; ++k)
            planes[static_cast<std::size_t>(k)] = across(down_.first[i] + k);
        const std::uint16_t* weights = &down_.weights[i * static_cast<std::size_t>(down_.taps)];
        std::uint32_t* out = screenRow(y);
        for (int j = 0; j < n; j += kLanes) {
            DownBlock(planes.data(), weights, count, j, stride, block);
            std::copy_n(block, std::min(kLanes, n - j), out + j);
        }
    }
}
