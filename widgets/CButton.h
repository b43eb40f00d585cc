#pragma once

#include "AnsiString.h"
#include "DirtyRectProc.h"
#include "TImage.h"

#include <memory>

class CTransBitmap;
class TAction;
class TBitmap;
class TForm;

// Reads the pictures name + "_B" and name + "_W" from the button library and makes one
// transparent picture of them. A picture the library lacks throws CBlad 100 "Brak Bitmapy w
// dll"; a pair that does not match throws ETransBitmap. Shared by the picture controls.
std::unique_ptr<CTransBitmap> LoadButtonFace(const AnsiString& name);

// A push button drawn from pictures. It composes one of its transparent faces over the form's
// clean background bitmap into the form's display bitmap at its own rectangle; the form's
// paint handler shows the display bitmap. Faces: "_d" normal, "_c" pressed, "_na" disabled,
// "_a" while the pointer is over an enabled button. While another form is active the button
// drops every message. It answers 1 to the button presses and releases it gets.
class CButton : public TImage {
public:
    // Reads the four faces name + "_a"/"_d"/"_c"/"_na" + size suffix + "_W"/"_B" from the
    // button library and draws the button. owner is the form and the parent; display and
    // background stay the form's; action (may be null) gives OnClick its OnExecute, copied
    // now; dirtyProc (may be null) receives each drawn rectangle. Makes everything or
    // nothing: any failure frees what was made and throws CBlad 1.
    CButton(TForm* owner, TBitmap* display, TBitmap* background, int left, int top, AnsiString name,
            TAction* action, DirtyRectProc dirtyProc);
    ~CButton() override;

    // Draws the face of the state (nothing while invisible) and reports the rectangle first.
    void Draw();
    // The button's own reaction to a message, without the active-form test of WndProc: the
    // game form's scanning highlights a button with CM_MOUSEENTER and clears it with
    // CM_MOUSELEAVE.
    void SimulateMessage(unsigned code);
    void HandleMessage(TMessage& message);
    void WndProc(TMessage& message) override;

    bool Pressed() const { return pressed != 0; }

    DirtyRectProc dirtyProc;
    std::unique_ptr<CTransBitmap> faceDisabled, faceHover, faceNormal, facePressed;
    TBitmap* display = nullptr;
    TBitmap* background = nullptr;
    std::uint8_t pressed = 0;

private:
    void Blend(CTransBitmap* face);
    void ReportRect();
};
