// The generated pictures: that every picture a code path can ask for exists under the name it
// asks for, that the files have the formats the game reads, that pairs give back the alpha they
// were drawn with, and that the pictures' sizes fit the places the game puts them.

#include "Art.h"
#include "CButton.h"
#include "CButtonCheck.h"
#include "CGraf.h"
#include "CKarta.h"
#include "CLitCyf.h"
#include "CLudek.h"
#include "CTrackBar.h"
#include "CTransBitmap.h"
#include "Files.h"
#include "HeadlessBackend.h"
#include "Layout.h"
#include "LoadCorrectBitmap.h"
#include "PictureLibrary.h"
#include "PictureNames.h"
#include "TApplication.h"
#include "TBitmap.h"
#include "TCanvas.h"
#include "TForm.h"
#include "Text.h"
#include "TileSoundName.h"
#include "WordTable.h"
#include "PictureFiles.h"
#include "PictureSources.h"
#include "WordArt.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

const fs::path kGameDir = TRELVISTANO_GAME_DIR;

// A missing file gives an empty vector instead of an error, so callers must check the size before
// they index into it.
std::vector<std::uint8_t> Bytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<std::uint8_t> bytes(fs::is_regular_file(path) ? fs::file_size(path) : 0);
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return bytes;
}
std::uint32_t Le32(const std::vector<std::uint8_t>& b, std::size_t at) {
    // The top byte is widened to unsigned before the shift, since a byte of 0x80 or more would
    // otherwise be shifted into the sign bit of an int. Four bytes must exist from at on; nothing
    // is checked here.
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | std::uint32_t(b[at + 3]) << 24;
}
std::uint16_t Le16(const std::vector<std::uint8_t>& b, std::size_t at) {
    return static_cast<std::uint16_t>(b[at] | b[at + 1] << 8);
}

const std::vector<PictureEntry>& Catalogue() {
    // Built on first use and kept until the process ends, so the references handed out by EntryAt
    // stay valid.
    static const std::vector<PictureEntry> all = AllPictures();
    return all;
}

const PictureEntry& EntryAt(const std::string& path) {
    for (const PictureEntry& e : Catalogue())
        if (e.path == path)
            return e;
    // A name the catalogue lacks is an error in the test or in the list, so it throws rather than
    // returning a substitute.
    throw std::invalid_argument("not in the catalogue: " + path);
}

// A bitmap file read the way the game reads it.
std::unique_ptr<TBitmap> Load(const fs::path& path) {
    auto bitmap = std::make_unique<TBitmap>();
    LoadCorrectBitmap(bitmap.get(), AnsiString(path.string()));
    return bitmap;
}

// The alpha of a pair as the transparent-picture class recovers it.
std::unique_ptr<TBitmap> AlphaOf(const PictureEntry& entry) {
    // The entry may be either half of the pair. Its backdrop decides which file is the white one,
    // because ExtractAlpha takes the black rendering first and the white second, and swapping them
    // would reverse the difference. Null is returned when the extraction fails.
    const std::string partner = PairPartner(entry);
    const bool white = entry.backdrop == Backdrop::OnWhite;
    auto onWhite = Load(kGameDir / (white ? entry.path : partner));
    auto onBlack = Load(kGameDir / (white ? partner : entry.path));
    auto colour = std::make_unique<TBitmap>();
    auto mask = std::make_unique<TBitmap>();
    if (!ExtractAlpha(onBlack.get(), onWhite.get(), colour.get(), mask.get()))
        return nullptr;
    return mask;
}

// The mask holds one byte per pixel, unlike the 24-bit pictures, so x indexes the row directly.
// The caller keeps x and y in range.
std::uint8_t MaskAt(TBitmap* mask, int x, int y) { return static_cast<const std::uint8_t*>(mask->ScanLine(y))[x]; }

// Sets the game's layout for one design, as the game does at start.
struct InLayout {
    // The name suffixes depend on the current layout, so an object of this type must exist before
    // SizeSuffix or MiniMaxiSuffix is called and live as long as they are used. The destructor
    // clears the layout even when an assertion leaves the test early.
    explicit InLayout(const PictureLayout& layout) { InitLayoutFor(layout.designWidth, layout.designHeight); }
    ~InLayout() { InitLayoutFor(0, 0); }
};

// Takes a path as the game writes it, with backslashes or doubled slashes, and converts it before
// looking below the game folder.
bool Exists(const AnsiString& gamePath) { return fs::is_regular_file(kGameDir / ToLinuxPath(gamePath)); }

// ---- Completeness: the names the game's code builds --------------------------------------

// The tile names the exercises build, each by its own rule, from the code table, the word
// table and the letters' file-name forms.
std::set<std::string> ExerciseTileNames() {
    // A set, because the same letter or sound comes up in many words and under several rules.
    std::set<std::string> names;
    for (int code = 1; code <= 17; ++code) // sibilant letters of the model exercises
        names.insert(CodeName(code).str());
    for (int code : ModelSibilantCodes()) // their red models
        names.insert(CodeName(code).str() + "_red");
    for (int code = 40; code <= 59; ++code) // number words and digits
        names.insert(CodeName(code).str());
    for (int code = -4; code <= -1; ++code) // the signs of the sums and the question tile
        names.insert(CodeName(code).str());
    names.insert("wiekszy"); // the comparison's own signs
    names.insert("mniejszy");
    // Leaves q, v and x out of the 26 letters, so 23 tiles are asked for.
    for (char c = 'a'; c <= 'z'; ++c) // the ordering alphabet
        if (c != 'q' && c != 'v' && c != 'x')
            names.insert(std::string(1, c));
    for (const CSlowo& word : wordTable)
        for (const AnsiString& sound : SplitTokens(word.split)) {
            // The missing-letter exercise spells a word one tile per sound, the practised one
            // also in red; the scattered-letters exercise one tile per letter, the practised
            // sound whole and red.
            const std::string name = LetterFileName(sound).str();
            names.insert(name);
            // A leading underscore marks the practised sound of a word. It needs the red tile as
            // well and is skipped by the letter loop below, because it is never broken up.
            if (sound.str()[0] == '_') {
                names.insert(name + "_red");
                continue;
            }
            // Goes by characters, not bytes: Polish letters take more than one byte in UTF-8, and
            // a byte loop would build names of half letters.
            for (char32_t letter : sound.Chars())
                names.insert(LetterFileName(AnsiString(letter)).str());
        }
    return names;
}

class PictureDataCompleteness : public ::testing::TestWithParam<int> {
protected:
    const PictureLayout& layout() const { return LayoutOfMode(GetParam()); }
    // The library loaders look below one shared root, so it is pointed at the game folder for each
    // test and set back to the default afterwards.
    void SetUp() override { SetPictureLibraryRootForTesting((kGameDir / "Lib").string()); }
    void TearDown() override { SetPictureLibraryRootForTesting("Lib"); }
};

