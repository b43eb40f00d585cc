/*
 * Turns a source name and an item into one cropped, scaled picture. Picture sends "numeral" to the
 * text drawing, "noto" to the emoji font and the other names to an SVG file found by FileOf, then
 * cuts the result to its ink and fits the longer side to the size asked for. An unknown name, a
 * missing drawing or an empty one ends in a std::runtime_error. The folders live in one unguarded
 * global, so UseBuildSources or SetCurrent has to run before threads start to draw; after that the
 * drawing code only reads it.
 */
#include "PictureSources.h"

#include "Text.h"

#include <cairo.h>
#include <librsvg/rsvg.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <stdexcept>

namespace {

PictureSources current;

// Splits the item at each '-' and reads every part as hex, so "1f1f5-1f1f1" gives two code points.
// The loop also runs when `at` equals the length: an empty item or a trailing '-' yields an empty
// part and is refused, not silently dropped.
std::u32string CodePoints(const std::string& item) {
    std::u32string points;
    std::size_t at = 0;
    while (at <= item.size()) {
        // find gives npos for the last part, the largest value there is; the minimum turns it into
        // the end of the string.
        const std::size_t dash = std::min(item.find('-', at), item.size());
        const std::string hex = item.substr(at, dash - at);
        std::size_t used = 0;
        unsigned long value = 0;
        try {
            value = std::stoul(hex, &used, 16);
        } catch (const std::exception&) {
            // stoul throws on text without digits and on numbers too large for it. Both are folded
            // into the check below, so that the caller sees one message naming the whole item.
            used = 0;
        }
        // stoul stops quietly at the first character that is not hex: "1fg" gives 0x1f with `used`
        // 2 of 3, which only this comparison catches. 0x10FFFF is the last Unicode code point.
        if (hex.empty() || used != hex.size() || value > 0x10FFFF)
            throw std::runtime_error("noto:" + item + ": not hex code points joined by '-'");
        points += static_cast<char32_t>(value);
        at = dash + 1;
    }
    return points;
}

// The largest side of a picture scaled to `size`, keeping its proportions.
Image Fitted(const Image& picture, int size) {
    // An empty picture has no side to divide by, so it is handed back as it is.
    if (picture.Width() == 0)
        return picture;
    const float scale = static_cast<float>(size) / std::max(picture.Width(), picture.Height());
    // A very thin picture would round to nothing: 400 × 1 fitted to 100 has a scale of 0.25 and a
    // height of 0, which is raised to 1.
    const int w = std::max(1, static_cast<int>(std::lround(picture.Width() * scale)));
    const int h = std::max(1, static_cast<int>(std::lround(picture.Height() * scale)));
    return Resized(picture, w, h);
}

// Draws on a canvas of twice the size so that Fitted has spare pixels to work from after the crop.
// The outline is a fraction of the font size, which keeps its look the same for short and long
// texts.
Image NumeralPicture(const std::string& text, int size) {
    const int canvas = size * 2;
    Image image(canvas, canvas);
    const float fit = FitTextSize(text, true, canvas * 0.95f, canvas * 0.95f, canvas * 0.95f);
    DrawTextCentredOutlined(image, text, fit, true, 0, 0, canvas, canvas, Hex(0x2E7D32), Hex(0xFFFFFF),
                            fit / 22);
    return CroppedToInk(image);
}

} // namespace

// Overwrites the object that Current() returns by reference, without a lock. A call during drawing
// would change the folder strings while another thread reads them.
void PictureSources::SetCurrent(const PictureSources& sources) { current = sources; }

void PictureSources::UseBuildSources() {
    SetFontFiles({TRELVISTANO_TEXT_FONT, TRELVISTANO_BOLD_FONT, TRELVISTANO_EMOJI_FONT});
    PictureSources sources;
    sources.openmoji = TRELVISTANO_OPENMOJI_DIR;
    sources.twemoji = TRELVISTANO_TWEMOJI_DIR;
    sources.clipart = TRELVISTANO_CLIPART_DIR;
    sources.drawings = TRELVISTANO_DRAWINGS_DIR;
    SetCurrent(sources);
}
const PictureSources& PictureSources::Current() { return current; }

// A name added here also needs a branch in FileOf or in Picture. Without one its file name stays
// empty, and Picture reports every item of it as a missing drawing.
bool PictureSources::Known(const std::string& source) {
    return source == "noto" || source == "openmoji" || source == "twemoji" || source == "clip" ||
           source == "draw" || source == "numeral";
}

// Only joins strings; whether the file exists is checked in Picture. A "clip" item brings its own
// extension and may hold subfolders, so nothing is appended to it.
std::string PictureSources::FileOf(const std::string& source, const std::string& item) const {
    if (source == "openmoji")
        return openmoji + "/" + item + ".svg";
    if (source == "twemoji")
        return twemoji + "/" + item + ".svg";
    if (source == "clip")
        return clipart + "/" + item;
    if (source == "draw")
        return drawings + "/" + item + ".svg";
    return "";
}

