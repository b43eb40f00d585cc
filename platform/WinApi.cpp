/*
 * Answers window calls from the program's own objects: handles are matched against Screen's forms
 * and Application's handle, and some calls pass others on to another running copy. Screen size,
 * message boxes and raising go through Backend(). Key state is a separate process-wide table.
 */
#include "WinApi.h"

#include "Backend.h"
#include "SingleInstance.h"
#include "TApplication.h"
#include "TForm.h"
#include "TScreen.h"

#include <array>
#include <atomic>
#include <cstring>

int GetSystemMetrics(int index) {
    const TPoint size = Backend().ScreenSize();
    if (index == SM_CXSCREEN)
        return size.x;
    if (index == SM_CYSCREEN)
        return size.y;
    return 0;
}

int MessageBoxA(HWND, const char* text, const char* caption, unsigned flags) {
    return Backend().MessageBox(text ? text : "", caption ? caption : "", flags);
}

HWND FindWindowA(const char*, const char* title) {
    if (!title)
        return nullptr;
    if (HWND local = FindLocalWindow(title))
        return local;
    return FindRemoteWindow(title);
}

namespace {
// The handle is only compared, never dereferenced, so a stale or foreign one simply gives null.
TForm* AsForm(HWND window) {
    for (TForm* form : Screen->Forms())
        if (form == window)
            return form;
    return nullptr;
}
} // namespace

bool SetForegroundWindow(HWND window) {
    if (TForm* form = AsForm(window)) {
        if (form->Visible())
            form->BringToFront();
        Backend().RaiseWindow();
        return true;
    }
    if (window && window == Application->Handle()) {
        Backend().RaiseWindow();
        return true;
    }
    return RaiseRemoteWindow(window);
}

bool ShowWindow(HWND window, int command) {
    if (TForm* form = AsForm(window)) {
        form->SetVisible(command != SW_HIDE);
        return true;
    }
    // Another copy's window can only be raised: SW_HIDE returns false and leaves it alone.
    if (IsRemoteWindow(window))
        return command != SW_HIDE && RaiseRemoteWindow(window);
    return window && window == Application->Handle();
}

int SetWindowRgn(HWND window, HRGN region, bool) {
    TForm* form = AsForm(window);
    if (!form) {
        // The region is taken over even on failure, so the caller must not use it after this call.
        DeleteObject(region);
        return 0;
    }
    form->SetRegion(region);
    return 1;
}

namespace {
// Built on first use, whatever the order of static initialisation. Each key is atomic by itself,
// so a reader during ResetKeyState may see some keys cleared and others still down.
std::array<std::atomic<bool>, 256>& Keys() {
    static std::array<std::atomic<bool>, 256> keys{};
    return keys;
}
} // namespace

short GetKeyState(int virtualKey) {
    if (virtualKey < 0 || virtualKey > 255)
        return 0;
    return Keys()[virtualKey].load() ? static_cast<short>(0x8000) : 0;
}

void SetKeyStateDown(int virtualKey, bool down) {
    if (virtualKey >= 0 && virtualKey <= 255)
        Keys()[virtualKey].store(down);
}

void ResetKeyState() {
    for (auto& key : Keys())
        key.store(false);
}