TEST_P(PictureDataCompleteness, DataFolderHoldsEveryPictureTheScreensRead) {
    // Has to come before the suffix is read on the next line.
    const InLayout in(layout());
    const AnsiString s = SizeSuffix();
    std::vector<AnsiString> files;
    for (int n = 1; n <= 3; ++n)
        files.push_back("Data\\Res\\t" + std::to_string(n) + s + ".xji");
    for (const char* part : {"lewo", "srodek", "prawo", "mysl", "sluch"})
        for (const char* colour : {"_W.xbi", "_B.xbi"})
            files.push_back("Data\\Res\\" + AnsiString(part) + s + colour);
    files.push_back("Data//pojazd" + s + "_obszar.xbi");
    // Sixteen poses in two renderings make 32 files for one size.
    for (int pose = 0; pose < 16; ++pose)
        for (const char* colour : {"_b_", "_w_"})
            files.push_back("Data//pojazd" + s + colour + std::to_string(pose) + ".xbi");
    for (char digit = '0'; digit <= '9'; ++digit)
        for (const char* colour : {"_W.xbi", "_B.xbi"})
            files.push_back("Data\\Res\\Wyncyf\\" + AnsiString(std::string(1, digit)) + s + colour);
    for (const char* screen : {"T", "op", "ab", "wyn"})
        files.push_back("Data\\Intf\\" + AnsiString(screen) + s + ".xji");
    for (const char* text : {"abo_w", "abo_b", "hp_w", "hp_b"})
        files.push_back("Data\\Intf\\" + AnsiString(text) + s + ".xbi");
    files.push_back("Data\\kom" + s + ".xji");
    for (const AnsiString& file : files)
        EXPECT_TRUE(Exists(file)) << file.str();
}

// The cards follow the layout's size suffix, while the enlargement in Pow carries _b in both
// designs.
TEST_P(PictureDataCompleteness, EveryWordHasItsCardsAndEnlargementsInBothFolders) {
    const InLayout in(layout());
    for (const CSlowo& word : wordTable)
        for (const char* dir : {"Data//Res//Kar//Nor//", "Data//Res//Kar//Kon//"}) {
            EXPECT_TRUE(Exists(dir + word.word + SizeSuffix() + ".xji")) << dir << word.word.str();
            EXPECT_TRUE(Exists(dir + AnsiString("Pow//") + word.word + "_b" + ".xji")) << dir << word.word.str();
        }
}

TEST_P(PictureDataCompleteness, ButtonLibraryHoldsEveryFaceAndLabelTheFormsAskFor) {
    const InLayout in(layout());
    // Asks through the game's own loader, so a file that exists but cannot be read counts as
    // missing too. Each call gets a fresh bitmap.
    const auto has = [](const AnsiString& name) {
        TBitmap bitmap;
        return BOtworzBMP(name.c_str(), &bitmap) != 0;
    };
    // The exit button is listed by hand in addition to the buttons found in the two control
    // tables.
    std::vector<std::string> buttons{"exit"}; // the message, results, options and about windows
    for (const auto* table : {&GameFormControls(), &MenuControls()})
        for (const PlacedControl& c : *table)
            if (c.kind == PlacedControl::Button)
                buttons.push_back(c.name);
    for (const std::string& button : buttons)
        for (const std::string& face : ButtonFaces())
            for (const char* colour : {"_W", "_B"})
                EXPECT_TRUE(has(button + face + SizeSuffix() + colour)) << button << face;

    // Two enabled states, two checked states and two backdrops make eight files for each check
    // button.
    for (const CheckButtonInfo& check : CheckButtons())
        for (const char* enabled : {"_A", "_NA"})
            for (const char* state : {"_C", "_NC"})
                for (const char* colour : {"_W", "_B"})
                    EXPECT_TRUE(has(check.name + MiniMaxiSuffix() + enabled + state + colour)) << check.name;
    for (const PlacedControl& c : MenuControls())
        if (c.kind == PlacedControl::Label) {
            EXPECT_TRUE(has(c.name + MiniMaxiSuffix() + "_W") && has(c.name + MiniMaxiSuffix() + "_B")) << c.name;
        }
    for (const char* label : {"opskanowanie", "czasprzejsc"})
        EXPECT_TRUE(has(label + AnsiString(MiniMaxiSuffix()) + "_W") && has(label + AnsiString(MiniMaxiSuffix()) + "_B"));
    for (const std::string& part : SliderParts())
        for (const char* colour : {"_W", "_B"})
            EXPECT_TRUE(has(SliderName() + AnsiString(MiniMaxiSuffix()) + part + colour)) << part;
}

TEST_P(PictureDataCompleteness, EveryTileTheExercisesBuildHasItsPictureAndEnlargement) {
    const InLayout in(layout());
    // Two independent lists meet here: the names derived from the exercises' rules and the names
    // the generator lists. A new tile rule in an exercise must be added to both.
    const std::set<std::string> names = ExerciseTileNames();
    const std::vector<std::string> listed = TilePictureNames();
    for (const std::string& name : names) {
        // The binary search relies on the listed names being sorted; in an unsorted list it could
        // miss names that are there.
        EXPECT_TRUE(std::binary_search(listed.begin(), listed.end(), name)) << name << " is missing from TileNames()";
        TBitmap tile, enlarged;
        EXPECT_TRUE(OtworzBMP((name + SizeSuffix()).c_str(), &tile)) << name;
        EXPECT_TRUE(OtworzVrdBMP((name + SizeSuffix()).c_str(), &enlarged)) << name;
    }
    for (const std::string& colour : FrameColours()) {
        TBitmap frame;
        EXPECT_TRUE(OtworzBMP(("ramka_" + colour + SizeSuffix()).c_str(), &frame)) << colour;
    }
}

