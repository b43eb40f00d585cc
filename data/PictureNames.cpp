/*
 * Builds, for each screen design, a flat list of every picture file with its path, format, role,
 * backdrop and pixel size. AllPictures hands one output vector to a small builder object, then
 * runs two passes per design, first the data folder and then the libraries. Names come from the
 * constant tables here, from the word table and from TileNames. Sizes are given for the 1280×960
 * design and scaled down, except where both are listed. PairPartner later reads the finished paths
 * back, so the way a path is spelled and the search patterns there must change together.
 */
#include "PictureNames.h"

#include "SoundNames.h"
#include "TileSoundName.h"
#include "WordTable.h"

#include <cmath>
#include <map>
#include <stdexcept>

namespace {

// The scale is the ratio of the design widths, 1024 / 1280 = 0.8, so the two must be changed
// together. AllPictures walks the designs in this order, which puts the small design's entries
// first. Like the tables below, this one is filled during static initialisation, so another file's
// static initialiser may run before it is ready.
const std::vector<PictureLayout> kLayouts = {
    {1, "_s", "_mini", 0.8, 1024, 768},
    {4, "_b", "_maxi", 1.0, 1280, 960},
};


// Tile names whose picture shows something else than the name spelled out.
const std::map<std::string, std::string> kTileTexts = {
    {"ss", "ś"},     {"zzz", "ź"},       {"cc", "ć"},        {"dzzz", "dź"},     {"zz", "ż"},
    {"dzz", "dż"},   {"aa", "ą"},        {"ee", "ę"},        {"ll", "ł"},        {"nn", "ń"},
    {"oo", "ó"},     {"zero", "zero"},   {"jeden", "jeden"}, {"dwa", "dwa"},     {"trzy", "trzy"},
    {"cztery", "cztery"}, {"piec", "pięć"}, {"szesc", "sześć"}, {"siedem", "siedem"},
    {"osiem", "osiem"}, {"dziewiec", "dziewięć"}, {"rowny", "="}, {"plus", "+"},
    {"minus", "−"},  {"wiekszy", ">"},   {"mniejszy", "<"},  {"niewiadoma", "?"},
};

// The order carries meaning: frame code 1 is index 0 and code 5 is index 4. A new colour belongs
// at the end, or existing codes would change colour.
const std::vector<std::string> kFrameColours = {"red", "green", "yellow", "blue", "orange"};

// The first string becomes part of the file name, the second is the text to draw. At 0.8 a 100×96
// button becomes 80×77, as 76.8 rounds up.
const std::vector<ButtonInfo> kGameButtons = {
    {"dalej", "dalej", 100, 96},
    {"wstecz", "wstecz", 100, 96},
    {"pomoc", "pomoc", 100, 96},
    {"stop", "stop", 100, 96},
};
// Here name and caption differ ("options" against "opcje", "exit" against "wyjście"), so a path
// must be built from the name, never from the caption.
const std::vector<ButtonInfo> kFormButtons = {
    {"start", "start", 120, 100},
    {"options", "opcje", 120, 100},
    {"info", "info", 120, 100},
    {"exit", "wyjście", 120, 100},
};
const std::vector<std::string> kButtonFaces = {"_a", "_d", "_c", "_na"};

// The menu's check buttons (two faces), the options form's (two faces for scanning on and
// off, four for the switch choices) and the about window's panel "jakgrac" (two faces).
const std::vector<CheckButtonInfo> kCheckButtons = {
    {"m", false, "mało (5)", 200, 60},
    {"s", false, "średnio (10)", 200, 60},
    {"d", false, "dużo (15)", 200, 60},
    {"pI", false, "I", 160, 66},
    {"pII", false, "II", 160, 66},
    {"pIII", false, "III", 160, 66},
    {"pIV", false, "IV", 160, 66},
    {"szzzczdzz", false, "sz   ż   cz   dż", 400, 60},
    {"szcdz", false, "s   z   c   dz", 400, 60},
    {"sszzzccdzzz", false, "ś   ź   ć   dź", 400, 60},
    // The options form's column: wide enough for the longest caption at about the size of
    // "wyłączone"; the slider and "czasprzejsc" beside it still end inside the design.
    {"wyl", false, "wyłączone", 380, 56},
    {"wl", false, "włączone", 380, 56},
    {"opskwew", true, "przyciski po ćwiczeniu", 380, 56},
    {"opskzew", true, "przyciski w każdym cyklu", 380, 56},
    {"opsk1p", true, "jeden przełącznik", 380, 56},
    {"opsk2p", true, "dwa przełączniki", 380, 56},
    // The about window's text (432 wide) and its 16-pixel scroll bar need 500 in the small design.
    {"jakgrac", false, "Jak grać", 620, 760, 500, 608},
};

const std::vector<LabelInfo> kLabels = {
    {"gloski", "Głoski:", 350, 70},
    {"poziom", "Poziom:", 350, 70},
    {"ilosc", "Ćwiczeń:", 350, 70},
    {"opskanowanie", "Skanowanie", 500, 60},
    {"czasprzejsc", "Czas przejścia:", 320, 60},
};

// AddLibraries recognises the knob parts by comparing with "_ap" and "_nap" and gives any other
// part the track's size, so a further knob part needs adding there too.
const std::vector<std::string> kSliderParts = {"_as", "_nas", "_ap", "_nap"};

// The y values step by 106, the 96-pixel button height plus a gap of 10. A change of the height in
// kGameButtons calls for a new step here.
const std::vector<PlacedControl> kGameFormControls = {
    {"dalej", PlacedControl::Button, 1170, 79},
    {"wstecz", PlacedControl::Button, 1170, 185},
    {"pomoc", PlacedControl::Button, 1170, 291},
    {"stop", PlacedControl::Button, 1170, 397},
};

// An entry holds only a position. The size has to be looked up by name in kFormButtons,
// kCheckButtons or kLabels according to the kind, so the names must match those tables exactly.
const std::vector<PlacedControl> kMenuControls = {
    {"start", PlacedControl::Button, 1151, 374},
    {"options", PlacedControl::Button, 1151, 494},
    {"info", PlacedControl::Button, 1151, 614},
    {"exit", PlacedControl::Button, 1151, 729},
    {"m", PlacedControl::CheckButton, 680, 350},
    {"s", PlacedControl::CheckButton, 680, 415},
    {"d", PlacedControl::CheckButton, 680, 480},
    {"pI", PlacedControl::CheckButton, 650, 185},
    {"pII", PlacedControl::CheckButton, 820, 185},
    {"pIII", PlacedControl::CheckButton, 650, 258},
    {"pIV", PlacedControl::CheckButton, 820, 258},
    {"szzzczdzz", PlacedControl::CheckButton, 730, 580},
    {"szcdz", PlacedControl::CheckButton, 730, 645},
    {"sszzzccdzzz", PlacedControl::CheckButton, 730, 715},
    {"gloski", PlacedControl::Label, 370, 580},
    {"poziom", PlacedControl::Label, 296, 183},
    {"ilosc", PlacedControl::Label, 311, 348},
};

// Rounds to the nearest pixel, where a plain cast would cut off: 56 * 0.8 = 44.8 gives 45, not 44.
// Image sizes go through here, so a reader that truncates instead would disagree by a pixel.
int Scaled(int length, const PictureLayout& layout) {
    return static_cast<int>(std::lround(length * layout.scale));
}

// For sizes that are not an exact scaling of each other. Any mode other than 4 gets the small
// size.
PictureSize ForLayout(PictureSize large, PictureSize small, const PictureLayout& layout) {
    return layout.mode == 4 ? large : small;
}

// Builds the catalogue for one design.
class Catalogue {
public:
    // Keeps only a reference, so the vector must outlive this object.
    explicit Catalogue(std::vector<PictureEntry>& out) : out_(out) {}

