/*
 * Turns the text of a picture recipe into terms and draws them into one image. Recipe::Parse cuts
 * the text at " + " and hands each piece to ParseTerm, which throws on the first thing it cannot
 * accept, so a parsed recipe holds one to three terms. Draw then renders each term into a square
 * of its own, crops it and fits it into its place. Places are fractions of a unit square, so one
 * layout serves each picture size.
 */
#include "Recipe.h"

#include "PictureSources.h"

#include <algorithm>
#include <cmath>
#include <sstream>
#include <stdexcept>

namespace {

std::string Trimmed(const std::string& text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string::npos)
        return "";
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// Peels the text from both ends: the modifier after '~' first, then the count before '*', and what
// remains is split at the colon. "3*openmoji:1F411 ~hue:120" gives hue 120, copies 3, source
// "openmoji" and item "1F411".
Recipe::Term ParseTerm(const std::string& whole, const std::string& recipe) {
    const auto fail = [&](const std::string& why) {
        throw std::invalid_argument("recipe '" + recipe + "': " + why);
    };
    std::string text = Trimmed(whole);
    Recipe::Term term;
    if (const auto tilde = text.find('~'); tilde != std::string::npos) {
        const std::string modifier = Trimmed(text.substr(tilde + 1));
        text = Trimmed(text.substr(0, tilde));
        if (modifier.rfind("hue:", 0) != 0)
            fail("unknown modifier '~" + modifier + "' (only ~hue:DEGREES)");
        try {
            std::size_t used = 0;
            // stof stops at the first character it cannot read, so the length it used is compared
            // with the whole number text: "120x" uses 3 of 4 characters and is refused. The throw
            // below lands in the same catch as stof's own errors, which gives them one message.
            term.hue = std::stof(modifier.substr(4), &used);
            if (used != modifier.size() - 4)
                throw std::invalid_argument(modifier);
        } catch (const std::exception&) {
            fail("'~" + modifier + "' needs a number of degrees");
        }
    }
    // A star counts only before the colon; a later one belongs to the item. Without a colon find
    // returns npos, so the count is still checked before the missing colon is reported.
    if (const auto star = text.find('*'); star != std::string::npos && star < text.find(':')) {
        const std::string count = Trimmed(text.substr(0, star));
        if (count.size() != 1 || count[0] < '2' || count[0] > '5')
            fail("a count of copies is 2 to 5, not '" + count + "'");
        term.copies = count[0] - '0';
        text = Trimmed(text.substr(star + 1));
    }
    const auto colon = text.find(':');
    if (colon == std::string::npos)
        fail("'" + text + "' is not source:item");
    term.source = text.substr(0, colon);
    term.item = text.substr(colon + 1);
    if (!PictureSources::Known(term.source))
        fail("unknown source '" + term.source + "' (noto, openmoji, twemoji, clip, draw, numeral)");
    if (term.item.empty() || term.item.find_first_of(" \t") != std::string::npos)
        fail("'" + text + "' needs one item without spaces");
    return term;
}

// Where the copies of a plural stand in a unit square: centre x, centre y and size.
struct Place {
    float x, y, size;
};
std::vector<Place> CopyPlaces(int copies) {
    switch (copies) {
    case 2: return {{0.30f, 0.36f, 0.56f}, {0.70f, 0.64f, 0.56f}};
    case 3: return {{0.27f, 0.30f, 0.50f}, {0.73f, 0.30f, 0.50f}, {0.50f, 0.72f, 0.50f}};
    case 4: return {{0.26f, 0.26f, 0.47f}, {0.74f, 0.26f, 0.47f}, {0.26f, 0.74f, 0.47f}, {0.74f, 0.74f, 0.47f}};
    // Five copies, like the five on a die; ParseTerm lets no larger count through.
    default:
        return {{0.23f, 0.23f, 0.42f}, {0.77f, 0.23f, 0.42f}, {0.50f, 0.50f, 0.42f}, {0.23f, 0.77f, 0.42f},
                {0.77f, 0.77f, 0.42f}};
    }
}

// Where the terms stand in a unit square: the first larger, towards the top left.
std::vector<Place> TermPlaces(std::size_t terms) {
    if (terms == 1)
        return {{0.5f, 0.5f, 1.0f}};
    if (terms == 2)
        return {{0.40f, 0.42f, 0.78f}, {0.76f, 0.74f, 0.46f}};
    // Three terms, the most Parse accepts. Draw indexes this list by term, so a higher limit there
    // needs more places here.
    return {{0.36f, 0.40f, 0.70f}, {0.80f, 0.26f, 0.38f}, {0.80f, 0.76f, 0.38f}};
}

// Scales by the longer side, so the proportions stay: a 200 × 100 picture in a box of 50 becomes
// 50 × 25 about the centre. The early return for an empty picture also avoids a division by zero.
void DrawFitted(Image& target, const Image& picture, float cx, float cy, float box) {
    if (picture.Width() == 0)
        return;
    const float scale = box / std::max(picture.Width(), picture.Height());
    const float w = picture.Width() * scale, h = picture.Height() * scale;
    DrawImage(target, picture, cx - w / 2, cy - h / 2, w, h);
}

// One term drawn into a square of side `size`.
Image TermPicture(const Recipe::Term& term, int size) {
    Image square(size, size);
    const std::vector<Place> places = term.copies > 1 ? CopyPlaces(term.copies) : std::vector<Place>{{0.5f, 0.5f, 1}};
    // The copies of one count share one size, so the picture is fetched and turned once, at the
    // size of the first place: two copies in a square of 100 ask for 56 pixels.
    const int drawn = std::max(8, static_cast<int>(std::lround(size * places[0].size)));
    Image picture = PictureSources::Current().Picture(term.source, term.item, drawn);
    if (term.hue != 0)
        picture = HueRotated(picture, term.hue);
    for (const Place& p : places)
        DrawFitted(square, picture, p.x * size, p.y * size, p.size * size);
    return square;
}

} // namespace