// The widgets themselves build their names and read the generated pictures.
TEST_P(PictureDataCompleteness, WidgetsLoadTheirPicturesFromTheGameFolder) {
    // The backend is in place before Application is reset and the form is made, and its screen has
    // the size of the design under test.
    SetBackend(std::make_unique<HeadlessBackend>(layout().designWidth, layout().designHeight));
    Application->ResetForTesting();
    const InLayout in(layout());
    const fs::path previous = fs::current_path();
    // The widgets open their Data files by relative path, so the game folder must be the current
    // directory while they are made.
    fs::current_path(kGameDir);
    TBitmap screen, background, scene;
    for (TBitmap* b : {&screen, &background, &scene}) {
        b->SetPixelFormat(pf24bit);
        b->SetSize(designWidth, designHeight);
    }
    TForm* form = new TForm(Application);
    // Makes and deletes one widget; a picture it cannot read fails the test with its name.
    const auto loads = [](const std::string& what, const auto& make) {
        // The failure is recorded and not thrown on, so one unreadable picture does not hide the
        // next. The second handler is for thrown types that do not derive from std::exception.
        try {
            delete make();
        } catch (const std::exception& error) {
            ADD_FAILURE() << what << ": " << error.what();
        } catch (...) {
            ADD_FAILURE() << what << " cannot be made";
        }
    };
    std::vector<std::string> buttons{"exit"};
    for (const auto* table : {&GameFormControls(), &MenuControls()})
        for (const PlacedControl& c : *table)
            if (c.kind == PlacedControl::Button)
                buttons.push_back(c.name);
    for (const std::string& name : buttons)
        loads("button " + name, [&] { return new CButton(form, &screen, &background, 0, 0, name, nullptr, nullptr); });
    for (const CheckButtonInfo& check : CheckButtons())
        for (bool enabled : {true, false})
            loads("check button " + check.name, [&] {
                return new CButtonCheck(form, &screen, &background, 0, 0, check.name, false, enabled, nullptr,
                                        check.fourFaces);
            });
    const SliderGeometry slider = SliderOf(layout());
    loads("slider", [&] {
        return new CTrackBar(form, &screen, &background, 0, 0, slider.knobX, slider.knobY, slider.travel, 0.05f,
                             SliderName(), " s", nullptr, nullptr);
    });
    loads("vehicle", [&] { return new CLudek(form, 0, 0, &screen, &background, &scene, "pojazd", nullptr); });
    for (const char* name : {"mysl", "sluch"})
        loads(name, [&] {
            // Held by a smart pointer until Load has succeeded, because a throw from it would
            // otherwise leak the object. After release the helper deletes it.
            auto picture = std::make_unique<CGraf>(screen.Canvas(), background.Canvas(), scene.Canvas(), form, nullptr);
            picture->Load("Data\\Res\\", name);
            return picture.release();
        });
    for (const CSlowo& word : wordTable)
        for (const char* dir : {"Data//Res//Kar//Nor//", "Data//Res//Kar//Kon//"})
            loads(dir + word.word.str(), [&] {
                return new CKarta(0, 0, screen.Canvas(), background.Canvas(), scene.Canvas(), word, dir, form, false,
                                  true, nullptr, 0);
            });
    for (const std::string& name : TilePictureNames())
        loads("tile " + name, [&] {
            return new CLitCyf(0, 0, screen.Canvas(), background.Canvas(), scene.Canvas(), name, 0, true, 0, form,
                               nullptr);
        });
    // Frames are reset through the classes, not through single objects, before Application itself
    // is reset. The old working directory comes back last.
    CKarta::ResetFramesForTesting();
    CLitCyf::ResetFramesForTesting();
    Application->ResetForTesting();
    fs::current_path(previous);
}

// The parameter is a mode number that LayoutOfMode turns into a design; 1 and 4 stand for the two
// designs.
INSTANTIATE_TEST_SUITE_P(BothDesigns, PictureDataCompleteness, ::testing::Values(1, 4),
                         [](const auto& info) { return "mode" + std::to_string(info.param); });

// ---- Formats -------------------------------------------------------------------------

TEST(PictureDataFormats, EveryFileHasTheFormatAndSizeOfItsEntry) {
    // Catches two entries that write to the same path, where the later picture would silently
    // replace the earlier one.
    std::set<std::string> paths;
    for (const PictureEntry& e : Catalogue()) {
        EXPECT_TRUE(paths.insert(e.path).second) << "listed twice: " << e.path;
        const std::vector<std::uint8_t> b = Bytes(kGameDir / e.path);
        // Makes the fixed header offsets below valid, the furthest byte of which is 37, and turns
        // a missing file, read as empty, into a clear failure.
        ASSERT_GT(b.size(), 54u) << e.path;
        if (e.format == PictureFormat::Jpeg) {
            ASSERT_TRUE(b[0] == 0xFF && b[1] == 0xD8) << e.path;
            // Walk the markers to the frame header: baseline (SOF0) only.
            std::size_t at = 2;
            bool baseline = false;
            // Stops before the fields of a frame header could reach past the end, or when the
            // bytes no longer look like a marker. Then baseline stays false and the check after
            // the loop fails.
            while (at + 9 < b.size() && b[at] == 0xFF) {
                const std::uint8_t marker = b[at + 1];
                // JPEG stores numbers with the high byte first, unlike the bitmap fields that Le16
                // and Le32 read.
                const std::size_t length = b[at + 2] << 8 | b[at + 3];
                // These are the other frame types, such as progressive. C4, C8 and CC lie in the
                // same range but do not start a frame, so they are let through.
                if (marker >= 0xC1 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC)
                    ADD_FAILURE() << e.path << " is not a baseline JPEG (marker " << int(marker) << ")";
                if (marker == 0xC0) {
                    baseline = true;
                    EXPECT_EQ(b[at + 5] << 8 | b[at + 6], e.height) << e.path;
                    EXPECT_EQ(b[at + 7] << 8 | b[at + 8], e.width) << e.path;
                    break;
                }
                // The length includes its own two bytes but not the two of the marker. A first
                // segment of length 16 thus moves from 2 to 20.
                at += 2 + length;
            }
            EXPECT_TRUE(baseline) << e.path;
        } else {
            ASSERT_TRUE(b[0] == 'B' && b[1] == 'M') << e.path;
            const int width = static_cast<int>(Le32(b, 18)), height = static_cast<int>(Le32(b, 22));
            // Bitmap rows are padded to a multiple of 4 bytes. A width of 33 has 99 bytes of
            // pixels and a stride of 100.
            const std::uint32_t stride = (static_cast<std::uint32_t>(width) * 3 + 3) & ~3u;
            EXPECT_EQ(Le32(b, 2), b.size()) << e.path;
            // The pixels follow directly after the 14-byte file header and the 40-byte info
            // header, with no palette or gap between.
            EXPECT_EQ(Le32(b, 10), 54u) << e.path;
            EXPECT_EQ(Le32(b, 14), 40u) << e.path;
            EXPECT_EQ(width, e.width) << e.path;
            EXPECT_EQ(height, e.height) << e.path << " (positive: rows bottom-up)";
            EXPECT_EQ(Le16(b, 28), 24) << e.path;
            EXPECT_EQ(Le32(b, 30), 0u) << e.path;
            // Many writers leave this field at 0 for uncompressed pictures; here it has to hold
            // the real size of the pixel data.
            EXPECT_EQ(Le32(b, 34), stride * static_cast<std::uint32_t>(height)) << e.path;
            EXPECT_EQ(b.size(), 54 + stride * static_cast<std::size_t>(height)) << e.path;
        }
    }
}

