/*
 * Gives each top-level window its own bitmap and keeps that bitmap, the window's place in the
 * stack and its paint flag in step. Changes of place, shape or visibility are reported to Screen
 * as damaged rectangles, while changes of content set needsPaint_ for a later PaintNow. WndProc is
 * where messages end up: it runs the form's event handlers and hands painting and mouse input on
 * to the child controls. Screen and Application must exist before the first form is made and
 * outlive the last one.
 */
#include "TForm.h"

#include "TApplication.h"
#include "TCanvas.h"
#include "TScreen.h"

#include <algorithm>

TForm::TForm(TComponent* owner) : TControl(owner) {
    SetVisibleFlag(false);
    surface_.SetPixelFormat(pf24bit);
    Screen->AddForm(this);
}

TForm::~TForm() {
    // Controls go first, while the form they sit on is still whole.
    DestroyComponents();
    // Walks a copy, since detaching a control can erase it from controls_ through RemoveControl.
    for (TControl* control : std::vector<TControl*>(controls_))
        control->SetParent(nullptr);
    if (Visible())
        Screen->Damage(BoundsRect());
    Screen->RemoveForm(this);
    Application->FormGone(this);
}

// Other states are only recorded: leaving wsMaximized keeps the full-screen bounds.
void TForm::SetWindowState(TWindowState state) {
    windowState_ = state;
    if (state == wsMaximized)
        SetBounds(0, 0, Screen->Width(), Screen->Height());
}

void TForm::SetCaption(const AnsiString& caption) {
    caption_ = caption;
    if (Application->MainForm() == this)
        Application->UpdateTitle();
}

void TForm::SetBounds(int left, int top, int width, int height) {
    const TRect old = BoundsRect();
    TControl::SetBounds(left, top, width, height);
    // A plain move keeps the drawn pixels; only a new size needs a new surface and a repaint.
    if (surface_.Width() != Width() || surface_.Height() != Height()) {
        surface_.SetSize(Width(), Height());
        needsPaint_ = true;
    }
    if (Visible()) {
        // Both rectangles are damaged, so the place the form left is composed again as well as the
        // one it now covers.
        Screen->Damage(old);
        Screen->Damage(BoundsRect());
    }
}

void TForm::PlaceForShow() {
    if (windowState_ == wsMaximized) {
        SetBounds(0, 0, Screen->Width(), Screen->Height());
        return;
    }
    TRect around = Rect(0, 0, Screen->Width(), Screen->Height());
    if (Position == poOwnerFormCenter || Position == poMainFormCenter) {
        // Without a main form this falls back to an owner that is a form, and failing that, or
        // when the center is the form itself, to the screen.
        TControl* center = Position == poMainFormCenter ? Application->MainForm() : nullptr;
        if (!center)
            if (auto* owner = dynamic_cast<TForm*>(Owner()))
                center = owner;
        if (center && center != this)
            around = center->BoundsRect();
    } else if (Position != poScreenCenter) {
        return;
    }
    // A 300x200 form centered on one at (100, 50) sized 400x300 lands at (150, 100).
    SetBounds(around.left + (around.Width() - Width()) / 2, around.top + (around.Height() - Height()) / 2,
              Width(), Height());
}

void TForm::SetVisible(bool visible) {
    if (visible == Visible()) {
        if (visible)
            BringToFront();
        return;
    }
    // A form that comes up takes the pointer from the control under it, which hears so
    // before anything covers it: no hover of it stays behind under the new form.
    if (visible && TakesInput())
        Screen->LeaveMouseControl();
    // Placed while still hidden, so SetBounds damages nothing; the damage below covers the final
    // rectangle.
    if (visible)
        PlaceForShow();
    SetVisibleFlag(visible);
    Perform(CM_VISIBLECHANGED, visible ? 1 : 0);
    if (visible) {
        needsPaint_ = true;
        Screen->BringToFront(this);
        Screen->Damage(BoundsRect());
        if (OnShow)
            OnShow(this);
    } else {
        Screen->Damage(BoundsRect());
        Screen->UpdateActive();
        if (OnHide)
            OnHide(this);
    }
    Application->Wake();
}

TModalResult TForm::ShowModal() {
    // Cleared before showing, so an old result cannot end the loop at once, while one set in
    // OnShow still does.
    ModalResult = mrNone;
    modal_ = true;
    // A capture left by the control that opened this window would take the window's first
    // press to the opener's form; its hover is taken while the opener's form is still active.
    Screen->SetCaptureControl(nullptr);
    Screen->LeaveMouseControl();
    Screen->PushModal(this);
    SetVisible(true);
    Screen->UpdateActive();
    try {
        while (ModalResult == mrNone && !Application->Terminated())
            Application->HandleMessage();
    } catch (...) {
        // Takes the form off the modal stack before the exception moves on, or it would stay there
        // with no loop running for it.
        modal_ = false;
        Screen->PopModal(this);
        throw;
    }
    // Nothing under the pointer stays this window's once the caller's loop goes on.
    Screen->LeaveMouseControl();
    modal_ = false;
    Screen->PopModal(this);
    SetVisible(false);
    // mrNone is left only when the application ended the loop, which counts as a cancel.
    return ModalResult == mrNone ? mrCancel : ModalResult;
}

