#pragma once

#include "AnsiString.h"
#include "DirtyRectProc.h"
#include "Messages.h"
#include "TImage.h"
#include "Types.h"

#include <cstdint>
#include <initializer_list>

class CPow;
class CWatek;
class TBitmap;
class TCanvas;
class TForm;

// Frame colours of cards and tiles: red wrong, green right, yellow selected, blue hint,
// orange the scan highlight.
enum : std::int16_t {
    ramkaNone = 0,
    ramkaRed = 1,
    ramkaGreen = 2,
    ramkaYellow = 3,
    ramkaBlue = 4,
    ramkaOrange = 5,
};
constexpr int kFrameColours = 5;

// What word cards (CKarta) and letter tiles (CLitCyf) share: a picture control on the game
// form that never paints through the class library but draws itself into the form's three
// buffers (screen, background, scene) and reports every changed rectangle to its callback.
// It carries at most one coloured frame, taken from its class's set of frame pictures; the
// frame is drawn with white left out, its top-left corner at frameRect's.
//
// Input: every message is dropped unseen while the parent is not the screen's active form;
// CM_VISIBLECHANGED never reaches the class library, so showing or hiding never repaints.
class CBoardItem : public TImage {
public:
    ~CBoardItem() override;

    // When visible: the picture onto the screen and scene at boardRect, reported, then the
    // frame when there is one.
    void Draw();
    // boardRect restored from the background onto the screen and scene, reported; whether
    // visible or not.
    void Erase();
    // Sizes the frame (see FrameRectFor) and, when the colour's picture is loaded, draws it on
    // the screen and scene and makes it the item's frame. Reports the frame's area always
    // (FrameExtent), also when nothing could be drawn. No visibility test.
    void DrawFrame(std::int16_t colour);
    // Nothing without a frame. A visible item gets the frame's area back from the background
    // and its picture drawn again (one report); a hidden one only the strips between the
    // frame's area and boardRect, reported top, left, right, bottom.
    void RemoveFrame();

    // The area a frame of the colour covers once drawn: frameRect, grown on the right and at
    // the bottom when the frame picture reaches past it (its size differs from the item's by
    // an odd number, so halving the difference loses a pixel). frameRect when the colour's
    // picture is not loaded.
    TRect FrameExtent(std::int16_t colour) const;

    const TBitmap* Picture() const { return picture; }

    std::int16_t frame = ramkaNone;
    bool active = false;
    TRect boardRect{};
    TRect frameRect{};

protected:
    // frames is the class's set of frame pictures, indexed by colour − 1.
    CBoardItem(TForm* owner, TCanvas* screen, TCanvas* background, TCanvas* scene,
               DirtyRectProc callback, TBitmap** frames);

    // Size and place from the picture: the control's bounds, boardRect and the picture
    // rectangle. Nothing is drawn.
    void PlaceAt(int left, int top);
    // Reports the old boardRect, then takes the new place; the frame rectangles follow (sized
    // by green, yellow or red). Nothing is drawn. Returns the new boardRect.
    TRect MoveTo(int left, int top);
    // A running fade of the picture into boardRect on the screen canvas.
    CWatek* StartFade(DirtyRectProc fadeCallback);

    // The shared window procedure; present runs on a right button release.
    template <typename Present> void FilterMessage(TMessage& message, Present present) {
        if (!AcceptsInput())
            return;
        if (message.Msg == WM_RBUTTONUP) {
            present();
            message.Result = 1;
        }
        if (message.Msg != CM_VISIBLECHANGED)
            TImage::WndProc(message);
    }
    bool AcceptsInput() const;

    // Shows the enlargement through the parent game form's overlay, plays the sound, waits
    // 400 ms and takes the enlargement away again.
    template <typename PlaySound> void Present(const AnsiString& enlargement, PlaySound playSound) {
        CPow* overlay = ShowEnlargement(enlargement);
        playSound();
        EndPresentation(overlay);
    }
    CPow* ShowEnlargement(const AnsiString& enlargement);
    void EndPresentation(CPow* overlay);

    void Report(const TRect& area) const;

    // Loading and freeing a class's set of frames.
    static void LoadFrameSet(TBitmap** frames, std::int16_t set);
    static void DeleteFrameSet(TBitmap** frames);

    TBitmap* picture = nullptr;
    TCanvas* screen;
    TCanvas* background;
    TCanvas* scene;
    TRect pictureRect{};
    TRect frameSourceRect{};
    DirtyRectProc callback;

private:
    // frameRect and the frame source rectangle from the first loaded frame of the order;
    // both stay as they were when none is loaded.
    void SizeFrame(std::initializer_list<std::int16_t> order);
    TBitmap* FramePicture(std::int16_t colour) const;

    TBitmap** frames_;
};

// Plays the sound file synchronously when it exists; 1 then, 0 when it does not.
int PlayItemSound(const AnsiString& fileName);