TEST(PictureDataFormats, PairsAreTwoRenderingsOfOnePictureOnWhiteAndOnBlack) {
    for (const PictureEntry& e : Catalogue()) {
        // Each pair is visited once, from its white half.
        if (e.backdrop != Backdrop::OnWhite)
            continue;
        const std::string partner = PairPartner(e);
        ASSERT_EQ(EntryAt(partner).backdrop, Backdrop::OnBlack) << e.path;
        auto onWhite = Load(kGameDir / e.path);
        auto onBlack = Load(kGameDir / partner);
        ASSERT_EQ(onWhite->Width(), onBlack->Width()) << e.path;
        ASSERT_EQ(onWhite->Height(), onBlack->Height()) << e.path;
        ASSERT_EQ(onWhite->PixelFormat(), pf24bit) << e.path;
        ASSERT_EQ(onBlack->PixelFormat(), pf24bit) << partner;
        // Over white each byte is the byte over black plus the same 255 - alpha, so the blue
        // byte that the alpha is recovered from speaks for all three.
        int inconsistent = 0;
        for (int y = 0; y < onWhite->Height(); ++y) {
            const auto* w = static_cast<const std::uint8_t*>(onWhite->ScanLine(y));
            const auto* k = static_cast<const std::uint8_t*>(onBlack->ScanLine(y));
            for (int x = 0; x < onWhite->Width(); ++x) {
                const int d = w[x * 3] - k[x * 3];
                // d is 255 - alpha, so it must not be negative and must be equal in all three
                // channels. Over black a channel is the colour times alpha and cannot exceed
                // alpha: with d = 55 alpha is 200, and a black-side byte of 201 would be
                // inconsistent.
                inconsistent += d < 0 || w[x * 3 + 1] - k[x * 3 + 1] != d || w[x * 3 + 2] - k[x * 3 + 2] != d ||
                                std::max({k[x * 3], k[x * 3 + 1], k[x * 3 + 2]}) > 255 - d;
            }
        }
        EXPECT_EQ(inconsistent, 0) << e.path;
    }
}

// The fonts, drawings and word-picture table the build's generator drew with.
void UseBuildPictureSources() {
    // Changes sources shared by the whole process, so it has to run before RenderPicture is
    // called.
    PictureSources::UseBuildSources();
    WordArt::SetCurrent(WordArt::Read(TRELVISTANO_WORD_ART));
}

// A picture of every kind of pair, drawn again: the alpha that the transparent-picture class
// recovers from its two files is the alpha it was drawn with, and its files are the bytes the
// drawing gives now (the build's pictures are neither stale nor drawn differently each run).
TEST(PictureDataFormats, PairsGiveBackTheirAlphaAndFilesMatchAFreshDrawing) {
    UseBuildPictureSources();
    std::set<std::pair<PictureRole, int>> seen;
    for (const PictureEntry& e : Catalogue()) {
        // Lets through the first entry of each role, mode and backdrop. Mode and backdrop are
        // packed into one number, which keeps them apart as long as the backdrop value stays below
        // 10.
        if (!seen.insert({e.role, e.mode * 10 + static_cast<int>(e.backdrop)}).second)
            continue;
        const Image picture = RenderPicture(e);
        const PixelRows drawn = PairBytes(picture, e.backdrop);
        const PixelRows file = ReadPictureFile((kGameDir / e.path).string(), e.format);
        if (e.format == PictureFormat::Jpeg) {
            // Named for this process: two builds' tests may run at once.
            const fs::path fresh =
                fs::temp_directory_path() / ("picture-data-test-" + std::to_string(::getpid()) + ".xji");
            // JPEG loses detail, so the drawn pixels cannot be compared with decoded ones. The
            // drawing is encoded again and the two files are compared byte for byte.
            WriteJpeg(fresh.string(), drawn);
            EXPECT_EQ(Bytes(fresh), Bytes(kGameDir / e.path)) << e.path;
            fs::remove(fresh);
            continue;
        }
        EXPECT_EQ(drawn.bgr, file.bgr) << e.path;
        // Both halves have had their pixels compared by now; the alpha belongs to the pair, so it
        // is recovered once, from the white entry.
        if (e.backdrop != Backdrop::OnWhite)
            continue;
        auto mask = AlphaOf(e);
        ASSERT_TRUE(mask) << e.path;
        // Counts pixels where the recovered byte differs from the drawn alpha, which is clamped to
        // 0 to 1 and rounded. An alpha of 0.5 gives 127.5 and so 128.
        int differing = 0;
        for (int y = 0; y < e.height; ++y)
            for (int x = 0; x < e.width; ++x)
                differing += MaskAt(mask.get(), x, y) != std::lround(std::clamp(picture.At(x, y).a, 0.0f, 1.0f) * 255);
        EXPECT_EQ(differing, 0) << e.path;
    }
}

// ---- Geometry ----------------------------------------------------------------------------

struct Box {
    int left, top, right, bottom;
    // Right and bottom are exclusive, so boxes that merely touch do not overlap: one ending at 100
    // and one starting at 100 are apart. Inside, by contrast, accepts shared edges.
    bool Overlaps(const Box& o) const { return left < o.right && o.left < right && top < o.bottom && o.top < bottom; }
    bool Inside(const Box& o) const { return left >= o.left && top >= o.top && right <= o.right && bottom <= o.bottom; }
};

class PictureDataGeometry : public ::testing::TestWithParam<int> {
protected:
    const PictureLayout& l() const { return LayoutOfMode(GetParam()); }
    // The factor is 1 / 1280, so the scale is 1 or 0.8 for the 1280 and 1024 wide designs. As a
    // float 0.8 comes out slightly above its exact value, which keeps products such as 795 × 0.8 =
    // 636 from being truncated to 635.
    double s() const { return static_cast<float>(l().designWidth * 0.00078125); }
    // Design units to pixels, truncated: 138 gives 110 at scale 0.8. Sums of separately truncated
    // parts can differ by a pixel from the truncated sum, so the tests below add them up part by
    // part.
    int D(double design) const { return static_cast<int>(design * s()); }
    PictureEntry Entry(const std::string& path) const { return EntryAt(path); }
    std::string Lib(const std::string& folder, const std::string& name) const {
        return "Lib/" + folder + "/" + name + ".bmp";
    }
    static PixelRows Read(const std::string& path) {
        // The extension alone decides how the file is decoded, since no catalogue entry is at hand
        // here.
        const bool jpeg = path.size() > 4 && path.compare(path.size() - 4, 4, ".xji") == 0;
        return ReadPictureFile((kGameDir / path).string(), jpeg ? PictureFormat::Jpeg : PictureFormat::Bitmap);
    }
    // W and H each read and decode the whole file, so they measure the picture that is really
    // there and not the size its entry promises.
    int W(const std::string& path) const { return Read(path).width; }
    int H(const std::string& path) const { return Read(path).height; }
    std::string Sz() const { return l().size; }
    std::string Mm() const { return l().miniMaxi; }
    Box Design() const { return {0, 0, l().designWidth, l().designHeight}; }
    // The game screen's panel of navigation buttons begins at design x 1170.
    int PanelLeft() const { return D(1170); }
};

