#include "SdlBackend.h"

#include "Messages.h"
#include "TBitmap.h"
#include "WinApi.h"
#include "XConnectionLoss.h"
#include "XScreenFollow.h"

#include <SDL.h>

#include <clocale>
#include <cstdio>
#include <cstring>
#include <stdexcept>

namespace {

// The backend whose display is watched for loss.
SdlBackend* g_displayOwner = nullptr;

void DisplayLost() {
    if (g_displayOwner && g_displayOwner->OnDisplayLost) {
        try {
            g_displayOwner->OnDisplayLost();
        } catch (...) {
        }
    }
}

int VirtualKey(SDL_Keycode key) {
    if (key >= SDLK_a && key <= SDLK_z)
        return 'A' + (key - SDLK_a);
    if (key >= SDLK_0 && key <= SDLK_9)
        return '0' + (key - SDLK_0);
    switch (key) {
    case SDLK_LEFT: return VK_LEFT;
    case SDLK_RIGHT: return VK_RIGHT;
    case SDLK_UP: return VK_UP;
    case SDLK_DOWN: return VK_DOWN;
    case SDLK_ESCAPE: return VK_ESCAPE;
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return VK_RETURN;
    case SDLK_BACKSPACE: return VK_BACK;
    case SDLK_SPACE: return VK_SPACE;
    default: return 0;
    }
}

// The letter a key gives, from the key and the Shift and Caps Lock state: the command letters
// come from key events, with no text input (whose X11 side misreads dead keys). Keys held with
// Ctrl, Alt or the system key give none, as they type none.
char32_t LetterCharacter(const SDL_Keysym& key) {
    if (key.sym < SDLK_a || key.sym > SDLK_z || (key.mod & (KMOD_CTRL | KMOD_ALT | KMOD_GUI)))
        return 0;
    const bool upper = ((key.mod & KMOD_SHIFT) != 0) != ((key.mod & KMOD_CAPS) != 0);
    return static_cast<char32_t>((upper ? U'A' : U'a') + (key.sym - SDLK_a));
}

// The characters that a key gives without text input: the control characters.
char32_t ControlCharacter(int virtualKey) {
    switch (virtualKey) {
    case VK_ESCAPE: return 27;
    case VK_RETURN: return 13;
    case VK_BACK: return 8;
    default: return 0;
    }
}

int Button(Uint8 button) {
    switch (button) {
    case SDL_BUTTON_LEFT: return 1;
    case SDL_BUTTON_RIGHT: return 2;
    default: return 3;
    }
}

} // namespace

SdlBackend::SdlBackend() {
    // The window's pixels go to the screen without OpenGL: with no graphics processor (a
    // virtual machine, a laptop on software rendering, a virtual X server) OpenGL means
    // rendering every update in software on many threads, while X11's shared-memory images
    // cost a fraction of that. Setting SDL_FRAMEBUFFER_ACCELERATION in the environment
    // (to 1, or to a render driver's name) takes precedence over this.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    // The termination signals are the program's own business (QuitSignals); a full-screen
    // window stays when another window takes the focus.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
    // SDL 2.26's X11 side turns what XLookupString gives into UTF-8 as if it were Latin-1 and
    // reads past the end of the result when a key gives a non-ASCII character in a UTF-8
    // character locale (a dead key does); the key releases take that way even with text input
    // off. In the C character locale the lookup gives Latin-1, which it converts safely. The
    // program reads no text, so only the numbers keep the user's locale.
    std::setlocale(LC_CTYPE, "C");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0)
        throw std::runtime_error(std::string("SDL video: ") + SDL_GetError());
    // Video starts with text input on; the program reads only keys.
    SDL_StopTextInput();
    if (const char* driver = SDL_GetCurrentVideoDriver();
        driver && std::strcmp(driver, "x11") == 0) {
        g_displayOwner = this;
        XConnectionLoss::Install(DisplayLost, kDisplayLostExitCode);
    }
    // The primary display: the one the window goes on, whatever other monitors there are.
    SDL_Rect bounds{};
    if (SDL_GetDisplayBounds(0, &bounds) != 0)
        throw std::runtime_error(std::string("SDL display: ") + SDL_GetError());
    origin_ = {bounds.x, bounds.y};
    size_ = {bounds.w, bounds.h};
    fit_ = FrameScaler(size_);
    wakeEvent_ = SDL_RegisterEvents(1);
    arrow_ = SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_ARROW);
    hand_ = SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_HAND);
}

