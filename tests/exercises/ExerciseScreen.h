#pragma once

// What every exercise test stands on: a game form of the light constructor, the three
// screen-size buffers and the vehicle, with the generated game folder as the working folder,
// for a screen of the parameter's size (both designs).
#include "CGraf.h"
#include "CKarta.h"
#include "CLitCyf.h"
#include "CLudek.h"
#include "Gra.h"
#include "HeadlessBackend.h"
#include "Layout.h"
#include "TApplication.h"
#include "TBitmap.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <ostream>
#include <string>

struct Screen {
    int width, height;
};
inline void PrintTo(const Screen& size, std::ostream* os) {
    *os << size.width << "x" << size.height;
}

// The small and the large design.
inline auto BothDesigns() {
    return ::testing::Values(Screen{1024, 768}, Screen{1280, 960});
}
inline std::string DesignName(const ::testing::TestParamInfo<Screen>& info) {
    return "w" + std::to_string(info.param.width);
}

// The colour (blue, green, red) of a pixel of a 24- or 32-bit bitmap.
inline std::uint32_t PixelOf(const TBitmap& bitmap, int x, int y) {
    const auto* p =
        static_cast<const std::uint8_t*>(bitmap.ScanLine(y)) + x * bitmap.BytesPerPixel();
    return p[0] | p[1] << 8 | p[2] << 16;
}

// Whether the screen shows the picture in the middle half of the place (frames lie outside it).
inline bool ShowsPicture(const TBitmap& screen, const TRect& place, const TBitmap* picture) {
    const int w = place.Width(), h = place.Height();
    for (int y = h / 4; y < 3 * h / 4; ++y)
        for (int x = w / 4; x < 3 * w / 4; ++x)
            if (PixelOf(screen, place.left + x, place.top + y) != PixelOf(*picture, x, y))
                return false;
    return true;
}

// The vehicle's rectangle with its top-left corner at (x, y).
inline void PutVehicle(CLudek& vehicle, int x, int y) {
    vehicle.rect = Rect(x, y, x + vehicle.width, y + vehicle.height);
}

class ExerciseScreenTest : public ::testing::TestWithParam<Screen> {
protected:
    void SetUp() override {
        const Screen size = GetParam();
        SetBackend(std::make_unique<HeadlessBackend>(size.width, size.height));
        Application->ResetForTesting();
        InitLayoutFor(size.width, size.height);
        previous = std::filesystem::current_path();
        std::filesystem::current_path(TRELVISTANO_GAME_DIR);
        game = new TfmGry(Application);
        game->SetBounds(0, 0, size.width, size.height);
        for (TBitmap* b : {&screen, &background, &scene}) {
            b->SetPixelFormat(pf24bit);
            b->SetSize(size.width, size.height);
        }
        vehicle = std::make_unique<CLudek>(game, 0, 0, &screen, &background, &scene, "pojazd", nullptr);
    }
    void TearDown() override {
        vehicle.reset();
        CLitCyf::ResetFramesForTesting();
        CKarta::ResetFramesForTesting();
        CGraf::ResetFrameForTesting();
        Application->ResetForTesting();
        InitLayoutFor(0, 0);
        std::filesystem::current_path(previous);
    }

    std::filesystem::path previous;
    TfmGry* game = nullptr; // deleted with the application's components
    TBitmap screen, background, scene;
    std::unique_ptr<CLudek> vehicle;
};
