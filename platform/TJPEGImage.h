#pragma once

#include "AnsiString.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class TMemoryStream;

// A JPEG picture, decoded whole at full size when it is loaded.
class TJPEGImage {
public:
    // Throws EFOpenError when the file cannot be opened and EInvalidGraphic when it does not
    // decode (or decodes to a picture beyond TBitmap's limits); the image is unchanged then.
    void LoadFromFile(const AnsiString& fileName);
    // Decodes the bytes from the stream's position to its end.
    void LoadFromStream(TMemoryStream& stream);
    void LoadFromMemory(const std::uint8_t* data, std::size_t size);

    int Width() const { return width_; }
    int Height() const { return height_; }
    bool Empty() const { return width_ == 0 || height_ == 0; }
    // Decoded pixels, top row first, red, green, blue per pixel, no padding.
    const std::uint8_t* Pixels() const { return pixels_.data(); }

private:
    int width_ = 0;
    int height_ = 0;
    std::vector<std::uint8_t> pixels_;
};
