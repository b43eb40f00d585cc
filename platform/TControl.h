#pragma once

#include "AnsiString.h"
#include "Messages.h"
#include "TComponent.h"
#include "Types.h"

#include <functional>

class TCanvas;
class TForm;

enum TMouseButton { mbLeft, mbRight, mbMiddle };
// Shift state bits of mouse and key events.
using TShiftState = unsigned;
constexpr TShiftState ssShift = 1, ssAlt = 2, ssCtrl = 4, ssLeft = 8, ssRight = 16;

using TWndMethod = std::function<void(TMessage&)>;
using TMouseEvent = std::function<void(TObject*, TMouseButton, TShiftState, int x, int y)>;
using TMouseMoveEvent = std::function<void(TObject*, TShiftState, int x, int y)>;

// A windowless control on a form: a rectangle in form coordinates that receives the mouse
// messages meant for it through its WindowProc, and paints onto its form's canvas.
//
// WindowProc starts as WndProc; replacing it (keeping the old one to forward to) filters every
// message the control gets. WndProc is the inherited processing: click detection, mouse
// events, hints, and a repaint of the form when the control is shown or hidden.
class TControl : public TComponent {
public:
    explicit TControl(TComponent* owner);
    ~TControl() override;

    TForm* Parent() const { return parent_; }
    void SetParent(TForm* parent);

    int Left() const { return bounds_.left; }
    int Top() const { return bounds_.top; }
    int Width() const { return bounds_.Width(); }
    int Height() const { return bounds_.Height(); }
    void SetLeft(int left) { SetBounds(left, Top(), Width(), Height()); }
    void SetTop(int top) { SetBounds(Left(), top, Width(), Height()); }
    void SetWidth(int width) { SetBounds(Left(), Top(), width, Height()); }
    void SetHeight(int height) { SetBounds(Left(), Top(), Width(), height); }
    virtual void SetBounds(int left, int top, int width, int height);
    TRect BoundsRect() const { return bounds_; }
    TRect ClientRect() const { return Rect(0, 0, Width(), Height()); }

    bool Visible() const { return visible_; }
    // Sends CM_VISIBLECHANGED through WindowProc.
    virtual void SetVisible(bool visible);
    void Show() { SetVisible(true); }
    void Hide() { SetVisible(false); }
    bool Enabled() const { return enabled_; }
    // Sends CM_ENABLEDCHANGED through WindowProc.
    void SetEnabled(bool enabled);

    TCursor Cursor() const { return cursor_; }
    // Takes effect at once when the pointer is over the control.
    void SetCursor(TCursor cursor);

    AnsiString Hint;
    bool ShowHint = false;

    TNotifyEvent OnClick;
    TNotifyEvent OnDblClick;
    TMouseEvent OnMouseDown;
    TMouseEvent OnMouseUp;
    TMouseMoveEvent OnMouseMove;

    TWndMethod WindowProc;
    // Sends a message through WindowProc and returns its Result.
    std::intptr_t Perform(unsigned msg, std::intptr_t wParam = 0, std::intptr_t lParam = 0);
    // The inherited processing of every message.
    virtual void WndProc(TMessage& message);

    // Paints the form the control sits on (later, or now).
    virtual void Invalidate();
    virtual void Repaint();

    // The control's point (x, y) in form coordinates.
    TPoint ClientToParent(TPoint p) const { return {p.x + Left(), p.y + Top()}; }

    // Windowed controls (forms) get input and paint on their own; the others live on a form.
    virtual bool IsForm() const { return false; }

protected:
    virtual void Click();
    virtual void DblClick();
    // Draws the control onto the canvas of its form, in form coordinates.
    virtual void Paint(TCanvas* canvas);

    // Changes the flag without any message (forms start hidden).
    void SetVisibleFlag(bool visible) { visible_ = visible; }

    // Set by a left-button press on the control, tested by the release.
    bool clicked_ = false;

private:
    TForm* parent_ = nullptr;
    TRect bounds_{};
    bool visible_ = true;
    bool enabled_ = true;
    TCursor cursor_ = crDefault;
};
