/*
 * Draws the game's pictures in code: RenderPicture takes a PictureEntry, picks a drawing function
 * by its role and hands it the size wanted. The drawing functions work in design units times a
 * scale k taken from that size, and paint back to front, so later shapes cover earlier ones.
 * Shapes are functions of a point that Grown, Union, Subtract and Rotated combine before Draw
 * paints them. Pixels hold colour already multiplied by alpha, a rule that Flatten, RimLike and
 * PairBytes all rest on. An opaque picture is flattened onto white at the end, others keep their
 * alpha, and PairBytes turns either into bytes. The places of clouds and flowers come from fixed
 * seeds, scaled by k, so a scene has the same arrangement in different sizes.
 */
#include "Art.h"

#include "Recipe.h"
#include "Text.h"
#include "WordPictures.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <stdexcept>

namespace {

// The ink of letter tiles, of body text in the text pictures and of enabled but unchecked
// captions.
constexpr std::uint32_t kNavy = 0x1A237E;

Colour White(float alpha = 1) { return Hex(0xFFFFFF, alpha); }
Colour Black(float alpha = 1) { return Hex(0x000000, alpha); }

// A shape grown (positive) or shrunk (negative) by d pixels.
Shape Grown(Shape shape, float d) {
    // The result owns the moved-in shape, so it may outlive the argument. Taking d from the value
    // moves the edge outwards: a point with value 2 lies outside, but with d = 3 it gets -1 and
    // lies inside.
    return [shape = std::move(shape), d](float x, float y) { return shape(x, y) - d; };
}

// The shape filled, with an outline of width w inside its edge.
void FillOutlined(Image& image, const Shape& shape, const Paint& fill, Colour outline, float w) {
    // The outline colour goes under the whole shape, not just its rim, so a translucent fill is
    // tinted by it. The order matters: the fill, smaller by w on every side, has to come second to
    // leave the rim showing.
    Draw(image, shape, outline);
    Draw(image, Grown(shape, -w), fill);
}

// Puts an opaque colour under the picture and makes every pixel opaque. The alpha of the colour
// passed in is not looked at.
void Flatten(Image& image, Colour under) {
    for (int y = 0; y < image.Height(); ++y)
        for (int x = 0; x < image.Width(); ++x) {
            Pixel& p = image.At(x, y);
            const float keep = 1 - p.a;
            // The pixel's colour is already multiplied by its alpha, so just the colour beneath is
            // scaled. Half-transparent red (0.5, 0, 0, 0.5) over white becomes (1, 0.5, 0.5, 1);
            // multiplying by alpha here once more would darken soft edges.
            p = {p.r + under.r * keep, p.g + under.g * keep, p.b + under.b * keep, 1};
        }
}


// Soft colours for the cards, one per word by its stem.
Colour CardColour(const std::string& stem) {
    static const std::uint32_t palette[] = {0xFFE0B2, 0xC8E6C9, 0xBBDEFB, 0xF8BBD0, 0xFFF9C4,
                                            0xD1C4E9, 0xB2EBF2, 0xFFCCBC, 0xDCEDC8, 0xE1BEE7};
    // The colour depends on the stem alone, so a word's card, its partner and their enlargements
    // share one tint. Adding a colour to the palette changes the remainder and so recolours most
    // words.
    return Hex(palette[HashOf(stem) % (sizeof palette / sizeof palette[0])]);
}

// ---- backgrounds and screens ----------------------------------------------------------

void Clouds(Image& image, float k, std::uint32_t seed, int count, float maxY) {
    // Scatters count clouds, each of three overlapping circles, between y 60 and maxY in design
    // units. The numbers are drawn in a fixed order (x, y, size), so one more draw per cloud would
    // move all the clouds after the first.
    Random random(seed);
    for (int i = 0; i < count; ++i) {
        const float cx = random.Uniform(80, 1080) * k, cy = random.Uniform(60, maxY) * k;
        const float s = random.Uniform(0.7f, 1.3f) * k;
        for (const auto& [dx, dy, r] : {std::tuple{0.f, 0.f, 34.f}, {-36.f, 10.f, 24.f}, {38.f, 8.f, 26.f}}) {
            const float x = cx + dx * s, y = cy + dy * s, rr = r * s;
            // The last four arguments are the box around this circle, in pixels. The circles are
            // translucent, so where they overlap the cloud looks denser.
            Draw(image, Circle(x, y, rr), White(0.55f), x - rr, y - rr, x + rr, y + rr);
        }
    }
}

// Scatters count flowers between top and bottom, both in design units. As in Clouds, the order of
// the random draws fixes the arrangement.
void Flowers(Image& image, float k, std::uint32_t seed, int count, float top, float bottom) {
    static const std::uint32_t colours[] = {0xF48FB1, 0xFFF176, 0xCE93D8, 0x90CAF9, 0xFFAB91};
    Random random(seed);
    for (int i = 0; i < count; ++i) {
        const float cx = random.Uniform(20, 1120) * k, cy = random.Uniform(top, bottom) * k;
        const float r = random.Uniform(6, 11) * k;
        // The 5 is the number of colours above and has to change with it, or an added colour is
        // never picked.
        const Colour petal = Hex(colours[random.Next() % 5], 0.45f);
        for (int p = 0; p < 5; ++p) {
            // Five petals stand 72 degrees apart on a circle of radius r around the centre. With a
            // radius of 0.75 r neighbouring petals overlap, and the yellow middle drawn after them
            // covers the point where they meet.
            const float t = p * 2 * 3.14159265f / 5;
            const float px = cx + std::cos(t) * r, py = cy + std::sin(t) * r;
            Draw(image, Circle(px, py, r * 0.75f), petal, px - r, py - r, px + r, py + r);
        }
        Draw(image, Circle(cx, cy, r * 0.5f), Hex(0xFFD54F, 0.6f), cx - r, cy - r, cx + r, cy + r);
    }
}

// The right-hand panel of the game screen: the navigation buttons stand in it from design
// x 1170, the score is centred on (1223, 546).
void GamePanel(Image& image, float k) {
    // The height comes from the picture itself, so the panel keeps 20 units from the top and
    // bottom whatever the proportions, while its x range of 1150 to 1274 is fixed in a design 1280
    // wide.
    const float h = image.Height();
    const Shape panel = RoundedRect(1150 * k, 20 * k, 1274 * k, h - 20 * k, 26 * k);
    Draw(image, panel, White(0.5f), 1140 * k, 0, image.Width(), h);
    Draw(image, Ring(panel, Grown(panel, -3 * k)), White(0.85f), 1140 * k, 0, image.Width(), h);
    const float cx = 1223 * k, cy = 546 * k, r = 48 * k;
    Draw(image, Circle(cx, cy, r), White(0.75f), cx - r, cy - r, cx + r, cy + r);
    // The gold ring lies inside the disc's edge, 4 units wide. The disc spans x 1175 to 1271,
    // which keeps it within the panel.
    Draw(image, Ring(Circle(cx, cy, r), Circle(cx, cy, r - 4 * k)), Hex(0xFFB300), cx - r, cy - r, cx + r, cy + r);
}

// Numbers 1 and 2 choose the meadow and the seaside; any other number gives the garden. The scale
// follows the width alone, so hills and flowers placed by k do not move when the height changes,
// but the sky gradients, which use h, do.
Image Background(int n, int w, int h) {
    const float k = w / 1280.0f;
    Image image(w, h);
    if (n == 1) { // a meadow under the sky
        // The rectangle reaches 10 pixels past the picture on each side, so that its own edge
        // falls outside and the border pixels are fully covered. The other full-size gradients do
        // the same.
        Draw(image, RoundedRect(-10, -10, w + 10, h + 10, 0), VerticalGradient(Hex(0xBFE7FF), Hex(0xF3FBFF), 0, 0.6f * h));
        Draw(image, Circle(90 * k, 80 * k, 52 * k), Hex(0xFFF59D), 0, 0, 160 * k, 150 * k);
        Clouds(image, k, 11, 7, 300);
        // The hill is the top of a large ellipse centred below the design's foreground: centre
        // 1060 less half-height 380 puts its crest at 680, and the drawing box starts a little
        // above, at 660. Moving or raising a hill means moving that box too, or the crest is cut
        // off.
        Draw(image, Ellipse(320 * k, 1060 * k, 760 * k, 380 * k), Hex(0xC5E1A5), 0, 660 * k, w, h);
        Draw(image, Ellipse(1000 * k, 1120 * k, 820 * k, 400 * k), Hex(0xAED581), 0, 700 * k, w, h);
        Flowers(image, k, 12, 26, 760, 950);
    } else if (n == 2) { // the seaside
        Draw(image, RoundedRect(-10, -10, w + 10, h + 10, 0), VerticalGradient(Hex(0xE1F5FE), Hex(0x9AD8F5), 0, 0.75f * h));
        Clouds(image, k, 21, 5, 220);
        // The waves have their own generator, and the shells below another, so changing the number
        // of waves leaves the shells where they are.
        Random random(22);
        for (int i = 0; i < 22; ++i) {
            const float x = random.Uniform(30, 1080) * k, y = random.Uniform(330, 720) * k, l = random.Uniform(40, 90) * k;
            Draw(image, Capsule(x, y, x + l, y, 3 * k), White(0.45f), x - 5 * k, y - 5 * k, x + l + 5 * k, y + 5 * k);
        }
        Draw(image, Ellipse(600 * k, 1120 * k, 1000 * k, 350 * k), Hex(0xFFE0B2), 0, 760 * k, w, h);
        Random shells(23);
        for (int i = 0; i < 14; ++i) {
            const float x = shells.Uniform(30, 1100) * k, y = shells.Uniform(850, 945) * k, r = shells.Uniform(4, 8) * k;
            Draw(image, Circle(x, y, r), Hex(0xFFCCBC, 0.8f), x - r, y - r, x + r, y + r);
        }
    } else { // a garden in warm light
        Draw(image, RoundedRect(-10, -10, w + 10, h + 10, 0), VerticalGradient(Hex(0xFFF8E1), Hex(0xFFE0B2), 0, h));
        Flowers(image, k, 31, 40, 40, 760);
        Draw(image, Ellipse(640 * k, 1150 * k, 1100 * k, 330 * k), Hex(0xDCEDC8), 0, 800 * k, w, h);
        Flowers(image, k, 32, 20, 850, 950);
    }
    // Comes last, so that clouds, hills and flowers that reach into the panel's strip lie under
    // its translucent white.
    GamePanel(image, k);
    return image;
}

// The shared ground of the menu, options and about screens: a gradient and six clouds, which may
// lie anywhere down to design y 880. It covers the whole picture, so it has to be called before
// anything else is drawn.
void ScreenBase(Image& image, std::uint32_t top, std::uint32_t bottom, std::uint32_t seed) {
    const float k = image.Width() / 1280.0f;
    Draw(image, RoundedRect(-10, -10, image.Width() + 10, image.Height() + 10, 0),
         VerticalGradient(Hex(top), Hex(bottom), 0, image.Height()));
    Clouds(image, k, seed, 6, 880);
}

// Places a title by its left edge and baseline, although the drawing function it uses centres text
// in a box.
void Title(Image& image, const std::string& text, float size, float left, float baseline, std::uint32_t colour) {
    const TextBox box = MeasureText(text, size, true);
    const float top = baseline + box.top, bottom = baseline + box.bottom;
    // The box is exactly as large as the measured text, so centring in it puts the text back at
    // the chosen origin. For text measured from 3 to 203 and left = 60 the box runs from 63 to
    // 263. The outline grows with the letters: size 72 gets 4 pixels.
    DrawTextCentredOutlined(image, text, size, true, left + box.left, top, left + box.right, bottom, Hex(colour),
                            White(), size / 18);
}

Image MenuPicture(int w, int h) {
    const float k = w / 1280.0f;
    Image image(w, h);
    ScreenBase(image, 0xE3F2FD, 0xFFF3E0, 41);
    Title(image, "Trelvistano", 84 * k, 60 * k, 125 * k, 0x1565C0);
    DrawText(image, "ćwiczymy głoski", 34 * k, false, 66 * k, 168 * k, Hex(0x5D4037));
    // The light panel sits above the row of pictures: it ends at design y 795 and the row starts
    // at 830.
    const Shape panel = RoundedRect(270 * k, 165 * k, 1140 * k, 795 * k, 30 * k);
    Draw(image, panel, White(0.55f), 260 * k, 150 * k, 1150 * k, 805 * k);
    // The loop below runs to 8, the length of this list, and both have to change together. The
    // pictures stand 130 units apart, from x 70 for the first to 980 for the last.
    const char32_t parade[] = {0x1F438, 0x1F98A, 0x1F418, 0x1F697, 0x1F992, 0x1F41D, 0x1F349, 0x2B50};
    for (int i = 0; i < 8; ++i)
        DrawEmoji(image, parade[i], (70 + i * 130) * k, 830 * k, 96 * k);
    return image;
}

Image OptionsPicture(int w, int h) {
    const float k = w / 1280.0f;
    Image image(w, h);
    ScreenBase(image, 0xE8F5E9, 0xE3F2FD, 42);
    Title(image, "Opcje", 72 * k, 505 * k, 118 * k, 0x2E7D32);
    // The panel behind the controls, from "Skanowanie" to the right end of "Czas przejścia:".
    Draw(image, RoundedRect(490 * k, 140 * k, 1250 * k, 670 * k, 28 * k), White(0.55f), 480 * k, 130 * k, 1260 * k,
         680 * k);
    DrawEmoji(image, 0x1F579, 110 * k, 300 * k, 280 * k);
    return image;
}

Image AboutPicture(int w, int h) {
    const float k = w / 1280.0f;
    Image image(w, h);
    ScreenBase(image, 0xFFF8E1, 0xE1F5FE, 43);
    Title(image, "Trelvistano", 64 * k, 40 * k, 120 * k, 0x1565C0);
    DrawText(image, "gra do ćwiczenia głosek", 28 * k, false, 44 * k, 165 * k, Hex(0x5D4037));
    DrawEmoji(image, 0x1F438, 110 * k, 260 * k, 280 * k);
    DrawEmoji(image, 0x1F697, 90 * k, 600 * k, 140 * k);
    DrawEmoji(image, 0x2B50, 280 * k, 620 * k, 110 * k);
    return image;
}

// The design is 480 wide here, not 1280, so its numbers can't be compared with those of the
// screens.
Image ResultsPicture(int w, int h) {
    const float k = w / 480.0f;
    Image image(w, h);
    Draw(image, RoundedRect(-10, -10, w + 10, h + 10, 0), VerticalGradient(Hex(0xFFFDE7), Hex(0xFFE082), 0, h));
    const Shape border = RoundedRect(4 * k, 4 * k, w - 4 * k, h - 4 * k, 14 * k);
    // The rectangle less its own copy shrunk by 4 units leaves a band of that width along the
    // inside of the edge.
    Draw(image, Ring(border, Grown(border, -4 * k)), Hex(0xFFA000));
    // The box spans the full width, which centres the heading over the picture rather than over
    // the free space beside the emoji.
    DrawTextCentredOutlined(image, "Wyniki", 44 * k, true, 0, 18 * k, w, 80 * k, Hex(0xE65100), White(), 2.5f * k);
    DrawEmoji(image, 0x1F3C6, 355 * k, 120 * k, 95 * k);
    DrawEmoji(image, 0x2B50, 300 * k, 300 * k, 60 * k);
    DrawEmoji(image, 0x2B50, 390 * k, 320 * k, 48 * k);
    return image;
}

// Designed at a width of 700. Border and name line are measured from h, so they keep to the lower
// edge when a message is taller.
Image MessagePicture(int w, int h) {
    const float k = w / 700.0f;
    Image image(w, h);
    Draw(image, RoundedRect(-10, -10, w + 10, h + 10, 0), VerticalGradient(White(), Hex(0xE3F2FD), 0, h));
    const Shape border = RoundedRect(3 * k, 3 * k, w - 3 * k, h - 3 * k, 16 * k);
    Draw(image, Ring(border, Grown(border, -5 * k)), Hex(0x1E88E5));
    DrawEmoji(image, 0x1F4AC, 24 * k, 22 * k, 60 * k);
    DrawText(image, "Trelvistano", 22 * k, true, 28 * k, h - 28 * k, Hex(0x90A4AE));
    return image;
}

// ---- text pictures -------------------------------------------------------------------

const std::vector<std::string> kAboutText = {
    "#Trelvistano",
    "Trelvistano to gra dla dzieci, które uczą się mówić, czytać i liczyć. Pomaga ćwiczyć trzy "
    "szeregi głosek: szumiący (sz, ż, rz, cz, dż), syczący (s, z, c, dz) i ciszący (ś, ź, ć, dź).",
    "Dziecko kieruje małym pojazdem i najeżdża nim na obrazki, karty ze słowami, litery i cyfry. "
    "Każda odpowiedź jest od razu oceniona: gra chwali za dobrą odpowiedź, a po błędnej zachęca do "
    "kolejnej próby.",
    "W menu wybiera się liczbę ćwiczeń (5, 10 albo 15), poziom trudności (od I do IV) i szeregi "
    "głosek. W opcjach można włączyć skanowanie: gra sama podświetla kolejne obrazki, a dziecko "
    "wybiera je jednym albo dwoma przełącznikami.",
    "Gra jest pomyślana do wspólnej pracy dziecka z logopedą, nauczycielem albo rodzicem.",
    "Obrazki: Noto Color Emoji (SIL Open Font License 1.1), OpenMoji (CC BY-SA 4.0), Twemoji "
    "(CC BY 4.0) i Openclipart (domena publiczna). Litery: DejaVu Sans.",
};

// Each element is one paragraph, and a leading # makes it a heading. Neighbouring literals without
// a comma between them join into one paragraph, so a comma added or dropped splits or merges
// paragraphs.
const std::vector<std::string> kHowToPlayText = {
    "#Jak grać",
    "1. W menu wybierz, ile ćwiczeń chcesz zrobić, poziom i głoski. Naciśnij przycisk „start”.",
    "2. Posłuchaj polecenia. Kliknij obrazek w lewym dolnym rogu, aby usłyszeć je jeszcze raz; "
    "podwójne kliknięcie zaczyna ćwiczenie od nowa.",
    "3. Prowadź pojazd strzałkami na klawiaturze i najedź nim na właściwy obrazek, kartę albo literę.",
    "4. Prawy przycisk myszy pokazuje obrazek w powiększeniu i mówi jego nazwę.",
    "5. Zielona ramka oznacza dobrą odpowiedź, czerwona – błędną. Niebieska ramka to podpowiedź "
    "przycisku „pomoc”.",
    "6. „dalej” prowadzi do następnego ćwiczenia, „wstecz” wraca do poprzedniego, a „stop” kończy "
    "grę i pokazuje wyniki.",
    "7. Ze skanowaniem pomarańczowa ramka przechodzi po obrazkach: naciśnij przełącznik, gdy "
    "podświetli się właściwy.",
};

// Sets paragraphs one under another, with y as the lower end of what has been placed so far. It
// paints letters and no ground of its own. Lines are placed by y alone, without regard to h, so a
// longer text needs a taller picture.
Image TextPicture(const std::vector<std::string>& paragraphs, int w, int h) {
    const float k = w / 540.0f;
    Image image(w, h);
    float y = 20 * k;
    for (const std::string& paragraph : paragraphs) {
        const bool heading = !paragraph.empty() && paragraph[0] == '#';
        const std::string text = heading ? paragraph.substr(1) : paragraph;
        const float size = (heading ? 40 : 25) * k;
        const float lineHeight = size * 1.36f;
        // The width leaves a margin of 12 units on both sides. Wrapping and drawing have to get
        // the same size and the same bold flag, or lines would be broken for letters of another
        // width than those drawn.
        for (const std::string& line : WrapText(text, size, heading, w - 24 * k)) {
            y += lineHeight;
            // The baseline stands 0.3 of the size above the line's lower end, which leaves room
            // for tails. At w = 540 the heading has size 40 and line height 54.4, so y goes from
            // 20 to 74.4 and the baseline is 62.4.
            DrawText(image, line, size, heading, 12 * k, y - size * 0.3f, Hex(heading ? 0x0D47A1 : kNavy));
        }
        y += (heading ? 18 : 14) * k;
    }
    return image;
}

// ---- exercise pictures ---------------------------------------------------------------

Image StripPart(const std::string& part, int w, int h) {
    // The scale follows the height, since the parts share a height of 130 units while their widths
    // can differ.
    const float k = h / 130.0f;
    Image image(w, h);
    // A closed end stops 2 units inside the picture and shows its rounded corners. An open end
    // runs 60 units past it, which puts corners and outline out of sight, so that parts set side
    // by side join without a seam. For w = 200 and k = 1 "lewo" spans 2 to 260 and "srodek" -60 to
    // 260.
    const float left = part == "lewo" ? 2 * k : -60 * k;
    const float right = part == "prawo" ? w - 2 * k : w + 60 * k;
    const Shape body = RoundedRect(left, 4 * k, right, h - 3 * k, 16 * k);
    DrawShadow(image, Translated(body, 0, 2 * k), Black(0.3f), 4 * k);
    FillOutlined(image, body, VerticalGradient(Hex(0xDDB07A), Hex(0xB07A43), 0, h), Hex(0x8D5A2B), 2 * k);
    // The highlight is measured from the body's ends, so it too runs off the picture at an open
    // end and carries on in the next part.
    Draw(image, Capsule(left + 12 * k, 9 * k, right - 12 * k, 9 * k, 1.5f * k), Hex(0xF1D3A6, 0.8f));
    if (part == "srodek") {
        const Shape slot = RoundedRect(4 * k, 11 * k, w - 4 * k, h - 9 * k, 10 * k);
        Draw(image, slot, Hex(0x7A4A20, 0.6f));
        // The light floor is the slot shrunk by 2 units and moved down by 1.5. That leaves a dark
        // edge of 3.5 units at the top and 0.5 at the bottom, which makes the slot look sunken.
        Draw(image, Translated(Grown(slot, -2 * k), 0, 1.5f * k), VerticalGradient(Hex(0xEBCB98), Hex(0xF7E3C2), 0, h));
    }
    return image;
}

// The thought or listening cloud; the word card or model tile of an exercise stands in it, and
// the orange scan frame, drawn centred inside it, lies on its opaque body.
Image Instruction(const std::string& name, int w, int h) {
    const float k = w / 160.0f;
    Image image(w, h);
    Shape body = RoundedRect(5 * k, 5 * k, 155 * k, 141 * k, 30 * k);
    for (const auto& [x, y, r] : {std::tuple{45.f, 12.f, 14.f}, {80.f, 9.f, 15.f}, {115.f, 12.f, 14.f}})
        body = Union(body, Circle(x * k, y * k, r * k));
    // "mysl" gives the thought cloud; any other name gives the listening one.
    const bool thought = name == "mysl";
    DrawShadow(image, Translated(body, 0, 3 * k), Black(0.3f), 4 * k);
    // The bumps were joined to the body before this call, so the outline follows the common
    // silhouette instead of circling each bump.
    FillOutlined(image, body, Solid(Hex(thought ? 0xF3EEFF : 0xE8F8EC)), Hex(thought ? 0x7E57C2 : 0x43A047), 3.5f * k);
    DrawEmoji(image, thought ? 0x1F4A1 : 0x1F442, 120 * k, 104 * k, 32 * k);
    return image;
}

// Draws the car upright around the centre and turns every part by the same angle. One centre value
// serves both axes, so the image has to be square.
void VehicleShapes(Image& image, float degrees, float k) {
    const float c = image.Width() / 2.0f;
    // Every part but the shadow's offset goes through this turn about the centre; a part drawn
    // without it would stay upright while the car rotates.
    const auto turn = [&](Shape s) { return Rotated(std::move(s), degrees, c, c); };
    // The shadow is turned first and moved down afterwards, so it falls towards the bottom of the
    // picture in every pose. Turning after the move would swing it round with the car.
    DrawShadow(image, Translated(turn(RoundedRect(c - 15 * k, c - 23 * k, c + 15 * k, c + 23 * k, 9 * k)), 0, 1.5f * k),
               Black(0.35f), 3 * k);
    for (const float sx : {-1.f, 1.f})
        for (const float sy : {-1.f, 1.f}) {
            // The wheels are drawn before the body, which covers their inner part: they reach 17
            // units from the middle and the body 13, so 4 units of each stick out.
            const float x = c + sx * 14 * k, y = c + sy * 14 * k;
            Draw(image, turn(RoundedRect(x - 3 * k, y - 6 * k, x + 3 * k, y + 6 * k, 2 * k)), Hex(0x263238));
        }
    const Shape body = turn(RoundedRect(c - 13 * k, c - 23 * k, c + 13 * k, c + 23 * k, 9 * k));
    FillOutlined(image, body, Solid(Hex(0xE53935)), Hex(0x8E1B1B), 1.5f * k);
    Draw(image, turn(Capsule(c, c - 18 * k, c, c + 18 * k, 2.5f * k)), Hex(0xFFCDD2, 0.7f));
    // The front points to smaller y: the large window and, further down, the yellow lights lie on
    // that side, and the narrow rear window on the other.
    Draw(image, turn(Polygon({{c - 10 * k, c - 11 * k}, {c + 10 * k, c - 11 * k}, {c + 8 * k, c - 3 * k},
                              {c - 8 * k, c - 3 * k}})),
         Hex(0x4FC3F7));
    Draw(image, turn(Polygon({{c - 8 * k, c + 11 * k}, {c + 8 * k, c + 11 * k}, {c + 9 * k, c + 16 * k},
                              {c - 9 * k, c + 16 * k}})),
         Hex(0x81D4FA));
    for (const float sx : {-1.f, 1.f})
        Draw(image, turn(Circle(c + sx * 7.5f * k, c - 20.5f * k, 2.5f * k)), Hex(0xFFEB3B));
}

// Sixteen poses of 22.5 degrees make a full turn. The car's corners lie about 26 units from the
// centre and the square's edges 30, so no pose is cut off.
Image VehiclePose(int pose, int size) {
    Image image(size, size);
    // Pose 0 faces up, 4 left, 8 down, 12 right: a quarter turn counter-clockwise every 4.
    VehicleShapes(image, pose * 22.5f, size / 60.0f);
    return image;
}

// The weights add up to 1, so white gives 1 and black 0. For a pixel multiplied by its alpha the
// result is its brightness times that alpha, which RimLike counts on.
float Luminance(float r, float g, float b) { return 0.2126f * r + 0.7152f * g + 0.0722f * b; }

float Luminance(const Colour& c) { return Luminance(c.r, c.g, c.b); }

// How much of the picture's rim (its pixels at least half opaque next to ones less than half,
// where it meets the card) shows about as bright as the face it lies on: 0 to 1, 0 for a
// picture without a rim.
float RimLike(const Image& picture, float face) {
    int like = 0, rim = 0;
    for (int y = 0; y < picture.Height(); ++y)
        for (int x = 0; x < picture.Width(); ++x) {
            const Pixel& p = picture.At(x, y);
            if (p.a < 0.5f)
                continue;
            const auto alpha = [&](int px, int py) {
                // Beyond the picture counts as transparent, so a picture that fills its square to
                // the edge has a rim along the border.
                return px < 0 || py < 0 || px >= picture.Width() || py >= picture.Height() ? 0.0f : picture.At(px, py).a;
            };
            // If the least opaque of the four neighbours is still at least half opaque, the pixel
            // lies inside and is not part of the rim. Diagonal neighbours are not considered.
            if (std::min({alpha(x - 1, y), alpha(x + 1, y), alpha(x, y - 1), alpha(x, y + 1)}) >= 0.5f)
                continue;
            ++rim;
            // The pixel as it shows over the face.
            const float shown = Luminance(p.r, p.g, p.b) + face * (1 - p.a);
            // The comparison adds 1 or 0. On a face of brightness 0.9 an opaque white rim pixel
            // differs by 0.1 and counts as alike; on a face of 0.8 it does not.
            like += std::fabs(shown - face) < 0.12f;
        }
    return rim ? static_cast<float>(like) / rim : 0;
}

// The card's face: its soft colour, or, under a picture whose edge is mostly as bright as that
// (a white swan), a deep or a light one, whichever the picture stands out from best.
Colour CardFace(Colour soft, const Image& picture) {
    // Up to about a third of the rim may blend in before the soft colour is given up, so most of
    // the outline still stands out on a face that is kept.
    if (RimLike(picture, Luminance(soft)) < 0.35f)
        return soft;
    Colour best = soft;
    // Shares run from 0 to 1, so with a start of 2 the first candidate is always taken. The
    // comparison is strict, so on a tie the earlier one in the list stays: shares of 0.5, 0.2 and
    // 0.2 choose the second.
    float least = 2;
    for (const Colour face : {Mix(soft, Hex(0x37474F), 0.62f), Mix(soft, White(), 0.85f), Mix(soft, Hex(0x263238), 0.85f)}) {
        const float like = RimLike(picture, Luminance(face));
        if (like < least)
            least = like, best = face;
    }
    return best;
}

} // namespace

