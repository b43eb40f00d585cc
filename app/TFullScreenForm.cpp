/*
 * Gives the full-screen forms their flicker-free painting, their window procedure hook and an
 * all-or-none build. A form hooks once, and unhooks while tearing its parts down.
 */
#include "TFullScreenForm.h"

#include "CBlad.h"
#include "Messages.h"
#include "TBitmap.h"
#include "TCanvas.h"

TFullScreenForm::TFullScreenForm(TComponent* owner) : TForm(owner) {}

void TFullScreenForm::FormWindowProc(TMessage& message) {
    if (message.Msg == WM_ERASEBKGND)
        return;
    savedWindowProc(message);
}

void TFullScreenForm::BuildOrFree(const std::function<void()>& build,
                                  const std::function<void()>& free, BuildFailure failure) {
    try {
        build();
    } catch (const CBlad&) {
        // Cleanup comes before the rethrow, so the caller gets the exception with nothing left
        // half built.
        free();
        if (failure == BuildFailure::KeepCBlad)
            throw;
        throw CBlad(1, kBrakZasobow);
    } catch (...) {
        free();
        throw CBlad(1, kBrakZasobow);
    }
}

void TFullScreenForm::HookWindowProc() {
    // Saved before it is replaced; the other order would make FormWindowProc call itself without
    // end.
    savedWindowProc = WindowProc;
    WindowProc = [this](TMessage& message) { FormWindowProc(message); };
}

void TFullScreenForm::UnhookWindowProc() {
    if (savedWindowProc)
        WindowProc = savedWindowProc;
}

void TFullScreenForm::PaintPicture(TBitmap* picture) {
    if (picture)
        Canvas()->Draw(0, 0, picture);
}
