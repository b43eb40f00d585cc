// What one Present of the SDL backend costs: the 24-bit frame's changed area converted to the
// window's 32-bit pixels and handed to SDL's window update, for a change of the vehicle's size
// (a 64 × 64 step) and for the whole screen. Needs an X server (xvfb-run -a -s "-screen 0
// 1280x1024x24" build/bench/present_bench).
//
//   p50_us, p99_us    median and 99th percentile of one Present
//   threads           threads of the process after the presents (a software OpenGL
//                     renderer brings its own)
//
// The backend's own setting (no framebuffer acceleration: X11 shared-memory images) runs
// first; the anchor, framebuffer acceleration forced on as SDL would choose by default on
// this machine, runs in the same program after it on a new window.
#include "TBitmap.h"
#include "sdl/SdlBackend.h"

#define SDL_MAIN_HANDLED
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <random>
#include <stdexcept>
#include <vector>

namespace {

int ThreadCount() {
    int n = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/task"))
        ++n;
    return n;
}

void BM_Present(benchmark::State& state, bool accelerated, bool wholeScreen) {
    // The hint is read when the window's surface is made; an override beats the backend's own.
    SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, accelerated ? "1" : "0",
                            SDL_HINT_OVERRIDE);
    std::unique_ptr<SdlBackend> backend;
    try {
        backend = std::make_unique<SdlBackend>();
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
        return;
    }
    const TPoint size = backend->ScreenSize();
    TBitmap frame;
    frame.SetPixelFormat(pf24bit);
    frame.SetSize(size.x, size.y);
    std::mt19937 rng(5);
    for (int y = 0; y < size.y; ++y) {
        auto* row = static_cast<std::uint8_t*>(frame.ScanLine(y));
        for (int i = 0; i < size.x * 3; ++i)
            row[i] = static_cast<std::uint8_t>(rng() >> 24);
    }
    backend->Present(frame, {Rect(0, 0, size.x, size.y)}); // opens the window
    SDL_PumpEvents();

    std::vector<double> times;
    times.reserve(static_cast<std::size_t>(state.max_iterations));
    int step = 0;
    for (auto _ : state) {
        // The vehicle drives across the screen in 4-pixel steps, row after row.
        const int lane = (step * 4) / (size.x - 64);
        const int x = (step * 4) % (size.x - 64), y = 100 + (lane * 64) % (size.y - 200);
        ++step;
        const std::vector<TRect> areas{wholeScreen ? Rect(0, 0, size.x, size.y)
                                                   : Rect(x, y, x + 64, y + 64)};
        const auto start = std::chrono::steady_clock::now();
        backend->Present(frame, areas);
        times.push_back(
            std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start)
                .count());
        if (step % 64 == 0)
            SDL_PumpEvents();
    }
    std::sort(times.begin(), times.end());
    state.counters["p50_us"] = times[times.size() / 2];
    state.counters["p99_us"] = times[std::min(times.size() - 1, times.size() * 99 / 100)];
    state.counters["threads"] = ThreadCount();
    backend.reset();
    SDL_ResetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION);
}

} // namespace

BENCHMARK_CAPTURE(BM_Present, vehicle_step_xshm, false, false)->Iterations(3000)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_Present, whole_screen_xshm, false, true)->Iterations(300)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_Present, anchor_vehicle_step_opengl, true, false)->Iterations(3000)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_Present, anchor_whole_screen_opengl, true, true)->Iterations(300)->Unit(benchmark::kMicrosecond)->UseRealTime();
