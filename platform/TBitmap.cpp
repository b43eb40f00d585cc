/*
 * Holds a picture in one bottom-up byte buffer, changes its size and pixel format, and loads and
 * saves it as a bitmap file image. The size and format setters lead to Reshape, which, like
 * LoadFromStream and the JPEG Assign, fills a new buffer first and only then stores it together
 * with its size and format. Changes end in Touch, which counts them in generation_ and widens
 * damage_ until TakeDamage hands the area over and clears it. Row addresses come from the const
 * ScanLine, which hides the bottom-up order from callers.
 */
#include "TBitmap.h"

#include "Exception.h"
#include "Files.h"
#include "TCanvas.h"
#include "TJPEGImage.h"
#include "TMemoryStream.h"

#include <algorithm>
#include <cstring>

namespace {

int BytesPerPixelOf(TPixelFormat format) {
    switch (format) {
    case pf8bit:
        return 1;
    case pf24bit:
        return 3;
    case pfDevice:
    case pf32bit:
        return 4;
    }
    return 4;
}

std::uint16_t Read16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }
std::uint32_t Read32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
void Put16(std::uint8_t* p, std::uint32_t v) {
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
}
void Put32(std::uint8_t* p, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

// Searches linearly for the entry with the smallest squared RGB distance. Equal distances keep the
// lower index, and an empty palette gives 0 although no such entry exists.
int NearestIndex(const std::vector<TPaletteEntry>& palette, TColor colour) {
    const int r = GetRValue(colour), g = GetGValue(colour), b = GetBValue(colour);
    int best = 0;
    // Larger than any real distance: three channels that differ by 255 each give 195075.
    int bestDistance = 1 << 30;
    for (std::size_t i = 0; i < palette.size(); ++i) {
        const int dr = palette[i].peRed - r, dg = palette[i].peGreen - g, db = palette[i].peBlue - b;
        const int distance = dr * dr + dg * dg + db * db;
        if (distance < bestDistance) {
            bestDistance = distance;
            best = static_cast<int>(i);
            if (distance == 0)
                break;
        }
    }
    return best;
}

TColor ReadPixel(const std::uint8_t* row, int x, int bpp, const std::vector<TPaletteEntry>& palette) {
    if (bpp == 1) {
        const std::size_t index = row[x];
        // A palette may have fewer than 256 entries, so a stored index can lie past its end; it
        // then reads as black.
        if (index >= palette.size())
            return clBlack;
        const TPaletteEntry& e = palette[index];
        return RGB(e.peRed, e.peGreen, e.peBlue);
    }
    const std::uint8_t* p = row + static_cast<std::size_t>(x) * bpp;
    return RGB(p[2], p[1], p[0]);
}

// The colour must already be plain RGB, because its channels are taken as they are; SetPixel runs
// ColorToRGB first for that reason.
void WritePixel(std::uint8_t* row, int x, int bpp, const std::vector<TPaletteEntry>& palette,
                TColor colour) {
    if (bpp == 1) {
        row[x] = static_cast<std::uint8_t>(NearestIndex(palette, colour));
        return;
    }
    std::uint8_t* p = row + static_cast<std::size_t>(x) * bpp;
    p[0] = GetBValue(colour);
    p[1] = GetGValue(colour);
    p[2] = GetRValue(colour);
    if (bpp == 4)
        p[3] = 0;
}

constexpr std::size_t kFileHeaderSize = 14;
constexpr std::size_t kInfoHeaderSize = 40;

} // namespace

std::vector<TPaletteEntry> GreyPaletteEntries() {
    std::vector<TPaletteEntry> entries(256);
    for (int i = 0; i < 256; ++i) {
        const auto v = static_cast<std::uint8_t>(i);
        entries[i] = {v, v, v, 0};
    }
    return entries;
}

// Both are defined here, where TCanvas is a complete type, because the unique_ptr member needs
// that to delete the canvas.
TBitmap::TBitmap() = default;
TBitmap::~TBitmap() = default;

