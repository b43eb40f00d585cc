// Cost of the fade steps: one step of the fade thread over a card-sized picture (the byte loop
// over its working image), one frame of a sliding item (two item-sized images stepped, both
// put on a 1280×960 screen buffer), and one step over a whole 1280×960 buffer for reference.
// Bytes are counted as the bytes stepped.
#include "CWatek.h"

#include "TBitmap.h"
#include "TCanvas.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <random>
#include <utility>

namespace {

constexpr int kCardWidth = 110;
constexpr int kCardHeight = 100;
constexpr int kScreenWidth = 1280;
constexpr int kScreenHeight = 960;

std::unique_ptr<TBitmap> RandomDib24(int width, int height, std::mt19937& rng) {
    auto bitmap = std::make_unique<TBitmap>();
    bitmap->SetPixelFormat(pf24bit);
    bitmap->SetSize(width, height);
    bitmap->SetHandleType(bmDIB);
    for (int y = 0; y < height; ++y) {
        auto* row = static_cast<std::uint8_t*>(bitmap->ScanLine(y));
        for (int i = 0; i < bitmap->Stride(); ++i)
            row[i] = static_cast<std::uint8_t>(rng());
    }
    return bitmap;
}

// Steps working towards one of two random targets in turn, so that its bytes never settle.
void StepImage(benchmark::State& state, int width, int height) {
    std::mt19937 rng(1);
    auto working = RandomDib24(width, height, rng);
    std::unique_ptr<TBitmap> targets[2] = {RandomDib24(width, height, rng),
                                           RandomDib24(width, height, rng)};
    const int rowBytes = working->Stride();
    int turn = 0;
    for (auto _ : state) {
        FadeImageStep(working.get(), targets[turn].get(), rowBytes, CWatek::kStepSize);
        turn ^= 1;
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(rowBytes) * height);
}

// The fade thread's images are one pixel larger than the picture each way.
void BM_FadeStepCard(benchmark::State& state) {
    StepImage(state, kCardWidth + 1, kCardHeight + 1);
}
BENCHMARK(BM_FadeStepCard);

void BM_FadeStepFullScreen(benchmark::State& state) {
    StepImage(state, kScreenWidth, kScreenHeight);
}
BENCHMARK(BM_FadeStepFullScreen);

// One frame of an item sliding between two places: the old place's copy steps by 4 towards
// the background, the new place's towards the item, and both go onto the screen buffer.
void BM_MoveFadeFrame(benchmark::State& state) {
    std::mt19937 rng(2);
    auto screen = RandomDib24(kScreenWidth, kScreenHeight, rng);
    auto oldPlace = RandomDib24(kCardWidth, kCardHeight, rng);
    auto newPlace = RandomDib24(kCardWidth, kCardHeight, rng);
    std::unique_ptr<TBitmap> goals[2] = {RandomDib24(kCardWidth, kCardHeight, rng),
                                         RandomDib24(kCardWidth, kCardHeight, rng)};
    const TRect itemRect = Rect(0, 0, kCardWidth, kCardHeight);
    const TRect oldRect = Bounds(300, 200, kCardWidth, kCardHeight);
    const TRect newRect = Bounds(900, 700, kCardWidth, kCardHeight);
    const int rowBytes = oldPlace->Stride();
    int turn = 0;
    for (auto _ : state) {
        FadeImageStep(oldPlace.get(), goals[turn].get(), rowBytes, 4);
        FadeImageStep(newPlace.get(), goals[turn ^ 1].get(), rowBytes, 4);
        screen->Canvas()->CopyRect(newRect, newPlace->Canvas(), itemRect);
        screen->Canvas()->CopyRect(oldRect, oldPlace->Canvas(), itemRect);
        turn ^= 1;
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * 2 * static_cast<std::int64_t>(rowBytes) *
                            kCardHeight);
}
BENCHMARK(BM_MoveFadeFrame);

} // namespace
