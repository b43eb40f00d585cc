#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// A picture being drawn: premultiplied RGBA in floating point, 0 to 1, rows top to bottom.
// Shapes are given as signed distance functions in pixel coordinates (pixel (x, y) covers
// x..x+1, y..y+1; negative inside), which gives anti-aliased edges at any size and rotation.

struct Colour {
    float r = 0, g = 0, b = 0, a = 1; // straight (not premultiplied)
};
// 0xRRGGBB with an alpha of 0 to 1.
Colour Hex(std::uint32_t rgb, float alpha = 1.0f);
Colour Mix(Colour a, Colour b, float t);

struct Pixel {
    float r = 0, g = 0, b = 0, a = 0; // premultiplied
};

class Image {
public:
    Image() = default;
    Image(int width, int height);

    int Width() const { return width_; }
    int Height() const { return height_; }
    Pixel& At(int x, int y) { return pixels_[static_cast<std::size_t>(y) * width_ + x]; }
    const Pixel& At(int x, int y) const { return pixels_[static_cast<std::size_t>(y) * width_ + x]; }

    void Fill(Colour colour);
    // The colour over the pixel with coverage 0..1.
    void Blend(int x, int y, Colour colour, float coverage);
    // A premultiplied pixel over the pixel.
    void BlendPixel(int x, int y, const Pixel& p, float opacity = 1.0f);

private:
    int width_ = 0;
    int height_ = 0;
    std::vector<Pixel> pixels_;
};

// Distance functions and their building blocks (x, y in pixels).
using Shape = std::function<float(float x, float y)>;
using Paint = std::function<Colour(float x, float y)>;

float RoundedBoxDistance(float x, float y, float cx, float cy, float halfW, float halfH, float radius);
Shape RoundedRect(float left, float top, float right, float bottom, float radius);
Shape Circle(float cx, float cy, float radius);
Shape Ellipse(float cx, float cy, float rx, float ry);
Shape Capsule(float x0, float y0, float x1, float y1, float radius);
Shape Polygon(std::vector<std::pair<float, float>> points);
Shape Union(Shape a, Shape b);
Shape Subtract(Shape a, Shape b);
Shape Ring(Shape outer, Shape inner);
// The shape turned by degrees counter-clockwise (as seen on the screen) about (cx, cy).
Shape Rotated(Shape shape, float degrees, float cx, float cy);
Shape Translated(Shape shape, float dx, float dy);

Paint Solid(Colour colour);
// Top to bottom from one colour to the other over [top, bottom].
Paint VerticalGradient(Colour top, Colour bottom, float y0, float y1);

// Paints a shape (within the bounding box, clipped to the picture).
void Draw(Image& image, const Shape& shape, const Paint& paint, float left = -1e9f, float top = -1e9f,
          float right = 1e9f, float bottom = 1e9f);
void Draw(Image& image, const Shape& shape, Colour colour, float left = -1e9f, float top = -1e9f,
          float right = 1e9f, float bottom = 1e9f);
// A soft shadow of the shape: the shape blurred by softness pixels.
void DrawShadow(Image& image, const Shape& shape, Colour colour, float softness);

// Resampled copy of a premultiplied picture (cubic filter, area-averaging when shrinking).
Image Resized(const Image& source, int width, int height);
// Places a picture scaled into the rectangle.
void DrawImage(Image& target, const Image& source, float left, float top, float width, float height,
               float opacity = 1.0f);

// Fixed pseudo-random numbers, the same on every machine.
class Random {
public:
    explicit Random(std::uint32_t seed) : state_(seed * 2654435761u + 1u) {}
    std::uint32_t Next();
    float Uniform(float low, float high);

private:
    std::uint32_t state_;
};

std::uint32_t HashOf(const std::string& text);