Recipe Recipe::Parse(const std::string& text) {
    Recipe recipe;
    std::size_t at = 0;
    while (true) {
        // The separator includes its spaces, so a bare '+' stays inside a term. The step of 3
        // below skips the whole separator.
        const std::size_t plus = text.find(" + ", at);
        recipe.terms_.push_back(ParseTerm(text.substr(at, plus == std::string::npos ? std::string::npos : plus - at), text));
        if (plus == std::string::npos)
            break;
        at = plus + 3;
    }
    if (recipe.terms_.size() > 3)
        throw std::invalid_argument("recipe '" + text + "': at most three drawings side by side");
    return recipe;
}

bool Recipe::IsNumeral() const {
    return std::all_of(terms_.begin(), terms_.end(), [](const Term& t) { return t.source == "numeral"; });
}

// A count of 1 and a hue of 0 are left out, as they are the defaults: "noto:1F98A  ~hue:120.0"
// comes back as "noto:1F98A ~hue:120".
std::string Recipe::Text() const {
    std::ostringstream out;
    for (std::size_t i = 0; i < terms_.size(); ++i) {
        const Term& t = terms_[i];
        if (i)
            out << " + ";
        if (t.copies > 1)
            out << t.copies << '*';
        out << t.source << ':' << t.item;
        if (t.hue != 0)
            out << " ~hue:" << t.hue;
    }
    return out.str();
}

Image Recipe::Draw(int w, int h) const {
    // The layout uses the largest centred square: for 300 × 200 the side is 200 and the terms are
    // moved 50 to the right.
    const int side = std::min(w, h);
    Image image(w, h);
    const std::vector<Place> places = TermPlaces(terms_.size());
    // Drawn in reverse so that the first (largest) drawing lies on top of its parts.
    for (std::size_t i = terms_.size(); i-- > 0;) {
        const Place& p = places[i];
        const int size = std::max(8, static_cast<int>(std::lround(side * p.size)));
        // DrawFitted scales what the crop leaves to the full size again, so the longer side of the
        // cropped term fills its place.
        const Image term = CroppedToInk(TermPicture(terms_[i], size));
        DrawFitted(image, term, (w - side) / 2.0f + p.x * side, (h - side) / 2.0f + p.y * side, size);
    }
    return image;
}

Image HueRotated(const Image& picture, float degrees) {
    // A rotation about the grey axis of RGB space: brightness stays, hue turns.
    const float a = degrees * 3.14159265f / 180, c = std::cos(a), s = std::sin(a);
    // Each row of the matrix sums to c + 3k = 1, which leaves greys unchanged. At 120 degrees c is
    // -0.5 and k and r are 0.5, so red moves wholly into green, green into blue and blue into red.
    const float k = (1 - c) / 3, r = std::sqrt(1.0f / 3) * s;
    const float m[3][3] = {{c + k, k - r, k + r}, {k + r, c + k, k - r}, {k - r, k + r, c + k}};
    Image out = picture;
    for (int y = 0; y < out.Height(); ++y)
        for (int x = 0; x < out.Width(); ++x) {
            Pixel& p = out.At(x, y);
            const float in[3] = {p.r, p.g, p.b};
            float rgb[3];
            // The matrix is linear, so it works on premultiplied values directly. The clamp to
            // alpha keeps the result a valid premultiplied pixel when a strong colour turns out of
            // range.
            for (int i = 0; i < 3; ++i)
                rgb[i] = std::clamp(m[i][0] * in[0] + m[i][1] * in[1] + m[i][2] * in[2], 0.0f, p.a);
            p = {rgb[0], rgb[1], rgb[2], p.a};
        }
    return out;
}
