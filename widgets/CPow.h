#pragma once

#include "AnsiString.h"
#include "DirtyRectProc.h"
#include "TBitmap.h"
#include "TImage.h"
#include "Types.h"

class CLudek;
class TCanvas;
class TForm;

// The enlargement overlay: shows the big picture of a card or tile centred on the design area
// of the screen buffer, and takes it away again by copying the area back from the scene
// buffer (the overlay never draws on the scene). It accepts input only while the screen's
// active form is its parent; a left or right button release hides it.
class CPow : public TImage {
public:
    // Starts hidden, with no picture. The canvases, the vehicle and the owner are not owned;
    // callback may be null.
    CPow(TCanvas* screen, TCanvas* scene, CLudek* vehicle, TForm* owner, DirtyRectProc callback);
    ~CPow() override;

    // Replaces any picture shown already (its area is restored and reported first), then
    // shows the picture named by name: a JPEG file path when the name contains "//", a picture
    // of the resource library otherwise. The rectangle argument is not used. Failures are
    // reported through ReportError and never passed on; the overlay is then hidden.
    void Show(AnsiString name, TRect ignored, TForm* parent);
    // Restores the shown area from the scene, redraws the vehicle, and forgets the picture;
    // does nothing when nothing is shown.
    void Hide();

    void WndProc(TMessage& message) override;

    bool Shown() const { return shown_; }
    TRect ShownRect() const { return shownRect_; }
    const TBitmap* Picture() const { return picture_; }

private:
    void RestoreAndReport(const TRect& area);

    TBitmap* picture_ = nullptr;
    TCanvas* screen_;
    TCanvas* scene_;
    CLudek* vehicle_;
    TRect shownRect_{};
    TForm* owner_;
    bool shown_ = false;
    DirtyRectProc callback_;
};
