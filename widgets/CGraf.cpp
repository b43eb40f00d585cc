/*
 * Shows one transparent picture on a form by blending it into the canvases it was given and
 * reporting the changed rectangle to a callback. Load reads the picture and draws it, SetPosition
 * records where it stands, and DrawFrame and Redraw put the shared scan frame on and take it off.
 * Those two rely on screenRect, so SetPosition has to follow Load before they are used.
 */
#include "CGraf.h"

#include "CBlad.h"
#include "CTransBitmap.h"
#include "Layout.h"
#include "PictureLibrary.h"
#include "TBitmap.h"
#include "TCanvas.h"
#include "TForm.h"
#include "TScreen.h"

#include <memory>

// One frame serves all pictures; while it is null, DrawFrame does nothing.
TBitmap* CGraf::FrameBitmap = nullptr;
std::int32_t CGraf::InstanceCount = 1;

CGraf::CGraf(TCanvas* screen, TCanvas* background, TCanvas* scene, TForm* owner,
             DirtyRectProc callback)
    : TImage(owner), picture(new CTransBitmap()), screen(screen), background(background),
      scene(scene), callback(callback) {
    SetParent(owner);
    SetVisible(true);
    ++InstanceCount;
}

CGraf::~CGraf() {
    delete picture;
    if (InstanceCount == 1) {
        delete FrameBitmap;
        FrameBitmap = nullptr;
    }
    --InstanceCount;
}

void CGraf::Report(const TRect& area) const {
    if (callback)
        callback(new TRect(area));
}

void CGraf::Load(AnsiString dir, AnsiString name) {
    delete picture;
    // The pointer is cleared before reading because a failed load leaves it as it is; BlendOnto
    // and the destructor both cope with null.
    picture = nullptr;
    try {
        const AnsiString stem = dir + name + SizeSuffix();
        auto onWhite = std::make_unique<TBitmap>();
        auto onBlack = std::make_unique<TBitmap>();
        onWhite->LoadFromFile(stem + "_W.xbi");
        onBlack->LoadFromFile(stem + "_B.xbi");
        auto made = std::make_unique<CTransBitmap>();
        made->SetPair(onBlack.get(), onWhite.get());
        // Ownership passes to the raw member only once SetPair has succeeded; until then an
        // exception frees the new picture.
        picture = made.release();
    } catch (...) {
        throw CBlad(1, kBrakZasobow);
    }
    SetBounds(Left(), Top(), picture->colour->Width(), picture->colour->Height());
    Draw();
}

TRect CGraf::SetPosition(int left, int top) {
    SetBounds(left, top, Width(), Height());
    // Uses the size set by Load: a 120 by 80 picture placed at (10, 20) gives the rectangle (10,
    // 20, 130, 100).
    screenRect = Rect(left, top, left + Width(), top + Height());
    pictureRect = Rect(0, 0, Width(), Height());
    return screenRect;
}

void CGraf::BlendOnto(TCanvas* canvas) {
    if (canvas && picture)
        picture->DrawBlended(canvas, Left(), Top(), 255);
}

void CGraf::Draw() {
    if (!Visible())
        return;
    BlendOnto(screen);
    BlendOnto(scene);
    Report(Rect(Left(), Top(), Left() + Width(), Top() + Height()));
}

void CGraf::Redraw() {
    if (!Visible())
        return;
    BlendOnto(screen);
    BlendOnto(scene);
    Report(screenRect);
}

void CGraf::DrawBackground() {
    // Visibility is not tested here, unlike in Draw.
    BlendOnto(background);
}

void CGraf::DrawFrame() {
    if (!Visible() || !FrameBitmap)
        return;
    // Half the difference in size centres the frame: a frame 140 wide around a picture 120 wide
    // gives dx 10, so it starts 10 pixels left of screenRect.
    const int dx = (FrameBitmap->Width() - Width()) / 2;
    const int dy = (FrameBitmap->Height() - Height()) / 2;
    if (screen)
        screen->Draw(screenRect.left - dx, screenRect.top - dy, FrameBitmap);
    if (scene)
        scene->Draw(screenRect.left - dx, screenRect.top - dy, FrameBitmap);
    Report(screenRect);
}

void CGraf::LoadFrame() {
    if (FrameBitmap)
        return;
    auto* frame = new TBitmap();
    // White parts of the frame picture are left out when it is drawn, so the picture inside stays
    // visible.
    frame->Transparent = true;
    frame->SetTransparentColor(clWhite);
    if (!OtworzBMP((AnsiString("ramka_orange") + SizeSuffix()).c_str(), frame)) {
        // FrameBitmap is still null here, so a later call tries again.
        delete frame;
        throw CBlad(1, kBrakZasobow);
    }
    FrameBitmap = frame;
}

void CGraf::ResetFrameForTesting() {
    delete FrameBitmap;
    FrameBitmap = nullptr;
    InstanceCount = 1;
}

void CGraf::WndProc(TMessage& message) {
    // The null test matters when no form is active: two null pointers would compare equal and let
    // the message through.
    if (Parent() == nullptr || Screen->ActiveForm() != Parent())
        return;
    if (message.Msg != CM_VISIBLECHANGED)
        TImage::WndProc(message);
}
