#pragma once

#include "AnsiString.h"
#include "TColor.h"

#include <cstdint>
#include <initializer_list>

enum TFontStyle { fsBold, fsItalic, fsUnderline, fsStrikeOut };

// A set of TFontStyle values. Like the class library's sets, "<<" adds a style and ">>"
// removes one, both in place.
class TFontStyles {
public:
    constexpr TFontStyles() = default;
    constexpr TFontStyles(std::initializer_list<TFontStyle> styles) {
        for (TFontStyle style : styles)
            *this << style;
    }

    constexpr bool Contains(TFontStyle style) const { return (bits_ & Bit(style)) != 0; }
    constexpr bool Empty() const { return bits_ == 0; }
    constexpr TFontStyles& operator<<(TFontStyle style) {
        bits_ = static_cast<std::uint8_t>(bits_ | Bit(style));
        return *this;
    }
    constexpr TFontStyles& operator>>(TFontStyle style) {
        bits_ = static_cast<std::uint8_t>(bits_ & ~Bit(style));
        return *this;
    }
    friend constexpr bool operator==(const TFontStyles&, const TFontStyles&) = default;

private:
    static constexpr std::uint8_t Bit(TFontStyle style) {
        return static_cast<std::uint8_t>(1u << static_cast<unsigned>(style));
    }

    std::uint8_t bits_ = 0;
};

// Character sets of the window system. Text here is always UTF-8, so a font's charset only
// records what the program asked for; every font is chosen to have the Polish letters anyway.
constexpr int ANSI_CHARSET = 0;
constexpr int DEFAULT_CHARSET = 1;
constexpr int EASTEUROPE_CHARSET = 238;

// How text is drawn on a canvas. Size is in points and Height in pixels at 96 pixels per
// inch; the two describe one value, so setting either changes the other. A negative Height is
// the character height without the internal leading (the em size); a positive one is the
// height of the whole character cell.
class TFont {
public:
    static constexpr int kPixelsPerInch = 96;

    // Points: -MulDiv(Height, 72, 96), so a positive (cell) Height
    // reads as a negative Size.
    int Size() const;
    // Sets Height to -MulDiv(points, 96, 72).
    void SetSize(int points);
    int Height() const { return height_; }
    void SetHeight(int pixels) { height_ = pixels; }

    AnsiString Name = "MS Sans Serif";
    TColor Color = clWindowText;
    TFontStyles Style;
    int Charset = DEFAULT_CHARSET;

private:
    int height_ = -11; // 8 points
};
