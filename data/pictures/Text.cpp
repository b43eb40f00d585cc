/*
 * Measures, fits, wraps and draws lines of text with FreeType, and fetches colour emoji bitmaps,
 * using HarfBuzz for sequences of several code points. Measuring and drawing both go through
 * ForEachGlyph, so they see the same glyphs and pen positions, and the centring, fitting and
 * wrapping rest on that. ThreadFaces opens the fonts when a thread first needs them, so the font
 * files must be set before then. Vertical positions grow downwards, while FreeType counts upwards
 * from the baseline.
 */
#include "Text.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include <hb-ft.h>
#include <hb.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <stdexcept>

namespace {

// Shared by the threads without a lock and read when a thread's Faces is built. A later change
// does not reach faces that are already open.
FontFiles fontFiles;

// One thread's FreeType library and faces; FreeType objects are not shared between threads.
class Faces {
public:
    // The regular and bold fonts are required and Open throws without them. An empty emoji path is
    // allowed, but a path that is given must open.
    Faces() {
        if (FT_Init_FreeType(&library_))
            throw std::runtime_error("FreeType cannot start");
        regular_ = Open(fontFiles.regular);
        bold_ = Open(fontFiles.bold);
        if (!fontFiles.emoji.empty())
            emoji_ = Open(fontFiles.emoji);
        // Bitmap fonts have fixed sizes, and the first is selected for good. A face without one is
        // dropped here, and the null emoji_ then makes the emoji functions return empty pictures.
        if (emoji_ && emoji_->num_fixed_sizes > 0)
            FT_Select_Size(emoji_, 0);
        else
            emoji_ = nullptr;
    }
    // The shaper holds a reference to the emoji face, so it goes before the library.
    // FT_Done_FreeType closes the faces that are still open.
    ~Faces() {
        if (shaper_)
            hb_font_destroy(shaper_);
        FT_Done_FreeType(library_);
    }
    Faces(const Faces&) = delete;
    Faces& operator=(const Faces&) = delete;

    FT_Face Text(bool bold, float pixelSize) {
        FT_Face face = bold ? bold_ : regular_;
        // FreeType takes sizes in 64ths of a point, and at 72 dpi a point is one pixel: 12.5
        // pixels become 800. Sizes are compared as these whole numbers, so the face is set again
        // only when the rounded size changes.
        const int size = std::max(1, static_cast<int>(std::lround(pixelSize * 64)));
        if (currentSize_[bold] != size) {
            FT_Set_Char_Size(face, 0, size, 72, 72);
            currentSize_[bold] = size;
        }
        return face;
    }
    FT_Face Emoji() { return emoji_; }
    std::map<char32_t, Image>& EmojiCache() { return emojiCache_; }
    // The emoji face for shaping sequences (joined by zero-width joiners, with modifiers).
    hb_font_t* EmojiShaper() {
        if (!shaper_ && emoji_)
            shaper_ = hb_ft_font_create_referenced(emoji_);
        return shaper_;
    }

private:
    FT_Face Open(const std::string& file) {
        FT_Face face = nullptr;
        if (file.empty() || FT_New_Face(library_, file.c_str(), 0, &face))
            throw std::runtime_error("cannot open the font " + file);
        return face;
    }