// Works out the centred square for a card's picture: the shorter side less the border on both
// sides and a margin. A plain card of 110 × 100 gives 100 - 6 - 6 = 88 at (11, 6), a partner card
// 100 - 10 - 8 = 82 at (14, 9). The size is rounded to whole pixels, so Card can make the picture
// at just the size it is placed in.
CardSquare WordCardSquare(bool partner, int w, int h) {
    const float k = w / 110.0f;
    const float size = std::round(std::min(w, h) - 2 * (partner ? 5 * k : 3 * k) - (partner ? 8 : 6) * k);
    return {(w - size) / 2, (h - size) / 2, size};
}

// Looks up the word's recipe, for the card or for its partner, and draws it at size × size pixels.
Image WordCardPicture(const std::string& stem, bool partner, int size) {
    const WordPicture art = PictureOfWord(stem);
    const std::string& recipe = partner ? art.partner : art.card;
    try {
        return Recipe::Parse(recipe).Draw(size, size);
    } catch (const std::exception& error) {
        // The error is thrown again with the stem and the kind of card, so that a bad recipe can
        // be found in the table. The lookup of the word stands outside the try block, and an error
        // from it passes on unchanged.
        throw std::runtime_error("the " + std::string(partner ? "partner " : "") + "card of '" + stem +
                                 "' (data/pictures/word-art.tsv): " + error.what());
    }
}