int TBitmap::StrideFor(TPixelFormat format, int width) {
    const int bytes = width * BytesPerPixelOf(format);
    // Adding 3 and clearing the two low bits rounds up: five 24-bit pixels take 15 bytes, which
    // becomes 18 and then 16.
    return (bytes + 3) & ~3;
}

int TBitmap::BytesPerPixel() const { return BytesPerPixelOf(format_); }

// Copies the overlapping part into a new white buffer, converting pixels where the layouts differ.
// The size check comes before any change, so a refused size leaves the picture as it was.
void TBitmap::Reshape(TPixelFormat format, int width, int height) {
    if (width < 0 || height < 0 || width > kMaxDimension || height > kMaxDimension ||
        static_cast<std::int64_t>(width) * height > kMaxPixels)
        throw EInvalidGraphic("Bitmap size " + IntToStr(width) + "x" + IntToStr(height) +
                              " is not supported");
    // This must come before the white fill and the pixel conversion, since both look colours up in
    // palette_.
    if (format == pf8bit && palette_.empty())
        palette_ = GreyPaletteEntries();

    const int newBpp = BytesPerPixelOf(format);
    const int newStride = StrideFor(format, width);
    std::vector<std::uint8_t> bits(static_cast<std::size_t>(newStride) * height, 0xFF);
    if (format == pf8bit) {
        // White is an index here, not 0xFF: a palette may hold it elsewhere or offer only a near
        // match.
        const auto white = static_cast<std::uint8_t>(NearestIndex(palette_, clWhite));
        std::fill(bits.begin(), bits.end(), white);
    } else if (newBpp == 4) {
        // Rows of 4-byte pixels have no padding, so every fourth byte of the buffer is the unused
        // one, kept at 0 as in WritePixel.
        for (std::size_t i = 3; i < bits.size(); i += 4)
            bits[i] = 0;
    }

    // The old layout is worked out from format_ and width_, so those members may change only after
    // the copy loop.
    const int oldBpp = BytesPerPixel();
    const int oldStride = Stride();
    const int copyWidth = std::min(width, width_);
    const int copyHeight = std::min(height, height_);
    for (int r = 0; r < copyHeight; ++r) {
        // Counting back from each height keeps the top rows aligned. Growing from 2 to 4 rows
        // moves picture row 0 from stored row 1 to stored row 3, and the new white rows appear at
        // the bottom.
        const std::uint8_t* from = bits_.data() + static_cast<std::size_t>(height_ - 1 - r) * oldStride;
        std::uint8_t* to = bits.data() + static_cast<std::size_t>(height - 1 - r) * newStride;
        if (newBpp == oldBpp && (newBpp != 1 || format == format_)) {
            std::memcpy(to, from, static_cast<std::size_t>(copyWidth) * newBpp);
        } else {
            for (int x = 0; x < copyWidth; ++x)
                WritePixel(to, x, newBpp, palette_, ReadPixel(from, x, oldBpp, palette_));
        }
    }
    bits_ = std::move(bits);
    width_ = width;
    height_ = height;
    format_ = format;
    Touch();
}

// Setting the present value does nothing, so it neither reallocates nor marks damage; the other
// size and format setters do the same.
void TBitmap::SetWidth(int width) {
    if (width != width_)
        Reshape(format_, width, height_);
}

void TBitmap::SetHeight(int height) {
    if (height != height_)
        Reshape(format_, width_, height);
}

void TBitmap::SetSize(int width, int height) {
    if (width != width_ || height != height_)
        Reshape(format_, width, height);
}

void TBitmap::SetPixelFormat(TPixelFormat format) {
    if (format != format_)
        Reshape(format, width_, height_);
}

// The whole row is marked when the address is handed out, before the caller writes. A caller that
// keeps the address past a TakeDamage call must report later writes through Touch.
void* TBitmap::ScanLine(int row) {
    void* line = const_cast<void*>(static_cast<const TBitmap*>(this)->ScanLine(row));
    Touch(Rect(0, row, width_, row + 1));
    return line;
}