SdlBackend::~SdlBackend() {
    if (g_displayOwner == this)
        g_displayOwner = nullptr;
    if (window_) {
        XScreenFollow::Stop();
        SDL_DestroyWindow(window_);
    }
    if (arrow_)
        SDL_FreeCursor(arrow_);
    if (hand_)
        SDL_FreeCursor(hand_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

void SdlBackend::EnsureWindow() {
    if (window_)
        return;
    // The desktop's full-screen state on the primary display, at the desktop's own mode, so
    // that no panel or dock stays above it.
    window_ = SDL_CreateWindow(
        title_.c_str(), SDL_WINDOWPOS_UNDEFINED_DISPLAY(0), SDL_WINDOWPOS_UNDEFINED_DISPLAY(0),
        size_.x, size_.y, SDL_WINDOW_FULLSCREEN_DESKTOP | SDL_WINDOW_BORDERLESS | SDL_WINDOW_SHOWN);
    if (!window_)
        throw std::runtime_error(std::string("SDL window: ") + SDL_GetError());
    SDL_StopTextInput();
    SDL_RaiseWindow(window_);
    XScreenFollow::Start(window_);
    needsFullPresent_ = true;
}

void SdlBackend::Translate(const SDL_Event& event, std::deque<TInputEvent>& out) {
    TInputEvent in;
    switch (event.type) {
    case SDL_MOUSEMOTION: {
        in.kind = TInputEvent::MouseMove;
        const TPoint p = fit_.PicturePoint({event.motion.x, event.motion.y});
        in.x = p.x;
        in.y = p.y;
        out.push_back(in);
        return;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        in.kind = event.type == SDL_MOUSEBUTTONDOWN ? TInputEvent::MouseDown : TInputEvent::MouseUp;
        const TPoint p = fit_.PicturePoint({event.button.x, event.button.y});
        in.x = p.x;
        in.y = p.y;
        in.button = Button(event.button.button);
        out.push_back(in);
        return;
    }
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
        const int key = VirtualKey(event.key.keysym.sym);
        if (key == 0)
            return;
        const bool down = event.type == SDL_KEYDOWN;
        in.kind = down ? TInputEvent::KeyDown : TInputEvent::KeyUp;
        in.key = key;
        out.push_back(in);
        if (down) {
            keysDown_.insert(key);
            char32_t c = ControlCharacter(key);
            if (!c)
                c = LetterCharacter(event.key.keysym);
            if (c) {
                TInputEvent character;
                character.kind = TInputEvent::Char;
                character.character = c;
                out.push_back(character);
            }
        } else {
            keysDown_.erase(key);
        }
        return;
    }
    case SDL_WINDOWEVENT:
        switch (event.window.event) {
        case SDL_WINDOWEVENT_SIZE_CHANGED:
            // The pointer's mapping follows at once; the picture with the next present.
            if (event.window.data1 > 0 && event.window.data2 > 0)
                fit_ = FrameScaler(size_, {event.window.data1, event.window.data2});
            [[fallthrough]];
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_RESTORED:
            needsFullPresent_ = true;
            in.kind = TInputEvent::Expose;
            out.push_back(in);
            return;
        case SDL_WINDOWEVENT_FOCUS_LOST:
            // Keys held while the focus leaves would otherwise stay down for ever.
            for (int key : keysDown_) {
                TInputEvent up;
                up.kind = TInputEvent::KeyUp;
                up.key = key;
                out.push_back(up);
            }
            keysDown_.clear();
            return;
        default:
            return;
        }
    case SDL_QUIT:
        in.kind = TInputEvent::Quit;
        out.push_back(in);
        return;
    default:
        return; // the wake-up event and everything else carry no input
    }
}

bool SdlBackend::PollEvent(TInputEvent& event) {
    SDL_Event raw;
    while (pending_.empty() && SDL_PollEvent(&raw))
        Translate(raw, pending_);
    if (pending_.empty())
        return false;
    event = pending_.front();
    pending_.pop_front();
    return true;
}

void SdlBackend::WaitEvent(int timeoutMs) {
    if (!pending_.empty())
        return;
    SDL_Event raw;
    const int got = timeoutMs < 0 ? SDL_WaitEvent(&raw) : SDL_WaitEventTimeout(&raw, timeoutMs);
    if (got)
        Translate(raw, pending_);
}

void SdlBackend::Wake() {
    SDL_Event event{};
    event.type = wakeEvent_;
    SDL_PushEvent(&event);
}

void SdlBackend::Present(const TBitmap& frame, const std::vector<TRect>& areas) {
    EnsureWindow();
    SDL_Surface* surface = SDL_GetWindowSurface(window_);
    if (!surface)
        return;
    // The screen's resolution may have changed since the start (a projector, a docking
    // station): the frame keeps the start size and is scaled to fit the window.
    const TPoint frameSize{frame.Width(), frame.Height()};
    if (fit_.PictureSize() != frameSize || fit_.ScreenSize() != TPoint{surface->w, surface->h}) {
        fit_ = FrameScaler(frameSize, {surface->w, surface->h});
        needsFullPresent_ = true;
    }
    std::vector<TRect> todo = areas;
    const bool full = needsFullPresent_;
    if (full) {
        todo = {Rect(0, 0, frameSize.x, frameSize.y)};
        needsFullPresent_ = false;
    }
    const SDL_PixelFormat* format = surface->format;
    const bool xrgb = format->BytesPerPixel == 4 && format->Rmask == 0x00FF0000 &&
                      format->Gmask == 0x0000FF00 && format->Bmask == 0x000000FF;
    // A full present of a scaled picture paints the black around it as well.
    const TRect wholeScreen = Rect(0, 0, surface->w, surface->h);
    const bool aroundToo = full && fit_.Placed() != wholeScreen;
    if (aroundToo)
        SDL_FillRect(surface, nullptr, SDL_MapRGB(format, 0, 0, 0));
    std::vector<SDL_Rect> rects;
    if (aroundToo)
        rects.push_back({0, 0, surface->w, surface->h});
    if (SDL_MUSTLOCK(surface))
        SDL_LockSurface(surface);
    for (const TRect& area : todo) {
        const TRect r = fit_.ScreenArea(area);
        if (r.IsEmpty())
            continue;
        auto* at = static_cast<std::uint8_t*>(surface->pixels) + r.top * surface->pitch +
                   r.left * format->BytesPerPixel;
        if (xrgb) {
            fit_.Draw(frame, r, reinterpret_cast<std::uint32_t*>(at), surface->pitch);
        } else {
            // Another screen format: drawn as 32-bit words first, then converted by SDL.
            scratch_.resize(static_cast<std::size_t>(r.Width()) *
                            static_cast<std::size_t>(r.Height()));
            fit_.Draw(frame, r, scratch_.data(), r.Width() * 4);
            SDL_ConvertPixels(r.Width(), r.Height(), SDL_PIXELFORMAT_XRGB8888, scratch_.data(),
                              r.Width() * 4, format->format, at, surface->pitch);
        }
        if (!aroundToo)
            rects.push_back({r.left, r.top, r.Width(), r.Height()});
    }
    if (SDL_MUSTLOCK(surface))
        SDL_UnlockSurface(surface);
    if (!rects.empty())
        SDL_UpdateWindowSurfaceRects(window_, rects.data(), static_cast<int>(rects.size()));
}

void SdlBackend::SetCursor(TCursor cursor) {
    if (cursor == crNone) {
        SDL_ShowCursor(SDL_DISABLE);
        return;
    }
    SDL_ShowCursor(SDL_ENABLE);
    SDL_SetCursor(cursor == crHandPoint ? hand_ : arrow_);
}

void SdlBackend::SetTitle(const AnsiString& title) {
    title_ = title;
    if (window_)
        SDL_SetWindowTitle(window_, title.c_str());
}

int SdlBackend::MessageBox(const AnsiString& text, const AnsiString& caption, unsigned flags) {
    Uint32 kind = SDL_MESSAGEBOX_INFORMATION;
    if ((flags & 0xF0) == MB_ICONERROR)
        kind = SDL_MESSAGEBOX_ERROR;
    else if ((flags & 0xF0) == MB_ICONWARNING)
        kind = SDL_MESSAGEBOX_WARNING;
    // Written out as well, and the only trace when the box cannot be shown (no display for it,
    // no fonts).
    std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
    std::fflush(stderr);
    if (SDL_ShowSimpleMessageBox(kind, caption.c_str(), text.c_str(), window_) != 0)
        std::fprintf(stderr, "%s: the message box could not be shown: %s\n", caption.c_str(),
                     SDL_GetError());
    return IDOK;
}

void SdlBackend::RaiseWindow() {
    if (!window_)
        return;
    // On X11 raising leaves a minimised window an icon: it is restored first. The pump brings
    // the window's state up to date (a raise may come in the middle of a long handler); the
    // events it reads wait in SDL's queue for the loop. A full-screen window goes back to the
    // full-screen state as SDL handles its restoring.
    SDL_PumpEvents();
    if ((SDL_GetWindowFlags(window_) & SDL_WINDOW_MINIMIZED) != 0)
        SDL_RestoreWindow(window_);
    SDL_RaiseWindow(window_);
}
