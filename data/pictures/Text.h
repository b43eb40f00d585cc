#pragma once

#include "Raster.h"

#include <memory>
#include <string>

// Letters and emoji drawn with FreeType from the font files the build found: a sans-serif text
// face (regular and bold, with every Polish letter) and a colour emoji face (a fixed-size strike
// of colour bitmaps, scaled to the size asked for). Each thread has faces of its own.

struct FontFiles {
    std::string regular;
    std::string bold;
    std::string emoji; // may be empty: no emoji then
};
// Set once before any drawing.
void SetFontFiles(const FontFiles& files);
const FontFiles& CurrentFontFiles();

// The ink box of a line of text at a pixel size, relative to the pen start on the baseline.
struct TextBox {
    float left = 0, top = 0, right = 0, bottom = 0; // top is negative (above the baseline)
    float Width() const { return right - left; }
    float Height() const { return bottom - top; }
};
TextBox MeasureText(const std::string& utf8, float pixelSize, bool bold);

// Draws a line with its pen start at (x, baseline).
void DrawText(Image& image, const std::string& utf8, float pixelSize, bool bold, float x, float baseline,
              Colour colour);
// The largest size not above maxSize at which the line's ink fits width × height.
float FitTextSize(const std::string& utf8, bool bold, float width, float height, float maxSize);
// Draws the line centred (by its ink) in the rectangle at the given size.
void DrawTextCentred(Image& image, const std::string& utf8, float pixelSize, bool bold, float left, float top,
                     float right, float bottom, Colour colour);
// The same with an outline of the given width drawn first.
void DrawTextCentredOutlined(Image& image, const std::string& utf8, float pixelSize, bool bold, float left,
                             float top, float right, float bottom, Colour colour, Colour outline,
                             float outlineWidth);
// Wraps words to lines no wider than width.
std::vector<std::string> WrapText(const std::string& utf8, float pixelSize, bool bold, float width);

// True when the emoji face has a colour picture for the code point.
bool HasEmoji(char32_t codePoint);
// The emoji's picture at the strike's own size (premultiplied); empty when there is none.
Image EmojiPicture(char32_t codePoint);
// The picture of an emoji sequence (code points joined by zero-width joiners, with modifiers)
// when the face draws it as one glyph; empty otherwise. A single code point is EmojiPicture.
Image EmojiSequencePicture(const std::u32string& sequence);
// Draws the emoji fitted into the square (keeping its proportions, centred).
void DrawEmoji(Image& image, char32_t codePoint, float left, float top, float size, float opacity = 1.0f);

std::u32string DecodeUtf8(const std::string& utf8);