void TBitmap::Touch(const TRect& area) {
    // Counted even when the clipped area is empty, so that a picture emptied by Assign still shows
    // a new generation.
    ++generation_;
    const TRect clipped = Intersect(area, Rect(0, 0, width_, height_));
    if (clipped.IsEmpty())
        return;
    if (damage_.IsEmpty())
        damage_ = clipped;
    else
        damage_ = {std::min(damage_.left, clipped.left), std::min(damage_.top, clipped.top),
                   std::max(damage_.right, clipped.right), std::max(damage_.bottom, clipped.bottom)};
}

TRect TBitmap::TakeDamage() {
    // Clipped again because the picture may have shrunk since the damage was recorded.
    const TRect taken = Intersect(damage_, Rect(0, 0, width_, height_));
    damage_ = {};
    return taken;
}

const void* TBitmap::ScanLine(int row) const {
    if (row < 0 || row >= height_)
        throw EInvalidGraphicOperation("Scan line index out of range");
    // In a picture of 4 rows, row 0 starts 3 strides into the buffer and row 3 at its beginning.
    return bits_.data() + static_cast<std::size_t>(height_ - 1 - row) * Stride();
}

// Stored indices are not remapped, so 8-bit pixels take on the new entries' colours; hence the
// whole picture counts as changed.
void TBitmap::SetPalette(std::vector<TPaletteEntry> entries) {
    palette_ = std::move(entries);
    Touch();
}

TColor TBitmap::TransparentColor() const {
    if (TransparentMode == tmFixed)
        return transparentColor_;
    // An empty picture has no bottom-left pixel and reports white.
    return Empty() ? clWhite : GetPixel(0, height_ - 1);
}

void TBitmap::SetTransparentColor(TColor colour) {
    transparentColor_ = colour;
    TransparentMode = tmFixed;
}

TColor TBitmap::GetPixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_)
        return clBlack;
    return ReadPixel(static_cast<const std::uint8_t*>(ScanLine(y)), x, BytesPerPixel(), palette_);
}

void TBitmap::SetPixel(int x, int y, TColor colour) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_)
        return;
    // The untracked row keeps the damage to the single pixel reported below instead of the whole
    // row.
    WritePixel(static_cast<std::uint8_t*>(ScanLineUntracked(y)), x, BytesPerPixel(), palette_,
               ColorToRGB(colour));
    Touch(Rect(x, y, x + 1, y + 1));
}

void TBitmap::LoadFromFile(const AnsiString& fileName) {
    LoadReportingFailure("picture", fileName, [&] {
        TMemoryStream stream;
        stream.LoadFromFile(fileName);
        LoadFromStream(stream);
    });
}