namespace {

// The card size whose picture decides the face of every size of the card: the large design's.
constexpr int kFaceCardWidth = 110, kFaceCardHeight = 100;

// A word card: the picture on a soft face. The partner card, another picture of the same
// word, has a cream face in a coloured frame.
Image Card(const std::string& stem, bool partner, int w, int h) {
    // Scaled by width alone; border, radius and margin depend on whether this is the partner card.
    const float k = w / 110.0f;
    const Colour tint = CardColour(stem);
    const float border = partner ? 5 * k : 3 * k;
    const CardSquare square = WordCardSquare(partner, w, h);
    const float size = square.size;
    const Image picture = WordCardPicture(stem, partner, static_cast<int>(std::lround(size)));
    Image image(w, h);
    const Colour soft = partner ? Hex(0xFFFDF7) : Mix(tint, White(), 0.5f);
    // The face is chosen from the picture at one size, so that the card has the same face in
    // every size it is made in: a picture's rim differs a little from size to size.
    const int faceSize = static_cast<int>(std::lround(WordCardSquare(partner, kFaceCardWidth, kFaceCardHeight).size));
    // At a width of 110 and height of 100 the picture just made is used again. For other sizes it
    // is drawn a second time at 88 pixels, or 82 for a partner card, purely to choose the face;
    // the second picture is then dropped.
    const Colour face =
        CardFace(soft, faceSize == static_cast<int>(std::lround(size)) ? picture : WordCardPicture(stem, partner, faceSize));
    // The whole picture is filled with the frame colour and the face laid on top, so the frame is
    // what the face leaves free, rounded inner corners included.
    image.Fill(partner ? tint : Mix(tint, Black(), 0.18f));
    Draw(image, RoundedRect(border, border, w - border, h - border, (partner ? 10 : 12) * k), face);
    DrawImage(image, picture, square.left, square.top, size, size);
    return image;
}

// Fits a digit into the picture with 3 units to spare on each side, which leaves room for the
// outline of 2.5.
Image ScoreDigit(const std::string& digit, int w, int h) {
    const float k = w / 40.0f;
    Image image(w, h);
    const float size = FitTextSize(digit, true, w - 6 * k, h - 6 * k, h * 0.9f);
    DrawTextCentredOutlined(image, digit, size, true, 0, 0, w, h, Hex(0xFFD54F), Hex(0x4E342E), 2.5f * k);
    return image;
}

// Decides a tile's colours and how its text is sized: letters by their own width on a common
// baseline, the other kinds by the largest size that suits the whole kind.
enum class TileKind { Letter, Digit, NumberWord, Sign, Question };

// Tells the kind from the name without its "_red" ending; Tile has to strip that first, or
// "d5_red" would pass for a letter. A name that matches nothing counts as a letter, so a misspelt
// sign gets a letter's look and no error.
TileKind KindOfTile(const std::string& plain) {
    if (plain == "niewiadoma")
        return TileKind::Question;
    // "d5" is a digit, while "dz" is as long but fails on its second character and goes on to be a
    // letter.
    if (plain.size() == 2 && plain[0] == 'd' && plain[1] >= '0' && plain[1] <= '9')
        return TileKind::Digit;
    for (int code = 40; code <= 49; ++code)
        if (CodeName(code).str() == plain)
            return TileKind::NumberWord;
    for (const char* sign : {"rowny", "plus", "minus", "wiekszy", "mniejszy"})
        if (plain == sign)
            return TileKind::Sign;
    return TileKind::Letter;
}

// The tile names of one kind but letters: the ten number words, the ten digits, the five
// signs, or the question tile.
std::vector<std::string> TilesOfKind(TileKind kind) {
    // The names here have to stay the same as those KindOfTile recognises. A name missing here is
    // left out when the common text size is chosen, and could then be set larger than it fits. For
    // letters the list is empty.
    std::vector<std::string> names;
    if (kind == TileKind::NumberWord)
        for (int code = 40; code <= 49; ++code)
            names.push_back(CodeName(code).str());
    if (kind == TileKind::Digit)
        for (char digit = '0'; digit <= '9'; ++digit)
            names.push_back(std::string("d") + digit);
    if (kind == TileKind::Sign)
        names = {"rowny", "plus", "minus", "wiekszy", "mniejszy"};
    if (kind == TileKind::Question)
        names = {"niewiadoma"};
    return names;
}

Image Tile(const std::string& name, int w, int h) {
    const float k = w / 110.0f;
    // The length test keeps the start position from going below zero and asks for at least one
    // character before the ending: "sz_red" is red with the plain name "sz".
    const bool red = name.size() > 4 && name.compare(name.size() - 4, 4, "_red") == 0;
    const std::string plain = red ? name.substr(0, name.size() - 4) : name;
    const TileKind kind = KindOfTile(plain);
    struct Style {
        std::uint32_t background, border, ink;
    };
    static const std::map<TileKind, Style> styles = {
        {TileKind::Letter, {0xFFFDF5, 0x9FA8DA, kNavy}},     {TileKind::Digit, {0xF1F8E9, 0x81C784, 0x2E7D32}},
        {TileKind::NumberWord, {0xF3E5F5, 0xCE93D8, 0x6A1B9A}}, {TileKind::Sign, {0xECEFF1, 0x90A4AE, 0x263238}},
        {TileKind::Question, {0xFFF59D, 0xFFB300, 0xE65100}},
    };
    // Throws if the kind has no row, so a new kind needs one in the table above.
    const Style style = styles.at(kind);
    Image image(w, h);
    // Border colour first, face over it with 3 units left free all round. A red tile changes
    // border and ink but keeps the background of its kind.
    image.Fill(Hex(red ? 0xEF9A9A : style.border));
    Draw(image, RoundedRect(3 * k, 3 * k, w - 3 * k, h - 3 * k, 10 * k), Hex(style.background));
    const Colour ink = Hex(red ? 0xD32F2F : style.ink);
    // The text is asked for by the full name, ending included, while the loop over the kind
    // further down asks by plain names.
    const std::string text = TileText(name);
    if (kind == TileKind::Letter) {
        // One size and one baseline for all letters, so that a word spelled in tiles reads evenly.
        const float size = std::min(64 * k, FitTextSize(text, true, w - 18 * k, h - 20 * k, 64 * k));
        // The sample holds tall letters and ones with tails or marks below, so its box covers the
        // usual height of text. Centring that box, not the tile's own, puts "a" and "p" on the
        // same line; the text's own box serves just for centring it sideways.
        const TextBox reference = MeasureText("bdłpą", size, true);
        const TextBox box = MeasureText(text, size, true);
        const float baseline = h / 2.0f - (reference.top + reference.bottom) / 2;
        DrawText(image, text, size, true, w / 2.0f - (box.left + box.right) / 2, baseline, ink);
    } else {
        // Tiles of one kind share one size, the largest at which every text of the kind fits,
        // so that "dwa" and "dziewięć" side by side read as equals.
        const float maxSize = kind == TileKind::NumberWord ? 40 * k : 76 * k;
        // Number words get less than half of the tile's height, digits and signs nearly all of it.
        const float height = kind == TileKind::NumberWord ? h * 0.45f : h - 22 * k;
        float size = maxSize;
        // Each name of the kind can only lower the size, so the text that is hardest to fit
        // decides for all. The tile's own text is among them, so it fits as well.
        for (const std::string& other : TilesOfKind(kind))
            size = std::min(size, FitTextSize(TileText(other), true, w - 16 * k, height, maxSize));
        DrawTextCentred(image, text, size, true, 0, 0, w, h, ink);
    }
    return image;
}

// Draws a coloured band around a white middle the size of a tile in this layout. A colour name not
// in the table throws.
Image Frame(const std::string& colour, const PictureLayout& layout, int w, int h) {
    static const std::map<std::string, std::uint32_t> colours = {
        {"red", 0xE53935}, {"green", 0x43A047}, {"yellow", 0xFDD835}, {"blue", 0x1E88E5}, {"orange", 0xFB8C00}};
    const PictureSize item = TileSize(layout);
    // Half of what the frame is larger than the tile: 120 around a tile of 110 gives a band of 5
    // on each side.
    const float dx = (w - item.width) / 2.0f, dy = (h - item.height) / 2.0f;
    Image image(w, h);
    image.Fill(White());
    // Square and solid to the edge: a frame glides with its item, so every pixel of its
    // rectangle must be its own, with none of the place it leaves showing at the corners.
    const Shape outer = RoundedRect(-1, -1, w + 1, h + 1, 0);
    Draw(image, Subtract(outer, RoundedRect(dx, dy, w - dx, h - dy, 0)), Hex(colours.at(colour)));
    return image;
}

// ---- interface pictures ----------------------------------------------------------------

void ButtonIcon(Image& image, const std::string& name, float cx, float cy, float s, Colour ink) {
    // Draws the sign for a button around (cx, cy), with each measure a share of s. A name that is
    // not listed draws nothing, which leaves the button with its caption.
    if (name == "dalej" || name == "wstecz") {
        // The direction is a factor on the x offsets, so one set of numbers draws both arrows,
        // mirrored about cx.
        const float d = name == "dalej" ? 1 : -1;
        Draw(image, Capsule(cx - d * s * 0.55f, cy, cx + d * s * 0.1f, cy, s * 0.16f), ink);
        // The head begins at 0.05 s, before the shaft ends at 0.1 s, so no gap shows between them.
        Draw(image, Polygon({{cx + d * s * 0.05f, cy - s * 0.45f}, {cx + d * s * 0.6f, cy}, {cx + d * s * 0.05f, cy + s * 0.45f}}), ink);
    } else if (name == "start") {
        Draw(image, Polygon({{cx - s * 0.35f, cy - s * 0.5f}, {cx + s * 0.5f, cy}, {cx - s * 0.35f, cy + s * 0.5f}}), ink);
    } else if (name == "stop") {
        Draw(image, RoundedRect(cx - s * 0.4f, cy - s * 0.4f, cx + s * 0.4f, cy + s * 0.4f, s * 0.1f), ink);
    } else if (name == "pomoc" || name == "info") {
        Draw(image, Ring(Circle(cx, cy, s * 0.55f), Circle(cx, cy, s * 0.43f)), ink);
        DrawTextCentred(image, name == "pomoc" ? "?" : "i", s * 0.75f, true, cx - s, cy - s * 0.4f, cx + s, cy + s * 0.4f, ink);
    } else if (name == "options") {
        Shape gear = Circle(cx, cy, s * 0.38f);
        // Each tooth is a bar from the centre outwards, turned in steps of 45 degrees. Since the
        // bars start at the centre, the hole has to be cut after they are joined; cut earlier, it
        // would be filled again.
        for (int i = 0; i < 8; ++i)
            gear = Union(gear, Rotated(RoundedRect(cx - s * 0.1f, cy - s * 0.55f, cx + s * 0.1f, cy, s * 0.04f), i * 45.0f, cx, cy));
        Draw(image, Subtract(gear, Circle(cx, cy, s * 0.16f)), ink);
    } else if (name == "exit") {
        Draw(image, Capsule(cx - s * 0.38f, cy - s * 0.38f, cx + s * 0.38f, cy + s * 0.38f, s * 0.12f), ink);
        Draw(image, Capsule(cx - s * 0.38f, cy + s * 0.38f, cx + s * 0.38f, cy - s * 0.38f, s * 0.12f), ink);
    }
}

// Draws a button in one of four looks: "_d" blue, "_a" amber with a glow, "_c" pressed and "_na"
// greyed. Any other face makes the table lookup throw.
Image ButtonFace(const std::string& name, const std::string& face, int w, int h) {
    const float k = h / 96.0f;
    const bool pressed = face == "_c";
    struct Style {
        std::uint32_t top, bottom, border, ink;
        float alpha;
    };
    static const std::map<std::string, Style> styles = {
        {"_d", {0x64B5F6, 0x1E88E5, 0x0D47A1, 0xFFFFFF, 1}},
        {"_a", {0xFFE082, 0xFFB300, 0xE65100, 0x3E2723, 1}},
        {"_c", {0x1976D2, 0x0D47A1, 0x0A2A6B, 0xE3F2FD, 1}},
        {"_na", {0xECEFF1, 0xB0BEC5, 0x90A4AE, 0x78909C, 0.8f}},
    };
    const Style st = styles.at(face);
    Image image(w, h);
    // A pressed button moves body, icon and caption down by 2 units together and loses its shadow,
    // which makes it look pushed in. Anything added to the face has to use this offset too.
    const float drop = pressed ? 2 * k : 0;
    const Shape body = RoundedRect(5 * k, 4 * k + drop, w - 5 * k, h - 7 * k + drop, 18 * k);
    if (face == "_a")
        DrawShadow(image, Grown(body, 2 * k), Hex(0xFFF176, 0.9f), 5 * k);
    if (!pressed)
        DrawShadow(image, Translated(body, 0, 3 * k), Black(0.35f), 4 * k);
    FillOutlined(image, body, VerticalGradient(Hex(st.top, st.alpha), Hex(st.bottom, st.alpha), 4 * k, h - 7 * k),
                 Hex(st.border, st.alpha), 2.5f * k);
    const Colour ink = Hex(st.ink);
    // For a height of 96 the icon is centred at 34.6 and reaches about 19 up and down, to 53.6 at
    // most, so it stays clear of the caption, whose box starts at 57.6.
    const float iconCy = h * 0.36f + drop, iconSize = h * 0.36f;
    ButtonIcon(image, name, w / 2.0f, iconCy, iconSize, ink);
    // A button found in neither list shows its own name. The search goes on after a match, so for
    // a name in both lists the caption of FormButtons() is used.
    std::string caption = name;
    for (const auto* list : {&GameButtons(), &FormButtons()})
        for (const ButtonInfo& b : *list)
            if (b.name == name)
                caption = b.caption;
    const float size = FitTextSize(caption, true, w - 22 * k, h * 0.2f, 22 * k);
    DrawTextCentred(image, caption, size, true, 0, h * 0.6f + drop, w, h * 0.82f + drop, ink);
    return image;
}

// Finds a check button by its exact name and throws if there is none. CheckFace asks for each
// member of a group, so one unknown name in CheckGroupOf stops the drawing of the whole group.
const CheckButtonInfo& CheckOf(const std::string& name) {
    for (const CheckButtonInfo& c : CheckButtons())
        if (c.name == name)
            return c;
    throw std::invalid_argument("no check button " + name);
}

// One check button that looks like two tabs: unchecked it shows the first as active, checked the
// second.
Image AboutPanelFace(bool enabled, bool checked, int w, int h) {
    // Laid out on the large face; the small face stretches it (a little wider than 0.8).
    const float kx = w / 620.0f, ky = h / 760.0f, k = std::min(kx, ky);
    Image image(w, h);
    const Shape panel = RoundedRect(2 * kx, 2 * ky, w - 2 * kx, h - 2 * ky, 26 * k);
    const std::uint32_t accent = enabled ? 0x5C6BC0 : 0x9E9E9E;
    FillOutlined(image, panel, Solid(Hex(0xFFFDF5)), Hex(accent), 3 * k);
    const char* tabs[] = {"O programie", "Jak grać"};
    for (int i = 0; i < 2; ++i) {
        // True for the first tab when unchecked and for the second when checked, so exactly one
        // tab is active.
        const bool active = (i == 1) == checked;
        // The tabs are 278 units wide and start at 22 and 322, which leaves 22 between them. Their
        // edges follow the horizontal scale, but radii and text use the smaller of the two scales,
        // so they are not stretched.
        const float left = (22 + i * 300) * kx, right = left + 278 * kx;
        const Shape tab = RoundedRect(left, 18 * ky, right, 80 * ky, 18 * k);
        Draw(image, tab, Hex(active ? accent : 0xE8EAF6));
        const float size = FitTextSize(tabs[i], true, 240 * kx, 34 * ky, 32 * k);
        DrawTextCentred(image, tabs[i], size, true, left, 18 * ky, right, 80 * ky, Hex(active ? 0xFFFFFF : 0x3949AB));
    }
    // Behind the text window: it begins 63 × 100 design units into the face.
    const Shape window = RoundedRect(52 * kx, 92 * ky, w - 6 * kx, 750 * ky, 12 * k);
    FillOutlined(image, window, Solid(White()), Hex(0xC5CAE9), 2 * k);
    return image;
}

// The check buttons that stand together on a form (all of one size): the amounts, the levels
// and the sound series of the menu, and the options form's column of scanning off and on and
// the four scanning choices.
std::vector<std::string> CheckGroupOf(const std::string& name) {
    // Being in a group has one effect, a common caption size. A name in no group forms a group of
    // its own and is sized by itself.
    static const std::vector<std::vector<std::string>> groups = {
        {"m", "s", "d"},
        {"pI", "pII", "pIII", "pIV"},
        {"szzzczdzz", "szcdz", "sszzzccdzzz"},
        {"wyl", "wl", "opskwew", "opskzew", "opsk1p", "opsk2p"},
    };
    for (const std::vector<std::string>& group : groups)
        if (std::find(group.begin(), group.end(), name) != group.end())
            return group;
    return {name};
}

Image CheckFace(const std::string& name, const std::string& state, int w, int h) {
    // The state is read from both ends: one that begins with "_A" is enabled, one that ends with
    // "_C" is checked.
    const bool enabled = state.rfind("_A", 0) == 0;
    // The length is tested first because size() - 2 would wrap round for a shorter state and make
    // compare throw.
    const bool checked = state.size() >= 2 && state.compare(state.size() - 2, 2, "_C") == 0;
    // This name is a whole panel, not a box with a caption, so it leaves before the common layout
    // below.
    if (name == "jakgrac")
        return AboutPanelFace(enabled, checked, w, h);
    const float k = h / 60.0f;
    Image image(w, h);
    const Shape body = RoundedRect(2 * k, 2 * k, w - 2 * k, h - 2 * k, h * 0.3f);
    const std::uint32_t border = !enabled ? 0xB0BEC5 : checked ? 0x43A047 : 0x90A4AE;
    // The green tint needs both flags; a checked but disabled button keeps its tick on a plain
    // ground.
    const std::uint32_t fill = checked && enabled ? 0xE8F5E9 : 0xFFFFFF;
    FillOutlined(image, body, Solid(Hex(fill, enabled ? 0.95f : 0.6f)), Hex(border, enabled ? 1 : 0.7f), 2.5f * k);
    // At a height of 60 the box is 36 wide at x 10 and y 12, and the caption starts at 10 + 36 +
    // 12 = 58.
    const float box = h * 0.6f, bx = 10 * k, by = (h - box) / 2;
    const Shape square = RoundedRect(bx, by, bx + box, by + box, 7 * k);
    if (checked) {
        Draw(image, square, Hex(enabled ? 0x43A047 : 0xB0BEC5));
        const Colour tick = enabled ? White() : Hex(0xECEFF1);
        // Both strokes of the tick share the point at 0.43 and 0.74 of the box, where their round
        // ends meet without a notch.
        Draw(image, Capsule(bx + box * 0.22f, by + box * 0.52f, bx + box * 0.43f, by + box * 0.74f, box * 0.09f), tick);
        Draw(image, Capsule(bx + box * 0.43f, by + box * 0.74f, bx + box * 0.8f, by + box * 0.28f, box * 0.09f), tick);
    } else {
        FillOutlined(image, square, Solid(White()), Hex(enabled ? 0x78909C : 0xCFD8DC), 2.5f * k);
    }
    const std::string& caption = CheckOf(name).caption;
    const float left = bx + box + 12 * k, right = w - 12 * k;
    // Neighbouring check buttons share one caption size, the largest at which each fits.
    float size = 30 * k;
    // The other captions are measured against the room on this button, so the sizes agree only
    // while the buttons of a group are equally large.
    for (const std::string& other : CheckGroupOf(name))
        size = std::min(size, FitTextSize(CheckOf(other).caption, true, right - left, h * 0.5f, 30 * k));
    const TextBox ink = MeasureText(caption, size, true);
    const float baseline = h / 2.0f - (ink.top + ink.bottom) / 2;
    const bool centred = name.rfind("p", 0) == 0 && name.find_first_not_of("pIV") == std::string::npos;
    // The measured left edge is taken off, so that the first stroke, not the text's origin, stands
    // at the chosen x.
    const float x = centred ? (left + right) / 2 - (ink.left + ink.right) / 2 : left - ink.left;
    DrawText(image, caption, size, true, x, baseline, Hex(!enabled ? 0x90A4AE : checked ? 0x1B5E20 : kNavy));
    return image;
}

Image LabelPicture(const std::string& name, int w, int h) {
    const float k = h / 70.0f;
    std::string caption;
    for (const LabelInfo& label : Labels())
        if (label.name == name)
            caption = label.caption;
    Image image(w, h);
    const float size = FitTextSize(caption, true, w - 16 * k, h - 18 * k, 44 * k);
    const TextBox box = MeasureText(caption, size, true);
    // The box is as wide as the text and starts 8 units in, so centring in it sets the label to
    // the left however wide the picture is, with room for the outline of 3.
    DrawTextCentredOutlined(image, caption, size, true, 8 * k, 0, 8 * k + box.Width(), h, Hex(0x0D47A1), White(), 3 * k);
    return image;
}

// Draws the track for "_as" and "_nas", enabled and disabled, and the knob for the others, where
// "_ap" is the enabled one.
Image SliderPart(const std::string& part, const PictureLayout& layout, int w, int h) {
    const SliderGeometry g = SliderOf(layout);
    // The knob too is scaled by the track's height, not its own, so that outline and shadow match
    // between the two pictures.
    const float k = g.trackHeight / 92.0f;
    const bool enabled = part == "_as" || part == "_ap";
    Image image(w, h);
    if (part == "_as" || part == "_nas") {
        Draw(image, RoundedRect(1, 8 * k, w - 1, h - 8 * k, 22 * k), White(enabled ? 0.6f : 0.4f));
        const float y = g.knobY;
        // Groove, ticks and numbers all start at knobX and span travel from the same geometry, so
        // they stay in line with one another if the layout changes.
        const Shape groove = Capsule(g.knobX, y, g.knobX + g.travel, y, 7 * k);
        FillOutlined(image, groove, VerticalGradient(Hex(enabled ? 0x90CAF9 : 0xECEFF1), Hex(enabled ? 0x1E88E5 : 0xB0BEC5), y - 7 * k, y + 7 * k),
                     Hex(enabled ? 0x0D47A1 : 0x90A4AE), 1.5f * k);
        const Colour ink = Hex(enabled ? 0x37474F : 0x90A4AE);
        for (int i = 0; i <= 10; ++i) {
            // Eleven ticks divide the travel into ten parts, half a second each on a scale of 0 to
            // 5 s. Ticks 0, 5 and 10 are 10 units long, the rest 5.
            const float x = g.knobX + g.travel * i / 10.0f;
            Draw(image, Capsule(x, y + 14 * k, x, y + (i % 5 == 0 ? 24 : 19) * k, 1.2f * k), ink);
        }
        DrawTextCentred(image, "0", 17 * k, true, g.knobX - 20 * k, y + 26 * k, g.knobX + 20 * k, y + 42 * k, ink);
        DrawTextCentred(image, "5 s", 17 * k, true, g.knobX + g.travel - 30 * k, y + 26 * k, g.knobX + g.travel + 30 * k,
                        y + 42 * k, ink);
        return image;
    }
    // The radius stays 3 units short of the edge, which leaves room for the shadow.
    const float c = w / 2.0f, r = w / 2.0f - 3 * k;
    const Shape knob = Circle(c, h / 2.0f, r);
    DrawShadow(image, Translated(knob, 0, 1.5f * k), Black(0.35f), 2.5f * k);
    FillOutlined(image, knob, VerticalGradient(Hex(enabled ? 0xFFCC80 : 0xECEFF1), Hex(enabled ? 0xF57C00 : 0xB0BEC5), 0, h),
                 Hex(enabled ? 0xE65100 : 0x90A4AE), 2 * k);
    Draw(image, Circle(c - r * 0.3f, h / 2.0f - r * 0.35f, r * 0.25f), White(0.6f));
    return image;
}

} // namespace