    FT_Library library_ = nullptr;
    FT_Face regular_ = nullptr;
    FT_Face bold_ = nullptr;
    FT_Face emoji_ = nullptr;
    // The size last set for regular [0] and bold [1]. Text never asks for less than 1, so 0 means
    // not set yet.
    int currentSize_[2] = {0, 0};
    std::map<char32_t, Image> emojiCache_;
    hb_font_t* shaper_ = nullptr;
};

// The colour bitmap of one glyph of the emoji face (premultiplied); empty when it has none.
Image EmojiGlyph(FT_Face face, FT_UInt index) {
    Image picture;
    // Index 0 is the missing glyph. FreeType returns 0 for success, hence the negations, and
    // rendering is tried only after the load succeeded.
    if (index && !FT_Load_Glyph(face, index, FT_LOAD_COLOR) && !FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL)) {
        const FT_Bitmap& bm = face->glyph->bitmap;
        // Glyphs that render to another format, such as grey outlines, leave the picture empty.
        if (bm.pixel_mode == FT_PIXEL_MODE_BGRA && bm.width > 0 && bm.rows > 0) {
            picture = Image(static_cast<int>(bm.width), static_cast<int>(bm.rows));
            for (unsigned y = 0; y < bm.rows; ++y)
                for (unsigned x = 0; x < bm.width; ++x) {
                    // Rows are pitch bytes apart, which may be more than width * 4. The bytes come
                    // as blue, green, red, alpha, so red is read from p[2] and blue from p[0].
                    const unsigned char* p = bm.buffer + y * bm.pitch + x * 4; // premultiplied BGRA
                    picture.At(static_cast<int>(x), static_cast<int>(y)) = {p[2] / 255.0f, p[1] / 255.0f,
                                                                            p[0] / 255.0f, p[3] / 255.0f};
                }
        }
    }
    return picture;
}

Faces& ThreadFaces() {
    // Built at the thread's first call and destroyed when the thread ends. If the constructor
    // throws, the next call tries again.
    thread_local Faces faces;
    return faces;
}

// Runs f(glyph slot, pen x) for each character of the line.
template <typename F>
void ForEachGlyph(const std::string& utf8, float pixelSize, bool bold, F&& f) {
    FT_Face face = ThreadFaces().Text(bold, pixelSize);
    float pen = 0;
    FT_UInt previous = 0;
    for (char32_t c : DecodeUtf8(utf8)) {
        const FT_UInt index = FT_Get_Char_Index(face, c);
        // Kerning moves the pen before the glyph is placed and needs two real glyphs, so the first
        // character and missing glyphs get none. The distance is in 64ths of a pixel.
        if (previous && index && FT_HAS_KERNING(face)) {
            FT_Vector kern;
            if (!FT_Get_Kerning(face, previous, index, FT_KERNING_DEFAULT, &kern))
                pen += kern.x / 64.0f;
        }
        // A glyph that cannot be loaded is passed over without its advance, and previous stays at
        // the last glyph handed to f.
        if (FT_Load_Glyph(face, index, FT_LOAD_RENDER | FT_LOAD_TARGET_NORMAL))
            continue;
        // The slot belongs to the face and the next load overwrites it, so f must use the bitmap
        // before it returns.
        f(face->glyph, pen);
        pen += face->glyph->advance.x / 64.0f;
        previous = index;
    }
}

} // namespace

void SetFontFiles(const FontFiles& files) { fontFiles = files; }
const FontFiles& CurrentFontFiles() { return fontFiles; }

std::u32string DecodeUtf8(const std::string& utf8) {
    std::u32string out;
    for (std::size_t i = 0; i < utf8.size();) {
        const unsigned char c = utf8[i];
        // The lead byte tells how many continuation bytes follow, each adding six bits. For the
        // bytes C5 82, 0xC5 & 0x1F is 5, and 5 << 6 | 2 is 0x142, the letter ł. The loop also
        // stops at the end of the text, so a character cut short gives the bits read so far.
        int extra = c < 0x80 ? 0 : c < 0xE0 ? 1 : c < 0xF0 ? 2 : 3;
        char32_t cp = extra == 0 ? c : extra == 1 ? c & 0x1F : extra == 2 ? c & 0x0F : c & 0x07;
        ++i;
        for (; extra > 0 && i < utf8.size(); --extra, ++i)
            cp = cp << 6 | (utf8[i] & 0x3F);
        out += cp;
    }
    return out;
}

