/*
 * Picks font faces through fontconfig, renders their glyphs with FreeType and sets text out in
 * whole pixels. A TFont is resolved to a face and its height to an em size; metrics are worked out
 * once for each face and em, and glyph pictures join that size's cache as text asks for them. The
 * public methods taking a font lock the mutex, whereas the Impl methods do not, so those must be
 * called with it held. Callers get copies of metrics and shared pointers to glyph pictures, never
 * references into the caches.
 */
#include "FontEngine.h"

#include "TFont.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SYNTHESIS_H
#include FT_TRUETYPE_TABLES_H
#include <fontconfig/fontconfig.h>

#include <strings.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <mutex>
#include <unordered_map>

namespace {

// Every font chosen must draw these: printable ASCII and the Polish letters.
constexpr char32_t kPolishLetters[] = U"ąćęłńóśźżĄĆĘŁŃÓŚŹŻ";

// Windows faces that the forms lay text out for, with a family of about their letter widths to
// take when the face itself is not installed: the system's usual sans-serif is a tenth wider
// than Tahoma, so text placed for Tahoma would run into what stands beside it.
struct WidthTwin {
    const char* name;
    const char* family;
};
constexpr WidthTwin kWidthTwins[] = {{"Tahoma", "DejaVu Sans Condensed"}};

// The em size of a font whose Height is 0: the default 8 points at 96 pixels per inch.
constexpr int kDefaultEmPixels = 11;
// Beyond this a glyph would take megabytes; larger requests draw at this size.
constexpr int kMaxEmPixels = 1024;
// The glyph caches start afresh when their pictures pass this many bytes.
constexpr std::size_t kGlyphCacheLimit = std::size_t{64} << 20;

// a / b rounded half away from zero, b > 0.
long RoundDiv(long long a, long long b) {
    // C++ division drops the fraction towards zero, so a negative value is rounded as its positive
    // twin: 7 / 2 gives 4 and -7 / 2 gives -4.
    return static_cast<long>(a >= 0 ? (a + b / 2) / b : -((-a + b / 2) / b));
}
// a / b rounded up, a >= 0, b > 0.
long CeilDiv(long long a, long long b) {
    // 9 / 4 becomes 12 / 4 = 3, while an exact 8 / 4 becomes 11 / 4 and stays 2.
    return static_cast<long>((a + b - 1) / b);
}

} // namespace

struct FontEngine::Impl {
    // What is known of one face at one em. Layout holds a reference to an entry while Glyph may
    // empty the caches, so that clearing drops the glyphs but must leave the entry itself in
    // place.
    struct SizeEntry {
        FontMetrics metrics;
        std::unordered_map<char32_t, std::shared_ptr<const GlyphImage>> glyphs;
    };

    // One opened font file with the styles to be made up for it. An FT_Face has a single current
    // size and a single glyph slot, so every user of a Face shares that state.
    struct Face {
        FT_Face face = nullptr;
        bool embolden = false;
        bool oblique = false;
        std::string family;
        std::string file;
        // Em last set by Select. EmPixels never gives 0, so the first Select always sets a size.
        int selectedEm = 0;
        std::unordered_map<int, SizeEntry> sizes;

        Face() = default;
        // A copy would pass the same FT_Face to FT_Done_Face twice.
        Face(const Face&) = delete;
        Face& operator=(const Face&) = delete;
        ~Face() {
            if (face)
                FT_Done_Face(face);
        }
    };

    explicit Impl(FcConfig* fontConfig) : config(fontConfig) {
        // Without the library Match finds no face, and the public methods then return empty
        // results instead of failing.
        if (FT_Init_FreeType(&library) != 0)
            library = nullptr;
    }
    ~Impl() {
        // Both maps share ownership of the faces, so both are emptied here. Left to the members'
        // own destruction, the faces would go after the library had been closed.
        resolved.clear();
        faces.clear(); // every FT_Face goes before its library
        if (library)
            FT_Done_FreeType(library);
        if (config)
            FcConfigDestroy(config);
    }

