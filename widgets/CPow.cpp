#include "CPow.h"

#include "CBlad.h"
#include "CLudek.h"
#include "Layout.h"
#include "PictureLibrary.h"
#include "ReportError.h"
#include "TCanvas.h"
#include "TForm.h"
#include "TJPEGImage.h"
#include "TScreen.h"

#include <exception>
#include <memory>

namespace {

void Report(DirtyRectProc callback, const TRect& area) {
    if (callback)
        callback(new TRect(area));
}

// Reads the picture the name stands for: a JPEG file when the name is a path (the card folders
// are written with "//"), the tile enlargement of that name from the resource library
// otherwise.
std::unique_ptr<TBitmap> ReadPicture(const AnsiString& name) {
    auto picture = std::make_unique<TBitmap>();
    if (name.Pos("//") > 0) {
        TJPEGImage jpeg;
        jpeg.LoadFromFile(name);
        picture->Assign(&jpeg);
    } else if (!OtworzVrdBMP(name.c_str(), picture.get())) {
        throw CBlad(1, kBrakZasobow);
    }
    return picture;
}

} // namespace

CPow::CPow(TCanvas* screen, TCanvas* scene, CLudek* vehicle, TForm* owner, DirtyRectProc callback)
    : TImage(owner), screen_(screen), scene_(scene), vehicle_(vehicle), owner_(owner),
      callback_(callback) {
    SetVisible(false);
}

CPow::~CPow() { delete picture_; }

void CPow::RestoreAndReport(const TRect& area) {
    if (screen_ && scene_)
        screen_->CopyRect(area, scene_, area);
    Report(callback_, area);
}

void CPow::Show(AnsiString name, TRect /*ignored*/, TForm* parent) {
    if (picture_) {
        RestoreAndReport(shownRect_);
        delete picture_;
        picture_ = nullptr;
    }
    try {
        SetParent(parent);
        SetVisible(true);
        SetEnabled(true);
        std::unique_ptr<TBitmap> picture = ReadPicture(name);
        const int w = picture->Width(), h = picture->Height();
        const int left = layoutRect.left + designWidth / 2 - w / 2;
        const int top = layoutRect.top + designHeight / 2 - h / 2;
        shownRect_ = Rect(left, top, left + w, top + h);
        SetBounds(left, top, w, h);
        picture_ = picture.release();
        if (screen_)
            screen_->CopyRect(shownRect_, picture_->Canvas(), Rect(0, 0, w, h));
        Report(callback_, shownRect_);
        if (owner_)
            owner_->Repaint();
        shown_ = true;
    } catch (const std::exception&) {
        delete picture_;
        picture_ = nullptr;
        // Without a picture the overlay must not stay over its last rectangle catching the
        // clicks meant for the board.
        SetVisible(false);
        SetEnabled(false);
        ReportError(CBlad(1, kBrakZasobow));
    }
}

void CPow::Hide() {
    if (!shown_)
        return;
    SetVisible(false);
    SetEnabled(false);
    RestoreAndReport(shownRect_);
    // The restored scene never holds the vehicle; it may have lain under the picture.
    if (vehicle_)
        vehicle_->Draw();
    if (owner_)
        owner_->Repaint();
    delete picture_;
    picture_ = nullptr;
    shown_ = false;
}

void CPow::WndProc(TMessage& message) {
    if (Screen->ActiveForm() != Parent())
        return;
    if (message.Msg == WM_LBUTTONUP || message.Msg == WM_RBUTTONUP)
        Hide();
    if (message.Msg != CM_VISIBLECHANGED)
        TImage::WndProc(message);
}