TEST_P(PictureDataGeometry, FramesAreSolidSquareRingsAroundAWhiteHole) {
    // The frames are shared by cards and tiles, so each item is tried in each colour. As the hole
    // must match an item's rectangle exactly, this holds only while the card and these sample
    // tiles have one size.
    std::vector<std::pair<std::string, PictureSize>> items = {{"card", CardSize(l())}};
    for (const char* tile : {"d0", "dzzz_red", "niewiadoma", "dziewiec"})
        items.push_back({tile, {W(Lib("MIV", std::string(tile) + Sz())), H(Lib("MIV", std::string(tile) + Sz()))}});
    for (const std::string& colour : FrameColours()) {
        auto frame = Load(kGameDir / Lib("MIV", "ramka_" + colour + Sz()));
        for (const auto& [item, size] : items) {
            const int iw = size.width, ih = size.height;
            // The item is centred in the frame, so half the difference is the width of the ring,
            // which must be 6 to 10 pixels at the sides.
            const int dx = (frame->Width() - iw) / 2, dy = (frame->Height() - ih) / 2;
            EXPECT_GE(dx, 6) << colour << " " << item;
            EXPECT_GE(dy, 6) << colour << " " << item;
            EXPECT_LE(dx, 10) << colour << " " << item;
            // The hole the item shows through is white, the ring around it is coloured.
            for (int y = dy; y < dy + ih; ++y)
                for (int x = dx; x < dx + iw; ++x)
                    ASSERT_EQ(frame->GetPixel(x, y), clWhite) << colour << " at " << x << "," << y;
            // The ring fills the rest of the rectangle, corners and edges included: a frame
            // glides with its item, and a white pixel would carry the old place along.
            for (int y = 0; y < frame->Height(); ++y)
                for (int x = 0; x < frame->Width(); ++x) {
                    if (x < dx || x >= dx + iw || y < dy || y >= dy + ih) {
                        ASSERT_NE(frame->GetPixel(x, y), clWhite)
                            << colour << " at " << x << "," << y;
                    }
                }
        }
    }
}

namespace {

// The rows that hold dark ink (text) at or right of column fromX.
int InkHeight(const TBitmap& picture, int fromX) {
    // Stays at -1 while no dark row has been found, which gives a height of 0 in the end.
    int top = -1, bottom = -1;
    for (int y = 0; y < picture.Height(); ++y)
        for (int x = fromX; x < picture.Width(); ++x) {
            const TColor c = picture.GetPixel(x, y);
            // Weighted brightness from 0 for black to 255 for white, with red in the lowest byte
            // of the colour. A grey of 109 counts as ink, one of 110 does not.
            const int luma =
                (30 * (c & 0xFF) + 59 * ((c >> 8) & 0xFF) + 11 * ((c >> 16) & 0xFF)) / 100;
            if (luma < 110) {
                if (top < 0)
                    top = y;
                bottom = y;
                // One dark pixel is enough for a row. The height runs from the first such row to
                // the last, so a gap, as between a letter and its accent, is included.
                break;
            }
        }
    return top < 0 ? 0 : bottom - top + 1;
}

} // namespace

// Texts of the same glyph heights (an ascender, no descender; parentheses; capitals) drawn at
// one size have one ink height, however long they are.
TEST_P(PictureDataGeometry, TilesOfOneKindAndNeighbouringCaptionsShareOneTypeSize) {
    auto tileInk = [&](const char* tile) {
        return InkHeight(*Load(kGameDir / Lib("MIV", tile + Sz())), 0);
    };
    EXPECT_GT(tileInk("dwa"), 0);
    // Two words of different length, so a generator that shrank the longer one to fit its tile
    // would fail here.
    EXPECT_NEAR(tileInk("dwa"), tileInk("siedem"), 1);
    const struct {
        std::vector<std::string> names;
        double tolerance; // of the first caption's ink height
    } groups[] = {
        {{"m", "s", "d"}, 0},
        {{"pI", "pII", "pIII", "pIV"}, 0},
        // The options form's column: every caption reaches from an ascender to a descender,
        // the accents and the ogonek a little beyond, so they agree to within a tenth.
        {{"wyl", "wl", "opskwew", "opskzew", "opsk1p", "opsk2p"}, 0.1},
    };
    for (const auto& [group, tolerance] : groups) {
        std::vector<int> heights;
        for (const std::string& name : group) {
            const auto face = Load(kGameDir / Lib("KSEN", name + Mm() + "_A_NC_W"));
            // The caption stands right of the check box, which takes the left 0.8 of the height.
            heights.push_back(InkHeight(*face, face->Height() * 4 / 5));
        }
        for (std::size_t i = 0; i < group.size(); ++i) {
            EXPECT_GT(heights[i], 0) << group[i];
            // At least one pixel of difference is allowed for rounding. With a tolerance of 0.1 a
            // first caption 30 pixels high allows 3, and with 0 it stays at 1.
            EXPECT_NEAR(heights[i], heights[0], std::max(1.0, tolerance * heights[0]))
                << group[i] << " against " << group[0];
        }
    }
}

TEST_P(PictureDataGeometry, InstructionPicturesHoldTheModelAndTheirScanFrameOnOpaquePixels) {
    auto frame = Load(kGameDir / Lib("MIV", "ramka_orange" + Sz()));
    for (const char* name : {"mysl", "sluch"}) {
        const PictureEntry& white = Entry("Data/Res/" + std::string(name) + Sz() + "_W.xbi");
        auto alpha = AlphaOf(white);
        ASSERT_TRUE(alpha);
        ASSERT_LE(frame->Width(), white.width);
        ASSERT_LE(frame->Height(), white.height);
        // Drawn centred inside the picture (the offset truncated towards zero, like CGraf).
        const int ox = -((frame->Width() - white.width) / 2), oy = -((frame->Height() - white.height) / 2);
        for (int y = 0; y < frame->Height(); ++y)
            for (int x = 0; x < frame->Width(); ++x)
                if (frame->GetPixel(x, y) != clWhite) {
                    // White frame pixels are the hole and are passed over; each coloured one must
                    // land where the instruction picture is fully opaque.
                    ASSERT_EQ(MaskAt(alpha.get(), ox + x, oy + y), 255) << name << " at " << x << "," << y;
                }
        // The model card or tile stands 16 design units into the picture.
        const PictureSize card = CardSize(l());
        EXPECT_LE(D(16) + card.width, white.width) << name;
        EXPECT_LE(D(16) + card.height, white.height) << name;
    }
}

