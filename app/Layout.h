#pragma once

#include "Types.h"

#include <cstdint>

// The screen layout, set once by InitLayout at start and read everywhere. All geometry is
// written in a 1280-wide design space and placed at layout origin + scale × design coordinate.
extern std::int16_t layoutMode; // 0 screen unsupported, 1 the 1024×768 design, 4 the 1280×960 design
extern int designWidth;
extern int designHeight;
extern TRect designRect;  // the design at the origin
extern TRect screenRect;  // the whole screen: the size of every off-screen buffer
extern TRect layoutRect;  // the design centred on the screen
extern float layoutScale; // design width / 1280, at most 1
extern int vehicleStep;   // pixels per step of the vehicle

// Reads the screen size and sets the globals above; returns the mode.
std::int16_t InitLayout();
// The same for a given screen size (InitLayout's rule, for tests and for InitLayout itself).
std::int16_t InitLayoutFor(int screenWidth, int screenHeight);

// Placement of design coordinates and lengths, truncated toward zero.
int DesignX(double x);
int DesignY(double y);
int DesignLength(double length);
TPoint DesignPoint(double x, double y);

// "_s" in mode 1, "_b" in mode 4, nothing otherwise.
const char* SizeSuffix();
// "_mini" in mode 1, "_maxi" in mode 4, nothing otherwise.
const char* MiniMaxiSuffix();
