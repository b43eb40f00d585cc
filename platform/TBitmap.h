#pragma once

#include "AnsiString.h"
#include "TColor.h"
#include "Types.h"

#include <cstdint>
#include <memory>
#include <vector>

class TCanvas;
class TJPEGImage;
class TMemoryStream;

// pfDevice is the format of a bitmap nobody chose one for; here it is stored as 32 bits a
// pixel, like the usual desktop.
enum TPixelFormat { pfDevice, pf8bit, pf24bit, pf32bit };
enum TBitmapHandleType { bmDIB, bmDDB };
// tmAuto takes the transparent colour from the bottom-left pixel; tmFixed uses the one set.
enum TTransparentMode { tmAuto, tmFixed };

struct TPaletteEntry {
    std::uint8_t peRed{};
    std::uint8_t peGreen{};
    std::uint8_t peBlue{};
    std::uint8_t peFlags{};
    friend bool operator==(const TPaletteEntry&, const TPaletteEntry&) = default;
};

// An off-screen picture in the window system's device-independent layout: rows are stored
// bottom-up, each padded to a multiple of 4 bytes, pixels as blue, green, red (and a fourth,
// unused byte at 32 bits), or one palette index at 8 bits. ScanLine(row) is the one accessor
// of row addresses.
class TBitmap {
public:
    TBitmap();
    ~TBitmap();
    TBitmap(const TBitmap&) = delete;
    TBitmap& operator=(const TBitmap&) = delete;

    int Width() const { return width_; }
    int Height() const { return height_; }
    // Size changes keep the overlapping top-left part of the picture; new pixels are white.
    // Throws EInvalidGraphic for a size beyond kMaxDimension or kMaxPixels.
    void SetWidth(int width);
    void SetHeight(int height);
    void SetSize(int width, int height);
    bool Empty() const { return width_ == 0 || height_ == 0; }

    TPixelFormat PixelFormat() const { return format_; }
    // Converts the pixels to the new format; an 8-bit target maps colours onto the palette
    // (the grey palette when there is none).
    void SetPixelFormat(TPixelFormat format);
    TBitmapHandleType HandleType() const { return handleType_; }
    void SetHandleType(TBitmapHandleType type) { handleType_ = type; }

    // Address of row 0 (top) to Height()-1 (bottom); throws EInvalidGraphicOperation outside.
    void* ScanLine(int row);
    const void* ScanLine(int row) const;
    // A row to write without growing the damaged area, for callers that report the area
    // they change through Touch(rect) themselves.
    void* ScanLineUntracked(int row) { return const_cast<void*>(static_cast<const TBitmap*>(this)->ScanLine(row)); }
    int BytesPerPixel() const;
    // Bytes of one stored row: width × bytes per pixel, rounded up to a multiple of 4.
    int Stride() const { return StrideFor(format_, width_); }
    static int StrideFor(TPixelFormat format, int width);

    const std::vector<TPaletteEntry>& Palette() const { return palette_; }
    void SetPalette(std::vector<TPaletteEntry> entries);

    bool Transparent = false;
    TTransparentMode TransparentMode = tmAuto;
    TColor TransparentColor() const;
    // Sets the colour and switches to tmFixed.
    void SetTransparentColor(TColor colour);

    // Colour of pixel (x, y), top-left origin; clBlack outside the picture.
    TColor GetPixel(int x, int y) const;
    // Sets pixel (x, y); nothing outside the picture.
    void SetPixel(int x, int y, TColor colour);

    // Reads a Windows bitmap file (8, 24 or 32 bits, uncompressed). Throws EFOpenError for a
    // file that cannot be opened and EInvalidGraphic for content that is not a readable bitmap;
    // the picture is unchanged then.
    void LoadFromFile(const AnsiString& fileName);
    // Reads a bitmap file image starting at the stream's position.
    void LoadFromStream(TMemoryStream& stream);
    void SaveToFile(const AnsiString& fileName) const;
    void SaveToStream(TMemoryStream& stream) const;

    // Copies another bitmap: pixels, format, palette and transparency.
    void Assign(const TBitmap* source);
    // Becomes a 24-bit DIB of the decoded JPEG picture.
    void Assign(const TJPEGImage* source);

    TCanvas* Canvas();

    // Change tracking for displays: every change of pixels made through this class or its
    // canvas (and every writable row access) grows the damaged area; a display takes it to
    // know what to put on the screen.
    std::uint64_t Generation() const { return generation_; }
    void Touch() { Touch(Rect(0, 0, width_, height_)); }
    void Touch(const TRect& area);
    // The bounding box of everything changed since the last call (clipped to the picture),
    // and a fresh start.
    TRect TakeDamage();

    static constexpr int kMaxDimension = 32768;
    static constexpr std::int64_t kMaxPixels = 64 * 1024 * 1024;

private:
    void Reshape(TPixelFormat format, int width, int height);

    int width_ = 0;
    int height_ = 0;
    TPixelFormat format_ = pfDevice;
    TBitmapHandleType handleType_ = bmDDB;
    std::vector<std::uint8_t> bits_;
    std::vector<TPaletteEntry> palette_;
    TColor transparentColor_ = clWhite;
    std::unique_ptr<TCanvas> canvas_;
    std::uint64_t generation_ = 0;
    TRect damage_{};
};

// The 256 entries of the grey palette: entry i is red i, green i, blue i, flags 0.
std::vector<TPaletteEntry> GreyPaletteEntries();