// Makes a card without going through RenderPicture, so it flattens the result itself to return an
// opaque picture.
Image WordCard(const std::string& stem, bool partner, int w, int h) {
    Image image = Card(stem, partner, w, h);
    Flatten(image, White());
    return image;
}

// Turns text into capitals, one UTF-8 letter at a time: "żaba" becomes "ŻABA". Letters that are
// neither ASCII nor in the table are copied as they are.
std::string UpperCase(const std::string& utf8) {
    static const std::map<std::string, std::string> polish = {
        {"ą", "Ą"}, {"ć", "Ć"}, {"ę", "Ę"}, {"ł", "Ł"}, {"ń", "Ń"}, {"ó", "Ó"}, {"ś", "Ś"}, {"ź", "Ź"}, {"ż", "Ż"}};
    std::string out;
    for (std::size_t i = 0; i < utf8.size();) {
        // Unsigned matters: where char is signed, the bytes of "ż" would be negative and pass the
        // ASCII test below.
        const unsigned char c = utf8[i];
        if (c < 0x80) {
            out += static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
            ++i;
            continue;
        }
        // The first byte tells how many bytes the letter has: 0xC5, which begins "ż", gives 2.
        // This expects valid UTF-8. If the text ends within a letter, substr returns what is left
        // and the loop stops.
        const std::size_t length = c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
        const std::string letter = utf8.substr(i, length);
        const auto upper = polish.find(letter);
        out += upper != polish.end() ? upper->second : letter;
        i += length;
    }
    return out;
}

