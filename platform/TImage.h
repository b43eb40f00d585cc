#pragma once

#include "TControl.h"

// A picture control. The game's picture widgets derive from it and draw into their forms'
// off-screen bitmaps themselves, so it paints nothing of its own.
class TImage : public TControl {
public:
    explicit TImage(TComponent* owner) : TControl(owner) {}
};
