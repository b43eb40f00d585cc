#pragma once

#include "AnsiString.h"

class TBitmap;
class TMemoryStream;

// Reads a picture file (".xbi": the Windows bitmap format) into bitmap after CorrectBitmapHeader
// has repaired its image in memory; the file itself is left alone. Exceptions of reading pass on
// (EFOpenError for a file that cannot be read, EInvalidGraphic for content that is no bitmap).
void LoadCorrectBitmap(TBitmap* bitmap, AnsiString fileName);

// The tools that made the game's 24-bit pictures left unreliable values in the pixel-data size
// field (offset 34). For a bitmap file image at the start of the stream whose bit count
// (offset 28) is 24, this sets that field to the size of the pixel rows,
// (width × 3 + width mod 4) × |height|. Images shorter than the two headers (54 bytes), and
// headers whose width is not positive, whose height is 0 or whose size does not fit 32 bits,
// are left unchanged, to be judged by the bitmap reader. Returns whether the field was written.
bool CorrectBitmapHeader(TMemoryStream& stream);
