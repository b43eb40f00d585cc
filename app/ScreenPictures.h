#pragma once

#include "AnsiString.h"

#include <initializer_list>

class TBitmap;

// A new 24-bit bitmap of the screen's size, filled black: the display and background buffers
// of the full-screen forms.
TBitmap* NewScreenBitmap();

// Decodes a full-screen design picture (JPEG) and copies its design rectangle onto each bitmap
// at the layout rectangle. Throws what the decoder throws.
void CopyDesignPicture(const AnsiString& fileName, std::initializer_list<TBitmap*> targets);
