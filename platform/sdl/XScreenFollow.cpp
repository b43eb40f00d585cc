#include "XScreenFollow.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include <X11/Xlib.h>

namespace {

Display* g_display = nullptr;
Window g_root = 0;
Window g_window = 0;

// Runs for every event SDL queues, on the thread that queues it. The root window's new size
// goes to the window when the window does not have it already; the other system window events
// are dropped, as nothing else asks for them.
int Filter(void*, SDL_Event* event) {
    if (event->type != SDL_SYSWMEVENT)
        return 1;
    const SDL_SysWMmsg* msg = event->syswm.msg;
    if (msg && msg->subsystem == SDL_SYSWM_X11 && msg->msg.x11.event.type == ConfigureNotify) {
        const XConfigureEvent& root = msg->msg.x11.event.xconfigure;
        XWindowAttributes window{};
        if (root.window == g_root && XGetWindowAttributes(g_display, g_window, &window) &&
            (window.x != 0 || window.y != 0 || window.width != root.width ||
             window.height != root.height)) {
            XMoveResizeWindow(g_display, g_window, 0, 0, static_cast<unsigned>(root.width),
                              static_cast<unsigned>(root.height));
            XFlush(g_display);
        }
    }
    return 0;
}

} // namespace

void XScreenFollow::Start(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11)
        return;
    Display* display = info.info.x11.display;
    const Window root = DefaultRootWindow(display);
    XWindowAttributes screen{}, own{};
    if (!XGetWindowAttributes(display, root, &screen) ||
        !XGetWindowAttributes(display, info.info.x11.window, &own))
        return;
    // Only a window on the whole screen: with several monitors the primary one is a part of it.
    if (own.width != screen.width || own.height != screen.height)
        return;
    g_display = display;
    g_root = root;
    g_window = info.info.x11.window;
    // The root window's size changes, besides what SDL already asks of it.
    XSelectInput(display, root, screen.your_event_mask | StructureNotifyMask);
    SDL_SetEventFilter(Filter, nullptr);
    SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
}

void XScreenFollow::Stop() {
    if (!g_display)
        return;
    SDL_EventState(SDL_SYSWMEVENT, SDL_DISABLE);
    SDL_SetEventFilter(nullptr, nullptr);
    g_display = nullptr;
}