// Entries without a variant or name of their own role are simply not asked for it; the functions
// called get just the fields they use.
Image RenderPicture(const PictureEntry& e) {
    const PictureLayout& layout = LayoutOfMode(e.mode);
    Image image;
    switch (e.role) {
    case PictureRole::Background:
        // The last character of the name is the number, so the name must not be empty: one that
        // ends in 2 gives the seaside.
        image = Background(e.name.back() - '0', e.width, e.height);
        break;
    case PictureRole::StripPart: image = StripPart(e.name, e.width, e.height); break;
    case PictureRole::Instruction: image = Instruction(e.name, e.width, e.height); break;
    // The variant is the pose in decimal, and stoi throws if it is not a number. Just the width is
    // passed on, as the picture is square.
    case PictureRole::VehiclePose: image = VehiclePose(std::stoi(e.variant), e.width); break;
    // The mask takes its size from the layout instead of the entry, since it has to match the
    // vehicle's own pictures.
    case PictureRole::VehicleMask: image = RenderVehicleMask(layout); break;
    case PictureRole::Card:
    case PictureRole::CardEnlargement: image = Card(e.name, false, e.width, e.height); break;
    case PictureRole::PartnerCard:
    case PictureRole::PartnerEnlargement: image = Card(e.name, true, e.width, e.height); break;
    case PictureRole::ScoreDigit: image = ScoreDigit(e.name, e.width, e.height); break;
    case PictureRole::MenuPicture: image = MenuPicture(e.width, e.height); break;
    case PictureRole::OptionsPicture: image = OptionsPicture(e.width, e.height); break;
    case PictureRole::AboutPicture: image = AboutPicture(e.width, e.height); break;
    case PictureRole::ResultsPicture: image = ResultsPicture(e.width, e.height); break;
    case PictureRole::MessagePicture: image = MessagePicture(e.width, e.height); break;
    case PictureRole::AboutText: image = TextPicture(kAboutText, e.width, e.height); break;
    case PictureRole::HowToPlayText: image = TextPicture(kHowToPlayText, e.width, e.height); break;
    case PictureRole::ButtonFace: image = ButtonFace(e.name, e.variant, e.width, e.height); break;
    case PictureRole::CheckButtonFace: image = CheckFace(e.name, e.variant, e.width, e.height); break;
    case PictureRole::Label: image = LabelPicture(e.name, e.width, e.height); break;
    case PictureRole::SliderPart: image = SliderPart(e.variant, layout, e.width, e.height); break;
    case PictureRole::Frame: image = Frame(e.variant, layout, e.width, e.height); break;
    case PictureRole::Tile:
    case PictureRole::TileEnlargement: image = Tile(e.name, e.width, e.height); break;
    }
    // Done once for all roles, after drawing. Other backdrops keep their alpha, which PairBytes
    // needs later.
    if (e.backdrop == Backdrop::Opaque)
        Flatten(image, White());
    return image;
}

