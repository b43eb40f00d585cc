#pragma once

#include "TControl.h"

enum TScrollBarKind { sbHorizontal, sbVertical };
enum TScrollCode { scLineUp, scLineDown, scPageUp, scPageDown, scPosition, scTrack, scTop, scBottom, scEndScroll };
using TScrollEvent = std::function<void(TObject*, TScrollCode, int& scrollPos)>;

// A scroll bar drawn by the library: an arrow at each end, the track, and a thumb as long as
// PageSize makes it. With a PageSize the user can move the position up to Max − PageSize + 1,
// so that the last page just fits; code may set any position from Min to Max.
class TScrollBar : public TControl {
public:
    explicit TScrollBar(TComponent* owner);

    TScrollBarKind Kind = sbVertical;
    int Min = 0;
    int Max = 100;
    int PageSize = 0;
    int SmallChange = 1;
    int LargeChange = 1;
    TScrollEvent OnScroll;
    TNotifyEvent OnChange;

    int Position() const { return position_; }
    // Clamped to Min..Max; runs OnChange when the position changes.
    void SetPosition(int position);
    // The largest position the user can reach.
    int UserMax() const;

    void WndProc(TMessage& message) override;

protected:
    void Paint(TCanvas* canvas) override;

private:
    int Length() const { return Kind == sbVertical ? Height() : Width(); }
    int Thickness() const { return Kind == sbVertical ? Width() : Height(); }
    // Thumb position and length along the track, in control pixels from the start.
    void Thumb(int& start, int& length) const;
    void Scroll(TScrollCode code, int position);
    int Along(int x, int y) const { return Kind == sbVertical ? y : x; }

    int position_ = 0;
    bool dragging_ = false;
    int grab_ = 0;
};
