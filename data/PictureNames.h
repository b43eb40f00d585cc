#pragma once

#include "AnsiString.h"
#include "TileSoundName.h"

#include <string>
#include <vector>

// The names and sizes of every picture the game can ask for: the files of the data folder
// and the pictures of the three picture libraries. The picture generator makes exactly these,
// the data tests check them, and the forms and exercises can take their names from here.
//
// Paths are relative to the game folder (the working directory of the game), with "/"
// separators and the exact case of the files: "Data/Res/t1_b.xji", "Lib/KSEN/dalej_a_b_W.bmp".

// The two screen designs. Pictures exist once per design; the small design's pictures are
// 0.8 times the large ones (rounded), except where a size is fixed for both.
struct PictureLayout {
    int mode;                // the layout mode: 1 the 1024×768 design, 4 the 1280×960 design
    const char* size;        // "_s" or "_b"
    const char* miniMaxi;    // "_mini" or "_maxi"
    double scale;            // 0.8 or 1.0
    int designWidth, designHeight;
};
const std::vector<PictureLayout>& PictureLayouts();
const PictureLayout& LayoutOfMode(int mode);

struct PictureSize {
    int width, height;
};

// ---- Name tables --------------------------------------------------------------------------

// The code table of the exercises is the tiles' CodeName (TileSoundName.h).

// The sibilant codes that a model letter can have: the codes the exercises' random sibilant
// draw gives with the soft spellings "si", "zi", "ci", "dzi" and the second spelling "rz" of ż
// left out (1..4 and 9..16). Their pictures also exist in red, CodeName + "_red".
std::vector<int> ModelSibilantCodes();

// Frame colours by frame code 1..5: "red", "green", "yellow", "blue", "orange"; the library
// picture of a frame is "ramka_" + colour + size suffix.
const std::vector<std::string>& FrameColours();

// Every tile picture name (letters, sibilants, their red models, number words, digits, signs):
// TileNames() of SoundNames.h, which the tiles' sounds are made from as well. Each name has a
// tile picture (MIV) and an enlargement (VRD) in both designs.
std::vector<std::string> TilePictureNames();

// What a tile shows: the Polish letter or sound for a letter name ("zzz" ź, "dzz" dż, "oo" ó,
// "ch" ch), the digit for "d0".."d9", the number word with its diacritics for "zero".."dziewiec"
// ("piec" pięć), the sign for "rowny", "plus", "minus", "wiekszy", "mniejszy", "niewiadoma".
// A "_red" name shows what its plain name shows.
std::string TileText(const std::string& name);

// A word of the word table as it is written, from its split ("b,ł,a,_z,e,n," błazen).
std::string WrittenWord(const AnsiString& split);

// Push buttons. Faces "_a" hover, "_d" normal, "_c" pressed, "_na" disabled; a face's library
// picture is name + face + size suffix + "_W"/"_B".
struct ButtonInfo {
    std::string name;
    std::string caption;   // the Polish caption on its faces
    int width, height;     // in the 1280×960 design
};
const std::vector<ButtonInfo>& GameButtons(); // "dalej", "wstecz", "pomoc", "stop" of the game form
const std::vector<ButtonInfo>& FormButtons(); // "start", "options", "info", "exit" of the menu and windows
const std::vector<std::string>& ButtonFaces(); // "_a", "_d", "_c", "_na"

// Check buttons. The four-face set has the states "_A_C", "_A_NC", "_NA_C", "_NA_NC"; the
// two-face set "_C", "_NC" after "_A" (made enabled) or "_NA" (made disabled), and both
// variants exist. A face's library picture is name + "_mini"/"_maxi" + state + "_W"/"_B".
struct CheckButtonInfo {
    std::string name;
    bool fourFaces;
    std::string caption;
    int width, height;     // in the 1280×960 design
    int smallWidth = 0, smallHeight = 0; // in the 1024×768 design when not 0.8 times the large
};
PictureSize CheckButtonSize(const CheckButtonInfo& check, const PictureLayout& layout);
const std::vector<CheckButtonInfo>& CheckButtons();
std::vector<std::string> CheckButtonStates(const CheckButtonInfo& check);

