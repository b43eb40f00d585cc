#include "XServer.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {
Display* display = nullptr;
}

namespace XServer {

bool Open() {
    if (!display)
        display = XOpenDisplay(nullptr);
    return display != nullptr;
}

void Close() {
    if (display)
        XCloseDisplay(display);
    display = nullptr;
}

int ScreenWidth() { return DisplayWidth(display, DefaultScreen(display)); }
int ScreenHeight() { return DisplayHeight(display, DefaultScreen(display)); }

int RootPixel(int x, int y) {
    XImage* image = XGetImage(display, DefaultRootWindow(display), x, y, 1, 1, AllPlanes, ZPixmap);
    if (!image)
        return -1;
    const unsigned long pixel = XGetPixel(image, 0, 0);
    XDestroyImage(image);
    return static_cast<int>(((pixel >> 16) & 0xFF) | (pixel & 0xFF00) | ((pixel & 0xFF) << 16));
}

} // namespace XServer