void TForm::Close() {
    TCloseAction action = caHide;
    if (Application->MainForm() == this)
        action = caFree;
    // The handler may change action: caNone keeps the form open, and caMinimize ends up hiding it
    // like caHide.
    if (OnClose)
        OnClose(this, action);
    if (action == caNone)
        return;
    // Only the result is set here; ShowModal then leaves its loop and hides the form. caFree is
    // not acted on, so the form still exists for ShowModal's caller.
    if (modal_) {
        ModalResult = mrCancel;
        return;
    }
    if (Application->MainForm() == this) {
        Application->Terminate();
        return;
    }
    SetVisible(false);
    if (action == caFree)
        Application->Release(this);
}

void TForm::BringToFront() {
    if (Visible())
        Screen->BringToFront(this);
}

bool TForm::Active() const { return Screen->ActiveForm() == this; }

void TForm::Invalidate() {
    needsPaint_ = true;
    Application->Wake();
}

void TForm::Repaint() {
    if (!Visible())
        return;
    needsPaint_ = true;
    PaintNow();
    Screen->ComposeAndPresent();
}

void TForm::PaintNow() {
    if (!Visible()) {
        return;
    }
    // Cleared before painting, so an Invalidate made by a paint handler is kept for another pass.
    needsPaint_ = false;
    Perform(WM_ERASEBKGND);
    Perform(WM_PAINT);
}

void TForm::SetRegion(HRGN region) {
    region_.reset(region);
    if (Visible())
        Screen->Damage(BoundsRect());
}

bool TForm::HitsScreenPoint(TPoint p) const {
    if (!BoundsRect().Contains(p))
        return false;
    // The region is in form coordinates: screen point (110, 70) on a form at (100, 50) is tested
    // as (10, 20).
    return !region_ || region_->Contains({p.x - Left(), p.y - Top()});
}

TControl* TForm::ControlAtPos(TPoint p, bool allowDisabled) const {
    // Painting runs from first to last, so the last control lies on top and the search starts
    // there.
    for (auto it = controls_.rbegin(); it != controls_.rend(); ++it) {
        TControl* control = *it;
        if (control->Visible() && (allowDisabled || control->Enabled()) &&
            control->BoundsRect().Contains(p))
            return control;
    }
    return nullptr;
}

void TForm::InsertControl(TControl* control) { controls_.push_back(control); }

void TForm::RemoveControl(TControl* control) {
    controls_.erase(std::remove(controls_.begin(), controls_.end(), control), controls_.end());
}

void TForm::WndProc(TMessage& message) {
    switch (message.Msg) {
    case WM_ERASEBKGND:
        Canvas()->Brush.Color = Color;
        Canvas()->FillRect(ClientRect());
        message.Result = 1;
        return;
    case WM_PAINT:
        if (OnPaint)
            OnPaint(this);
        for (TControl* control : std::vector<TControl*>(controls_))
            if (control->Visible() && std::find(controls_.begin(), controls_.end(), control) != controls_.end())
                control->Perform(WM_PAINT);
        return;
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_RBUTTONDBLCLK: {
        // Windowless controls get the mouse through their form: the captured control, else the
        // topmost enabled one under the pointer. Its answer becomes the form's.
        const TPoint p{message.XPos(), message.YPos()};
        TControl* target = Screen->CaptureControl();
        // A capture held by another form's control is ignored here. One of this form's own gets
        // the mouse even outside its bounds, so the forwarded coordinates can be negative.
        if (target && target->Parent() != this)
            target = nullptr;
        if (!target)
            target = ControlAtPos(p, false);
        if (target) {
            TMessage forwarded = message;
            // Form point (120, 45) reaches a control at (100, 40) as (20, 5).
            forwarded.LParam = MakeLParam(p.x - target->Left(), p.y - target->Top());
            target->WindowProc(forwarded);
            message.Result = forwarded.Result;
            return;
        }
        TControl::WndProc(message);
        return;
    }
    case WM_KEYDOWN:
    case WM_KEYUP: {
        int key = static_cast<int>(message.WParam);
        const TKeyEvent& handler = message.Msg == WM_KEYDOWN ? OnKeyDown : OnKeyUp;
        if (handler)
            handler(this, key, 0);
        // The handler gets key by reference; writing it back lets the sender of the message see a
        // changed or zeroed key.
        message.WParam = key;
        return;
    }
    case WM_CHAR: {
        char32_t key = static_cast<char32_t>(message.WParam);
        if (OnKeyPress)
            OnKeyPress(this, key);
        message.WParam = static_cast<std::intptr_t>(key);
        return;
    }
    case CM_ACTIVATE:
        if (OnActivate)
            OnActivate(this);
        return;
    case CM_DEACTIVATE:
        if (OnDeactivate)
            OnDeactivate(this);
        return;
    case CM_VISIBLECHANGED:
        return;
    default:
        TControl::WndProc(message);
        return;
    }
}
