/*
 * Draws a picture item and its coloured frame by hand into two canvases, screen and scene, and
 * repairs both from a third, background, which is only read here. PlaceAt derives boardRect and
 * pictureRect from the picture and MoveTo shifts boardRect; drawing, erasing, framing and fading
 * all work from these two, so placing comes first. Changed areas go out through Report. Frame
 * pictures sit in a set the item only points to, filled by LoadFrameSet and emptied by
 * DeleteFrameSet.
 */
#include "ItemPresentation.h"

#include "CBlad.h"
#include "CPow.h"
#include "CWatek.h"
#include "Files.h"
#include "Gra.h"
#include "Layout.h"
#include "PictureLibrary.h"
#include "Sound.h"
#include "TBitmap.h"
#include "TCanvas.h"
#include "TForm.h"
#include "TScreen.h"
#include "Timing.h"

#include <algorithm>

namespace {

// The same rectangle serves as source and destination because the buffers share board coordinates.
// A missing canvas on either side skips the copy.
void Copy(TCanvas* to, const TRect& area, TCanvas* from) {
    if (to && from)
        to->CopyRect(area, from, area);
}

void DrawPicture(TCanvas* to, const TRect& at, TBitmap* picture, const TRect& pictureRect) {
    if (to && picture)
        to->CopyRect(at, picture->Canvas(), pictureRect);
}

const char* const kFrameNames[kFrameColours] = {"red", "green", "yellow", "blue", "orange"};

// A frame picture by its colour name, white left out when drawn; CBlad code 1 when the
// library has none.
TBitmap* LoadFrame(std::int16_t colour) {
    // The colour must be 1 to 5, as it indexes kFrameNames unchecked. The bitmap is deleted before
    // the throw because no caller has its pointer yet.
    auto* bitmap = new TBitmap();
    bitmap->Transparent = true;
    bitmap->SetTransparentColor(clWhite);
    const AnsiString name = AnsiString("ramka_") + kFrameNames[colour - 1] + SizeSuffix();
    if (!OtworzBMP(name.c_str(), bitmap)) {
        delete bitmap;
        throw CBlad(1, kBrakZasobow);
    }
    return bitmap;
}

// The slot is assigned only after LoadFrame returns, so a throw leaves it null and a later call
// tries again.
void LoadIfMissing(TBitmap** frames, std::int16_t colour) {
    if (!frames[colour - 1])
        frames[colour - 1] = LoadFrame(colour);
}

} // namespace

CBoardItem::CBoardItem(TForm* owner, TCanvas* screen, TCanvas* background, TCanvas* scene,
                       DirtyRectProc callback, TBitmap** frames)
    : TImage(owner), screen(screen), background(background), scene(scene), callback(callback),
      frames_(frames) {}

// A fade from StartFade reads this picture's canvas, so it must have ended before the item goes.
CBoardItem::~CBoardItem() {
    delete picture;
}

// The callback receives a heap copy that is not deleted here, so area may be a local or a
// temporary.
void CBoardItem::Report(const TRect& area) const {
    if (callback)
        callback(new TRect(area));
}

// The range test turns ramkaNone and unknown colours into null instead of an index outside the
// set.
TBitmap* CBoardItem::FramePicture(std::int16_t colour) const {
    return colour >= 1 && colour <= kFrameColours ? frames_[colour - 1] : nullptr;
}

void CBoardItem::SizeFrame(std::initializer_list<std::int16_t> order) {
    for (std::int16_t colour : order) {
        const TBitmap* sizing = FramePicture(colour);
        if (!sizing)
            continue;
        // Half the size difference goes on each side: a 110 wide frame on a 100 wide picture gives
        // dx 5, so frameRect starts 5 left of boardRect and ends 5 right of it.
        const int dx = (sizing->Width() - pictureRect.Width()) / 2;
        const int dy = (sizing->Height() - pictureRect.Height()) / 2;
        frameRect = Rect(boardRect.left - dx, boardRect.top - dy, boardRect.right + dx,
                         boardRect.bottom + dy);
        frameSourceRect = Rect(0, 0, sizing->Width(), sizing->Height());
        return;
    }
}

TRect CBoardItem::FrameExtent(std::int16_t colour) const {
    TRect extent = frameRect;
    // With a 111 wide frame on a 100 wide picture, dx is 11 / 2 = 5 and frameRect is 110 wide; the
    // maximum adds the lost column.
    if (const TBitmap* drawn = FramePicture(colour)) {
        extent.right = std::max(extent.right, frameRect.left + drawn->Width());
        extent.bottom = std::max(extent.bottom, frameRect.top + drawn->Height());
    }
    return extent;
}

void CBoardItem::PlaceAt(int left, int top) {
    const int width = picture ? picture->Width() : 0;
    const int height = picture ? picture->Height() : 0;
    SetBounds(left, top, width, height);
    boardRect = Rect(left, top, left + width, top + height);
    pictureRect = Rect(0, 0, width, height);
}

