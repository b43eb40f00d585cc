// Throughput of the transparent-picture blends on a card-like picture (opaque body, transparent
// surroundings, antialiased edge), beside SDL's usual blend of the same picture (ARGB8888 onto
// an XRGB8888 screen, the opacity as alpha modulation) at the same opacities, and a plain
// memcpy of the same number of bytes. Bytes are counted as the 24-bit bytes of the picture area
// (ExtractAlpha: the bytes of the two input pictures), for SDL too, so that the figures compare
// pixels per second. BlendInto blends in place over a 24-bit screen, as the vehicle does.
#include "CTransBitmap.h"

#include "TBitmap.h"

#define SDL_MAIN_HANDLED
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <random>
#include <vector>

namespace {

constexpr int kScreenWidth = 1280;
constexpr int kScreenHeight = 960;

std::unique_ptr<TBitmap> NewDib(TPixelFormat format, int width, int height) {
    auto bitmap = std::make_unique<TBitmap>();
    bitmap->SetPixelFormat(format);
    bitmap->SetSize(width, height);
    bitmap->SetHandleType(bmDIB);
    return bitmap;
}

void FillRandom(TBitmap& bitmap, std::mt19937& rng) {
    for (int y = 0; y < bitmap.Height(); ++y) {
        auto* row = static_cast<std::uint8_t*>(bitmap.ScanLine(y));
        for (int i = 0; i < bitmap.Stride(); ++i)
            row[i] = static_cast<std::uint8_t>(rng());
    }
}

// A picture like the game's cards: an opaque body with rounded corners, fully transparent
// surroundings (a margin of a sixteenth of its width) and an antialiased edge about a pixel and
// a half wide. The body carries a gradient with some noise.
struct Picture {
    Picture(int width, int height)
        : colour(NewDib(pf24bit, width, height)), mask(NewDib(pf8bit, width, height)) {
        std::mt19937 rng(static_cast<unsigned>(width * 7919 + height));
        const double margin = std::max(4, width / 16), radius = std::max(6, width / 8);
        const double halfW = width / 2.0 - margin, halfH = height / 2.0 - margin;
        for (int y = 0; y < height; ++y) {
            auto* c = static_cast<std::uint8_t*>(colour->ScanLine(y));
            auto* m = static_cast<std::uint8_t*>(mask->ScanLine(y));
            for (int x = 0; x < width; ++x) {
                // Signed distance from the rounded rectangle's outline, negative inside.
                const double qx = std::abs(x + 0.5 - width / 2.0) - (halfW - radius);
                const double qy = std::abs(y + 0.5 - height / 2.0) - (halfH - radius);
                const double outside = std::hypot(std::max(qx, 0.0), std::max(qy, 0.0));
                const double distance = outside + std::min(std::max(qx, qy), 0.0) - radius;
                const double alpha = std::clamp(0.5 - distance / 1.5, 0.0, 1.0);
                m[x] = static_cast<std::uint8_t>(std::lround(alpha * 255));
                const unsigned noise = rng() % 24;
                c[3 * x] = m[x] ? static_cast<std::uint8_t>(200 - (x * 80) / width + noise) : 0;
                c[3 * x + 1] = m[x] ? static_cast<std::uint8_t>(120 + (y * 100) / height + noise) : 0;
                c[3 * x + 2] = m[x] ? static_cast<std::uint8_t>(60 + noise) : 0;
            }
        }
    }
    std::unique_ptr<TBitmap> colour, mask;
};

const Picture& PictureOf(int width, int height) {
    static std::map<std::pair<int, int>, std::unique_ptr<Picture>> cache;
    auto& slot = cache[{width, height}];
    if (!slot)
        slot = std::make_unique<Picture>(width, height);
    return *slot;
}

std::unique_ptr<TBitmap> Screen() {
    auto screen = NewDib(pf24bit, kScreenWidth, kScreenHeight);
    std::mt19937 rng(1);
    FillRandom(*screen, rng);
    return screen;
}

// Where a picture of that size is placed on the screen: centred.
int PlaceX(int width) {
    return (kScreenWidth - width) / 2;
}
int PlaceY(int height) {
    return (kScreenHeight - height) / 2;
}

std::int64_t PictureBytes(int width, int height) {
    return std::int64_t{width} * height * 3;
}

void BM_BlendInto(benchmark::State& state, int opacity) {
    const int width = static_cast<int>(state.range(0)), height = static_cast<int>(state.range(1));
    const Picture& picture = PictureOf(width, height);
    auto screen = Screen();
    const int x = PlaceX(width), y = PlaceY(height);
    for (auto _ : state) {
        BlendInto(screen.get(), x, y, picture.colour.get(), picture.mask.get(),
                  Rect(0, 0, width, height), screen.get(), x, y, opacity);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * PictureBytes(width, height));
}

struct SurfaceDeleter {
    void operator()(SDL_Surface* surface) const { SDL_FreeSurface(surface); }
};
using Surface = std::unique_ptr<SDL_Surface, SurfaceDeleter>;

// The same picture as an ARGB surface: alpha from the mask, red, green and blue from colour.
Surface ArgbSurface(const Picture& picture) {
    const int width = picture.colour->Width(), height = picture.colour->Height();
    Surface surface(SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888));
    for (int y = 0; y < height; ++y) {
        const auto* c = static_cast<const std::uint8_t*>(picture.colour->ScanLine(y));
        const auto* m = static_cast<const std::uint8_t*>(picture.mask->ScanLine(y));
        auto* row = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(surface->pixels) +
                                                     y * surface->pitch);
        for (int x = 0; x < width; ++x)
            row[x] = (std::uint32_t{m[x]} << 24) | (std::uint32_t{c[3 * x + 2]} << 16) |
                     (std::uint32_t{c[3 * x + 1]} << 8) | c[3 * x];
    }
    SDL_SetSurfaceBlendMode(surface.get(), SDL_BLENDMODE_BLEND);
    return surface;
}

