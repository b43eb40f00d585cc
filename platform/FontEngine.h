#pragma once

#include "AnsiString.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class TFont;

// Vertical measures of a face at one pixel size, in whole pixels. Offsets count from the
// baseline: the row just below it is underline offset 0, the row just above it is strikeout
// offset 1.
struct FontMetrics {
    int ascent = 0;          // rows of the cell above the baseline
    int descent = 0;         // rows of the cell below the baseline
    int emPixels = 0;        // the size the glyphs were drawn at
    int underlineOffset = 0; // first underline row, counted below the baseline
    int underlineThickness = 0;
    int strikeoutOffset = 0; // top strikeout row, counted above the baseline
    int strikeoutThickness = 0;

    int Height() const { return ascent + descent; }
};

// One anti-aliased glyph: coverage 0 (none) to 255 (full), rows top to bottom.
struct GlyphImage {
    int width = 0;
    int rows = 0;
    int left = 0;                       // columns from the pen position to the first column
    int top = 0;                        // rows from the baseline up to the first row
    int advance = 0;                    // pen movement in pixels
    std::vector<std::uint8_t> coverage; // rows × width

    std::uint8_t At(int x, int y) const {
        return coverage[static_cast<std::size_t>(y) * width + x];
    }
};

// One line of text laid out at pen positions from 0; glyphs stay valid however the engine's
// caches change.
struct TextRun {
    struct Placed {
        int x = 0; // pen position of the glyph
        std::shared_ptr<const GlyphImage> image;
    };

    FontMetrics metrics;
    int width = 0; // sum of the advances
    std::vector<Placed> glyphs;
};

// Finds fonts (through fontconfig) and draws their glyphs (through FreeType).
//
// Any font name (the Windows names the program uses, such as "Tahoma" or "MS Sans Serif",
// and names nobody has installed) resolves to the best installed scalable face, the name
// first, then a family of its letter widths for a Windows face whose text the forms place
// ("DejaVu Sans Condensed" for "Tahoma"), then the system's sans-serif, that has every Polish
// letter; fsBold and fsItalic
// choose the weight and slant, made up from the regular face when no real one exists.
// Resolutions, faces, sizes and glyphs are cached, so drawing the same text again costs
// lookups only. When no font can be found at all, every answer is empty: no glyphs, zero
// metrics. All members are safe to call from several threads (one lock).
class FontEngine {
public:
    // The engine of the system's font configuration, made on first use.
    static FontEngine& Instance();

    // Uses the system's font configuration.
    FontEngine();
    // Knows only the fonts in these directories (none at all for an empty list).
    explicit FontEngine(const std::vector<std::string>& fontDirectories);
    ~FontEngine();
    FontEngine(const FontEngine&) = delete;
    FontEngine& operator=(const FontEngine&) = delete;

    struct FaceInfo {
        bool found = false;
        std::string family;
        std::string file;
        bool syntheticBold = false;
        bool syntheticItalic = false;
    };
    // Which face the font resolves to.
    FaceInfo Describe(const TFont& font);
    // True when the resolved face has a glyph of its own for the code point.
    bool HasGlyph(const TFont& font, char32_t character);
    FontMetrics Metrics(const TFont& font);
    // The text's glyphs with their pen positions. Control characters (below U+0020, and
    // U+007F) take no room and draw nothing; characters the face lacks show its
    // missing-glyph shape.
    TextRun Layout(const TFont& font, const AnsiString& text);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};
