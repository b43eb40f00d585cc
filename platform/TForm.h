#pragma once

#include "Region.h"
#include "TBitmap.h"
#include "TColor.h"
#include "TControl.h"

#include <functional>
#include <memory>
#include <vector>

enum TFormBorderStyle { bsNone, bsSingle, bsSizeable, bsDialog };
enum TWindowState { wsNormal, wsMinimized, wsMaximized };
enum TPosition { poDesigned, poScreenCenter, poOwnerFormCenter, poMainFormCenter };
enum TCloseAction { caNone, caHide, caFree, caMinimize };
enum TFormStyle { fsNormal, fsStayOnTop };

using TKeyPressEvent = std::function<void(TObject*, char32_t& key)>;
using TKeyEvent = std::function<void(TObject*, int& key, TShiftState)>;
using TCloseEvent = std::function<void(TObject*, TCloseAction&)>;

// A top-level window. Every form lives in the one screen frame: its area (Left, Top, Width,
// Height in screen pixels) shows its own surface bitmap, which its Canvas draws into and which
// keeps what was drawn until it is drawn over. Forms are stacked; a shown form comes to the
// top. Painting is a WM_PAINT through WindowProc: the inherited processing runs OnPaint and
// then paints the form's visible controls in their order.
class TForm : public TControl {
public:
    explicit TForm(TComponent* owner);
    ~TForm() override;

    bool IsForm() const override { return true; }
    // Whether the form can become active and take input (a hint window cannot).
    virtual bool TakesInput() const { return true; }

    TFormBorderStyle BorderStyle = bsSizeable;
    // fsStayOnTop keeps the form above every normal form, modal ones included.
    TFormStyle FormStyle = fsNormal;
    TPosition Position = poDesigned;
    bool DoubleBuffered = false;
    bool KeyPreview = false;
    TColor Color = clBtnFace;
    TModalResult ModalResult = mrNone;

    TWindowState WindowState() const { return windowState_; }
    // Maximised covers the whole screen.
    void SetWindowState(TWindowState state);
    const AnsiString& Caption() const { return caption_; }
    void SetCaption(const AnsiString& caption);
    void SetBounds(int left, int top, int width, int height) override;

    // Drawing into the form's surface, in form coordinates.
    TCanvas* Canvas() { return surface_.Canvas(); }
    TBitmap& Surface() { return surface_; }

    // Showing puts the form on top of the others (placed first by Position); hiding keeps
    // its surface's content.
    void SetVisible(bool visible) override;
    // Shows the form as the modal window and runs a nested message loop until ModalResult is
    // set (Close sets mrCancel) or the application ends; returns ModalResult.
    TModalResult ShowModal();
    // Asks OnClose what to do (caHide by default, caFree for the main form ends the program).
    void Close();
    void BringToFront();
    bool Modal() const { return modal_; }
    bool Active() const;

    // Paints later, from the message loop.
    void Invalidate() override;
    // Paints now and puts the result on the screen now; a hidden form never paints.
    void Repaint() override;
    bool NeedsPaint() const { return needsPaint_; }
    // Runs the pending paint (WM_ERASEBKGND, then WM_PAINT through WindowProc).
    void PaintNow();

    // The window shape; null for the whole rectangle. The form owns the region.
    void SetRegion(HRGN region);
    const TRegion* Region() const { return region_.get(); }
    // True when the screen point lies on the form (inside its shape).
    bool HitsScreenPoint(TPoint p) const;

    // Controls whose parent is this form, lowest first.
    const std::vector<TControl*>& Controls() const { return controls_; }
    // The topmost visible control at a form point; disabled ones only when asked for.
    TControl* ControlAtPos(TPoint p, bool allowDisabled) const;

    TNotifyEvent OnPaint;
    TNotifyEvent OnShow;
    TNotifyEvent OnHide;
    TNotifyEvent OnActivate;
    TNotifyEvent OnDeactivate;
    TNotifyEvent OnCreate;
    TNotifyEvent OnDestroy;
    TKeyPressEvent OnKeyPress;
    TKeyEvent OnKeyDown;
    TKeyEvent OnKeyUp;
    TCloseEvent OnClose;

    void WndProc(TMessage& message) override;

private:
    friend class TControl;
    void InsertControl(TControl* control);
    void RemoveControl(TControl* control);
    void PlaceForShow();

    TBitmap surface_;
    std::vector<TControl*> controls_;
    std::unique_ptr<TRegion> region_;
    AnsiString caption_;
    TWindowState windowState_ = wsNormal;
    bool needsPaint_ = true;
    bool modal_ = false;
};