TEST_P(PictureDataGeometry, VehiclePosesShareOneSizeTheMaskCoversThemAndTheyFaceTheirDirection) {
    auto mask = Load(kGameDir / ("Data/pojazd" + Sz() + "_obszar.xbi"));
    // Where the windscreen (the light-blue glass, at the front) lies: pose 0 up, 4 left,
    // 8 down, 12 right.
    const std::map<int, std::pair<int, int>> facing = {{0, {0, -1}}, {4, {-1, 0}}, {8, {0, 1}}, {12, {1, 0}}};
    // All sixteen poses are checked for size and mask, but the direction is checked just for the
    // four listed above.
    for (int pose = 0; pose < 16; ++pose) {
        const PictureEntry& e = Entry("Data/pojazd" + Sz() + "_w_" + std::to_string(pose) + ".xbi");
        ASSERT_EQ(e.width, mask->Width());
        ASSERT_EQ(e.height, mask->Height());
        auto alpha = AlphaOf(e);
        ASSERT_TRUE(alpha);
        auto onBlack = Load(kGameDir / PairPartner(e));
        // Sum the offsets of the glass pixels from the picture's centre, with n as their number.
        // The 0.5 added below refers each offset to the middle of its pixel.
        double gx = 0, gy = 0, n = 0;
        for (int y = 0; y < e.height; ++y)
            for (int x = 0; x < e.width; ++x) {
                // Pixels at least half opaque must lie in the non-white part of the mask; fainter
                // edge pixels may fall outside it.
                if (MaskAt(alpha.get(), x, y) >= 128) {
                    ASSERT_NE(mask->GetPixel(x, y), clWhite) << "pose " << pose << " at " << x << "," << y;
                }
                const TColor c = onBlack->GetPixel(x, y);
                // The colour is judged on the black rendering, where a translucent pixel is
                // darkened, so only fully opaque ones are taken as glass.
                if (GetBValue(c) > 200 && GetRValue(c) < 100 && MaskAt(alpha.get(), x, y) == 255)
                    gx += x - e.width / 2.0 + 0.5, gy += y - e.height / 2.0 + 0.5, ++n;
            }
        if (const auto f = facing.find(pose); f != facing.end()) {
            ASSERT_GT(n, 0) << pose;
            // Projects the mean offset onto the expected direction, with y growing downwards. For
            // pose 4 that is (-1, 0), so in a picture 120 wide the glass must lie on average more
            // than 10 pixels left of the centre.
            EXPECT_GT((gx * f->second.first + gy * f->second.second) / n, e.width / 12.0) << "pose " << pose;
        }
    }
}

TEST_P(PictureDataGeometry, CardAndTileColumnsStayInThePlayAreaClearOfThePanel) {
    const PictureSize card = CardSize(l()), tile = TileSize(l());
    const int playBottom = D(795), playRight = D(1125);
    for (const PictureSize item : {card, tile}) {
        // The pair exercises: columns at 190 and 950 from 138 down, a step of the item's height
        // plus 25 (10 for the digit pairs); the equation's number tiles step by the width + 25.
        for (const int step : {item.height + D(25), item.height + D(10), item.width + D(25)}) {
            // Five items in a column: four steps and the height of the last. At scale 1 with a gap
            // of 25 this leaves room for a height of 111, as 138 + 4 × 136 + 111 = 793 stays
            // within 795, while 112 would give 798.
            const int bottom = D(138) + 4 * step + item.height;
            EXPECT_LE(bottom, playBottom);
        }
        EXPECT_LE(D(950) + item.width, playRight);
        // A matched right-hand item lands left of its partner, clear of the left column.
        EXPECT_GE(static_cast<int>(D(190) - item.width - 10 * s()), D(45));
    }
    // The row of the card that completes a row: four cards from 63 and the empty place after
    // them; the column at 813, five cards stepping by the height + 10.
    int x = D(63);
    // Five steps for four cards and the empty place. At scale 1 the row meets the column at 813
    // when a card is 140 wide: 63 + 5 × 150 = 813.
    for (int i = 0; i < 5; ++i)
        x += card.width + D(10);
    EXPECT_LE(x, D(813));
    // Five cards have four gaps between them, so at scale 1 a card may be up to 126 high: 125 +
    // 630 + 40 = 795.
    EXPECT_LE(D(125) + 5 * card.height + 4 * D(10), playBottom);
    EXPECT_LE(D(813) + card.width, playRight);
}

