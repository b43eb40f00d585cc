/*
 * Draws shapes and pictures into images of float pixels whose colours are already multiplied by
 * their alpha. A Shape is a function giving the signed distance to an edge in pixels, negative
 * inside; a Paint gives an unmultiplied colour for a point. Shapes are built by wrapping other
 * shapes, and nothing is computed until Draw or DrawShadow samples them at pixel centres and
 * blends the result. Pictures take another path: DrawImage scales them through Resized and blends
 * pixel by pixel. Random and HashOf use fixed integer arithmetic, so equal seeds and texts give
 * equal values on every run.
 */
#include "Raster.h"

#include <algorithm>
#include <cmath>

Colour Hex(std::uint32_t rgb, float alpha) {
    return {((rgb >> 16) & 0xFF) / 255.0f, ((rgb >> 8) & 0xFF) / 255.0f, (rgb & 0xFF) / 255.0f, alpha};
}

// t is not clamped here: 0 gives a, 1 gives b, and values outside go past them. VerticalGradient
// clamps before it calls.
Colour Mix(Colour a, Colour b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

Image::Image(int width, int height)
    : width_(width), height_(height), pixels_(static_cast<std::size_t>(width) * height) {}

void Image::Fill(Colour c) {
    // Replaces what was there, with no blending. The colour is multiplied by its alpha here
    // because pixels are stored that way: white at alpha 0.5 becomes 0.5 in all four channels.
    const Pixel p{c.r * c.a, c.g * c.a, c.b * c.a, c.a};
    std::fill(pixels_.begin(), pixels_.end(), p);
}

// Lays an unmultiplied colour over the pixel. Black with alpha 0.5 at coverage 0.5 has a = 0.25,
// so opaque white turns to 0.75 grey and its alpha stays 0.25 + 0.75 = 1. The callers here keep x
// and y inside the image: Draw and DrawShadow by their loops.
void Image::Blend(int x, int y, Colour c, float coverage) {
    const float a = c.a * coverage;
    if (a <= 0)
        return;
    Pixel& d = At(x, y);
    const float keep = 1 - a;
    d.r = c.r * a + d.r * keep;
    d.g = c.g * a + d.g * keep;
    d.b = c.b * a + d.b * keep;
    d.a = a + d.a * keep;
}

// The source pixel is already multiplied by its alpha, so its colours are scaled by the opacity
// alone. Using `a` for them as in Blend would apply the alpha twice and darken soft edges.
void Image::BlendPixel(int x, int y, const Pixel& p, float opacity) {
    const float a = p.a * opacity;
    if (a <= 0)
        return;
    Pixel& d = At(x, y);
    const float keep = 1 - a;
    d.r = p.r * opacity + d.r * keep;
    d.g = p.g * opacity + d.g * keep;
    d.b = p.b * opacity + d.b * keep;
    d.a = a + d.a * keep;
}

// Measures to an inner box shrunk by the radius, then takes the radius off. With half sides 10 and
// 6 and radius 2, a point 13 right of the centre has qx = 5 and qy = -4, so the distance is 5 - 2
// = 3; the centre itself gives -4 - 2 = -6.
float RoundedBoxDistance(float x, float y, float cx, float cy, float halfW, float halfH, float radius) {
    // A radius beyond the shorter half side would turn the inner box inside out; limited, it gives
    // a pill shape.
    radius = std::min({radius, halfW, halfH});
    const float qx = std::abs(x - cx) - (halfW - radius);
    const float qy = std::abs(y - cy) - (halfH - radius);
    const float outside = std::hypot(std::max(qx, 0.0f), std::max(qy, 0.0f));
    return outside + std::min(std::max(qx, qy), 0.0f) - radius;
}

Shape RoundedRect(float left, float top, float right, float bottom, float radius) {
    const float cx = (left + right) / 2, cy = (top + bottom) / 2;
    const float hw = (right - left) / 2, hh = (bottom - top) / 2;
    return [=](float x, float y) { return RoundedBoxDistance(x, y, cx, cy, hw, hh, radius); };
}

Shape Circle(float cx, float cy, float radius) {
    return [=](float x, float y) { return std::hypot(x - cx, y - cy) - radius; };
}

Shape Ellipse(float cx, float cy, float rx, float ry) {
    // A close approximation of the distance near the edge, which is all anti-aliasing needs.
    return [=](float x, float y) {
        const float nx = (x - cx) / rx, ny = (y - cy) / ry;
        const float k = std::hypot(nx, ny);
        const float gradient = std::hypot(nx / rx, ny / ry);
        // At the centre the gradient is 0 and cannot divide, so the depth to the nearest edge is
        // given instead. With radii 10 and 5, a point 12 right of the centre has k = 1.2 and
        // gradient 0.12, hence 0.2 * 1.2 / 0.12 = 2.
        return gradient > 0 ? (k - 1) * k / gradient : -std::min(rx, ry);
    };
}

Shape Capsule(float x0, float y0, float x1, float y1, float radius) {
    return [=](float x, float y) {
        const float dx = x1 - x0, dy = y1 - y0;
        const float length2 = dx * dx + dy * dy;
        float t = length2 > 0 ? ((x - x0) * dx + (y - y0) * dy) / length2 : 0;
        // Keeping t within the segment makes the ends round. If both ends coincide t is 0 and the
        // capsule is a circle.
        t = std::clamp(t, 0.0f, 1.0f);
        return std::hypot(x - (x0 + t * dx), y - (y0 + t * dy)) - radius;
    };
}

// The size of the result is the distance to the nearest edge; the sign comes from counting edge
// crossings to one side of the point. An area the outline encloses twice therefore counts as
// outside. Without points the loop does not run and nothing is covered.
Shape Polygon(std::vector<std::pair<float, float>> points) {
    return [points = std::move(points)](float x, float y) {
        float best = 1e30f;
        bool inside = false;
        const std::size_t n = points.size();
        // j trails i by one and starts at the last point, which closes the outline without
        // repeating the first point.
        for (std::size_t i = 0, j = n - 1; i < n; j = i++) {
            const auto [xi, yi] = points[i];
            const auto [xj, yj] = points[j];
            const float ex = xj - xi, ey = yj - yi;
            const float length2 = ex * ex + ey * ey;
            float t = length2 > 0 ? ((x - xi) * ex + (y - yi) * ey) / length2 : 0;
            t = std::clamp(t, 0.0f, 1.0f);
            best = std::min(best, std::hypot(x - (xi + t * ex), y - (yi + t * ey)));
            // One end must lie above y and the other not, so a corner shared by two edges is not
            // counted twice. Horizontal edges fail this test, which keeps yj - yi from being 0 in
            // the division.
            if ((yi > y) != (yj > y) && x < (xj - xi) * (y - yi) / (yj - yi) + xi)
                inside = !inside;
        }
        return inside ? -best : best;
    };
}

Shape Union(Shape a, Shape b) {
    return [a = std::move(a), b = std::move(b)](float x, float y) { return std::min(a(x, y), b(x, y)); };
}
Shape Subtract(Shape a, Shape b) {
    // Negating b swaps its inside and outside: a point 5 deep in a and 2 deep in b gives max(-5,
    // 2) = 2, outside.
    return [a = std::move(a), b = std::move(b)](float x, float y) { return std::max(a(x, y), -b(x, y)); };
}
Shape Ring(Shape outer, Shape inner) { return Subtract(std::move(outer), std::move(inner)); }

Shape Rotated(Shape shape, float degrees, float cx, float cy) {
    const float t = degrees * 3.14159265358979f / 180.0f;
    const float c = std::cos(t), s = std::sin(t);
    // A point of the turned shape comes from the point turned back (y grows downwards, so a
    // counter-clockwise turn on the screen is x' = x cos + y sin, y' = -x sin + y cos).
    return [shape = std::move(shape), c, s, cx, cy](float x, float y) {
        const float dx = x - cx, dy = y - cy;
        // At 90 degrees the pixel just above the centre, (0, -1), looks up (1, 0): what was on the
        // right now shows on top. The box given to Draw must enclose the shape as turned.
        return shape(cx + dx * c - dy * s, cy + dx * s + dy * c);
    };
}

Shape Translated(Shape shape, float dx, float dy) {
    return [shape = std::move(shape), dx, dy](float x, float y) { return shape(x - dx, y - dy); };
}

Paint Solid(Colour colour) {
    return [colour](float, float) { return colour; };
}

Paint VerticalGradient(Colour top, Colour bottom, float y0, float y1) {
    return [=](float, float y) { return Mix(top, bottom, std::clamp((y - y0) / (y1 - y0), 0.0f, 1.0f)); };
}

// The box only saves work and must enclose the shape, since anything more than about a pixel
// beyond it is cut off. It is limited to the image, so shapes may hang over the border.
void Draw(Image& image, const Shape& shape, const Paint& paint, float left, float top, float right, float bottom) {
    const int x0 = std::max(0, static_cast<int>(std::floor(left)) - 1);
    const int y0 = std::max(0, static_cast<int>(std::floor(top)) - 1);
    // A right or bottom edge may be given as a huge number; it is cut to 1e8 first because
    // converting a float beyond int's range is undefined.
    const int x1 = std::min(image.Width(), static_cast<int>(std::ceil(std::min(right, 1e8f))) + 1);
    const int y1 = std::min(image.Height(), static_cast<int>(std::ceil(std::min(bottom, 1e8f))) + 1);
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            const float px = x + 0.5f, py = y + 0.5f;
            // Turns distance into anti-aliasing: half a pixel inside is full, on the edge half,
            // half a pixel outside none. An upright edge at x = 10.25 lies 0.25 before the centre
            // of pixel 10, which gets a coverage of 0.25.
            const float coverage = std::clamp(0.5f - shape(px, py), 0.0f, 1.0f);
            if (coverage > 0)
                image.Blend(x, y, paint(px, py), coverage);
        }
}