// Label pictures of the menu ("gloski", "poziom", "ilosc") and of the options form
// ("opskanowanie", "czasprzejsc"): name + "_mini"/"_maxi" + "_W"/"_B".
struct LabelInfo {
    std::string name;
    std::string caption;
    int width, height;
};
const std::vector<LabelInfo>& Labels();

// The options slider "track": name + "_mini"/"_maxi" + part + "_W"/"_B", parts "_as" (track),
// "_nas" (disabled track), "_ap" (knob), "_nap" (disabled knob).
struct SliderGeometry {
    int trackWidth, trackHeight, knobWidth, knobHeight;
    int knobX, knobY, travel; // knob centre at position 0 and the travel, inside the control
};
const char* SliderName();
const std::vector<std::string>& SliderParts();
SliderGeometry SliderOf(const PictureLayout& layout);

// The controls of the forms as the forms place them, in the 1280-wide design space.
struct PlacedControl {
    std::string name;
    enum Kind { Button, CheckButton, Label } kind;
    int x, y;
};
// The game form's navigation buttons in a column at x 1170.
const std::vector<PlacedControl>& GameFormControls();
// The main menu: four buttons at x 1151, the ten check buttons and the three labels.
const std::vector<PlacedControl>& MenuControls();

// ---- The catalogue -----------------------------------------------------------------------

enum class PictureFormat {
    Jpeg,          // ".xji": a baseline JPEG file
    Bitmap,        // ".xbi": a 24-bit Windows bitmap file
    LibraryBitmap, // ".bmp" in a library folder: a 24-bit Windows bitmap file
};

// What a picture is; the generator draws by it.
enum class PictureRole {
    Background, StripPart, Instruction, VehiclePose, VehicleMask, Card, PartnerCard,
    CardEnlargement, PartnerEnlargement, ScoreDigit, MenuPicture, OptionsPicture,
    AboutPicture, ResultsPicture, MessagePicture, AboutText, HowToPlayText, ButtonFace,
    CheckButtonFace, Label, SliderPart, Frame, Tile, TileEnlargement,
};

// How a picture of a "_W"/"_B" pair is rendered: one picture with alpha, on white or on black.
enum class Backdrop { Opaque, OnWhite, OnBlack };

struct PictureEntry {
    std::string path;     // relative to the game folder
    PictureFormat format;
    PictureRole role;
    std::string name;     // the word stem, tile, button, label ... the picture shows
    std::string variant;  // face or state suffix, frame colour, pose or digit
    Backdrop backdrop;
    int mode;             // the layout mode it belongs to
    int width, height;
};

// Every picture file of the data folder and of the libraries, in a fixed order.
std::vector<PictureEntry> AllPictures();

// The path of the other picture of a pair ("_W" and "_B", "_w_" and "_b_", "abo_w" and
// "abo_b"), empty for a picture without a partner.
std::string PairPartner(const PictureEntry& entry);

// Sizes in the 1280×960 design; the other design's size follows by ScaledSize unless the
// table gives both.
PictureSize ScaledSize(PictureSize large, const PictureLayout& layout);
PictureSize CardSize(const PictureLayout& layout);         // 110×100 / 88×80
PictureSize EnlargedCardSize();                            // 440×400, used in both designs
PictureSize TileSize(const PictureLayout& layout);         // 110×100 / 88×80
PictureSize EnlargedTileSize(const PictureLayout& layout); // 330×300 / 264×240
PictureSize FrameSize(const PictureLayout& layout);        // 126×116 / 102×94
PictureSize InstructionSize(const PictureLayout& layout);  // 160×150 / 128×120
PictureSize VehicleSize(const PictureLayout& layout);      // 60×60 / 48×48
PictureSize ScoreDigitSize(const PictureLayout& layout);   // 40×56 / 32×45
PictureSize StripPartSize(const std::string& part, const PictureLayout& layout);
PictureSize TextPictureSize(const PictureLayout& layout);  // the about and how-to-play texts
PictureSize MessageSize(const PictureLayout& layout);      // "kom": 700×400 / 560×320
PictureSize ResultsSize(const PictureLayout& layout);      // "wyn": 480×420 / 384×336
