#pragma once

#include "AnsiString.h"
#include "Messages.h"
#include "Types.h"

#include <memory>
#include <vector>

class TBitmap;

// One input event from the window system, in screen pixels.
struct TInputEvent {
    enum Kind { MouseMove, MouseDown, MouseUp, KeyDown, KeyUp, Char, Quit, Expose };
    Kind kind = MouseMove;
    int x = 0;
    int y = 0;
    int button = 0;        // 1 left, 2 right, 3 middle
    int key = 0;           // virtual key code of KeyDown and KeyUp
    char32_t character = 0; // the character of Char
};

// What the application model needs of a window system. The real one draws into a screen
// window; the headless one keeps the frame in memory and takes injected input.
class IBackend {
public:
    virtual ~IBackend() = default;

    virtual TPoint ScreenSize() const = 0;
    // Takes the next pending event; false when none is pending.
    virtual bool PollEvent(TInputEvent& event) = 0;
    // Sleeps until an event may be pending, Wake() was called (from any thread), or
    // timeoutMs passed (negative: no limit). A Wake() before the call makes it return at once.
    virtual void WaitEvent(int timeoutMs) = 0;
    virtual void Wake() = 0;
    // Puts the given areas of the screen frame on the screen.
    virtual void Present(const TBitmap& frame, const std::vector<TRect>& areas) = 0;
    virtual void SetCursor(TCursor cursor) = 0;
    virtual void SetTitle(const AnsiString& title) = 0;
    // Shows a message box and returns the button chosen (IDOK).
    virtual int MessageBox(const AnsiString& text, const AnsiString& caption, unsigned flags) = 0;
    // Brings the program's window in front of other programs' windows.
    virtual void RaiseWindow() {}
};

// The backend in use; a headless one of 1024×768 until another is set.
IBackend& Backend();
void SetBackend(std::unique_ptr<IBackend> backend);