// Checks sizes and offsets before reading what they describe, and assigns members only after the
// last check, so a rejected image leaves the picture as it was. Offsets count from the stream's
// position on entry, not from the start of its memory.
void TBitmap::LoadFromStream(TMemoryStream& stream) {
    const std::size_t start = stream.Position();
    const std::uint8_t* base = stream.Memory() + start;
    const std::uint64_t available = stream.Size() - start;
    // It throws, so the code after a failed check does not run; this is also why format has a
    // value wherever it is used.
    auto fail = [](const char* why) { throw EInvalidGraphic(AnsiString("Bitmap image is not valid: ") + why); };

    // These 26 bytes cover the signature, the pixel offset and the header size read next.
    if (available < kFileHeaderSize + 12)
        fail("too short");
    if (base[0] != 'B' || base[1] != 'M')
        fail("no bitmap signature");
    const std::uint64_t pixelOffset = Read32(base + 10);
    const std::uint32_t headerSize = Read32(base + 14);
    if (headerSize != 40 && headerSize != 52 && headerSize != 56 && headerSize != 108 &&
        headerSize != 124)
        fail("unsupported header");
    if (available < kFileHeaderSize + headerSize)
        fail("truncated header");
    const std::uint8_t* info = base + kFileHeaderSize;
    // Held in 64 bits so that negating the lowest 32-bit height cannot overflow; the result then
    // fails the size limit.
    const std::int64_t width = static_cast<std::int32_t>(Read32(info + 4));
    const std::int64_t rawHeight = static_cast<std::int32_t>(Read32(info + 8));
    const std::uint16_t bitCount = Read16(info + 14);
    const std::uint32_t compression = Read32(info + 16);
    const std::uint32_t coloursUsed = Read32(info + 32);

    if (width <= 0 || rawHeight == 0)
        fail("bad size");
    const bool topDown = rawHeight < 0;
    const std::int64_t height = topDown ? -rawHeight : rawHeight;
    if (width > kMaxDimension || height > kMaxDimension || width * height > kMaxPixels)
        fail("too large");

    TPixelFormat format;
    if (bitCount == 8)
        format = pf8bit;
    else if (bitCount == 24)
        format = pf24bit;
    else if (bitCount == 32)
        format = pf32bit;
    else
        fail("unsupported bit depth");
    // Bit fields are accepted at 32 bits only when they describe the plain layout.
    if (compression == 3 && bitCount == 32) {
        // The masks start at byte 54 for every accepted header size: right behind a 40-byte
        // header, inside the longer ones.
        const std::uint64_t masksAt = kFileHeaderSize + 40;
        if (available < masksAt + 12 || Read32(base + masksAt) != 0x00FF0000 ||
            Read32(base + masksAt + 4) != 0x0000FF00 || Read32(base + masksAt + 8) != 0x000000FF)
            fail("unsupported bit fields");
    } else if (compression != 0) {
        fail("compressed bitmaps are not supported");
    }

    std::vector<TPaletteEntry> palette;
    if (format == pf8bit) {
        // A count of 0 stands for the full 256 entries.
        const std::uint64_t count = coloursUsed == 0 ? 256 : coloursUsed;
        if (count > 256)
            fail("bad palette size");
        const std::uint64_t paletteAt = kFileHeaderSize + headerSize;
        if (paletteAt + count * 4 > available)
            fail("truncated palette");
        palette.resize(count);
        for (std::uint64_t i = 0; i < count; ++i) {
            const std::uint8_t* q = base + paletteAt + i * 4;
            palette[i] = {q[2], q[1], q[0], 0};
        }
    }

    const std::uint64_t stride = static_cast<std::uint64_t>(StrideFor(format, static_cast<int>(width)));
    const std::uint64_t dataSize = stride * static_cast<std::uint64_t>(height);
    // The offset is compared with available first, so that the unsigned subtraction cannot wrap
    // around.
    if (pixelOffset < kFileHeaderSize + headerSize || pixelOffset > available ||
        dataSize > available - pixelOffset)
        fail("pixel data missing");

    std::vector<std::uint8_t> bits(dataSize);
    const std::uint8_t* pixels = base + pixelOffset;
    // A bottom-up file has the same row order and padding as bits_ and is copied in one piece. For
    // a top-down file of 3 rows, file row 0 goes to stored row 2.
    if (!topDown) {
        std::memcpy(bits.data(), pixels, dataSize);
    } else {
        for (std::int64_t r = 0; r < height; ++r)
            std::memcpy(bits.data() + (height - 1 - r) * stride, pixels + r * stride, stride);
    }

    bits_ = std::move(bits);
    palette_ = std::move(palette);
    width_ = static_cast<int>(width);
    height_ = static_cast<int>(height);
    format_ = format;
    handleType_ = bmDIB;
    // Leaves the stream just behind the pixel data, so that reading can go on with whatever
    // follows the image.
    stream.SetPosition(start + pixelOffset + dataSize);
    Touch();
}