// The strips along the bottom: "lewo", the middle parts, "prawo"; items land on the places.
TEST_P(PictureDataGeometry, StripsFitTheirItemsAndStayBetweenTheInstructionPictureAndThePanel) {
    const int lewo = W("Data/Res/lewo" + Sz() + "_W.xbi"), srodek = W("Data/Res/srodek" + Sz() + "_W.xbi");
    const int prawo = W("Data/Res/prawo" + Sz() + "_W.xbi"), height = H("Data/Res/lewo" + Sz() + "_W.xbi");
    for (const char* part : {"srodek", "prawo"})
        EXPECT_EQ(H("Data/Res/" + std::string(part) + Sz() + "_W.xbi"), height);
    const PictureSize item = TileSize(l());
    // Rows whose places stand 25 apart (four like the model, one word group, ordering) keep
    // in step with the pieces, one place on each; the scattered letters' 20 apart cannot too.
    EXPECT_EQ(item.width + D(25), srodek);
    const int pictureRight = D(38) + InstructionSize(l()).width;
    const int bottom = l().designHeight;
    struct Strip {
        const char* exercise;
        int x;           // left of "lewo"
        int top;         // top of the strip
        int middles;      // middle parts
        int firstPlace;  // left of the first item
        int itemTop;
        int advance;     // from one item to the next
        int items;
    };
    // Most strips stand on the bottom edge of the design. The word group instead starts level with
    // the top of the instruction picture, so it has its own top below.
    const int standing = bottom - height;
    const int pictureTop = bottom - InstructionSize(l()).height;
    std::vector<Strip> strips = {
        {"four like the model", D(375), standing, 4, D(375) + lewo + D(5), standing + D(15), item.width + D(25), 4},
        {"one word group", D(300), pictureTop, 4, D(300) + lewo + D(8), pictureTop + D(15), item.width + D(25), 4},
        {"ordering", D(200), standing, 6, D(200) + lewo + D(25), standing + D(15), item.width + D(25), 6},
        {"equation", D(265), standing, 5, D(265) + lewo + D(5), standing + D(15), srodek, 5},
        {"comparison", D(365), standing, 3, D(365) + lewo + D(5), standing + D(15), srodek, 3},
    };
    // The spelled word of the missing letter (stems of up to 6 letters, one tile per sound) and
    // the scattered letters (one tile per letter, the practised sound whole).
    for (const CSlowo& word : wordTable) {
        // Counts the bytes of the word's file stem, while n counts the sounds it is split into;
        // the two differ wherever a sound is written with several letters.
        const int letters = static_cast<int>(word.word.str().size());
        const DynamicArray<AnsiString> sounds = SplitTokens(word.split);
        const int n = static_cast<int>(sounds.size());
        if (letters <= 6) {
            // The halving is an integer division, so words of 5 and of 6 letters both start two
            // item widths left of 512.
            const int first = D(512) - ((letters - 1) / 2) * item.width;
            const int x = first - item.width / 2;
            strips.push_back({"missing letter", x, standing, n, x + lewo + D(15), standing + D(15), srodek, n});
        }
        int tiles = 0;
        std::string marked;
        for (const AnsiString& sound : sounds) {
            if (sound.str()[0] == '_') {
                // The practised sound takes one tile however many letters it has; the other sounds
                // take one tile for each character.
                ++tiles;
                marked = sound.str().substr(1);
            } else {
                tiles += static_cast<int>(sound.Chars().size());
            }
        }
        // Counted in decoded characters, because a single Polish letter can be two bytes long.
        // One-letter sounds are tried with words of up to 5 letters, longer ones with up to 6.
        const bool oneLetter = DecodeUtf8(marked).size() == 1;
        if (letters <= (oneLetter ? 5 : 6)) {
            // Centres the row on the screen: five tiles 100 wide on a 1280 wide design start at
            // 640 - 300 = 340. The strip then begins one and a half end pieces further left, so
            // the first tile stands half an end piece past "lewo".
            const int rowStart = l().designWidth / 2 - static_cast<int>(tiles * 0.5 * (item.width + 20));
            const int x = static_cast<int>(rowStart - 1.5 * lewo);
            strips.push_back({"scattered letters", x, standing, tiles, rowStart, standing + D(15),
                              item.width + D(20), tiles});
        }
    }
    for (const Strip& strip : strips) {
        const int right = strip.x + lewo + strip.middles * srodek + prawo;
        EXPECT_GE(strip.x, pictureRight) << strip.exercise;
        EXPECT_LE(right, PanelLeft()) << strip.exercise;
        EXPECT_LE(strip.top + height, bottom) << strip.exercise;
        // There is one advance less than there are items, since nothing follows the last. Together
        // with firstPlace this keeps the items over the middle parts and off both end pieces.
        const int lastRight = strip.firstPlace + (strip.items - 1) * strip.advance + item.width;
        EXPECT_GE(strip.firstPlace, strip.x + lewo) << strip.exercise;
        EXPECT_LE(lastRight, strip.x + lewo + strip.middles * srodek) << strip.exercise;
        EXPECT_LE(strip.itemTop + item.height, std::min(bottom, strip.top + height)) << strip.exercise;
    }
}

TEST_P(PictureDataGeometry, MenuControlsFitTheDesignWithoutOverlapping) {
    std::vector<std::pair<std::string, Box>> boxes;
    for (const auto* table : {&GameFormControls(), &MenuControls()}) {
        for (const PlacedControl& c : *table) {
            // Each kind of control follows its own naming rule, so the picture of one
            // representative state is measured: the active face of a button, the enabled and
            // checked face of a check button, or the label itself.
            const std::string picture = c.kind == PlacedControl::Button ? c.name + "_a" + Sz() + "_W"
                                        : c.kind == PlacedControl::CheckButton ? c.name + Mm() + "_A_C_W"
                                                                               : c.name + Mm() + "_W";
            const std::string path = Lib("KSEN", picture);
            // The position is scaled from design units, but the size is that of the picture file,
            // which is already drawn for this design.
            const Box box{D(c.x), D(c.y), D(c.x) + W(path), D(c.y) + H(path)};
            EXPECT_TRUE(box.Inside(Design())) << c.name;
            if (table == &GameFormControls()) {
                EXPECT_GE(box.left, D(1125)) << c.name << " reaches into the play area";
            }
            boxes.push_back({c.name, box});
        }
        for (std::size_t i = 0; i < boxes.size(); ++i)
            for (std::size_t j = i + 1; j < boxes.size(); ++j)
                EXPECT_FALSE(boxes[i].second.Overlaps(boxes[j].second)) << boxes[i].first << " and " << boxes[j].first;
        // The two tables belong to different screens, so controls are compared within their own
        // table and the list starts afresh for the next.
        boxes.clear();
    }
}

TEST_P(PictureDataGeometry, OptionsControlsChainDownTheScreenAndTheSliderKnobStaysOnItsTrack) {
    const auto size = [&](const std::string& name) {
        const std::string path = Lib("KSEN", name + "_W");
        return std::pair{W(path), H(path)};
    };
    std::vector<std::pair<std::string, Box>> boxes;
    const auto place = [&](const std::string& name, const std::string& picture, int x, int y) {
        const auto [w, h] = size(picture);
        boxes.push_back({name, {x, y, x + w, y + h}});
        // Returned by value, which matters because the next push_back may move the vector's
        // contents and leave a reference dangling.
        return boxes.back().second;
    };
    const Box label = place("opskanowanie", "opskanowanie" + Mm(), D(505), D(150));
    // From here each position is taken from the boxes placed before it, so the order of these
    // calls is fixed and a taller picture pushes down whatever follows.
    const Box wyl = place("wyl", "wyl" + Mm() + "_A_C", D(515), label.bottom + D(10));
    const Box wl = place("wl", "wl" + Mm() + "_A_C", wyl.left, wyl.bottom + D(10));
    const Box wew = place("opskwew", "opskwew" + Mm() + "_A_C", wyl.left, wl.bottom + D(10));
    const Box zew = place("opskzew", "opskzew" + Mm() + "_A_C", wyl.left, wew.bottom + D(10));
    const Box one = place("opsk1p", "opsk1p" + Mm() + "_A_C", wyl.left, zew.bottom + D(10));
    place("czasprzejsc", "czasprzejsc" + Mm(), zew.right + D(10), zew.top + D(5));
    const Box track = place("track", "track" + Mm() + "_as", one.right + D(20), one.top + D(10));
    // Hangs below the slider track and not below "opsk1p", which stands to the left of the track.
    place("opsk2p", "opsk2p" + Mm() + "_A_C", wyl.left, track.bottom + D(10));
    place("exit", "exit_a" + Sz(), D(1151), D(729));
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        EXPECT_TRUE(boxes[i].second.Inside(Design())) << boxes[i].first;
        for (std::size_t j = i + 1; j < boxes.size(); ++j)
            EXPECT_FALSE(boxes[i].second.Overlaps(boxes[j].second)) << boxes[i].first << " and " << boxes[j].first;
    }
    // The options form scales the knob centre (23, 46) and the travel 253 by truncation.
    const int knobX = D(23), knobY = D(46), travel = D(253);
    const auto [knobW, knobH] = size("track" + Mm() + "_ap");
    EXPECT_GE(knobX - knobW / 2, 0);
    // The knob is drawn around its centre, so at the far end half of its width still has to fit on
    // the track.
    EXPECT_LE(knobX + travel + knobW / 2, track.right - track.left);
    EXPECT_GE(knobY - knobH / 2, 0);
    EXPECT_LE(knobY + knobH / 2, track.bottom - track.top);
}

