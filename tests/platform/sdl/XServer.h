#pragma once

// The X server as the tests see it, kept apart from the layer's headers (Xlib has a type
// named Screen too).
namespace XServer {
bool Open();
void Close();
int ScreenWidth();
int ScreenHeight();
// 0x00BBGGRR of a root-window pixel, or -1 when it cannot be read.
int RootPixel(int x, int y);
} // namespace XServer
