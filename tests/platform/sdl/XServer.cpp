/*
 * Lets the tests look at the X server and act on it from outside the layer, over one Xlib
 * connection of their own. Open makes that connection and must have succeeded before pixels are
 * read, the resolution is changed or properties are queried, as those functions use it unchecked.
 * SetScreenSize also records the new size here, and the size queries prefer that record to Xlib's
 * figures until Close clears it.
 */
#include "XServer.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xrandr.h>

#include <string>

namespace {
// Null while there is no connection.
Display* display = nullptr;
// The size set by SetScreenSize: Xlib's own figures follow a change only through events.
int setWidth = 0, setHeight = 0;
} // namespace

namespace XServer {

bool Open() {
    if (!display)
        display = XOpenDisplay(nullptr);
    return display != nullptr;
}

// May be called with nothing open. Clearing the recorded size sends the next connection back to
// Xlib's own figures.
void Close() {
    if (display)
        XCloseDisplay(display);
    display = nullptr;
    setWidth = setHeight = 0;
}

int ScreenWidth() {
    return setWidth ? setWidth : DisplayWidth(display, DefaultScreen(display));
}
int ScreenHeight() {
    return setHeight ? setHeight : DisplayHeight(display, DefaultScreen(display));
}

bool SetScreenSize(int w, int h) {
    const Window root = DefaultRootWindow(display);
    XRRScreenResources* resources = XRRGetScreenResources(display, root);
    // The first output and the first CRTC are used below, so both lists need at least one entry.
    if (!resources || resources->noutput < 1 || resources->ncrtc < 1) {
        if (resources)
            XRRFreeScreenResources(resources);
        return false;
    }
    RRMode mode = None;
    for (int i = 0; i < resources->nmode; ++i)
        if (static_cast<int>(resources->modes[i].width) == w &&
            static_cast<int>(resources->modes[i].height) == h)
            mode = resources->modes[i].id;
    if (mode == None) {
        std::string name = std::to_string(w) + "x" + std::to_string(h) + "_test";
        XRRModeInfo info{};
        info.width = static_cast<unsigned>(w);
        info.height = static_cast<unsigned>(h);
        // The totals equal the visible size, with no blanking, so the refresh rate is dotClock /
        // (w * h) = 60 Hz; 800 by 600 gives a clock of 28800000.
        info.dotClock = 60ul * static_cast<unsigned long>(w) * static_cast<unsigned long>(h);
        info.hSyncStart = info.hSyncEnd = info.hTotal = static_cast<unsigned>(w);
        info.vSyncStart = info.vSyncEnd = info.vTotal = static_cast<unsigned>(h);
        // Points into the local string, which must therefore outlive the XRRCreateMode call.
        info.name = name.data();
        info.nameLength = static_cast<unsigned>(name.size());
        mode = XRRCreateMode(display, root, &info);
        XRRAddOutputMode(display, resources->outputs[0], mode);
    }
    // The output off, the screen to its new size, the output on in the new mode.
    const RRCrtc crtc = resources->crtcs[0];
    // RandR refuses a screen size that an active CRTC does not fit into, so shrinking needs the
    // CRTC off first.
    XRRSetCrtcConfig(display, resources, crtc, CurrentTime, 0, 0, None, RR_Rotate_0, nullptr, 0);
    XRRSetScreenSize(display, root, w, h, DisplayWidthMM(display, DefaultScreen(display)),
                     DisplayHeightMM(display, DefaultScreen(display)));
    const Status status = XRRSetCrtcConfig(display, resources, crtc, CurrentTime, 0, 0, mode,
                                           RR_Rotate_0, resources->outputs, 1);
    XSync(display, False);
    XRRFreeScreenResources(resources);
    if (status != RRSetConfigSuccess)
        return false;
    setWidth = w;
    setHeight = h;
    return true;
}

int RootPixel(int x, int y) {
    XImage* image = XGetImage(display, DefaultRootWindow(display), x, y, 1, 1, AllPlanes, ZPixmap);
    if (!image)
        return -1;
    const unsigned long pixel = XGetPixel(image, 0, 0);
    XDestroyImage(image);
    // Red and blue change places: a pixel of 0x112233 becomes 0x332211, with green left where it
    // is.
    return static_cast<int>(((pixel >> 16) & 0xFF) | (pixel & 0xFF00) | ((pixel & 0xFF) << 16));
}

std::vector<std::uint32_t> Grab(int x, int y, int width, int height) {
    std::vector<std::uint32_t> pixels;
    if (width <= 0 || height <= 0)
        return pixels;
    XImage* image = XGetImage(display, DefaultRootWindow(display), x, y,
                              static_cast<unsigned>(width), static_cast<unsigned>(height), AllPlanes,
                              ZPixmap);
    if (!image)
        return pixels;
    // Each side is widened before the product, so that a large rectangle does not overflow int.
    pixels.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    std::size_t i = 0;
    for (int row = 0; row < height; ++row)
        for (int column = 0; column < width; ++column) {
            const unsigned long pixel = XGetPixel(image, column, row);
            pixels[i++] = static_cast<std::uint32_t>(((pixel >> 16) & 0xFF) | (pixel & 0xFF00) |
                                                     ((pixel & 0xFF) << 16));
        }
    XDestroyImage(image);
    return pixels;
}

bool WindowManagerRunning() {
    const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", True);
    // The atom is only looked up, not made, so None means that no client has ever used the name.
    if (check == None)
        return false;
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    const bool announced = XGetWindowProperty(display, DefaultRootWindow(display), check, 0, 1, False,
                                              XA_WINDOW, &type, &format, &count, &after, &data) == Success &&
                           type == XA_WINDOW && count == 1;
    if (data)
        XFree(data);
    return announced;
}

bool SendKey(const char* keysym, bool down) {
    int eventBase = 0, errorBase = 0, major = 0, minor = 0;
    if (!display || !XTestQueryExtension(display, &eventBase, &errorBase, &major, &minor))
        return false;
    const KeySym symbol = XStringToKeysym(keysym);
    // A known keysym that no key of the current layout carries also gives code 0, and is refused
    // below.
    const KeyCode code = symbol == NoSymbol ? 0 : XKeysymToKeycode(display, symbol);
    if (code == 0)
        return false;
    // The code names a key, not a character, and no Shift is added: "A" presses the same key as
    // "a".
    XTestFakeKeyEvent(display, code, down ? True : False, CurrentTime);
    XSync(display, False);
    return true;
}

} // namespace XServer