// SDL's usual blend: the ARGB8888 picture onto an XRGB8888 screen, the opacity as the
// surface's alpha modulation.
void BM_SdlBlit(benchmark::State& state, int opacity) {
    const int width = static_cast<int>(state.range(0)), height = static_cast<int>(state.range(1));
    Surface source = ArgbSurface(PictureOf(width, height));
    Surface screen(SDL_CreateRGBSurfaceWithFormat(0, kScreenWidth, kScreenHeight, 32,
                                                  SDL_PIXELFORMAT_XRGB8888));
    if (!source || !screen) {
        state.SkipWithError(SDL_GetError());
        return;
    }
    SDL_SetSurfaceAlphaMod(source.get(), static_cast<Uint8>(opacity));
    std::mt19937 rng(1);
    for (int y = 0; y < kScreenHeight; ++y) {
        auto* row = static_cast<std::uint8_t*>(screen->pixels) + y * screen->pitch;
        for (int i = 0; i < kScreenWidth * 4; ++i)
            row[i] = static_cast<std::uint8_t>(rng());
    }
    for (auto _ : state) {
        SDL_Rect at{PlaceX(width), PlaceY(height), width, height};
        SDL_BlitSurface(source.get(), nullptr, screen.get(), &at);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * PictureBytes(width, height));
}

void BM_Memcpy(benchmark::State& state) {
    const int width = static_cast<int>(state.range(0)), height = static_cast<int>(state.range(1));
    const std::size_t bytes = static_cast<std::size_t>(PictureBytes(width, height));
    std::vector<std::uint8_t> from(bytes, 0x5A), to(bytes);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), bytes);
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes));
}

void BM_ExtractAlpha(benchmark::State& state) {
    std::mt19937 rng(3);
    auto onBlack = NewDib(pf24bit, kScreenWidth, kScreenHeight);
    FillRandom(*onBlack, rng);
    auto onWhite = NewDib(pf24bit, kScreenWidth, kScreenHeight);
    FillRandom(*onWhite, rng);
    TBitmap colour, mask;
    for (auto _ : state) {
        benchmark::DoNotOptimize(ExtractAlpha(onBlack.get(), onWhite.get(), &colour, &mask));
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * 2 * PictureBytes(kScreenWidth, kScreenHeight));
}

void PictureSizes(benchmark::internal::Benchmark* b) {
    b->Args({200, 200})->Args({kScreenWidth, kScreenHeight});
}

} // namespace

// Full opacity (the vehicle, buttons, pictures at rest) and the steps of fades and glides.
#define BLEND_AT(opacity)                                                                         \
    BENCHMARK_CAPTURE(BM_BlendInto, opacity_##opacity, opacity)->Apply(PictureSizes);            \
    BENCHMARK_CAPTURE(BM_SdlBlit, opacity_##opacity, opacity)->Apply(PictureSizes);
BLEND_AT(255)
BLEND_AT(192)
BLEND_AT(128)
BLEND_AT(64)
BLEND_AT(16)
BENCHMARK(BM_Memcpy)->Apply(PictureSizes);
BENCHMARK(BM_ExtractAlpha)->Unit(benchmark::kMillisecond);
