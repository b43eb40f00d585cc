/*
 * Draws a two-state picture control into a form's display bitmap. The constructor loads either two
 * or four faces, and PickFace chooses among them from checked and the enabled state for both Draw
 * and CurrentFace. Toggle and SetChecked change the state and draw at once, but ask for no
 * repaint, which is left to the caller. Mouse messages change only the cursor here before they go
 * on to the class library.
 */
#include "CButtonCheck.h"

#include "CBlad.h"
#include "CButton.h"
#include "CTransBitmap.h"
#include "Layout.h"
#include "TAction.h"
#include "TBitmap.h"
#include "TForm.h"
#include "TScreen.h"

CButtonCheck::CButtonCheck(TForm* owner, TBitmap* display, TBitmap* background, int left, int top,
                           AnsiString name, bool checked, bool enabled, TAction* action, bool fourFaces)
    : TImage(owner) {
    SetParent(owner);
    SetTop(top);
    SetLeft(left);
    SetVisible(true);
    SetEnabled(enabled);
    this->checked = checked ? 1 : 0;
    // With a suffix of "_mini" and the name "x", the four-face set starts at "x_mini_A_C"; a
    // two-face control built disabled starts at "x_mini_NA_C".
    name += MiniMaxiSuffix();
    try {
        if (fourFaces) {
            faceChecked = LoadButtonFace(name + "_A_C");
            faceUnchecked = LoadButtonFace(name + "_A_NC");
            faceCheckedDisabled = LoadButtonFace(name + "_NA_C");
            faceUncheckedDisabled = LoadButtonFace(name + "_NA_NC");
        } else {
            name += enabled ? "_A" : "_NA";
            faceChecked = LoadButtonFace(name + "_C");
            faceUnchecked = LoadButtonFace(name + "_NC");
        }
    } catch (...) {
        // The faces made so far go with their members; the forms expect the one code of a
        // missing resource whatever went wrong.
        throw CBlad(1, kBrakZasobow);
    }
    this->display = display;
    this->background = background;
    SetWidth(faceChecked->colour->Width());
    SetHeight(faceChecked->colour->Height());
    if (action)
        OnClick = action->OnExecute;
    // Draw comes last because it needs the faces, both bitmaps and the checked state in place.
    Draw();
}

CButtonCheck::~CButtonCheck() = default;

// An empty disabled face marks the two-face set, and the ordinary face then stands in: checked,
// disabled and without faceCheckedDisabled gives faceChecked.
CTransBitmap* CButtonCheck::PickFace() const {
    if (checked)
        return Enabled() || !faceCheckedDisabled ? faceChecked.get() : faceCheckedDisabled.get();
    return Enabled() || !faceUncheckedDisabled ? faceUnchecked.get() : faceUncheckedDisabled.get();
}

void CButtonCheck::Draw() {
    if (!Visible())
        return;
    CTransBitmap* face = PickFace();
    BlendInto(display, Left(), Top(), face->colour, face->mask,
              Rect(0, 0, face->colour->Width(), face->colour->Height()), background, Left(), Top(), 255);
}

bool CButtonCheck::Toggle() {
    const bool previous = checked != 0;
    // The state flips even while the control is invisible; only the drawing is skipped.
    checked = previous ? 0 : 1;
    Draw();
    return previous;
}

void CButtonCheck::SetChecked(bool value) {
    checked = value ? 1 : 0;
    Draw();
}

TBitmap* CButtonCheck::CurrentFace() {
    if (!Visible())
        return nullptr;
    CTransBitmap* face = PickFace();
    face->ComposeOver(face->colour, face->mask, background, Left(), Top(), 255);
    // ComposeOver leaves work alone for a background it cannot read.
    if (!face->work)
        face->EnsureWork(0, 0);
    // composite only borrows the bitmap, which belongs to the face picked now. After a change of
    // state it still points to the former face's bitmap until the next call.
    composite = face->work;
    return composite;
}

void CButtonCheck::WndProc(TMessage& message) {
    if (Screen->ActiveForm() != Parent())
        return;
    if (Enabled()) {
        if (message.Msg == CM_MOUSEENTER)
            SetCursor(crHandPoint);
        else if (message.Msg == CM_MOUSELEAVE)
            SetCursor(crDefault);
    }
    if (message.Msg != CM_VISIBLECHANGED)
        TImage::WndProc(message);
}