    Face* Resolve(const TFont& font);
    std::shared_ptr<Face> Match(const std::string& name, bool bold, bool italic);
    std::shared_ptr<Face> Load(FcPattern* font, bool bold, bool italic);
    int EmPixels(const Face& face, const TFont& font) const;
    SizeEntry& SizeFor(Face& face, int em);
    void Select(Face& face, int em);
    std::shared_ptr<const GlyphImage> Glyph(Face& face, SizeEntry& size, int em,
                                            char32_t character);

    std::mutex mutex;
    FT_Library library = nullptr;
    FcConfig* config = nullptr;
    // Loaded faces by file, index and synthesis; several names may share one.
    std::map<std::string, std::shared_ptr<Face>> faces;
    // Font name and style to face; null when nothing could be found.
    std::map<std::string, std::shared_ptr<Face>> resolved;
    // Total over all faces and sizes, compared with kGlyphCacheLimit.
    std::size_t glyphBytes = 0;
};

FontEngine::Impl::Face* FontEngine::Impl::Resolve(const TFont& font) {
    const bool bold = font.Style.Contains(fsBold);
    const bool italic = font.Style.Contains(fsItalic);
    std::string key = font.Name.str();
    // The zero byte parts the name from the two style letters, so no name can run into them: bold
    // Tahoma gives "Tahoma", the zero byte, "b-".
    key += '\0';
    key += bold ? 'b' : '-';
    key += italic ? 'i' : '-';
    const auto found = resolved.find(key);
    if (found != resolved.end())
        return found->second.get();
    std::shared_ptr<Face> face = Match(font.Name.str(), bold, italic);
    // Taken before the pointer is moved into the map. The raw pointer stays good because entries
    // of resolved are removed only when the engine goes.
    Face* result = face.get();
    // A null result is stored too, so a font that cannot be found is searched for only once.
    resolved.emplace(std::move(key), std::move(face));
    return result;
}

std::shared_ptr<FontEngine::Impl::Face> FontEngine::Impl::Match(const std::string& name, bool bold,
                                                                bool italic) {
    if (!config || !library)
        return nullptr;
    FcPattern* pattern = FcPatternCreate();
    FcCharSet* required = FcCharSetCreate();
    if (!pattern || !required) {
        if (pattern)
            FcPatternDestroy(pattern);
        if (required)
            FcCharSetDestroy(required);
        return nullptr;
    }
    for (char32_t c = 0x20; c < 0x7F; ++c)
        FcCharSetAddChar(required, c);
    for (const char32_t* c = kPolishLetters; *c; ++c)
        FcCharSetAddChar(required, *c);

    // The order of adding is the order of preference: the asked name, then its width twin, then
    // sans-serif.
    if (!name.empty())
        FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(name.c_str()));
    for (const WidthTwin& twin : kWidthTwins)
        if (strcasecmp(name.c_str(), twin.name) == 0)
            FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(twin.family));
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>("sans-serif"));
    FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    FcPatternAddCharSet(pattern, FC_CHARSET, required);
    // fontconfig expects both substitutions before a sort: first the configuration's rules, then
    // defaults for whatever is still unset.
    FcConfigSubstitute(config, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);

    std::shared_ptr<Face> face;
    FcResult result = FcResultNoMatch;
    // FcFalse keeps fonts that add no new characters to those before them. Trimming could drop a
    // face that alone has every required letter.
    FcFontSet* sorted = FcFontSort(config, pattern, FcFalse, nullptr, &result);
    if (sorted) {
        // The best-scoring scalable face with every required letter; failing that, the best
        // face that loads at all, so text still shows.
        for (int pass = 0; pass < 2 && !face; ++pass) {
            for (int i = 0; i < sorted->nfont && !face; ++i) {
                FcPattern* candidate = sorted->fonts[i];
                if (pass == 0) {
                    FcCharSet* has = nullptr;
                    // Starts as true, so a font that does not say is taken as scalable.
                    FcBool scalable = FcTrue;
                    if (FcPatternGetCharSet(candidate, FC_CHARSET, 0, &has) != FcResultMatch ||
                        !FcCharSetIsSubset(required, has))
                        continue;
                    if (FcPatternGetBool(candidate, FC_SCALABLE, 0, &scalable) == FcResultMatch &&
                        !scalable)
                        continue;
                }
                // Merges the request with the candidate, which lets settings of the configuration
                // such as emboldening reach Load. The result is a new pattern and has to be
                // destroyed.
                FcPattern* prepared = FcFontRenderPrepare(config, pattern, candidate);
                if (!prepared)
                    continue;
                face = Load(prepared, bold, italic);
                // Load has copied the file and family names into strings by now, so nothing points
                // into the pattern.
                FcPatternDestroy(prepared);
            }
        }
        FcFontSetDestroy(sorted);
    }
    FcCharSetDestroy(required);
    FcPatternDestroy(pattern);
    return face;
}