TextBox MeasureText(const std::string& utf8, float pixelSize, bool bold) {
    // Starts inside out so that the first glyph with ink sets all four edges. A line without ink
    // returns a zero box instead of these values.
    TextBox box{1e9f, 1e9f, -1e9f, -1e9f};
    bool any = false;
    ForEachGlyph(utf8, pixelSize, bold, [&](FT_GlyphSlot g, float pen) {
        // A space has no bitmap and does not widen the box by itself, but the pen still moves past
        // it.
        if (g->bitmap.width == 0 || g->bitmap.rows == 0)
            return;
        any = true;
        box.left = std::min(box.left, pen + g->bitmap_left);
        box.right = std::max(box.right, pen + g->bitmap_left + g->bitmap.width);
        // bitmap_top is the height above the baseline, so its sign is turned: a top of 10 with 12
        // rows covers -10 to 2.
        box.top = std::min(box.top, static_cast<float>(-g->bitmap_top));
        box.bottom = std::max(box.bottom, static_cast<float>(-g->bitmap_top + static_cast<int>(g->bitmap.rows)));
    });
    return any ? box : TextBox{};
}

void DrawText(Image& image, const std::string& utf8, float pixelSize, bool bold, float x, float baseline,
              Colour colour) {
    // Bitmaps land on whole pixels, so the start and each pen offset are rounded separately. Parts
    // outside the image are skipped pixel by pixel below, so a line may overhang its edges.
    const int ox = static_cast<int>(std::lround(x)), oy = static_cast<int>(std::lround(baseline));
    ForEachGlyph(utf8, pixelSize, bold, [&](FT_GlyphSlot g, float pen) {
        const FT_Bitmap& bm = g->bitmap;
        const int gx = ox + static_cast<int>(std::lround(pen)) + g->bitmap_left;
        const int gy = oy - g->bitmap_top;
        for (unsigned row = 0; row < bm.rows; ++row)
            for (unsigned col = 0; col < bm.width; ++col) {
                const int px = gx + static_cast<int>(col), py = gy + static_cast<int>(row);
                if (px < 0 || py < 0 || px >= image.Width() || py >= image.Height())
                    continue;
                const unsigned char v = bm.buffer[row * bm.pitch + col];
                if (v)
                    image.Blend(px, py, colour, v / 255.0f);
            }
    });
}

float FitTextSize(const std::string& utf8, bool bold, float width, float height, float maxSize) {
    // Ink grows nearly in proportion to the size, so one measurement at 100 pixels gives the
    // estimate: ink 250 wide that must fit 50 allows 100 * 50 / 250 = 20. Text without ink has
    // nothing to fit and gets maxSize.
    const TextBox box = MeasureText(utf8, 100, bold);
    if (box.Width() <= 0 || box.Height() <= 0)
        return maxSize;
    float size = std::min({maxSize, 100 * width / box.Width(), 100 * height / box.Height()});
    // Hinting changes the ink a little from size to size: step down until it fits.
    for (int i = 0; i < 40; ++i) {
        // Each step takes off 3 percent. The limit of 40 steps ends the loop at about 30 percent
        // of the estimate, even if the ink still does not fit.
        const TextBox b = MeasureText(utf8, size, bold);
        if (b.Width() <= width && b.Height() <= height)
            break;
        size *= 0.97f;
    }
    return size;
}

void DrawTextCentred(Image& image, const std::string& utf8, float pixelSize, bool bold, float left, float top,
                     float right, float bottom, Colour colour) {
    const TextBox box = MeasureText(utf8, pixelSize, bold);
    // Moves the pen so that the middle of the ink, not of the advance, meets the middle of the
    // rectangle. Ink from 2 to 42 in a rectangle from 0 to 100 gives x = 50 - 22 = 28, so the ink
    // runs from 30 to 70.
    const float x = (left + right) / 2 - (box.left + box.right) / 2;
    const float baseline = (top + bottom) / 2 - (box.top + box.bottom) / 2;
    DrawText(image, utf8, pixelSize, bold, x, baseline, colour);
}

void DrawTextCentredOutlined(Image& image, const std::string& utf8, float pixelSize, bool bold, float left,
                             float top, float right, float bottom, Colour colour, Colour outline,
                             float outlineWidth) {
    const TextBox box = MeasureText(utf8, pixelSize, bold);
    const float x = (left + right) / 2 - (box.left + box.right) / 2;
    const float baseline = (top + bottom) / 2 - (box.top + box.bottom) / 2;
    // The outline is the line drawn 16 times on a circle of radius outlineWidth, 22.5 degrees
    // apart. The text itself must come last to cover the middle.
    const int steps = 16;
    for (int i = 0; i < steps; ++i) {
        const float t = 2 * 3.14159265f * i / steps;
        DrawText(image, utf8, pixelSize, bold, x + outlineWidth * std::cos(t), baseline + outlineWidth * std::sin(t),
                 outline);
    }
    DrawText(image, utf8, pixelSize, bold, x, baseline, colour);
}

