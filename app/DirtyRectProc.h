#pragma once

#include "Types.h"

// Receives a newly allocated rectangle of a changed screen area and owns it from then on.
// A widget given none reports nothing.
using DirtyRectProc = void (*)(TRect* area);