std::shared_ptr<FontEngine::Impl::Face> FontEngine::Impl::Load(FcPattern* font, bool bold,
                                                               bool italic) {
    FcChar8* file = nullptr;
    if (FcPatternGetString(font, FC_FILE, 0, &file) != FcResultMatch || !file)
        return nullptr;
    int index = 0;
    FcPatternGetInteger(font, FC_INDEX, 0, &index);
    FcBool embolden = FcFalse;
    FcPatternGetBool(font, FC_EMBOLDEN, 0, &embolden);
    // A font that gives no weight or slant counts as regular and upright, so a bold or italic
    // request is made up for it.
    int weight = FC_WEIGHT_REGULAR, slant = FC_SLANT_ROMAN;
    FcPatternGetInteger(font, FC_WEIGHT, 0, &weight);
    FcPatternGetInteger(font, FC_SLANT, 0, &slant);
    // A style the face lacks is made up from it, whether or not the configuration says so.
    const bool synthBold = bold && (embolden || weight < FC_WEIGHT_DEMIBOLD);
    // Only an upright face is slanted; an oblique one already leans and would lean twice.
    const bool synthItalic = italic && slant == FC_SLANT_ROMAN;

    // The made-up styles are part of the key because they are stored in the Face. Regular and
    // made-up bold text from one file therefore use two Faces with separate glyph caches, while
    // two names leading to the same file and style share one.
    const std::string path = reinterpret_cast<const char*>(file);
    const std::string key =
        path + '\0' + std::to_string(index) + (synthBold ? "b" : "-") + (synthItalic ? "i" : "-");
    const auto found = faces.find(key);
    if (found != faces.end())
        return found->second;

    auto face = std::make_shared<Face>();
    if (FT_New_Face(library, path.c_str(), index, &face->face) != 0) {
        // Keeps the destructor from closing a face that was never opened. The failure is not put
        // into faces, so Match can go on to the next candidate.
        face->face = nullptr;
        return nullptr;
    }
    FT_Select_Charmap(face->face, FT_ENCODING_UNICODE);
    face->embolden = synthBold;
    face->oblique = synthItalic;
    face->file = path;
    FcChar8* family = nullptr;
    // The name from fontconfig comes first, the one inside the font file is the fallback.
    if (FcPatternGetString(font, FC_FAMILY, 0, &family) == FcResultMatch && family)
        face->family = reinterpret_cast<const char*>(family);
    else if (face->face->family_name)
        face->family = face->face->family_name;
    faces.emplace(key, face);
    return face;
}

int FontEngine::Impl::EmPixels(const Face& face, const TFont& font) const {
    // The sign picks the meaning: a negative height is the em size itself, a positive one the
    // height of the whole cell, and zero takes the default.
    const int height = font.Height();
    long em = kDefaultEmPixels;
    if (height < 0) {
        em = -static_cast<long>(height);
    } else if (height > 0) {
        // A cell height: the em is the part of it the face's ascent and descent leave.
        const FT_Face f = face.face;
        long cell = 0;
        if (FT_IS_SCALABLE(f)) {
            const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(f, FT_SFNT_OS2));
            // FreeType marks a missing OS/2 table with version 0xFFFF. In that case, or when the
            // Windows values add up to nothing, the face's own ascender and descender serve.
            if (os2 && os2->version != 0xFFFF)
                cell = static_cast<long>(os2->usWinAscent) + os2->usWinDescent;
            if (cell <= 0)
                cell = f->ascender - f->descender;
        }
        // For a height of 24, 2048 units per em and a cell of 2400 units, 24 * 2048 / 2400 =
        // 20.48, so the em is 20. Without a usable cell the height itself is the em.
        em = cell > 0 ? RoundDiv(static_cast<long long>(height) * f->units_per_EM, cell) : height;
    }
    // The lower bound keeps the em from becoming 0, which selectedEm uses for "none yet"; a height
    // of -5000 draws at 1024.
    return static_cast<int>(std::clamp<long>(em, 1, kMaxEmPixels));
}

