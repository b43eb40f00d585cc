#pragma once

#include "Messages.h"
#include "TBitmap.h"
#include "Types.h"

#include <vector>

class TControl;
class TForm;

// The screen: the stack of forms, which of them is active, the mouse capture and the control
// under the pointer, and the frame that the forms are composed into for the window system.
class TScreen {
public:
    int Width() const;
    int Height() const;

    // The modal form while one is up; otherwise the topmost shown form.
    TForm* ActiveForm() const { return active_; }
    // Every existing form, lowest first (hidden ones included).
    const std::vector<TForm*>& Forms() const { return forms_; }
    int FormCount() const { return static_cast<int>(forms_.size()); }

    // The topmost shown form at a screen point that may take input now (while a modal form is
    // up only that form, or one shown above it); null when none.
    TForm* InputFormAt(TPoint p) const;
    TPoint CursorPos() const { return cursorPos_; }

    TControl* CaptureControl() const { return capture_; }
    void SetCaptureControl(TControl* control) { capture_ = control; }
    TControl* MouseControl() const { return mouseControl_; }
    void SetMouseControl(TControl* control);
    // Sends CM_MOUSELEAVE to the control under the pointer; none is under it until the pointer
    // is tracked again (the next mouse message). Forms call it before one of them comes up or
    // a modal one goes, while the control's own form can still hear it.
    void LeaveMouseControl();
    void SetCursorPos(TPoint p) { cursorPos_ = p; }

    // Keeping the stack, the active form and the frame up to date.
    void AddForm(TForm* form);
    void RemoveForm(TForm* form);
    void BringToFront(TForm* form);
    void PushModal(TForm* form);
    void PopModal(TForm* form);
    // Recomputes the active form and tells the forms that lost or gained it.
    void UpdateActive();
    void ControlGone(TControl* control);
    void CursorChanged(TControl* control);
    void UpdateCursor();

    // Marks a screen area for composing.
    void Damage(const TRect& area);
    // Composes every damaged area (forms' own changes included) and presents it.
    void ComposeAndPresent();
    // The composed frame.
    const TBitmap& Frame() const { return frame_; }

private:
    void Compose(const TRect& area);

    std::vector<TForm*> forms_;
    std::vector<TForm*> modal_;
    TForm* active_ = nullptr;
    TControl* capture_ = nullptr;
    TControl* mouseControl_ = nullptr;
    TPoint cursorPos_{};
    TCursor shownCursor_ = crDefault;
    TBitmap frame_;
    std::vector<TRect> damage_;
};

extern TScreen* Screen;
