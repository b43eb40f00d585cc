// What one Present of the SDL backend costs: the 24-bit frame's changed area converted to the
// window's 32-bit pixels and handed to SDL's window update, for a change of the vehicle's size
// (a 64 × 64 step) and for the whole screen. Needs an X server (xvfb-run -a -s "-screen 0
// 1920x1080x24" build/bench/present_bench).
//
//   p50_us, p99_us    median and 99th percentile of one Present (of one put for the anchors)
//   threads           threads of the process after the presents (a software OpenGL
//                     renderer brings its own)
//
// Anchors, each in the same run:
//   anchor_bare_xshm_put_*   what SDL's present does on its own with X11 shared-memory images,
//                            on a plain X window of the screen's size: XShmPutImage of a ready
//                            32-bit image of the same area, then XSync. The backend's present
//                            is that plus the conversion of the frame's pixels.
//   anchor_*_opengl          framebuffer acceleration forced on, as SDL would choose by default
//                            on this machine (after the backend's own setting, on a new window).
// And, without the X server, the pixel work alone of a frame of the screen's size shown on a
// screen of another resolution (scaled_draw_*), beside the 1:1 conversion of the same frame
// (anchor_one_to_one_draw).
#include "FrameScaler.h"
#include "PixelRows.h"
#include "TBitmap.h"
#include "sdl/SdlBackend.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <sys/ipc.h>
#include <sys/shm.h>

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
#include <utility>
#include <vector>

namespace {

int ThreadCount() {
    int n = 0;
    for ([[maybe_unused]] const auto& entry :
         std::filesystem::directory_iterator("/proc/self/task"))
        ++n;
    return n;
}

// A 24-bit frame of the size, of noise.
void FillFrame(TBitmap& frame, TPoint size) {
    frame.SetPixelFormat(pf24bit);
    frame.SetSize(size.x, size.y);
    std::mt19937 rng(5);
    for (int y = 0; y < size.y; ++y) {
        auto* row = static_cast<std::uint8_t*>(frame.ScanLine(y));
        for (int i = 0; i < size.x * 3; ++i)
            row[i] = static_cast<std::uint8_t>(rng() >> 24);
    }
}

// The area of step `step` of the vehicle driving across the screen in 4-pixel steps, row
// after row, or the whole screen.
TRect StepArea(TPoint size, int step, bool wholeScreen) {
    if (wholeScreen)
        return Rect(0, 0, size.x, size.y);
    const int lane = (step * 4) / (size.x - 64);
    const int x = (step * 4) % (size.x - 64), y = 100 + (lane * 64) % (size.y - 200);
    return Rect(x, y, x + 64, y + 64);
}

// Times each call of `once` (given the step number) and sets the counters.
template <typename Once> void TimeEach(benchmark::State& state, Once once) {
    std::vector<double> times;
    times.reserve(static_cast<std::size_t>(state.max_iterations));
    int step = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        once(step++);
        times.push_back(
            std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start)
                .count());
    }
    std::sort(times.begin(), times.end());
    state.counters["p50_us"] = times[times.size() / 2];
    state.counters["p99_us"] = times[std::min(times.size() - 1, times.size() * 99 / 100)];
    state.counters["threads"] = ThreadCount();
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
    FillFrame(frame, size);
    backend->Present(frame, {Rect(0, 0, size.x, size.y)}); // opens the window
    SDL_PumpEvents();
    TimeEach(state, [&](int step) {
        backend->Present(frame, {StepArea(size, step, wholeScreen)});
        if (step % 64 == 63)
            SDL_PumpEvents();
    });
    backend.reset();
    SDL_ResetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION);
}