void TBitmap::SaveToStream(TMemoryStream& stream) const {
    // pfDevice is stored with 4 bytes a pixel, so bits_ can be written unchanged as a 32-bit
    // image.
    const TPixelFormat fileFormat = format_ == pfDevice ? pf32bit : format_;
    const int bitCount = BytesPerPixelOf(fileFormat) * 8;
    const std::uint32_t paletteBytes = fileFormat == pf8bit ? static_cast<std::uint32_t>(palette_.size()) * 4 : 0;
    // Without a palette the pixels start at 14 + 40 = 54; 256 entries add 1024 bytes and move them
    // to 1078.
    const std::uint32_t pixelOffset = kFileHeaderSize + kInfoHeaderSize + paletteBytes;
    const std::uint32_t dataSize = static_cast<std::uint32_t>(bits_.size());

    std::uint8_t header[kFileHeaderSize + kInfoHeaderSize] = {};
    header[0] = 'B';
    header[1] = 'M';
    Put32(header + 2, pixelOffset + dataSize);
    Put32(header + 10, pixelOffset);
    std::uint8_t* info = header + kFileHeaderSize;
    Put32(info, kInfoHeaderSize);
    Put32(info + 4, static_cast<std::uint32_t>(width_));
    // A positive height marks the rows as bottom-up. The compression field stays 0 from the
    // initialiser, which means uncompressed.
    Put32(info + 8, static_cast<std::uint32_t>(height_));
    Put16(info + 12, 1);
    Put16(info + 14, static_cast<std::uint32_t>(bitCount));
    Put32(info + 20, dataSize);
    // The unit is pixels per metre: 72 / 0.0254 is about 2835.
    Put32(info + 24, 2835); // 72 dpi
    Put32(info + 28, 2835);
    Put32(info + 32, fileFormat == pf8bit ? static_cast<std::uint32_t>(palette_.size()) : 0);
    stream.Write(header, sizeof header);
    for (const TPaletteEntry& e : palette_) {
        // palette_ can outlive a change from 8 bits to another format, and its entries must not be
        // written then, as pixelOffset leaves no room for them.
        if (fileFormat != pf8bit)
            break;
        const std::uint8_t quad[4] = {e.peBlue, e.peGreen, e.peRed, 0};
        stream.Write(quad, 4);
    }
    stream.Write(bits_.data(), bits_.size());
}

void TBitmap::SaveToFile(const AnsiString& fileName) const {
    TMemoryStream stream;
    SaveToStream(stream);
    stream.SaveToFile(fileName);
}

// The canvas, the generation count and the damage belong to this object and are not copied. A null
// source empties the picture but keeps its format, palette and transparency settings.
void TBitmap::Assign(const TBitmap* source) {
    if (source == this)
        return;
    if (!source) {
        bits_.clear();
        width_ = height_ = 0;
        Touch();
        return;
    }
    bits_ = source->bits_;
    palette_ = source->palette_;
    width_ = source->width_;
    height_ = source->height_;
    format_ = source->format_;
    handleType_ = source->handleType_;
    Transparent = source->Transparent;
    TransparentMode = source->TransparentMode;
    transparentColor_ = source->transparentColor_;
    Touch();
}

void TBitmap::Assign(const TJPEGImage* source) {
    if (!source) {
        // The cast picks the overload; a bare nullptr would fit both.
        Assign(static_cast<const TBitmap*>(nullptr));
        return;
    }
    const int width = source->Width();
    const int height = source->Height();
    const int stride = StrideFor(pf24bit, width);
    std::vector<std::uint8_t> bits(static_cast<std::size_t>(stride) * height, 0);
    const std::uint8_t* rgb = source->Pixels();
    for (int r = 0; r < height; ++r) {
        // The JPEG rows are top-down, red first and unpadded, so a row of 3 pixels takes 9 bytes
        // there and 12 here.
        const std::uint8_t* from = rgb + static_cast<std::size_t>(r) * width * 3;
        std::uint8_t* to = bits.data() + static_cast<std::size_t>(height - 1 - r) * stride;
        for (int x = 0; x < width; ++x) {
            to[3 * x] = from[3 * x + 2];
            to[3 * x + 1] = from[3 * x + 1];
            to[3 * x + 2] = from[3 * x];
        }
    }
    bits_ = std::move(bits);
    palette_.clear();
    width_ = width;
    height_ = height;
    format_ = pf24bit;
    handleType_ = bmDIB;
    Touch();
}

// Created on first use and owned by the bitmap, so the pointer must not be used after the bitmap
// is gone.
TCanvas* TBitmap::Canvas() {
    if (!canvas_)
        canvas_ = std::make_unique<TCanvas>(this);
    return canvas_.get();
}
