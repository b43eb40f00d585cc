#pragma once

#include "Backend.h"
#include "FrameScaler.h"

#include <deque>
#include <functional>
#include <memory>
#include <set>
#include <vector>

union SDL_Event;
struct SDL_Window;
struct SDL_Cursor;

// The real window system: one full-screen window on the primary display, through SDL2.
// The window opens with the first picture presented, so a start that ends early (a second
// copy, a screen too small) never flashes one. Only the changed areas are copied to the
// window. The screen's size is read once: the forms keep the layout of the start size, and when
// the resolution changes while the program runs, the window follows the new screen (with or
// without a window manager), the frame is shown scaled to fit it (aspect kept, centred on black)
// and pointer positions are mapped back to the start size;
// at the start size again it is shown 1:1. Every SDL event is turned into the layer's input in
// one place, Translate; there is no text input, characters come from keys. On X11, losing the
// display runs OnDisplayLost and ends the process at once with kDisplayLostExitCode, before any
// further X call.
class SdlBackend : public IBackend {
public:
    // Throws std::runtime_error when SDL's video cannot start (no display).
    SdlBackend();
    ~SdlBackend() override;

    TPoint ScreenSize() const override { return size_; }
    bool PollEvent(TInputEvent& event) override;
    void WaitEvent(int timeoutMs) override;
    void Wake() override;
    void Present(const TBitmap& frame, const std::vector<TRect>& areas) override;
    void SetCursor(TCursor cursor) override;
    void SetTitle(const AnsiString& title) override;
    int MessageBox(const AnsiString& text, const AnsiString& caption, unsigned flags) override;
    void RaiseWindow() override;

    // The layer's input for one SDL event, appended to out; public for tests. Pointer
    // positions come in the frame's coordinates.
    void Translate(const SDL_Event& event, std::deque<TInputEvent>& out);

    static constexpr int kDisplayLostExitCode = 1;
    // Set before the display can be lost; runs in the thread whose X call failed.
    std::function<void()> OnDisplayLost;

private:
    void EnsureWindow();

    TPoint origin_{};
    TPoint size_{};
    SDL_Window* window_ = nullptr;
    unsigned wakeEvent_ = 0;
    std::deque<TInputEvent> pending_;
    std::set<int> keysDown_;
    SDL_Cursor* arrow_ = nullptr;
    SDL_Cursor* hand_ = nullptr;
    AnsiString title_;
    bool needsFullPresent_ = true;
    FrameScaler fit_;                    // the frame on the window as it is now
    std::vector<std::uint32_t> scratch_; // an area's pixels for a screen of another format
};
