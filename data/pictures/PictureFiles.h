#pragma once

#include "Art.h"

#include <string>

// Writing the pictures' files. Every writer makes the same bytes for the same pixels.

// A baseline JPEG file (".xji"), quality 92.
void WriteJpeg(const std::string& path, const PixelRows& rows);
// A 24-bit Windows bitmap file (".xbi", ".bmp"), bottom-up rows, no palette.
void WriteBitmap(const std::string& path, const PixelRows& rows);
// A PNG file with 8-bit RGB pixels and no time stamp.
void WritePng(const std::string& path, const PixelRows& rows);
// The pixels of a picture file of the catalogue, decoded by the same libraries the game reads them with.
PixelRows ReadPictureFile(const std::string& path, PictureFormat format);