void FontEngine::Impl::Select(Face& face, int em) {
    if (face.selectedEm == em)
        return;
    FT_Face f = face.face;
    if (FT_IS_SCALABLE(f)) {
        FT_Set_Pixel_Sizes(f, 0, static_cast<FT_UInt>(em));
    } else if (f->num_fixed_sizes > 0) {
        // A bitmap-only face: the strike nearest in height.
        int best = 0;
        // The strict comparison keeps the earlier of two equally near strikes. For em 15 and
        // strikes of 12, 16 and 18 the one of 16 is taken.
        for (int i = 1; i < f->num_fixed_sizes; ++i)
            if (std::abs(f->available_sizes[i].height - em) <
                std::abs(f->available_sizes[best].height - em))
                best = i;
        FT_Select_Size(f, best);
    }
    // Records the em asked for, even when a bitmap face could only give its nearest strike, so the
    // same request is not selected again.
    face.selectedEm = em;
}

FontEngine::Impl::SizeEntry& FontEngine::Impl::SizeFor(Face& face, int em) {
    const auto found = face.sizes.find(em);
    if (found != face.sizes.end())
        return found->second;

    FontMetrics m;
    m.emPixels = em;
    const FT_Face f = face.face;
    if (FT_IS_SCALABLE(f) && f->units_per_EM > 0) {
        const long long upem = f->units_per_EM;
        const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(f, FT_SFNT_OS2));
        const bool haveOs2 = os2 && os2->version != 0xFFFF;
        // FreeType counts the descender downwards as negative, while the Windows descent is
        // positive; the sign is turned so that both mean a depth below the baseline.
        long long ascender = f->ascender, descender = -static_cast<long long>(f->descender);
        if (haveOs2 && os2->usWinAscent + os2->usWinDescent > 0) {
            // The cell the window system gives the face: its Windows ascent and descent.
            ascender = os2->usWinAscent;
            descender = os2->usWinDescent;
        }
        // Rounded up so the cell does not lose a partly covered row: 1900 units at em 16 with 2048
        // units per em are 14.84 pixels, giving 15.
        m.ascent = static_cast<int>(CeilDiv(std::max(0LL, ascender) * em, upem));
        m.descent = static_cast<int>(CeilDiv(std::max(0LL, descender) * em, upem));
        m.underlineThickness = std::max(
            1,
            static_cast<int>(RoundDiv(static_cast<long long>(f->underline_thickness) * em, upem)));
        // FreeType gives the centre of the underline; keep it inside the cell.
        int offset =
            static_cast<int>(RoundDiv(-static_cast<long long>(f->underline_position) * em, upem)) -
            m.underlineThickness / 2;
        // The furthest the line can go down with its full thickness inside the descent. Descent 4
        // and thickness 1 allow offsets 1 to 3; with descent 1 only 0 is left, and the line
        // touches the baseline.
        const int lowest = std::max(0, m.descent - m.underlineThickness);
        m.underlineOffset = std::clamp(offset, std::min(1, lowest), lowest);
        if (haveOs2 && os2->yStrikeoutSize > 0) {
            m.strikeoutThickness =
                std::max(1, static_cast<int>(RoundDiv(os2->yStrikeoutSize * em, upem)));
            m.strikeoutOffset = static_cast<int>(RoundDiv(os2->yStrikeoutPosition * em, upem));
        } else {
            m.strikeoutThickness = m.underlineThickness;
            // Three tenths of the em above the baseline, so 6 pixels at em 20.
            m.strikeoutOffset = static_cast<int>(RoundDiv(em * 3LL, 10));
        }
        // The upper bound is raised to the thickness when the ascent is smaller, because
        // std::clamp requires its low bound not to exceed its high one.
        m.strikeoutOffset = std::clamp(m.strikeoutOffset, m.strikeoutThickness,
                                       std::max(m.strikeoutThickness, m.ascent));
    } else {
        // A bitmap face has metrics only for a selected strike, so the selection must come before
        // size->metrics is read.
        Select(face, em);
        const FT_Size_Metrics& sm = f->size->metrics;
        // FreeType gives these in 64ths of a pixel; adding 63 before the shift rounds up, so 672
        // (10.5 pixels) becomes 11.
        m.ascent = static_cast<int>((sm.ascender + 63) >> 6);
        m.descent = static_cast<int>((-sm.descender + 63) >> 6);
        m.underlineThickness = 1;
        m.underlineOffset = std::min(1, std::max(0, m.descent - 1));
        m.strikeoutThickness = 1;
        m.strikeoutOffset = std::max(1, m.ascent / 3);
    }
    // References to elements of an unordered_map survive later insertions, so the returned entry
    // stays valid when other sizes are added.
    SizeEntry& entry = face.sizes[em];
    entry.metrics = m;
    return entry;
}

