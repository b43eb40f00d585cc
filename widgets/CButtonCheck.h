#pragma once

#include "AnsiString.h"
#include "TImage.h"

#include <cstdint>
#include <memory>

class CTransBitmap;
class TAction;
class TBitmap;
class TForm;

// An on/off choice drawn from pictures, composed like CButton over the form's background into
// its display bitmap, never reporting changed areas. A click runs the action; the check button
// never changes its own state (the action's handler does, through Toggle or SetChecked, and
// repaints). While another form is active it drops every message.
//
// The four-face set has its own pictures for the disabled states ("_NA_C", "_NA_NC" beside
// "_A_C", "_A_NC"); the two-face set takes "_A" or "_NA" pictures once, by the enabled state
// at construction, and keeps them whatever the state becomes.
class CButtonCheck : public TImage {
public:
    // Reads the faces from the button library (name + "_mini"/"_maxi" + face + "_W"/"_B") and
    // draws the control. Makes everything or nothing: any failure frees what was made and
    // throws CBlad 1.
    CButtonCheck(TForm* owner, TBitmap* display, TBitmap* background, int left, int top,
                 AnsiString name, bool checked, bool enabled, TAction* action, bool fourFaces);
    ~CButtonCheck() override;

    // Draws the face of the state; nothing while invisible.
    void Draw();
    // Inverts checked and draws; returns the previous state.
    bool Toggle();
    void SetChecked(bool value);
    // The face of the state composed over the background at the control's place, owned by the
    // face and overwritten by the next call; null while invisible.
    TBitmap* CurrentFace();

    void WndProc(TMessage& message) override;

    std::uint8_t checked = 0;
    std::unique_ptr<CTransBitmap> faceChecked, faceUnchecked;
    // Empty in the two-face set.
    std::unique_ptr<CTransBitmap> faceCheckedDisabled, faceUncheckedDisabled;
    TBitmap* display = nullptr;
    TBitmap* background = nullptr;
    TBitmap* composite = nullptr;

private:
    CTransBitmap* PickFace() const;
};