// Makes one mask for the whole turn: black where the vehicle covers the pixel in at least one of
// the sixteen poses, white elsewhere.
Image RenderVehicleMask(const PictureLayout& layout) {
    const PictureSize size = VehicleSize(layout);
    Image mask(size.width, size.height);
    mask.Fill(White());
    for (int pose = 0; pose < 16; ++pose) {
        // The pose is drawn as a square of the vehicle's width but read up to its height, so the
        // layout's vehicle size has to be square.
        const Image picture = VehiclePose(pose, size.width);
        for (int y = 0; y < size.height; ++y)
            for (int x = 0; x < size.width; ++x)
                if (picture.At(x, y).a > 0.25f)
                    mask.At(x, y) = {0, 0, 0, 1};
    }
    return mask;
}

// Writes the picture as rows from top to bottom, three bytes per pixel in the order blue, green,
// red, with no padding between rows. Backdrop decides what shows through: white for OnWhite,
// otherwise nothing is added, which equals black.
PixelRows PairBytes(const Image& picture, Backdrop backdrop) {
    PixelRows rows{picture.Width(), picture.Height(), {}};
    // The width is widened before multiplying, so the product is not worked out in int.
    rows.bgr.resize(static_cast<std::size_t>(rows.width) * rows.height * 3);
    // Limits the value to 0 to 1 before scaling and rounds to the nearest byte, so 0.5 gives 128.
    const auto byte = [](float v) { return static_cast<int>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)); };
    std::size_t at = 0;
    for (int y = 0; y < picture.Height(); ++y)
        for (int x = 0; x < picture.Width(); ++x) {
            const Pixel& p = picture.At(x, y);
            const int a = backdrop == Backdrop::Opaque ? 255 : byte(p.a);
            for (const float channel : {p.b, p.g, p.r}) {
                // A colour multiplied by its alpha can't be brighter than that alpha, but stored
                // values may stray slightly. Without the limit, 130 at alpha 128 would give 130 +
                // 127 = 257 on white and wrap round to 1.
                const int c = std::min(byte(channel), a);
                // On white the uncovered share is added: half-transparent red has alpha 128, so
                // its red becomes 128 + 127 = 255 and its green 127. The bytes on white and on
                // black thus differ by 255 - a in each channel, which holds the alpha.
                rows.bgr[at++] = static_cast<std::uint8_t>(backdrop == Backdrop::OnWhite ? c + 255 - a : c);
            }
        }
    return rows;
}
