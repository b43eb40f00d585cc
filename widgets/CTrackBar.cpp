/*
 * Keeps the slider's state as knobOffset, a pixel distance from the knob's zero place, and derives
 * the percentage and the hint from it. Mouse messages arrive in control coordinates: a press
 * starts a drag, moves shift and redraw the knob, and a release ends the drag and runs the action.
 * Drawing goes into the display bitmap first; the rectangle is then reported and, during a drag,
 * the control repainted. SetPosition changes only the offset and the hint, so a caller must follow
 * it with DrawTrackBar to show the new place.
 */
#include "CTrackBar.h"

#include "CBlad.h"
#include "CButton.h"
#include "CTransBitmap.h"
#include "Exception.h"
#include "Layout.h"
#include "TAction.h"
#include "TBitmap.h"
#include "TForm.h"

#include <charconv>
#include <clocale>
#include <cstdlib>
#include <string>

AnsiString FormatTwoDigits(double value) {
    // Precision 2 in general format counts significant digits, not decimals: 3.14 gives "3.1",
    // 42.7 gives "43" and 3.0 gives "3".
    char buffer[64];
    // to_chars ignores the locale, so the separator is put in below in one known way.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 2);
    std::string text(buffer, result.ptr);
    const std::lconv* conventions = std::localeconv();
    const char* point = conventions && conventions->decimal_point && *conventions->decimal_point
                            ? conventions->decimal_point
                            : ".";
    const std::size_t dot = text.find('.');
    if (dot != std::string::npos)
        text.replace(dot, 1, point);
    return AnsiString(std::move(text));
}

CTrackBar::CTrackBar(TForm* owner, TBitmap* display, TBitmap* background, int left, int top, int knobX,
                     int knobY, int length, float step, AnsiString name, AnsiString unitSuffix,
                     DirtyRectProc dirtyProc, TAction* action)
    : TImage(owner), dirtyProc(dirtyProc), unitSuffix(std::move(unitSuffix)), length(length), step(step) {
    name += MiniMaxiSuffix();
    SetParent(owner);
    this->action = action;
    this->background = background;
    this->display = display;
    ShowHint = true;
    this->knobX = knobX;
    this->knobY = knobY;
    SetVisible(true);
    // No picture is loaded yet, so the DrawPictures call inside returns at its null check and only
    // the enabled state is set.
    SetBarEnabled(true);
    try {
        track = LoadButtonFace(name + "_as");
        trackDisabled = LoadButtonFace(name + "_nas");
        knob = LoadButtonFace(name + "_ap");
        knobDisabled = LoadButtonFace(name + "_nap");
    } catch (const CBlad&) {
        // The pictures made so far go with their members.
        throw;
    } catch (...) {
        throw CBlad(1, kBrakZasobow);
    }
    knobWidth = knob->colour->Width();
    knobHeight = knob->colour->Height();
    knobOffset = 0;
    SetWidth(track->colour->Width());
    SetHeight(track->colour->Height());
    SetTop(top);
    SetLeft(left);
}

CTrackBar::~CTrackBar() = default;

void CTrackBar::DrawPictures() {
    CTransBitmap* bar = Enabled() ? track.get() : trackDisabled.get();
    CTransBitmap* handle = Enabled() ? knob.get() : knobDisabled.get();
    if (!bar || !handle)
        return;
    // The track is blended over the clean background, which wipes the knob's old place within the
    // control. The knob then goes over the display itself, so this order must stay.
    BlendInto(display, Left(), Top(), bar->colour, bar->mask, Rect(0, 0, Width(), Height()), background,
              Left(), Top(), 255);
    // The disabled knob is placed and clipped with the enabled knob's size.
    const int x = Left() + knobX + knobOffset - knobWidth / 2;
    // The knob is placed by its centre: with Top() 50, knobY 12 and knobHeight 16 its upper edge
    // is at 54.
    const int y = Top() + knobY - knobHeight / 2;
    BlendInto(display, x, y, handle->colour, handle->mask, Rect(0, 0, knobWidth, knobHeight), display, x, y, 255);
}

void CTrackBar::ReportRect() {
    if (dirtyProc)
        dirtyProc(new TRect(BoundsRect()));
}

void CTrackBar::SetBarEnabled(bool enabled) {
    SetEnabled(enabled);
    DrawPictures();
}

void CTrackBar::DrawTrackBar() {
    DrawPictures();
    ReportRect();
}

int CTrackBar::GetPosition() {
    if (length <= 0)
        return 0;
    // The float rounding comes before the truncation: 29 / 100 × 100 is just below 29 in
    // double but 29 as a float.
    const float percent = static_cast<float>(static_cast<double>(knobOffset) / length * 100.0);
    return static_cast<int>(percent);
}

void CTrackBar::SetPosition(int position) {
    // Truncation can lose a step: with length 150, position 33 gives 49.5, kept as 49, which
    // GetPosition reads back as 32. The hint is built from that 32.
    knobOffset = static_cast<int>(position * 0.01 * length);
    BuildHint();
}

void CTrackBar::BuildHint() {
    // The float is how the step is kept, not the precision of the product: 25 × 0.05f is
    // 1.2500000186 and shows as 1,3.
    const double value = static_cast<double>(GetPosition()) * static_cast<double>(step);
    Hint = FormatTwoDigits(value) + " " + unitSuffix;
}

bool CTrackBar::OnKnob(int x, int y) const {
    // Both comparisons are strict: a knob 20 wide reacts from 9 pixels left of its centre to 9
    // pixels right.
    return std::abs(x - (knobX + knobOffset)) < knobWidth / 2 && std::abs(y - knobY) < knobHeight / 2;
}

void CTrackBar::WndProc(TMessage& message) {
    const int x = message.XPos(), y = message.YPos();
    switch (message.Msg) {
    case WM_MOUSEMOVE:
        SetCursor(OnKnob(x, y) ? crHandPoint : crDefault);
        if (dragging) {
            // Subtracting grabX keeps the grabbed spot under the pointer. With knobX 10 and
            // knobOffset 40, a press at 53 stores 3, and moving to 73 gives offset 60.
            int offset = x - knobX - grabX;
            if (offset < 0)
                offset = 0;
            if (offset > length)
                offset = length;
            knobOffset = offset;
            DrawPictures();
            ReportRect();
            Repaint();
            BuildHint();
        }
        break;
    case WM_LBUTTONDOWN:
        dragging = 1;
        if (OnKnob(x, y))
            grabX = x - (knobX + knobOffset);
        break;
    case WM_LBUTTONUP:
        // Cleared before the action runs, so the action already finds the drag ended. The action
        // runs on each release received here, whether or not the knob moved.
        dragging = 0;
        if (action)
            action->Execute();
        break;
    case WM_PAINT:
        // Nothing is composed here; the display bitmap still holds the pixels of the last
        // DrawPictures.
        ReportRect();
        break;
    default:
        break;
    }
    if (message.Msg != CM_VISIBLECHANGED)
        TImage::WndProc(message);
}