std::shared_ptr<const GlyphImage> FontEngine::Impl::Glyph(Face& face, SizeEntry& size, int em,
                                                          char32_t character) {
    const auto found = size.glyphs.find(character);
    if (found != size.glyphs.end())
        return found->second;
    // Tested before the new picture is added, so the total may pass the limit by one picture
    // before the next uncached glyph empties everything.
    if (glyphBytes > kGlyphCacheLimit) {
        // Pictures still in a TextRun stay alive through their shared pointers.
        for (auto& [key, f] : faces)
            for (auto& [px, s] : f->sizes)
                s.glyphs.clear();
        glyphBytes = 0;
    }

    // Needed even though the caller has the size entry: the face may have been set to another em
    // since, or have had its metrics computed without any selection.
    Select(face, em);
    auto image = std::make_shared<GlyphImage>();
    FT_Face f = face.face;
    // A character the face lacks gives index 0, the font's own missing-glyph shape.
    const FT_UInt index = FT_Get_Char_Index(f, character);
    // When loading fails, the image stays as constructed and is still cached, so the attempt is
    // not repeated for each use.
    if (FT_Load_Glyph(f, index, FT_LOAD_TARGET_LIGHT) == 0) {
        FT_GlyphSlot slot = f->glyph;
        // Slanting and thickening work on the outline and so come before rendering. A glyph that
        // arrives as a bitmap keeps its shape.
        if (slot->format == FT_GLYPH_FORMAT_OUTLINE) {
            if (face.oblique)
                FT_GlyphSlot_Oblique(slot);
            if (face.embolden)
                FT_GlyphSlot_Embolden(slot);
        }
        const bool rendered = slot->format == FT_GLYPH_FORMAT_BITMAP ||
                              FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) == 0;
        // Read after emboldening, which widens the advance too. Rounded to the nearest pixel from
        // 64ths: 480 (7.5 pixels) gives 8.
        image->advance = static_cast<int>((slot->advance.x + 32) >> 6);
        const FT_Bitmap& bm = slot->bitmap;
        if (rendered && bm.buffer && bm.width > 0 && bm.rows > 0 &&
            (bm.pixel_mode == FT_PIXEL_MODE_GRAY || bm.pixel_mode == FT_PIXEL_MODE_MONO)) {
            image->width = static_cast<int>(bm.width);
            image->rows = static_cast<int>(bm.rows);
            image->left = slot->bitmap_left;
            image->top = slot->bitmap_top;
            image->coverage.resize(static_cast<std::size_t>(image->width) * image->rows);
            // At least two levels, so the division by levels - 1 below cannot be by zero.
            const int levels =
                bm.pixel_mode == FT_PIXEL_MODE_GRAY ? std::max<int>(bm.num_grays, 2) : 2;
            for (int y = 0; y < image->rows; ++y) {
                // Rows are stepped by pitch rather than width, since they may carry padding. The
                // pitch is signed, hence the signed arithmetic.
                const unsigned char* row = bm.buffer + static_cast<std::ptrdiff_t>(y) * bm.pitch;
                for (int x = 0; x < image->width; ++x) {
                    // Monochrome rows hold eight pixels a byte, leftmost in the highest bit: x =
                    // 10 reads byte 1 shifted right by 5. Grey values are stretched to 0..255,
                    // unless they already have 256 levels.
                    int value;
                    if (bm.pixel_mode == FT_PIXEL_MODE_MONO)
                        value = (row[x >> 3] >> (7 - (x & 7))) & 1 ? 255 : 0;
                    else
                        value = levels == 256 ? row[x] : row[x] * 255 / (levels - 1);
                    image->coverage[static_cast<std::size_t>(y) * image->width + x] =
                        static_cast<std::uint8_t>(value);
                }
            }
        }
    }
    // The structure's own size is added so that glyphs without a picture, such as a space, count
    // as well.
    glyphBytes += image->coverage.size() + sizeof(GlyphImage);
    size.glyphs.emplace(character, image);
    return image;
}