std::vector<std::string> WrapText(const std::string& utf8, float pixelSize, bool bold, float width) {
    std::vector<std::string> lines;
    std::string line, word;
    // Adds the finished word to the line, or starts a new line with it when the ink would pass
    // width. An empty line takes its word unmeasured, so a word wider than width stands alone and
    // is not split.
    const auto flushWord = [&] {
        if (word.empty())
            return;
        const std::string candidate = line.empty() ? word : line + " " + word;
        if (!line.empty() && MeasureText(candidate, pixelSize, bold).right > width) {
            lines.push_back(line);
            line = word;
        } else {
            line = candidate;
        }
        word.clear();
    };
    // Going byte by byte is enough, because the space byte never occurs inside a longer UTF-8
    // character. Repeated spaces meet an empty word and leave no gap.
    for (char c : utf8) {
        if (c == ' ')
            flushWord();
        else
            word += c;
    }
    // The last word has no space after it, so it is added here before the open line is stored.
    flushWord();
    if (!line.empty())
        lines.push_back(line);
    return lines;
}

bool HasEmoji(char32_t codePoint) {
    FT_Face face = ThreadFaces().Emoji();
    return face && FT_Get_Char_Index(face, codePoint) != 0;
}

Image EmojiPicture(char32_t codePoint) {
    Faces& faces = ThreadFaces();
    auto& cache = faces.EmojiCache();
    if (const auto found = cache.find(codePoint); found != cache.end())
        return found->second;
    FT_Face face = faces.Emoji();
    const Image picture = face ? EmojiGlyph(face, FT_Get_Char_Index(face, codePoint)) : Image();
    // Empty pictures are stored too, so an emoji the font lacks is looked up once per thread.
    cache.emplace(codePoint, picture);
    return picture;
}

Image EmojiSequencePicture(const std::u32string& sequence) {
    // Single code points go through the cache; longer sequences are shaped and rendered on each
    // call.
    if (sequence.size() == 1)
        return EmojiPicture(sequence[0]);
    Faces& faces = ThreadFaces();
    hb_font_t* font = faces.EmojiShaper();
    if (!font || sequence.empty())
        return Image();
    hb_buffer_t* buffer = hb_buffer_create();
    hb_buffer_add_utf32(buffer, reinterpret_cast<const std::uint32_t*>(sequence.data()),
                        static_cast<int>(sequence.size()), 0, -1);
    hb_buffer_guess_segment_properties(buffer);
    hb_shape(font, buffer, nullptr, 0);
    unsigned count = 0;
    const hb_glyph_info_t* glyphs = hb_buffer_get_glyph_infos(buffer, &count);
    // A sequence the font draws is one glyph; anything else would be its parts side by side.
    const FT_UInt index = count == 1 ? glyphs[0].codepoint : 0;
    // After shaping, the codepoint field holds a glyph index, not a character. It is copied out
    // above because the glyph array belongs to the buffer and goes with it.
    hb_buffer_destroy(buffer);
    return index ? EmojiGlyph(faces.Emoji(), index) : Image();
}

void DrawEmoji(Image& image, char32_t codePoint, float left, float top, float size, float opacity) {
    const Image picture = EmojiPicture(codePoint);
    if (picture.Width() == 0)
        return;
    // The longer side takes the full size and the other is centred: a 100 × 50 picture at size 40
    // is drawn 40 × 20, 10 pixels below top.
    const float aspect = static_cast<float>(picture.Width()) / picture.Height();
    const float w = aspect >= 1 ? size : size * aspect;
    const float h = aspect >= 1 ? size / aspect : size;
    DrawImage(image, picture, left + (size - w) / 2, top + (size - h) / 2, w, h, opacity);
}
