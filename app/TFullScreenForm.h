#pragma once

#include "TForm.h"

#include <functional>

class TBitmap;

// What the game's full-screen forms share (the menu, the game form and the results window):
// each paints itself from an off-screen picture that covers the whole form, so its window
// procedure swallows background erasing, and each builds its parts all or none.
class TFullScreenForm : public TForm {
public:
    explicit TFullScreenForm(TComponent* owner);

    // Background erasing swallowed; every other message goes on to the window procedure that
    // HookWindowProc replaced.
    virtual void FormWindowProc(TMessage& message);

protected:
    // How a failed build goes on: always as CBlad 1, or a CBlad as it is and anything else as
    // CBlad 1.
    enum class BuildFailure { AsCodeOne, KeepCBlad };
    // Runs build; when it throws, free undoes what was made and the failure goes on as asked.
    static void BuildOrFree(const std::function<void()>& build, const std::function<void()>& free,
                            BuildFailure failure);
    // FormWindowProc in front of the form's window procedure.
    void HookWindowProc();
    // The replaced window procedure back; nothing when none was replaced.
    void UnhookWindowProc();
    // The whole picture onto the form from its top-left corner; nothing without one.
    void PaintPicture(TBitmap* picture);

    TWndMethod savedWindowProc;
};