Image PictureSources::Picture(const std::string& source, const std::string& item, int size) const {
    if (!Known(source))
        throw std::runtime_error("unknown picture source '" + source + "'");
    if (source == "numeral") {
        if (item.empty())
            throw std::runtime_error("numeral: without a text");
        return Fitted(NumeralPicture(item, size), size);
    }
    if (source == "noto") {
        // No size is passed for the glyph, so Fitted may have to enlarge it as well as shrink it.
        const Image glyph = EmojiSequencePicture(CodePoints(item));
        if (glyph.Width() == 0)
            throw std::runtime_error("noto:" + item + ": the emoji font (" + CurrentFontFiles().emoji +
                                     ") has no picture for it");
        return Fitted(CroppedToInk(glyph), size);
    }
    const std::string file = FileOf(source, item);
    // An empty item is refused by itself, as it would otherwise name a file called just ".svg" or
    // the clip-art folder.
    if (item.empty() || !std::filesystem::is_regular_file(file))
        throw std::runtime_error(source + ":" + item + ": no such drawing (" + file +
                                 "); scripts/install-deps.sh installs the picture sources");
    // Drawn larger than asked and cropped, so that the ink fills the size after the crop.
    Image drawing = CroppedToInk(RenderSvgFile(file, size * 2));
    if (drawing.Width() == 0)
        throw std::runtime_error(source + ":" + item + ": the drawing is empty");
    // For a size of 100 the drawing is made at 200: ink 150 long is shrunk by a third, and only
    // ink shorter than 100 is enlarged.
    return Fitted(drawing, size);
}

Image RenderSvgFile(const std::string& file, int size) {
    GError* error = nullptr;
    // The smart pointer releases the handle on every way out, the throws included. The cairo
    // objects below have no such owner and are destroyed by hand.
    std::unique_ptr<RsvgHandle, void (*)(gpointer)> handle(rsvg_handle_new_from_file(file.c_str(), &error),
                                                             g_object_unref);
    if (!handle) {
        // The message belongs to the GError, so it is copied into a string before the error is
        // freed.
        const std::string why = error ? error->message : "unreadable";
        if (error)
            g_error_free(error);
        throw std::runtime_error("cannot read the SVG " + file + ": " + why);
    }
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, size, size);
    cairo_t* cr = cairo_create(surface);
    const RsvgRectangle viewport{0, 0, static_cast<double>(size), static_cast<double>(size)};
    // GLib wants the error pointer to be null on entry. It still is, because a failed load has
    // already thrown above.
    const bool drawn = rsvg_handle_render_document(handle.get(), cr, &viewport, &error);
    cairo_destroy(cr);
    // cairo may hold back drawing; the flush makes the memory read below complete.
    cairo_surface_flush(surface);
    Image picture(size, size);
    if (drawn) {
        const unsigned char* data = cairo_image_surface_get_data(surface);
        // The length of a row in bytes is cairo's choice, so rows are stepped by it and not by
        // size * 4.
        const int stride = cairo_image_surface_get_stride(surface);
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x) {
                // One premultiplied 32-bit word a pixel: alpha, red, green, blue from the top byte.
                const std::uint32_t v = *reinterpret_cast<const std::uint32_t*>(data + y * stride + x * 4);
                picture.At(x, y) = {((v >> 16) & 0xFF) / 255.0f, ((v >> 8) & 0xFF) / 255.0f, (v & 0xFF) / 255.0f,
                                    (v >> 24) / 255.0f};
            }
    }
    // Released before the check for failure, so that the throw below leaks neither the surface nor
    // its pixels.
    cairo_surface_destroy(surface);
    if (!drawn) {
        const std::string why = error ? error->message : "cannot draw it";
        if (error)
            g_error_free(error);
        throw std::runtime_error("cannot draw the SVG " + file + ": " + why);
    }
    return picture;
}

// The limit of 0.03 drops an alpha of 7/255 (0.027) and keeps 8/255 (0.031), so a faint haze does
// not widen the box. A picture without ink comes back empty with width 0, which Picture and Fitted
// test for.
Image CroppedToInk(const Image& picture) {
    int left = picture.Width(), top = picture.Height(), right = -1, bottom = -1;
    for (int y = 0; y < picture.Height(); ++y)
        for (int x = 0; x < picture.Width(); ++x)
            if (picture.At(x, y).a > 0.03f) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    if (right < 0)
        return Image();
    // Both ends of the box are inclusive, hence the + 1: ink from column 3 to column 7 is 5 wide.
    Image cropped(right - left + 1, bottom - top + 1);
    for (int y = top; y <= bottom; ++y)
        for (int x = left; x <= right; ++x)
            cropped.At(x - left, y - top) = picture.At(x, y);
    return cropped;
}

// librsvg lays out the text of some drawings through fontconfig, which keeps a configuration
// it allocated until the process ends; the leak checker of the sanitizer builds is told so.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

// The SVG libraries (GLib, librsvg, gdk-pixbuf, cairo, pango, fontconfig) are not built for the thread
// checker, which cannot see their own locking: it is told to leave what they call alone. Each
// thread draws with handles of its own.
extern "C" const char* __tsan_default_suppressions() {
    // The runtime reads one entry a line and the compiler joins these literals, so a missing \n
    // would fuse two entries into one that matches neither.
    return "called_from_lib:libglib-2.0.so\ncalled_from_lib:libgobject-2.0.so\ncalled_from_lib:libgio-2.0.so\n"
           "called_from_lib:librsvg-2.so\ncalled_from_lib:libcairo.so\ncalled_from_lib:libpango-1.0.so\n"
           "called_from_lib:libpangocairo-1.0.so\ncalled_from_lib:libpangoft2-1.0.so\n"
           "called_from_lib:libfontconfig.so\ncalled_from_lib:libharfbuzz.so\ncalled_from_lib:libpixman-1.so\n"
           "called_from_lib:libgdk_pixbuf-2.0.so\n";
}