FontEngine& FontEngine::Instance() {
    static FontEngine engine;
    return engine;
}

FontEngine::FontEngine() : impl_(std::make_unique<Impl>(FcInitLoadConfigAndFonts())) {}

// Starts from an empty configuration, so only fonts in the given directories can be found, not
// those installed on the system.
FontEngine::FontEngine(const std::vector<std::string>& fontDirectories)
    : impl_(std::make_unique<Impl>(FcConfigCreate())) {
    if (!impl_->config)
        return;
    for (const std::string& directory : fontDirectories)
        FcConfigAppFontAddDir(impl_->config, reinterpret_cast<const FcChar8*>(directory.c_str()));
}

// Defined here because unique_ptr needs the complete Impl to delete it.
FontEngine::~FontEngine() = default;

FontEngine::FaceInfo FontEngine::Describe(const TFont& font) {
    std::lock_guard lock(impl_->mutex);
    FaceInfo info;
    if (const Impl::Face* face = impl_->Resolve(font)) {
        info.found = true;
        info.family = face->family;
        info.file = face->file;
        info.syntheticBold = face->embolden;
        info.syntheticItalic = face->oblique;
    }
    return info;
}

bool FontEngine::HasGlyph(const TFont& font, char32_t character) {
    std::lock_guard lock(impl_->mutex);
    const Impl::Face* face = impl_->Resolve(font);
    // Asks only the face chosen for the font. Layout does not turn to another face for a missing
    // character either, so the answer matches what would be drawn.
    return face && FT_Get_Char_Index(face->face, character) != 0;
}

FontMetrics FontEngine::Metrics(const TFont& font) {
    std::lock_guard lock(impl_->mutex);
    Impl::Face* face = impl_->Resolve(font);
    if (!face)
        return {};
    // Copied out while the lock is still held.
    return impl_->SizeFor(*face, impl_->EmPixels(*face, font)).metrics;
}

TextRun FontEngine::Layout(const TFont& font, const AnsiString& text) {
    std::lock_guard lock(impl_->mutex);
    TextRun run;
    Impl::Face* face = impl_->Resolve(font);
    if (!face)
        return run;
    const int em = impl_->EmPixels(*face, font);
    Impl::SizeEntry& size = impl_->SizeFor(*face, em);
    run.metrics = size.metrics;
    int pen = 0;
    for (const char32_t character : text.Chars()) {
        // Control characters, line breaks and tabs among them, get no glyph and no width; the text
        // stays on one line.
        if (character < 0x20 || character == 0x7F)
            continue;
        std::shared_ptr<const GlyphImage> image = impl_->Glyph(*face, size, em, character);
        // Read before the image is moved into the run, after which the local pointer is empty.
        const int advance = image->advance;
        // Each glyph is stored with the pen position before its own advance: advances of 7, 8 and
        // 5 put the glyphs at 0, 7 and 15 and make the run 20 wide.
        run.glyphs.push_back({pen, std::move(image)});
        pen += advance;
    }
    run.width = pen;
    return run;
}
