#pragma once

#include "AnsiString.h"
#include "Exception.h"
#include "TBitmap.h"
#include "Types.h"

#include <cstdint>

class TCanvas;

// Error codes of ETransBitmap. Only berrLoad, berrSize, berrFormat and berrPixelFormat are
// raised by CTransBitmap; the rest complete the table of texts the game shares with its tools.
enum TTransBitmapError : std::uint8_t {
    berrUnknown = 1,
    berrFileOpen = 2,
    berrFileCreate = 3,
    berrBroken = 4,
    berrUnknownType = 5,
    berrLoad = 6,
    berrSave = 7,
    berrSize = 8,
    berrRead = 9,
    berrWrite = 10,
    berrClose = 11,
    berrWidth = 12,
    berrHeight = 13,
    berrFormat = 14,
    berrEmpty = 15,
    berrBadIndex = 16,
    berrPixelFormat = 17,
    berrDifferentType = 18,
};

// The failure of a transparent picture: a code of TTransBitmapError and a message made from it.
class ETransBitmap : public Exception {
public:
    // Message: BuildMessage(code, fileName).
    ETransBitmap(std::uint8_t code, const AnsiString& fileName);
    // Message: ErrorText(code).
    explicit ETransBitmap(std::uint8_t code);

    // The text of a code; a code outside 1..18 gives "CTransBitmap, Błąd: NIEZNANY!".
    static AnsiString ErrorText(int code);
    // ErrorText(code) followed by ", Plik: " and the file name; the text alone for an empty name.
    static AnsiString BuildMessage(int code, const AnsiString& fileName);

    std::uint8_t code;
};

// A picture that shows the background through it, made from the same picture rendered once on
// black and once on white: a 24-bit colour bitmap and an 8-bit alpha mask (0 transparent,
// 255 opaque). The picture is "empty" while colour or mask is null; drawing it then does nothing.
class CTransBitmap {
public:
    CTransBitmap() = default;
    ~CTransBitmap();
    CTransBitmap(const CTransBitmap&) = delete;
    CTransBitmap& operator=(const CTransBitmap&) = delete;

    // Clears the picture and reads both files with LoadCorrectBitmap (the on-black one first),
    // then builds colour and mask from them. Throws ETransBitmap: berrLoad with the file's name
    // for a file that cannot be read, berrSize when the two pictures differ in size,
    // berrPixelFormat when either is not 24-bit. After a failure the picture is empty.
    void LoadPair(AnsiString fileOnBlack, AnsiString fileOnWhite);
    // The same for two bitmaps in memory; they stay the caller's. A null bitmap fails with
    // berrLoad.
    void SetPair(TBitmap* onBlack, TBitmap* onWhite);
    // LoadPair: 0 on success, the code of an ETransBitmap, 1 for any other Exception. Exceptions
    // outside the Exception family pass on.
    int TryLoadPair(AnsiString fileOnBlack, AnsiString fileOnWhite);
    // Deletes colour, mask and work.
    void Clear();

    // The work bitmap as a 24-bit DIB of the size given: made when missing, else reset (which
    // whitens it).
    TBitmap* EnsureWork(int width, int height);
    // Blends the picture given by colour and mask, its top-left pixel placed at (x, y) of
    // background, into work (which gets the picture's size). Only the pixels that overlap the
    // background are written; the others keep what work held. Does nothing for a null bitmap, a
    // background that is neither 24- nor 32-bit, or a colour and mask that do not make a pair.
    void ComposeOver(TBitmap* colour, TBitmap* mask, TBitmap* background, int x, int y,
                     int opacity);
    // ComposeOver with the canvas rectangle at (x, y) of the picture's size as the background.
    void ComposeOverCanvas(TCanvas* canvas, int x, int y, int opacity);
    // Draws the picture onto the canvas at (x, y) with one canvas call, then deletes work.
    void DrawBlended(TCanvas* canvas, int x, int y, int opacity);

    TBitmap* work = nullptr;
    TBitmap* colour = nullptr;
    TBitmap* mask = nullptr;

private:
    void ExtractPair(TBitmap* onBlack, TBitmap* onWhite);
};

// Makes colourOut (24-bit DIB) and maskOut (8-bit DIB, grey palette) from a picture rendered on
// black and on white. Returns false, changing nothing, unless both pictures are 24-bit and of
// one size, and the two outputs are two further bitmaps.
bool ExtractAlpha(TBitmap* onBlack, TBitmap* onWhite, TBitmap* colourOut, TBitmap* maskOut);

// Writes to dest at (x + j, y + i) the picture pixel (j, i) blended over src pixel
// (srcX + j, srcY + i), for the picture pixels inside clip (picture coordinates) whose dest and
// src pixels exist. opacity is clamped to 0..255. dest and src may be one bitmap. A dest or src
// of pfDevice format becomes 24-bit and dest becomes a DIB; then null bitmaps, a colour and mask
// of different sizes, or formats other than 24/32-bit (dest, src, colour) and 8/24/32-bit (mask)
// make it do nothing. The mask value is the first byte of a mask pixel.
void BlendInto(TBitmap* dest, int x, int y, TBitmap* colour, TBitmap* mask, const TRect& clip,
               TBitmap* src, int srcX, int srcY, int opacity);

// Gives the bitmap the 256 grey palette entries (entry i: red, green and blue i).
void SetGreyPalette(TBitmap* bitmap);
// A new 24-bit DIB of the size given; the caller owns it.
TBitmap* NewBitmap24(int width, int height);
// Makes bitmap a 24-bit DIB of the size given (its pixels become white).
void ResetBitmap24(TBitmap* bitmap, int width, int height);
