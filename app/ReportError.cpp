/*
 * Shows an error text through the installed handler or a plain box, and falls back to the box with
 * a fixed text when that fails.
 */
#include "ReportError.h"

#include "Layout.h"
#include "WinApi.h"

namespace {
std::function<void(const AnsiString&)>& MessageWindow() {
    static std::function<void(const AnsiString&)> handler;
    return handler;
}

void PlainBox(const AnsiString& text) { MessageBoxA(nullptr, text.c_str(), "Błąd", MB_ICONERROR); }
} // namespace

void SetMessageWindowHandler(std::function<void(const AnsiString& text)> handler) {
    MessageWindow() = std::move(handler);
}

void ReportError(const CBlad& error) {
    try {
        if (layoutMode != 0 && MessageWindow())
            MessageWindow()(error.text);
        else
            PlainBox(error.text);
    } catch (...) {
        // The box may throw as well; swallowing that keeps a second exception from leaving the
        // error report.
        try {
            PlainBox(kBrakZasobow);
        } catch (...) {
        }
    }
}
