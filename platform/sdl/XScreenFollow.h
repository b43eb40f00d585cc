#pragma once

struct SDL_Window;

// Xlib's side of a change of the screen's resolution, apart from the backend's source (Xlib's
// macros clash with the layer's names). A window manager resizes a full-screen window to the new
// screen; without one (a kiosk session) nobody does, and SDL 2.26 does not see the change either.
// Start(window) makes a window that covers the whole X screen follow the screen's size itself;
// SDL then reports the new window size as for any other resize. It takes SDL's system window
// events out of the queue; Stop() gives them back.
namespace XScreenFollow {
void Start(SDL_Window* window);
void Stop();
} // namespace XScreenFollow
