/*
 * Draws a picture button into a form's display bitmap and changes its face as mouse messages come
 * in. The constructor loads the four faces through LoadButtonFace and draws the normal one. After
 * that WndProc filters by active form and hands messages to HandleMessage, which keeps the pressed
 * state and redraws. Draw picks the face from the enabled and pressed states; the hover face is
 * drawn only on mouse enter.
 */
#include "CButton.h"

#include "CBlad.h"
#include "CTransBitmap.h"
#include "Layout.h"
#include "PictureLibrary.h"
#include "TAction.h"
#include "TBitmap.h"
#include "TForm.h"
#include "TScreen.h"
#include "Timing.h"

std::unique_ptr<CTransBitmap> LoadButtonFace(const AnsiString& name) {
    auto onWhite = std::make_unique<TBitmap>();
    auto onBlack = std::make_unique<TBitmap>();
    // A missing "_W" picture ends the test at once, and "_B" is then not opened.
    if (!BOtworzBMP((name + "_W").c_str(), onWhite.get()) || !BOtworzBMP((name + "_B").c_str(), onBlack.get()))
        throw CBlad(100, kBrakBitmapy);
    auto face = std::make_unique<CTransBitmap>();
    face->SetPair(onBlack.get(), onWhite.get());
    return face;
}

CButton::CButton(TForm* owner, TBitmap* display, TBitmap* background, int left, int top,
                 AnsiString name, TAction* action, DirtyRectProc dirtyProc)
    : TImage(owner), dirtyProc(dirtyProc) {
    SetParent(owner);
    SetTop(top);
    SetLeft(left);
    SetVisible(true);
    SetEnabled(true);
    // With a size suffix of "_s" and the name "x", the hover face is read from "x_a_s_W" and
    // "x_a_s_B".
    const AnsiString size = SizeSuffix();
    try {
        faceHover = LoadButtonFace(name + "_a" + size);
        faceNormal = LoadButtonFace(name + "_d" + size);
        facePressed = LoadButtonFace(name + "_c" + size);
        faceDisabled = LoadButtonFace(name + "_na" + size);
    } catch (...) {
        // The faces made so far go with their members; the forms expect the one code of a
        // missing resource whatever went wrong.
        throw CBlad(1, kBrakZasobow);
    }
    this->display = display;
    this->background = background;
    // The hover face sets the control's size, but Blend uses each face's own size, so the four
    // must match for the drawn area to equal the reported one.
    SetWidth(faceHover->colour->Width());
    SetHeight(faceHover->colour->Height());
    if (action)
        OnClick = action->OnExecute;
    pressed = 0;
    Draw();
}

CButton::~CButton() = default;

void CButton::Blend(CTransBitmap* face) {
    BlendInto(display, Left(), Top(), face->colour, face->mask,
              Rect(0, 0, face->colour->Width(), face->colour->Height()), background, Left(), Top(), 255);
}

void CButton::ReportRect() {
    // Nothing here frees this TRect; the receiver takes it over.
    if (dirtyProc)
        dirtyProc(new TRect(BoundsRect()));
}

void CButton::Draw() {
    if (!Visible())
        return;
    // Disabled wins over pressed: with Enabled() false and pressed 1 the result is faceDisabled.
    CTransBitmap* face = !Enabled() ? faceDisabled.get() : pressed ? facePressed.get() : faceNormal.get();
    ReportRect();
    Blend(face);
}

void CButton::HandleMessage(TMessage& message) {
    switch (message.Msg) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
        // Press and release redraw even on a disabled button; it shows "_na" either way.
        pressed = message.Msg == WM_LBUTTONDOWN ? 1 : 0;
        // On an enabled button a release brings back the normal face, even under the pointer; the
        // highlight returns with the next CM_MOUSEENTER.
        Draw();
        Repaint();
        message.Result = 1;
        break;
    case CM_MOUSEENTER:
        if (!Enabled())
            break;
        SetCursor(crHandPoint);
        // The highlight is drawn before it is reported, unlike Draw.
        if (Visible()) {
            Blend(faceHover.get());
            ReportRect();
        }
        Repaint();
        message.Result = 1;
        break;
    case CM_MOUSELEAVE:
        if (!Enabled())
            break;
        SetCursor(crDefault);
        Draw();
        Sleep(1);
        Repaint();
        message.Result = 1;
        break;
    default:
        break;
    }
}

void CButton::SimulateMessage(unsigned code) {
    TMessage message{};
    message.Msg = code;
    HandleMessage(message);
}

void CButton::WndProc(TMessage& message) {
    if (Screen->ActiveForm() != Parent())
        return;
    // The button reacts first, then the class library gets the message, except CM_VISIBLECHANGED,
    // which stops here.
    HandleMessage(message);
    if (message.Msg != CM_VISIBLECHANGED)
        TImage::WndProc(message);
}
