/*
 * Picks one of two design sizes for a screen and maps design coordinates to screen pixels.
 * InitLayoutFor has to run first: the Design functions read the layoutRect and layoutScale it
 * stores, and the suffix functions read its layoutMode.
 */
#include "Layout.h"

#include "WinApi.h"

std::int16_t layoutMode = 0;
int designWidth = 0;
int designHeight = 0;
TRect designRect{};
TRect screenRect{};
TRect layoutRect{};
float layoutScale = 0;
int vehicleStep = 2;

std::int16_t InitLayoutFor(int w, int h) {
    designWidth = w;
    designHeight = h;
    std::int16_t mode = 0;
    // Both dimensions have to fit: 1280×720 matches no branch and stays 0, while 1100×1000 is too
    // narrow for the large design and gets 1.
    if (w >= 1024 && w <= 1279)
        mode = h >= 768 ? 1 : 0;
    else if (w < 1024)
        mode = 0;
    else if (h >= 768 && h <= 959)
        mode = 1;
    else if (h >= 960)
        mode = 4;
    layoutMode = mode;
    if (mode == 1 || mode == 4) {
        const int dw = mode == 1 ? 1024 : 1280;
        const int dh = mode == 1 ? 768 : 960;
        designRect = Rect(0, 0, dw, dh);
        screenRect = Rect(0, 0, w, h);
        // The margins are split evenly: 1920×1080 in mode 4 gives left 320 and top 60.
        const int left = (w - dw) / 2, top = (h - dh) / 2;
        layoutRect = Rect(left, top, left + dw, top + dh);
        designWidth = dw;
        designHeight = dh;
    } else {
        designRect = screenRect = layoutRect = TRect{};
    }
    // The factor is 1/1280, so 1024 gives 0.8 and 1280 gives 1.
    layoutScale = static_cast<float>(designWidth * 0.00078125);
    if (layoutScale > 1.0f)
        layoutScale = 1.0f;
    vehicleStep = 2;
    return mode;
}

std::int16_t InitLayout() { return InitLayoutFor(GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)); }

int DesignX(double x) { return static_cast<int>(layoutRect.left + x * layoutScale); }
int DesignY(double y) { return static_cast<int>(layoutRect.top + y * layoutScale); }
int DesignLength(double length) { return static_cast<int>(length * layoutScale); }
TPoint DesignPoint(double x, double y) { return {DesignX(x), DesignY(y)}; }

const char* SizeSuffix() { return layoutMode == 1 ? "_s" : layoutMode == 4 ? "_b" : ""; }
const char* MiniMaxiSuffix() { return layoutMode == 1 ? "_mini" : layoutMode == 4 ? "_maxi" : ""; }
