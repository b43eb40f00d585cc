#pragma once

#include "Region.h"

#include <cstdint>

// Window handles name forms and the application's hidden window.
using HWND = void*;

constexpr int SM_CXSCREEN = 0;
constexpr int SM_CYSCREEN = 1;
// The screen's size from the window system.
int GetSystemMetrics(int index);

constexpr unsigned MB_OK = 0x0;
constexpr unsigned MB_ICONERROR = 0x10;
constexpr unsigned MB_ICONWARNING = 0x30;
constexpr unsigned MB_ICONINFORMATION = 0x40;
constexpr int IDOK = 1;
int MessageBoxA(HWND owner, const char* text, const char* caption, unsigned flags);

// The window with this title among this program's forms and its application window, else
// among the windows of another running copy of the program; null when none. The class name is
// not used.
HWND FindWindowA(const char* className, const char* title);
bool SetForegroundWindow(HWND window);
constexpr int SW_HIDE = 0;
constexpr int SW_SHOW = 5;
bool ShowWindow(HWND window, int command);
// Gives the form its shape; the form owns the region from then on.
int SetWindowRgn(HWND window, HRGN region, bool redraw);

// Key state: the high bit (a negative result) while the key is down. Fed only by this
// program's own key events, never by the global keyboard; safe from any thread.
short GetKeyState(int virtualKey);
void SetKeyStateDown(int virtualKey, bool down);
void ResetKeyState();