TEST_P(PictureDataGeometry, WindowsHoldTheirButtonsAndTheAboutTextWindowLiesOnItsPanel) {
    const auto [buttonW, buttonH] = std::pair{W(Lib("KSEN", "exit_a" + Sz() + "_W")), H(Lib("KSEN", "exit_a" + Sz() + "_W"))};
    // The exit button's place in the message window and in the results window, in design units
    // relative to the window. In the results window (50, 300) becomes (40, 240) at scale 0.8.
    for (const auto& [picture, x, y] : {std::tuple{"Data/kom", 560, 280}, {"Data/Intf/wyn", 50, 300}}) {
        const std::string path = picture + Sz() + ".xji";
        const Box window{0, 0, W(path), H(path)};
        EXPECT_TRUE((Box{D(x), D(y), D(x) + buttonW, D(y) + buttonH}.Inside(window))) << picture;
    }
    const std::string panel = Lib("KSEN", "jakgrac" + Mm() + "_A_C_W");
    // The face of this check button serves as the panel behind the text, so its file size gives
    // the panel's extent.
    const Box face{D(520), D(50), D(520) + W(panel), D(50) + H(panel)};
    for (const char* text : {"abo_w", "hp_w"}) {
        const std::string path = "Data/Intf/" + std::string(text) + Sz() + ".xbi";
        const int textW = W(path);
        // Must match exactly, because the scroll bar is placed directly beside the text. The 16
        // added for the bar below is in pixels and does not scale with the design.
        EXPECT_EQ(textW, D(540)) << text;
        // The text window and its 16-pixel scroll bar beside it.
        EXPECT_TRUE((Box{D(583), D(150), D(583) + textW + 16, D(150) + D(640)}.Inside(face))) << text;
        EXPECT_GT(H(path), D(640)) << text << " is shorter than its window: nothing to scroll";
    }
    EXPECT_TRUE(face.Inside(Design()));
    EXPECT_FALSE((face.Overlaps(Box{D(1151), D(729), D(1151) + buttonW, D(729) + buttonH})));
}

TEST_P(PictureDataGeometry, ScoreDigitsStandInThePanel) {
    const std::string digit = "Data/Res/Wyncyf/8" + Sz() + "_W.xbi";
    const int w = W(digit), h = H(digit);
    // Two digits: the tens end on design x 1223, the units start 2 left of it.
    const int tens = static_cast<int>(1175 * s() + 38 * s() - w + 10 * s());
    const int units = static_cast<int>(1175 * s() + 38 * s() - 2 * s() + 10 * s());
    const int top = static_cast<int>(498 * s() + 38 * s() - h / 2 + 10 * s());
    EXPECT_GE(tens, PanelLeft());
    EXPECT_LE(units + w, l().designWidth);
    // The stop button is the nearest thing above the score, so the joint box of both digits is
    // tested against it.
    const Box lastButton{D(1170), D(397), D(1170) + W(Lib("KSEN", "stop_a" + Sz() + "_W")),
                         D(397) + H(Lib("KSEN", "stop_a" + Sz() + "_W"))};
    EXPECT_FALSE((Box{tens, top, units + w, top + h}.Overlaps(lastButton)));
}

// The share of pixels in which two pictures of one size differ clearly.
double Differing(const PixelRows& a, const PixelRows& b) {
    // A pixel counts when its three channel differences add up to more than 60: 20 in each channel
    // is not enough, 21 is. Both pictures must have the same size, since the length of the first
    // one bounds the loop for both.
    std::size_t count = 0;
    for (std::size_t i = 0; i + 2 < a.bgr.size(); i += 3)
        count += std::abs(a.bgr[i] - b.bgr[i]) + std::abs(a.bgr[i + 1] - b.bgr[i + 1]) +
                     std::abs(a.bgr[i + 2] - b.bgr[i + 2]) > 60;
    return static_cast<double>(count) / (a.bgr.size() / 3);
}

TEST_P(PictureDataGeometry, EveryStateOfAControlAndBothCardsOfAWordLookDifferent) {
    const auto file = [](const std::string& path) {
        const bool jpeg = path.compare(path.size() - 4, 4, ".xji") == 0;
        return ReadPictureFile((kGameDir / path).string(), jpeg ? PictureFormat::Jpeg : PictureFormat::Bitmap);
    };
    // Compares each pair of faces once for every button, in the black rendering. More than 5 % of
    // the pixels must differ, so that a state can be told from the others by eye.
    for (const auto* buttons : {&GameButtons(), &FormButtons()})
        for (const ButtonInfo& button : *buttons)
            for (std::size_t i = 0; i < ButtonFaces().size(); ++i)
                for (std::size_t j = i + 1; j < ButtonFaces().size(); ++j)
                    EXPECT_GT(Differing(file(Lib("KSEN", button.name + ButtonFaces()[i] + Sz() + "_B")),
                                        file(Lib("KSEN", button.name + ButtonFaces()[j] + Sz() + "_B"))),
                              0.05)
                        << button.name << ButtonFaces()[i] << " and " << ButtonFaces()[j];
    // The limit is lower here, 2 %, because the check mark covers a small part of a picture that
    // is mostly caption.
    for (const CheckButtonInfo& check : CheckButtons()) {
        for (const char* enabled : {"_A", "_NA"})
            EXPECT_GT(Differing(file(Lib("KSEN", check.name + Mm() + enabled + "_C_B")),
                                file(Lib("KSEN", check.name + Mm() + enabled + "_NC_B"))),
                      0.02)
                << check.name << enabled << ": checked and unchecked";
        EXPECT_GT(Differing(file(Lib("KSEN", check.name + Mm() + "_A_C_B")), file(Lib("KSEN", check.name + Mm() + "_NA_C_B"))),
                  0.02)
            << check.name << ": enabled and disabled";
    }
    // The two folders hold different pictures of the same word; a copy of one in the place of the
    // other would give a share of 0 and fail.
    for (const CSlowo& word : wordTable)
        EXPECT_GT(Differing(file("Data/Res/Kar/Nor/" + word.word.str() + Sz() + ".xji"),
                            file("Data/Res/Kar/Kon/" + word.word.str() + Sz() + ".xji")),
                  0.05)
            << word.word.str();
}

INSTANTIATE_TEST_SUITE_P(BothDesigns, PictureDataGeometry, ::testing::Values(1, 4),
                         [](const auto& info) { return "mode" + std::to_string(info.param); });

} // namespace