void Draw(Image& image, const Shape& shape, Colour colour, float left, float top, float right, float bottom) {
    Draw(image, shape, Solid(colour), left, top, right, bottom);
}

void DrawShadow(Image& image, const Shape& shape, Colour colour, float softness) {
    for (int y = 0; y < image.Height(); ++y)
        for (int x = 0; x < image.Width(); ++x) {
            const float d = shape(x + 0.5f, y + 0.5f);
            // The fade is centred on the edge and `softness` wide, so it must be above 0. With
            // softness 10, a point 2.5 outside has t = 0.25, which the smooth curve below turns
            // into about 0.16.
            const float t = std::clamp(0.5f - d / softness, 0.0f, 1.0f);
            if (t > 0)
                image.Blend(x, y, colour, t * t * (3 - 2 * t));
        }
}

namespace {

// The weight is 1 at 0 and 0 at distances 1 and 2, so an unscaled picture keeps its values.
// Between 1 and 2 it is negative (-0.0625 at 1.5), which is why Resized has to clamp.
float Cubic(float x) {
    // Catmull-Rom: sharp enough for emoji and without ringing worth noticing.
    x = std::abs(x);
    if (x < 1)
        return 1.5f * x * x * x - 2.5f * x * x + 1;
    if (x < 2)
        return -0.5f * x * x * x + 2.5f * x * x - 4 * x + 2;
    return 0;
}

struct Tap {
    int index;
    float weight;
};

// Lists, for each pixel of the new side, the source pixels it is mixed from and their shares.
// Going from 200 to 100, pixel 0 is centred at source position 0.5 and reaches 4 pixels each way.
std::vector<std::vector<Tap>> Taps(int from, int to) {
    const float scale = static_cast<float>(to) / from;
    // When shrinking, the filter is widened to cover all source pixels under a new one; at a fixed
    // width some would be skipped and fine lines would break up.
    const float support = scale < 1 ? 2 / scale : 2;
    const float stretch = scale < 1 ? scale : 1;
    std::vector<std::vector<Tap>> taps(to);
    for (int i = 0; i < to; ++i) {
        const float centre = (i + 0.5f) / scale - 0.5f;
        const int first = static_cast<int>(std::floor(centre - support));
        const int last = static_cast<int>(std::ceil(centre + support));
        float total = 0;
        for (int j = first; j <= last; ++j) {
            const float w = Cubic((j - centre) * stretch);
            if (w == 0)
                continue;
            // Positions beyond the border repeat the border pixel, so one index can occur in
            // several taps.
            taps[i].push_back({std::clamp(j, 0, from - 1), w});
            total += w;
        }
        for (Tap& tap : taps[i])
            tap.weight /= total;
    }
    return taps;
}

} // namespace

