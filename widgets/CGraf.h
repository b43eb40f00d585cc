#pragma once

#include "AnsiString.h"
#include "DirtyRectProc.h"
#include "Messages.h"
#include "TImage.h"
#include "Types.h"

#include <cstdint>

class CTransBitmap;
class TBitmap;
class TCanvas;
class TForm;

// The instruction picture in the corner of an exercise screen: a transparent picture drawn
// into the game form's buffers (screen and scene, or the clean background), reporting what it
// changed. While scanning reaches it, it carries the orange scan frame. Input is taken only
// while the parent is the screen's active form; a change of visibility never repaints it
// through the class library.
class CGraf : public TImage {
public:
    // Empty, visible, at (0, 0). The canvases are not owned; background and callback may be
    // null.
    CGraf(TCanvas* screen, TCanvas* background, TCanvas* scene, TForm* owner,
          DirtyRectProc callback);
    ~CGraf() override;

    // Reads dir + name + "_s_W.xbi" / "_s_B.xbi" ("_b_…" in the 1280×960 design), takes the
    // picture's size and draws it at the control's place. Any failure leaves no picture and
    // throws CBlad code 1 (kBrakZasobow).
    void Load(AnsiString dir, AnsiString name);
    // Moves the control without drawing; returns the new screenRect.
    TRect SetPosition(int left, int top);
    // When visible: blended onto the screen and scene at the control's place, which is
    // reported.
    void Draw();
    // The same blend, reporting screenRect: takes the scan frame away.
    void Redraw();
    // Blends the picture into the background (when there is one); reports nothing.
    void DrawBackground();
    // When visible and the frame is loaded: the orange frame centred on screenRect, on the
    // screen and scene; screenRect is reported.
    void DrawFrame();

    // Loads the orange frame once for all pictures; CBlad code 1 when the library has none.
    static void LoadFrame();
    // Deletes the frame and starts the count of pictures anew (for tests).
    static void ResetFrameForTesting();

    void WndProc(TMessage& message) override;

    const CTransBitmap* Picture() const { return picture; }

    static TBitmap* FrameBitmap;
    static std::int32_t InstanceCount;

    // The picture's rectangle on the board, set by SetPosition.
    TRect screenRect{};

private:
    void Report(const TRect& area) const;
    void BlendOnto(TCanvas* canvas);

    CTransBitmap* picture = nullptr;
    TCanvas* screen;
    TCanvas* background;
    TCanvas* scene;
    TRect pictureRect{};
    DirtyRectProc callback;
};
