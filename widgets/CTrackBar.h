#pragma once

#include "AnsiString.h"
#include "DirtyRectProc.h"
#include "TImage.h"

#include <cstdint>
#include <memory>

class CTransBitmap;
class TAction;
class TBitmap;
class TForm;

// A horizontal slider drawn from pictures: a track and a knob the user drags. The position is
// a whole number from 0 to 100 (percent of the track's travel); the hint shows position × step
// and a unit. Releasing the mouse button over it runs the action, which reads the position.
// Unlike the picture buttons it handles its messages whether or not its form is active; like
// them it composes itself over the form's background bitmap into the form's display bitmap.
class CTrackBar : public TImage {
public:
    // Reads the pictures name + "_mini"/"_maxi" + "_as", "_nas", "_ap", "_nap" (track and
    // knob, enabled and disabled) from the button library. knobX and knobY place the knob's
    // centre at position 0 relative to the control; length is the knob's travel in pixels.
    // Nothing is drawn. A picture the library lacks throws CBlad 100 "Brak Bitmapy w dll",
    // any other CBlad passes on, any other failure becomes CBlad 1; nothing made is kept.
    CTrackBar(TForm* owner, TBitmap* display, TBitmap* background, int left, int top, int knobX,
              int knobY, int length, float step, AnsiString name, AnsiString unitSuffix,
              DirtyRectProc dirtyProc, TAction* action);
    ~CTrackBar() override;

    // knobOffset / length × 100, rounded to a float and truncated, so a position just set can
    // read back one less. 0 for a track without travel.
    virtual int GetPosition();
    // Moves the knob (not clamped; the first drag brings it back) and rebuilds the hint. Does
    // not draw.
    virtual void SetPosition(int position);

    bool IsEnabled() const { return Enabled(); }
    // Sets the state and draws the matching pictures; reports nothing.
    void SetBarEnabled(bool enabled);
    // Draws and reports the control's rectangle. Neither drawing repaints the form.
    void DrawTrackBar();

    void WndProc(TMessage& message) override;

    std::unique_ptr<CTransBitmap> track, knob, trackDisabled, knobDisabled;
    DirtyRectProc dirtyProc;
    TAction* action = nullptr;
    int knobOffset = 0;
    int knobWidth = 0;
    int knobHeight = 0;
    int grabX = 0;
    TBitmap* background = nullptr;
    TBitmap* display = nullptr;
    std::uint8_t dragging = 0;
    AnsiString unitSuffix;
    int length = 0;
    int knobX = 0;
    int knobY = 0;
    float step = 0;

private:
    void DrawPictures();
    void ReportRect();
    void BuildHint();
    bool OnKnob(int x, int y) const;
};

// The hint's number: two significant digits, trailing zeros dropped, the decimal point of the
// C library's current locale (the program sets the user's locale at start, so a system with a
// decimal comma shows "1,5"). Values of 100 and more, which no slider of the game reaches, come
// in exponent form ("1e+02").
AnsiString FormatTwoDigits(double value);
