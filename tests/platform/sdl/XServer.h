#pragma once

// The X server as the tests see it, kept apart from the layer's headers (Xlib has a type
// named Screen too).
#include <cstdint>
#include <vector>

namespace XServer {
bool Open();
void Close();
int ScreenWidth();
int ScreenHeight();
// Changes the screen's resolution, as a user's display settings do (XRandR): a mode of that size
// on the screen's one output, made when there is none. The modes made live as long as this
// connection. False when the server refuses.
bool SetScreenSize(int width, int height);
// 0x00BBGGRR of a root-window pixel, or -1 when it cannot be read.
int RootPixel(int x, int y);
// The root window's pixels in the rectangle, row by row from the top, each 0x00BBGGRR; empty
// when they cannot be read.
std::vector<std::uint32_t> Grab(int x, int y, int width, int height);
// Whether a window manager has announced itself on the root window (_NET_SUPPORTING_WM_CHECK).
bool WindowManagerRunning();
// Presses or releases the key of the keysym (an X keysym name such as "Left") as the keyboard
// would, through the XTEST extension on this connection; returns once the server has taken the
// event. False when the keysym is unknown or the server has no XTEST.
bool SendKey(const char* keysym, bool down);
} // namespace XServer