    void Add(std::string path, PictureFormat format, PictureRole role, std::string name,
             std::string variant, Backdrop backdrop, const PictureLayout& layout, PictureSize size) {
        // The braces fill PictureEntry by position. Mode, width and height are all ints, so a
        // swapped pair would still compile and give wrong entries.
        out_.push_back({std::move(path), format, role, std::move(name), std::move(variant), backdrop,
                        layout.mode, size.width, size.height});
    }
    // A "_W"/"_B" pair: stem + "_W" + extension and stem + "_B" + extension.
    void AddPair(const std::string& stem, const std::string& extension, PictureFormat format,
                 PictureRole role, const std::string& name, const std::string& variant,
                 const PictureLayout& layout, PictureSize size) {
        // The letter sits directly before the extension's dot, which is what PairPartner's "_W."
        // and "_B." patterns look for.
        Add(stem + "_W" + extension, format, role, name, variant, Backdrop::OnWhite, layout, size);
        Add(stem + "_B" + extension, format, role, name, variant, Backdrop::OnBlack, layout, size);
    }

private:
    std::vector<PictureEntry>& out_;
};

void AddDataFolder(Catalogue& c, const PictureLayout& l) {
    // A std::string rather than the layout's char pointer, so that + joins text in the paths
    // below.
    const std::string s = l.size;
    const PictureSize design{l.designWidth, l.designHeight};
    for (int n = 1; n <= 3; ++n)
        c.Add("Data/Res/t" + std::to_string(n) + s + ".xji", PictureFormat::Jpeg, PictureRole::Background,
              "t" + std::to_string(n), "", Backdrop::Opaque, l, design);
    for (const char* part : {"lewo", "srodek", "prawo"})
        c.AddPair("Data/Res/" + std::string(part) + s, ".xbi", PictureFormat::Bitmap, PictureRole::StripPart,
                  part, "", l, StripPartSize(part, l));
    for (const char* picture : {"mysl", "sluch"})
        c.AddPair("Data/Res/" + std::string(picture) + s, ".xbi", PictureFormat::Bitmap, PictureRole::Instruction,
                  picture, "", l, InstructionSize(l));

    // One mask per design serves all the poses, hence no pose number in its path and no white or
    // black partner.
    c.Add("Data/pojazd" + s + "_obszar.xbi", PictureFormat::Bitmap, PictureRole::VehicleMask, "pojazd", "",
          Backdrop::Opaque, l, VehicleSize(l));
    // AddPair does not fit here: the colour letter is lower case and stands before the pose
    // number, as in "Data/pojazd_b_w_0.xbi". The pose is also kept as the variant, since all
    // sixteen share one name.
    for (int pose = 0; pose < 16; ++pose) {
        const std::string n = std::to_string(pose);
        c.Add("Data/pojazd" + s + "_w_" + n + ".xbi", PictureFormat::Bitmap, PictureRole::VehiclePose, "pojazd", n,
              Backdrop::OnWhite, l, VehicleSize(l));
        c.Add("Data/pojazd" + s + "_b_" + n + ".xbi", PictureFormat::Bitmap, PictureRole::VehiclePose, "pojazd", n,
              Backdrop::OnBlack, l, VehicleSize(l));
    }

    // Each word yields six entries over both designs: two cards in each, and two enlargements in
    // the large one only.
    for (const CSlowo& word : wordTable) {
        const std::string stem = word.word.str();
        c.Add("Data/Res/Kar/Nor/" + stem + s + ".xji", PictureFormat::Jpeg, PictureRole::Card, stem, "",
              Backdrop::Opaque, l, CardSize(l));
        c.Add("Data/Res/Kar/Kon/" + stem + s + ".xji", PictureFormat::Jpeg, PictureRole::PartnerCard, stem, "",
              Backdrop::Opaque, l, CardSize(l));
        // A card's enlargement is always the large picture, whatever the design.
        if (l.mode == 4) {
            // The path has a fixed "_b" instead of the design's suffix. Without the mode test both
            // passes would add the same file, and the list would hold duplicate paths.
            c.Add("Data/Res/Kar/Nor/Pow/" + stem + "_b.xji", PictureFormat::Jpeg, PictureRole::CardEnlargement, stem,
                  "", Backdrop::Opaque, l, EnlargedCardSize());
            c.Add("Data/Res/Kar/Kon/Pow/" + stem + "_b.xji", PictureFormat::Jpeg, PictureRole::PartnerEnlargement,
                  stem, "", Backdrop::Opaque, l, EnlargedCardSize());
        }
    }

    // The digit itself is the entry's name and the variant stays empty, unlike the vehicle, whose
    // number is the variant.
    for (int digit = 0; digit <= 9; ++digit)
        c.AddPair("Data/Res/Wyncyf/" + std::to_string(digit) + s, ".xbi", PictureFormat::Bitmap,
                  PictureRole::ScoreDigit, std::to_string(digit), "", l, ScoreDigitSize(l));

    c.Add("Data/Intf/T" + s + ".xji", PictureFormat::Jpeg, PictureRole::MenuPicture, "T", "", Backdrop::Opaque, l,
          design);
    c.Add("Data/Intf/op" + s + ".xji", PictureFormat::Jpeg, PictureRole::OptionsPicture, "op", "",
          Backdrop::Opaque, l, design);
    c.Add("Data/Intf/ab" + s + ".xji", PictureFormat::Jpeg, PictureRole::AboutPicture, "ab", "", Backdrop::Opaque,
          l, design);
    c.Add("Data/Intf/wyn" + s + ".xji", PictureFormat::Jpeg, PictureRole::ResultsPicture, "wyn", "",
          Backdrop::Opaque, l, ResultsSize(l));
    // The text pictures carry the colour letter before the size suffix.
    c.Add("Data/Intf/abo_w" + s + ".xbi", PictureFormat::Bitmap, PictureRole::AboutText, "abo", "",
          Backdrop::OnWhite, l, TextPictureSize(l));
    c.Add("Data/Intf/abo_b" + s + ".xbi", PictureFormat::Bitmap, PictureRole::AboutText, "abo", "",
          Backdrop::OnBlack, l, TextPictureSize(l));
    c.Add("Data/Intf/hp_w" + s + ".xbi", PictureFormat::Bitmap, PictureRole::HowToPlayText, "hp", "",
          Backdrop::OnWhite, l, TextPictureSize(l));
    c.Add("Data/Intf/hp_b" + s + ".xbi", PictureFormat::Bitmap, PictureRole::HowToPlayText, "hp", "",
          Backdrop::OnBlack, l, TextPictureSize(l));
    c.Add("Data/kom" + s + ".xji", PictureFormat::Jpeg, PictureRole::MessagePicture, "kom", "", Backdrop::Opaque, l,
          MessageSize(l));
}

void AddLibraries(Catalogue& c, const PictureLayout& l) {
    // Two suffix styles are in use below: push buttons, frames and tiles take "_s" or "_b", while
    // check buttons, labels and the slider take "_mini" or "_maxi".
    const std::string s = l.size;
    const std::string mm = l.miniMaxi;
    // The list holds pointers because an initializer list of the vectors themselves would copy
    // them.
    for (const auto* buttons : {&kGameButtons, &kFormButtons})
        for (const ButtonInfo& button : *buttons)
            for (const std::string& face : kButtonFaces)
                c.AddPair("Lib/KSEN/" + button.name + face + s, ".bmp", PictureFormat::LibraryBitmap,
                          PictureRole::ButtonFace, button.name, face, l,
                          ScaledSize({button.width, button.height}, l));
    // The state follows the design suffix here, whereas a push button's face precedes it:
    // "pI_maxi_A_C_W.bmp" against "dalej_a_b_W.bmp".
    for (const CheckButtonInfo& check : kCheckButtons)
        for (const std::string& state : CheckButtonStates(check))
            c.AddPair("Lib/KSEN/" + check.name + mm + state, ".bmp", PictureFormat::LibraryBitmap,
                      PictureRole::CheckButtonFace, check.name, state, l, CheckButtonSize(check, l));
    for (const LabelInfo& label : kLabels)
        c.AddPair("Lib/KSEN/" + label.name + mm, ".bmp", PictureFormat::LibraryBitmap, PictureRole::Label,
                  label.name, "", l, ScaledSize({label.width, label.height}, l));
    const SliderGeometry slider = SliderOf(l);
    for (const std::string& part : kSliderParts) {
        const bool knob = part == "_ap" || part == "_nap";
        const PictureSize size = knob ? PictureSize{slider.knobWidth, slider.knobHeight}
                                      : PictureSize{slider.trackWidth, slider.trackHeight};
        c.AddPair("Lib/KSEN/" + std::string(SliderName()) + mm + part, ".bmp", PictureFormat::LibraryBitmap,
                  PictureRole::SliderPart, SliderName(), part, l, size);
    }

    for (const std::string& colour : kFrameColours)
        c.Add("Lib/MIV/ramka_" + colour + s + ".bmp", PictureFormat::LibraryBitmap, PictureRole::Frame, "ramka",
              colour, Backdrop::Opaque, l, FrameSize(l));
    // TileNames collects its names in a set, so no tile path is added twice, even though many
    // words share letters.
    for (const std::string& tile : TilePictureNames()) {
        c.Add("Lib/MIV/" + tile + s + ".bmp", PictureFormat::LibraryBitmap, PictureRole::Tile, tile, "",
              Backdrop::Opaque, l, TileSize(l));
        c.Add("Lib/VRD/" + tile + s + ".bmp", PictureFormat::LibraryBitmap, PictureRole::TileEnlargement, tile, "",
              Backdrop::Opaque, l, EnlargedTileSize(l));
    }
}

bool EndsWith(const std::string& text, const std::string& end) {
    // The length test must come first. For a shorter text the unsigned subtraction would wrap
    // round and compare would throw std::out_of_range.
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

} // namespace

const std::vector<PictureLayout>& PictureLayouts() { return kLayouts; }

const PictureLayout& LayoutOfMode(int mode) {
    // The returned reference points into the constant table and stays valid while the program
    // runs.
    for (const PictureLayout& layout : kLayouts)
        if (layout.mode == mode)
            return layout;
    throw std::invalid_argument("no picture layout of mode " + std::to_string(mode));
}

std::vector<int> ModelSibilantCodes() { return {1, 2, 3, 4, 9, 10, 11, 12, 13, 14, 15, 16}; }

const std::vector<std::string>& FrameColours() { return kFrameColours; }

std::vector<std::string> TilePictureNames() { return TileNames(); }

std::string TileText(const std::string& name) {
    std::string plain = name;
    // Done before the lookups, because the table has plain names only: "zzz_red" becomes "zzz" and
    // then "ź". Unstripped, it would miss the table and come back as it is.
    if (EndsWith(plain, "_red"))
        plain.resize(plain.size() - 4);
    // Requiring a digit in second place keeps letter names such as "dz" out: "d7" gives "7", while
    // "dz" goes on to the table.
    if (plain.size() == 2 && plain[0] == 'd' && plain[1] >= '0' && plain[1] <= '9')
        return plain.substr(1);
    const auto known = kTileTexts.find(plain);
    // A name missing from the table is its own text, so "sz" shows "sz". An unknown name is
    // therefore not reported.
    return known != kTileTexts.end() ? known->second : plain;
}

std::string WrittenWord(const AnsiString& split) {
    std::string written;
    // Works byte by byte. In UTF-8 this leaves letters such as ł whole, since no byte of a
    // multi-byte character equals a comma or an underscore.
    for (char c : split.str())
        if (c != ',' && c != '_')
            written += c;
    return written;
}

const std::vector<ButtonInfo>& GameButtons() { return kGameButtons; }
const std::vector<ButtonInfo>& FormButtons() { return kFormButtons; }
const std::vector<std::string>& ButtonFaces() { return kButtonFaces; }

const std::vector<CheckButtonInfo>& CheckButtons() { return kCheckButtons; }

std::vector<std::string> CheckButtonStates(const CheckButtonInfo&) {
    // Both sets spell the same four states: "_A"/"_NA" then "_C"/"_NC". In the four-face set
    // they are the enabled and disabled faces of one button; in the two-face set "_A_C" and
    // "_A_NC" belong to a button made enabled, "_NA_C" and "_NA_NC" to one made disabled.
    return {"_A_C", "_A_NC", "_NA_C", "_NA_NC"};
}

PictureSize CheckButtonSize(const CheckButtonInfo& check, const PictureLayout& layout) {
    // Only the width is tested, so a table row that sets a small width must set the height as
    // well. "jakgrac" gets 500×608 this way, where scaling 620 would give 496.
    if (layout.mode == 1 && check.smallWidth > 0)
        return {check.smallWidth, check.smallHeight};
    return ScaledSize({check.width, check.height}, layout);
}

const std::vector<LabelInfo>& Labels() { return kLabels; }

const char* SliderName() { return "track"; }
const std::vector<std::string>& SliderParts() { return kSliderParts; }

SliderGeometry SliderOf(const PictureLayout& layout) {
    // The options form scales the knob centre and the travel by truncation.
    const auto truncated = [&](int length) { return static_cast<int>(length * static_cast<float>(layout.scale)); };
    // Rounding and truncation differ: at 0.8 the knob's y is 46 * 0.8 = 36.8, cut to 36, where
    // Scaled would give 37. In the large design the centre runs from 23 to 276, so the 40-pixel
    // knob stays between 3 and 296 of the 300-pixel track.
    return {Scaled(300, layout), Scaled(92, layout), Scaled(40, layout), Scaled(40, layout),
            truncated(23),       truncated(46),      truncated(253)};
}

const std::vector<PlacedControl>& GameFormControls() { return kGameFormControls; }
const std::vector<PlacedControl>& MenuControls() { return kMenuControls; }

// Builds the whole list anew on each call, so a caller with many lookups should keep the result.
std::vector<PictureEntry> AllPictures() {
    std::vector<PictureEntry> all;
    Catalogue catalogue(all);
    for (const PictureLayout& layout : kLayouts) {
        AddDataFolder(catalogue, layout);
        AddLibraries(catalogue, layout);
    }
    return all;
}

std::string PairPartner(const PictureEntry& entry) {
    if (entry.backdrop == Backdrop::Opaque)
        return "";
    std::string path = entry.path;
    const bool white = entry.backdrop == Backdrop::OnWhite;
    // The patterns are tried in order and the first one found decides. The small letters need an
    // underscore on both sides, so that the "_b" size suffix before an extension is not taken for
    // a colour.
    for (const auto& [w, b] : {std::pair<std::string, std::string>{"_W.", "_B."}, {"_w_", "_b_"},
                               {"/abo_w_", "/abo_b_"}, {"/hp_w_", "/hp_b_"}}) {
        const std::string& from = white ? w : b;
        const std::string& to = white ? b : w;
        // Searches from the end because the large design's suffix looks like the black letter. In
        // "Data/pojazd_b_b_0.xbi" the last "_b_" is the colour, giving "Data/pojazd_b_w_0.xbi"; a
        // search from the front would change the size suffix instead.
        const std::size_t at = path.rfind(from);
        if (at != std::string::npos)
            return path.replace(at, from.size(), to);
    }
    return "";
}

PictureSize ScaledSize(PictureSize large, const PictureLayout& layout) {
    return {Scaled(large.width, layout), Scaled(large.height, layout)};
}
PictureSize CardSize(const PictureLayout& layout) { return ScaledSize({110, 100}, layout); }
// Takes no layout, in line with the single "_b" file per enlargement that AddDataFolder lists.
PictureSize EnlargedCardSize() { return {440, 400}; }
PictureSize TileSize(const PictureLayout& layout) { return ScaledSize({110, 100}, layout); }
PictureSize EnlargedTileSize(const PictureLayout& layout) { return ScaledSize({330, 300}, layout); }
// Scaling would give 101×93. The listed 102×94 exceeds the 88×80 tile by 14 both ways, an even 7
// on each side, as 126×116 exceeds 110×100 by 8 on each side.
PictureSize FrameSize(const PictureLayout& layout) { return ForLayout({126, 116}, {102, 94}, layout); }
PictureSize InstructionSize(const PictureLayout& layout) { return ScaledSize({160, 150}, layout); }
PictureSize VehicleSize(const PictureLayout& layout) { return ScaledSize({60, 60}, layout); }
PictureSize ScoreDigitSize(const PictureLayout& layout) { return ScaledSize({40, 56}, layout); }
PictureSize StripPartSize(const std::string& part, const PictureLayout& layout) {
    // Any name other than "srodek" gets the narrow width, without an error. In the small design
    // the parts are 108 and 24 wide and 104 high.
    return ScaledSize({part == "srodek" ? 135 : 30, 130}, layout);
}
// The small design's 432×944 sets the text width that the "jakgrac" panel's 500 pixels must hold,
// so a wider text means a wider panel.
PictureSize TextPictureSize(const PictureLayout& layout) { return ScaledSize({540, 1180}, layout); }
PictureSize MessageSize(const PictureLayout& layout) { return ScaledSize({700, 400}, layout); }
PictureSize ResultsSize(const PictureLayout& layout) { return ScaledSize({480, 420}, layout); }
