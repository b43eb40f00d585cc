// One step of the vehicle as the key thread drives it: MoveBy erases the old rectangle from the
// scene buffer, blends the pose over the screen buffer at the new place and reports both
// rectangles. The buffers are the 1280×960 design's; the poses are made here, with the alpha
// mix of a sprite (opaque body, soft edge, transparent corners), in a temporary folder.
#include "CLudek.h"

#include "Layout.h"
#include "TBitmap.h"
#include "TCanvas.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <string>

namespace {

namespace fs = std::filesystem;

constexpr int kScreenWidth = 1280;
constexpr int kScreenHeight = 960;

std::unique_ptr<TBitmap> NewBuffer() {
    auto bitmap = std::make_unique<TBitmap>();
    bitmap->SetPixelFormat(pf24bit);
    bitmap->SetSize(kScreenWidth, kScreenHeight);
    bitmap->SetHandleType(bmDIB);
    std::mt19937 rng(7);
    for (int y = 0; y < kScreenHeight; ++y) {
        auto* row = static_cast<std::uint8_t*>(bitmap->ScanLine(y));
        for (int i = 0; i < bitmap->Stride(); ++i)
            row[i] = static_cast<std::uint8_t>(rng());
    }
    return bitmap;
}

// Writes the 16 poses and the mask of a size × size vehicle: a disc, opaque inside, fading
// over its last three pixels, transparent outside.
void WriteVehicle(const fs::path& data, int size) {
    TBitmap onBlack, onWhite, mask;
    for (TBitmap* b : {&onBlack, &onWhite, &mask}) {
        b->SetPixelFormat(pf24bit);
        b->SetSize(size, size);
    }
    const double r = size / 2.0;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const double d = std::hypot(x + 0.5 - r, y + 0.5 - r);
            const double a = d < r - 3 ? 1.0 : d > r ? 0.0 : (r - d) / 3;
            const int c = 40 + (x * 3 + y * 5) % 180;
            const auto shade = [&](int background) { return static_cast<std::uint8_t>(a * c + (1 - a) * background); };
            onBlack.SetPixel(x, y, RGB(shade(0), shade(0), shade(0)));
            onWhite.SetPixel(x, y, RGB(shade(255), shade(255), shade(255)));
            mask.SetPixel(x, y, a > 0 ? clBlack : clWhite);
        }
    const std::string base = (data / "pojazd_b").string();
    for (int n = 0; n < 16; ++n) {
        onBlack.SaveToFile(AnsiString(base + "_b_" + std::to_string(n) + ".xbi"));
        onWhite.SaveToFile(AnsiString(base + "_w_" + std::to_string(n) + ".xbi"));
    }
    mask.SaveToFile(AnsiString(base + "_obszar.xbi"));
}

void DropRect(TRect* area) {
    benchmark::DoNotOptimize(area->left);
    delete area;
}

void BM_VehicleStep(benchmark::State& state) {
    const int size = static_cast<int>(state.range(0));
    InitLayoutFor(kScreenWidth, kScreenHeight);
    char pattern[] = "/tmp/vehiclebench-XXXXXX";
    const fs::path root = mkdtemp(pattern);
    const fs::path previous = fs::current_path();
    fs::current_path(root);
    fs::create_directories("Data");
    WriteVehicle("Data", size);
    auto screen = NewBuffer();
    auto scene = NewBuffer();
    {
        CLudek vehicle(nullptr, 100, 400, screen.get(), nullptr, scene.get(), "pojazd", DropRect);
        vehicle.Draw();
        int dx = vehicleStep;
        for (auto _ : state) {
            if (vehicle.rect.right + dx > kScreenWidth || vehicle.rect.left + dx < 0)
                dx = -dx;
            vehicle.MoveBy(dx, 0);
        }
        state.SetItemsProcessed(state.iterations());
        state.counters["pixels"] = size * size;
    }
    fs::current_path(previous);
    fs::remove_all(root);
}
BENCHMARK(BM_VehicleStep)->Arg(48)->Arg(96)->Arg(160);

} // namespace