// SDL's own present with shared-memory images, alone: a window of the screen's size, a 32-bit
// image put into it and the server waited for.
void BM_BareXShmPut(benchmark::State& state, bool wholeScreen) {
    Display* display = XOpenDisplay(nullptr);
    if (!display || !XShmQueryExtension(display)) {
        state.SkipWithError("needs an X server with the shared-memory extension");
        if (display)
            XCloseDisplay(display);
        return;
    }
    const int screen = DefaultScreen(display);
    const TPoint size{DisplayWidth(display, screen), DisplayHeight(display, screen)};
    XSetWindowAttributes attributes{};
    attributes.override_redirect = True;
    attributes.event_mask = ExposureMask;
    const Window window =
        XCreateWindow(display, RootWindow(display, screen), 0, 0, static_cast<unsigned>(size.x),
                      static_cast<unsigned>(size.y), 0, CopyFromParent, InputOutput, CopyFromParent,
                      CWOverrideRedirect | CWEventMask, &attributes);
    XMapRaised(display, window);
    XEvent event;
    XWindowEvent(display, window, ExposureMask, &event);
    const GC gc = XCreateGC(display, window, 0, nullptr);
    XShmSegmentInfo segment{};
    XImage* image =
        XShmCreateImage(display, DefaultVisual(display, screen), 24, ZPixmap, nullptr, &segment,
                        static_cast<unsigned>(size.x), static_cast<unsigned>(size.y));
    segment.shmid = shmget(IPC_PRIVATE, static_cast<std::size_t>(image->bytes_per_line) * size.y,
                           IPC_CREAT | 0600);
    segment.shmaddr = image->data = static_cast<char*>(shmat(segment.shmid, nullptr, 0));
    segment.readOnly = False;
    XShmAttach(display, &segment);
    XSync(display, False);
    shmctl(segment.shmid, IPC_RMID, nullptr);
    TBitmap frame;
    FillFrame(frame, size);
    for (int y = 0; y < size.y; ++y)
        ConvertBgr24ToXrgb32(
            static_cast<const std::uint8_t*>(std::as_const(frame).ScanLine(y)),
            reinterpret_cast<std::uint32_t*>(image->data + y * image->bytes_per_line), size.x);
    TimeEach(state, [&](int step) {
        const TRect r = StepArea(size, step, wholeScreen);
        XShmPutImage(display, window, gc, image, r.left, r.top, r.left, r.top,
                     static_cast<unsigned>(r.Width()), static_cast<unsigned>(r.Height()), False);
        XSync(display, False);
    });
    XShmDetach(display, &segment);
    XDestroyImage(image);
    shmdt(segment.shmaddr);
    XFreeGC(display, gc);
    XDestroyWindow(display, window);
    XCloseDisplay(display);
}

// The pixel work of a whole frame of the screen's size (1920 × 1080 without an X server) shown
// on a screen of width × height, into memory.
void BM_ScaledDraw(benchmark::State& state, int width, int height) {
    TPoint size{1920, 1080};
    if (Display* display = XOpenDisplay(nullptr)) {
        size = {DisplayWidth(display, DefaultScreen(display)),
                DisplayHeight(display, DefaultScreen(display))};
        XCloseDisplay(display);
    }
    const TPoint screen = width ? TPoint{width, height} : size;
    TBitmap frame;
    FillFrame(frame, size);
    const FrameScaler scaler(size, screen);
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(screen.x) * screen.y);
    const TRect& placed = scaler.Placed();
    TimeEach(state, [&](int) {
        scaler.Draw(frame, placed,
                    &pixels[static_cast<std::size_t>(placed.top) * screen.x + placed.left],
                    screen.x * 4);
        benchmark::DoNotOptimize(pixels.data());
    });
}

} // namespace

BENCHMARK_CAPTURE(BM_Present, vehicle_step_xshm, false, false)
    ->Iterations(3000)
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_Present, whole_screen_xshm, false, true)
    ->Iterations(300)
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_BareXShmPut, anchor_bare_xshm_put_vehicle_step, false)
    ->Iterations(3000)
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_BareXShmPut, anchor_bare_xshm_put_whole_screen, true)
    ->Iterations(300)
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_Present, anchor_vehicle_step_opengl, true, false)
    ->Iterations(3000)
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_Present, anchor_whole_screen_opengl, true, true)
    ->Iterations(300)
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_ScaledDraw, anchor_one_to_one_draw, 0, 0)
    ->Iterations(100)
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_ScaledDraw, scaled_draw_1280x1024, 1280, 1024)
    ->Iterations(100)
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_ScaledDraw, scaled_draw_800x600, 800, 600)
    ->Iterations(100)
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_ScaledDraw, scaled_draw_2560x1440, 2560, 1440)
    ->Iterations(100)
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();
