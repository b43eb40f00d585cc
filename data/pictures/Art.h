#pragma once

#include "PictureNames.h"
#include "Raster.h"

#include <cstdint>
#include <string>
#include <vector>

// Draws the pictures of the catalogue (PictureNames.h). A picture of a "_W"/"_B" pair is drawn
// once, with alpha; its two files are that picture over white and over black (PairBytes).

// The picture of an entry at the entry's size. Opaque entries come back fully opaque.
Image RenderPicture(const PictureEntry& entry);

// 8-bit pixels of a file: 3 bytes a pixel (blue, green, red), rows top to bottom, no padding.
struct PixelRows {
    int width = 0, height = 0;
    std::vector<std::uint8_t> bgr;
};

// The bytes of the picture over its backdrop. For a pair the alpha a (0..255) and each
// premultiplied colour byte c are rounded once; on black a pixel is c, on white c + 255 - a,
// so that the two files of a pair give back exactly a (and the colour) when the alpha is
// recovered from them. An opaque entry is the picture over white.
PixelRows PairBytes(const Image& picture, Backdrop backdrop);

// The hit mask of the vehicle: black wherever any of the 16 poses of that size is more than a
// quarter opaque, white elsewhere.
Image RenderVehicleMask(const PictureLayout& layout);

// The picture of a word's card (or partner card) alone, size × size, transparent around it,
// drawn from its recipe. Throws std::runtime_error naming the word when the word has no row
// or a drawing is missing.
Image WordCardPicture(const std::string& stem, bool partner, int size);

// The square of a word card of w × h that its picture fills.
struct CardSquare {
    float left, top, size;
};
CardSquare WordCardSquare(bool partner, int w, int h);

// A whole word card (or partner card) of w × h, opaque.
Image WordCard(const std::string& stem, bool partner, int w, int h);

// Upper-case form of Polish text.
std::string UpperCase(const std::string& utf8);