// Scales across and then down, which needs far fewer taps than a square filter. Mixing multiplied
// colours keeps transparent pixels from tinting the edges. The source needs at least one pixel, as
// Taps divides by its sides.
Image Resized(const Image& source, int width, int height) {
    const auto across = Taps(source.Width(), width);
    const auto down = Taps(source.Height(), height);
    Image wide(width, source.Height());
    for (int y = 0; y < source.Height(); ++y)
        for (int x = 0; x < width; ++x) {
            Pixel sum;
            for (const Tap& t : across[x]) {
                const Pixel& p = source.At(t.index, y);
                sum.r += p.r * t.weight, sum.g += p.g * t.weight, sum.b += p.b * t.weight, sum.a += p.a * t.weight;
            }
            wide.At(x, y) = sum;
        }
    Image out(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            Pixel sum;
            for (const Tap& t : down[y]) {
                const Pixel& p = wide.At(x, t.index);
                sum.r += p.r * t.weight, sum.g += p.g * t.weight, sum.b += p.b * t.weight, sum.a += p.a * t.weight;
            }
            // The filter can overshoot. Alpha is limited first because it is then the upper bound
            // for the colours: no multiplied colour may exceed its alpha.
            sum.a = std::clamp(sum.a, 0.0f, 1.0f);
            sum.r = std::clamp(sum.r, 0.0f, sum.a);
            sum.g = std::clamp(sum.g, 0.0f, sum.a);
            sum.b = std::clamp(sum.b, 0.0f, sum.a);
            out.At(x, y) = sum;
        }
    return out;
}