void CBoardItem::Draw() {
    if (!Visible())
        return;
    DrawPicture(screen, boardRect, picture, pictureRect);
    DrawPicture(scene, boardRect, picture, pictureRect);
    Report(boardRect);
    // The frame comes after the picture, which would otherwise cover the part where they overlap.
    if (frame != ramkaNone)
        DrawFrame(frame);
}

void CBoardItem::Erase() {
    Copy(screen, boardRect, background);
    Copy(scene, boardRect, background);
    Report(boardRect);
}

void CBoardItem::DrawFrame(std::int16_t colour) {
    // The size comes from the first loaded picture in this order, not from the colour being drawn,
    // so frameRect does not depend on the colour.
    SizeFrame({ramkaGreen, ramkaYellow, ramkaRed, ramkaBlue, ramkaOrange});
    if (TBitmap* framePicture = FramePicture(colour)) {
        frame = colour;
        if (screen)
            screen->Draw(frameRect.left, frameRect.top, framePicture);
        if (scene)
            scene->Draw(frameRect.left, frameRect.top, framePicture);
        Report(FrameExtent(colour));
        return;
    }
    Report(frameRect);
}

void CBoardItem::RemoveFrame() {
    if (frame == ramkaNone)
        return;
    // The whole area the frame was drawn over, which may reach one pixel past frameRect.
    const TRect e = FrameExtent(frame);
    frame = ramkaNone;
    if (Visible()) {
        Copy(scene, e, background);
        Copy(screen, e, background);
        DrawPicture(screen, boardRect, picture, pictureRect);
        DrawPicture(scene, boardRect, picture, pictureRect);
        Report(e);
        return;
    }
    // A hidden item's own rectangle must stay untouched, so only the border around it is restored.
    // The strips overlap at the corners, which is harmless because both copies bring the same
    // background.
    const TRect& b = boardRect;
    const TRect strips[] = {
        Rect(e.left, e.top, e.right, b.top),
        Rect(e.left, e.top, b.left, e.bottom),
        Rect(b.right, e.top, e.right, e.bottom),
        Rect(e.left, b.bottom, e.right, e.bottom),
    };
    for (const TRect& strip : strips) {
        Copy(scene, strip, background);
        Copy(screen, strip, background);
    }
    for (const TRect& strip : strips)
        Report(strip);
}

TRect CBoardItem::MoveTo(int left, int top) {
    Report(boardRect);
    SetBounds(left, top, Width(), Height());
    boardRect = Rect(left, top, left + pictureRect.Width(), top + pictureRect.Height());
    // Must follow the new boardRect, from which frameRect is computed.
    SizeFrame({ramkaGreen, ramkaYellow, ramkaRed});
    return boardRect;
}

CWatek* CBoardItem::StartFade(DirtyRectProc fadeCallback) {
    return new CWatek(false, screen, this, picture ? picture->Canvas() : nullptr, pictureRect,
                      boardRect, fadeCallback);
}

bool CBoardItem::AcceptsInput() const {
    // The null test matters: without it, an item with no parent would match when no form is
    // active.
    return Parent() != nullptr && Screen->ActiveForm() == Parent();
}

CPow* CBoardItem::ShowEnlargement(const AnsiString& enlargement) {
    // Items sit on the one game form; its overlay shows their enlargements.
    TfmGry* game = fmGry && Parent() == fmGry ? fmGry : nullptr;
    CPow* overlay = game ? game->pow : nullptr;
    if (overlay)
        overlay->Show(enlargement, boardRect, Parent());
    return overlay;
}

void CBoardItem::EndPresentation(CPow* overlay) {
    // The wait blocks the calling thread, and happens even when there is no overlay to hide.
    Sleep(400);
    if (overlay)
        overlay->Hide();
}

// Set 0 is red, green and orange, set 1 yellow and blue, set 2 both groups.
void CBoardItem::LoadFrameSet(TBitmap** frames, std::int16_t set) {
    if (set == 0 || set == 2) {
        LoadIfMissing(frames, ramkaRed);
        LoadIfMissing(frames, ramkaGreen);
        LoadIfMissing(frames, ramkaOrange);
    }
    if ((set == 1 || set == 2) && !frames[ramkaYellow - 1]) {
        frames[ramkaYellow - 1] = LoadFrame(ramkaYellow);
        LoadIfMissing(frames, ramkaBlue);
    }
}

void CBoardItem::DeleteFrameSet(TBitmap** frames) {
    for (int i = 0; i < kFrameColours; ++i) {
        delete frames[i];
        // Null slots let the set be deleted twice or loaded again.
        frames[i] = nullptr;
    }
}

int PlayItemSound(const AnsiString& fileName) {
    if (!FileExists(fileName))
        return 0;
    // SND_NOSTOP lets a sound already playing continue, and the result of the call does not affect
    // the returned 1.
    PlaySoundA(fileName.c_str(), nullptr, SND_NOSTOP);
    return 1;
}
