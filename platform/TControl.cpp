/*
 * Turns messages into control behaviour: Perform packs a message and sends it through WindowProc,
 * which starts out calling WndProc, where mouse presses become events and clicks. Showing and
 * enabling store the new value first and then send a message, so a replaced WindowProc sees the
 * change too. A plain control has no surface of its own; it asks its parent form to repaint and
 * draws onto that form's canvas.
 */
#include "TControl.h"

#include "TApplication.h"
#include "TForm.h"
#include "TScreen.h"

TControl::TControl(TComponent* owner) : TComponent(owner) {
    // WndProc is virtual, so a message that arrives after construction reaches the derived class's
    // version, such as the form's.
    WindowProc = [this](TMessage& message) { WndProc(message); };
}

TControl::~TControl() {
    Screen->ControlGone(this);
    Application->ControlGone(this);
    if (parent_)
        parent_->RemoveControl(this);
}

void TControl::SetParent(TForm* parent) {
    if (parent == parent_)
        return;
    // The old form drops the control and repaints, so the vacated area is drawn over; the new form
    // adds it at the end of its list, above its other controls.
    if (parent_) {
        parent_->RemoveControl(this);
        parent_->Invalidate();
    }
    parent_ = parent;
    if (parent_) {
        parent_->InsertControl(this);
        parent_->Invalidate();
    }
}

void TControl::SetBounds(int left, int top, int width, int height) {
    if (width < 0)
        width = 0;
    if (height < 0)
        height = 0;
    // Compared after clamping: a width of -5 becomes 0, so on a control already 0 wide, with the
    // rest equal, it changes nothing.
    const TRect bounds = Bounds(left, top, width, height);
    if (bounds == bounds_)
        return;
    bounds_ = bounds;
    if (parent_ && visible_)
        parent_->Invalidate();
}

void TControl::SetVisible(bool visible) {
    if (visible == visible_)
        return;
    visible_ = visible;
    Perform(CM_VISIBLECHANGED, visible ? 1 : 0);
}

void TControl::SetEnabled(bool enabled) {
    if (enabled == enabled_)
        return;
    enabled_ = enabled;
    Perform(CM_ENABLEDCHANGED);
}

void TControl::SetCursor(TCursor cursor) {
    cursor_ = cursor;
    Screen->CursorChanged(this);
}

std::intptr_t TControl::Perform(unsigned msg, std::intptr_t wParam, std::intptr_t lParam) {
    TMessage message{msg, wParam, lParam, 0};
    WindowProc(message);
    return message.Result;
}

void TControl::Invalidate() {
    if (parent_)
        parent_->Invalidate();
}

void TControl::Repaint() {
    if (parent_)
        parent_->Repaint();
}

void TControl::Click() {
    if (OnClick)
        OnClick(this);
}

void TControl::DblClick() {
    if (OnDblClick)
        OnDblClick(this);
}

void TControl::Paint(TCanvas*) {}

void TControl::WndProc(TMessage& message) {
    const int x = message.XPos(), y = message.YPos();
    const TShiftState shift = ((message.WParam & MK_LBUTTON) ? ssLeft : 0) |
                              ((message.WParam & MK_RBUTTON) ? ssRight : 0);
    switch (message.Msg) {
    case WM_LBUTTONDOWN:
        clicked_ = true;
        if (OnMouseDown)
            OnMouseDown(this, mbLeft, shift, x, y);
        break;
    case WM_LBUTTONDBLCLK:
        // A double click is a second press that clicks no further.
        DblClick();
        if (OnMouseDown)
            OnMouseDown(this, mbLeft, shift, x, y);
        break;
    case WM_LBUTTONUP:
        // The capture goes before the click is delivered: a modal window that the click opens
        // must get the next press itself, not this control.
        if (Screen->CaptureControl() == this && !(message.WParam & MK_RBUTTON))
            Screen->SetCaptureControl(nullptr);
        if (OnMouseUp)
            OnMouseUp(this, mbLeft, shift, x, y);
        if (clicked_) {
            // Cleared before Click, because a handler may run a nested message loop and must not
            // find this press still pending. The flag goes even when no click follows: on a
            // control 80 wide, a release at x = 200 ends the press without one.
            clicked_ = false;
            if (enabled_ && ClientRect().Contains({x, y}))
                Click();
        }
        break;
    case WM_RBUTTONDOWN:
    case WM_RBUTTONDBLCLK:
        if (OnMouseDown)
            OnMouseDown(this, mbRight, shift, x, y);
        break;
    case WM_RBUTTONUP:
        if (OnMouseUp)
            OnMouseUp(this, mbRight, shift, x, y);
        break;
    case WM_MOUSEMOVE:
        if (OnMouseMove)
            OnMouseMove(this, shift, x, y);
        break;
    case CM_MOUSEENTER:
        Application->HintMouseEnter(this);
        break;
    case CM_MOUSELEAVE:
        Application->HintMouseLeave(this);
        break;
    case CM_VISIBLECHANGED:
    case CM_ENABLEDCHANGED:
        Invalidate();
        break;
    case WM_PAINT:
        if (parent_)
            Paint(parent_->Canvas());
        break;
    default:
        break;
    }
}