// Size and position are rounded to whole pixels, so a left of 10.6 starts at column 11. Parts
// outside the target are skipped, and an image may lie partly or wholly off it.
void DrawImage(Image& target, const Image& source, float left, float top, float width, float height, float opacity) {
    const int w = std::max(1, static_cast<int>(std::lround(width)));
    const int h = std::max(1, static_cast<int>(std::lround(height)));
    const Image scaled = (w == source.Width() && h == source.Height()) ? source : Resized(source, w, h);
    const int x0 = static_cast<int>(std::lround(left)), y0 = static_cast<int>(std::lround(top));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const int tx = x0 + x, ty = y0 + y;
            if (tx >= 0 && ty >= 0 && tx < target.Width() && ty < target.Height())
                target.BlendPixel(tx, ty, scaled.At(x, y), opacity);
        }
}

// A state of 0 would stay 0 for good, so the seed must not be 0. The shifts and their order define
// the sequence; changing them changes whatever is drawn from it.
std::uint32_t Random::Next() {
    // xorshift32: small, fast and fixed.
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    return state_;
}

// The top 24 bits are used because a float holds them exactly. From 0 to 1 the largest result is
// 16777215 / 16777216, just below 1.
float Random::Uniform(float low, float high) { return low + (high - low) * (Next() >> 8) / 16777216.0f; }

std::uint32_t HashOf(const std::string& text) {
    std::uint32_t h = 2166136261u;
    // Read as unsigned bytes, so that letters outside ASCII hash alike whether or not the
    // platform's char is signed.
    for (unsigned char c : text)
        h = (h ^ c) * 16777619u;
    return h;
}
