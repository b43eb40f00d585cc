// Hostile settings files against the menu, the options form and the game form on the generated
// game folder: what each form shows, what a game plays and what the file holds after the menu
// has closed.
#include "CButton.h"
#include "CButtonCheck.h"
#include "CGra.h"
#include "CTrackBar.h"
#include "CWybor.h"
#include "GameFolderTest.h"
#include "HeadlessBackend.h"
#include "Layout.h"
#include "PictureLibrary.h"
#include "TApplication.h"
#include "TRegistry.h"
#include "TTimer.h"
#include "TfmMain.h"
#include "TfmOptions.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

const char* const kKey = "SOFTWARE\\Varnesk\\Trelvistano.ZrK\\options";
const std::string kSection = "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Varnesk\\Trelvistano.ZrK\\options]\n";

// The five values in their stored order.
using Five = std::array<int, 5>;

// What the menu and the options form show.
struct Shown {
    int amount;     // the code of the checked amount button, 0 for none
    int level;      // the code of the checked level button, 0 for none
    int series;     // the bits of the checked series buttons
    bool start;     // the start button is enabled
    int scan;       // the bits the options form's buttons show, 1 for "wyl" checked
    int knobOffset; // the slider's knob, in pixels from the track's start (1280 layout)
};

struct Row {
    std::string what;
    std::optional<std::string> file; // none: no file at all
    Shown shown;
    Five used;                     // the game's ilosc, poziom, gloski, scan, scanTime
    std::optional<Five> after;     // none: the file holds no key afterwards
    std::vector<std::string> kept; // lines the file must still hold, as they were
};

void PrintTo(const Row& row, std::ostream* out) {
    *out << row.what;
}

const Shown kDefaultShown{1, 1, 1, true, 13, 73};
const Five kDefaults{1, 1, 1, 13, 1500};

std::vector<Row> Rows() {
    std::vector<Row> rows = {
        {"no file", std::nullopt, kDefaultShown, kDefaults, kDefaults, {}},
        {"empty file", "", kDefaultShown, kDefaults, kDefaults, {}},
        {"only the level",
         kSection + "poziom=dword:4\n",
         {1, 4, 1, true, 13, 73},
         {1, 4, 1, 13, 1500},
         Five{1, 4, 1, 13, 1500},
         {}},
        {"CRLF line ends",
         kSection + "ilosc=dword:2\r\npoziom=dword:8\r\ngloski=dword:6\r\nscan=dword:"
                    "18\r\nscanTime=dword:2500\r\n",
         {2, 8, 6, true, 18, 123},
         {2, 8, 6, 18, 2500},
         Five{2, 8, 6, 18, 2500},
         {}},
        {"values of other types",
         kSection +
             "ilosc=\"sto\"\npoziom=dword:2\ngloski=hex:04\nscan=dword:\nscanTime=dword:1e3\n",
         {1, 2, 1, true, 13, 73},
         {1, 2, 1, 13, 1500},
         Five{1, 2, 1, 13, 1500},
         {}},
        // Too large for a 32-bit word counts as another type; otherwise each field keeps its low
        // bits.
        {"huge numbers",
         kSection + "ilosc=dword:99999999999\npoziom=dword:65537\ngloski=dword:4294967295\n"
                    "scan=dword:4294967295\nscanTime=dword:2147483647\n",
         {1, 1, 7, true, 31, 250},
         {1, 1, 7, 11, 5000},
         Five{1, 1, -1, 255, 2147483647},
         {}},
        // An amount or a level the menu cannot set checks nothing in its group; a game plays the
        // default.
        {"amount 3",
         kSection + "ilosc=dword:3\n",
         {0, 1, 1, true, 13, 73},
         kDefaults,
         Five{3, 1, 1, 13, 1500},
         {}},
        {"amount -1",
         kSection + "ilosc=dword:-1\n",
         {0, 1, 1, true, 13, 73},
         kDefaults,
         Five{-1, 1, 1, 13, 1500},
         {}},
        {"level 16",
         kSection + "poziom=dword:16\n",
         {1, 0, 1, true, 13, 73},
         kDefaults,
         Five{1, 16, 1, 13, 1500},
         {}},
        {"level 3",
         kSection + "poziom=dword:3\n",
         {1, 0, 1, true, 13, 73},
         kDefaults,
         Five{1, 3, 1, 13, 1500},
         {}},
        {"series 0",
         kSection + "gloski=dword:0\n",
         {1, 1, 0, false, 13, 73},
         kDefaults,
         Five{1, 1, 0, 13, 1500},
         {}},
        {"series 8: no series",
         kSection + "gloski=dword:8\n",
         {1, 1, 0, false, 13, 73},
         kDefaults,
         Five{1, 1, 8, 13, 1500},
         {}},
        {"series 9: soft",
         kSection + "gloski=dword:9\n",
         kDefaultShown,
         kDefaults,
         Five{1, 1, 9, 13, 1500},
         {}},
        {"series 13: hushing and soft",
         kSection + "gloski=dword:13\n",
         {1, 1, 5, true, 13, 73},
         {1, 1, 5, 13, 1500},
         Five{1, 1, 13, 13, 1500},
         {}},
        {"series -2: hushing and hissing",
         kSection + "gloski=dword:-2\n",
         {1, 1, 6, true, 13, 73},
         {1, 1, 6, 13, 1500},
         Five{1, 1, -2, 13, 1500},
         {}},
        {"scan 300: low bits 44",
         kSection + "scan=dword:300\n",
         {1, 1, 1, true, 12, 73},
         {1, 1, 1, 12, 1500},
         Five{1, 1, 1, 44, 1500},
         {}},
        {"scan time 0",
         kSection + "scan=dword:10\nscanTime=dword:0\n",
         {1, 1, 1, true, 10, 0},
         {1, 1, 1, 10, 1},
         Five{1, 1, 1, 10, 0},
         {}},
        {"scan time -5",
         kSection + "scan=dword:10\nscanTime=dword:-5\n",
         {1, 1, 1, true, 10, 0},
         {1, 1, 1, 10, 1},
         Five{1, 1, 1, 10, -5},
         {}},
        {"scan time 6000",
         kSection + "scan=dword:10\nscanTime=dword:6000\n",
         {1, 1, 1, true, 10, 250},
         {1, 1, 1, 10, 5000},
         Five{1, 1, 1, 10, 6000},
         {}},
        {"a directory in place of the file",
         "directory",
         kDefaultShown,
         kDefaults,
         std::nullopt,
         {}},
        {"a garbage line",
         kSection +
             "ilosc=dword:2\nthis is no setting\npoziom=dword:4\ngloski=dword:4\nscan=dword:13\n"
             "scanTime=dword:1500\n",
         {2, 4, 4, true, 13, 73},
         {2, 4, 4, 13, 1500},
         Five{2, 4, 4, 13, 1500},
         {"this is no setting"}},
        {"a byte-order mark",
         "\xEF\xBB\xBF" + kSection + "ilosc=dword:4\r\npoziom=dword:2\r\n",
         {4, 2, 1, true, 13, 73},
         {4, 2, 1, 13, 1500},
         Five{4, 2, 1, 13, 1500},
         {}},
        {"text before the section",
         "Ustawienia gry\nilosc=dword:2\n" + kSection + "ilosc=dword:4\ngloski=dword:2\n",
         {4, 1, 2, true, 13, 73},
         {4, 1, 2, 13, 1500},
         Five{4, 1, 2, 13, 1500},
         {"Ustawienia gry", "ilosc=dword:2"}},
    };
    // Every combination of the five scan bits, with the bits a game plays: one switch wins over
    // two and neither means two; bit 8 wins over 16 and neither means 16. The options form shows
    // the bits as stored: neither of a pair checks neither, both check both.
    const std::pair<int, int> scans[] = {
        {0, 20},  {1, 21},  {2, 18},  {3, 19},  {4, 20},  {5, 21},  {6, 18},  {7, 19},
        {8, 12},  {9, 13},  {10, 10}, {11, 11}, {12, 12}, {13, 13}, {14, 10}, {15, 11},
        {16, 20}, {17, 21}, {18, 18}, {19, 19}, {20, 20}, {21, 21}, {22, 18}, {23, 19},
        {24, 12}, {25, 13}, {26, 10}, {27, 11}, {28, 12}, {29, 13}, {30, 10}, {31, 11},
    };
    for (const auto& [stored, used] : scans)
        rows.push_back({"scan " + std::to_string(stored),
                        kSection + "scan=dword:" + std::to_string(stored) + "\n",
                        {1, 1, 1, true, stored, 73},
                        {1, 1, 1, used, 1500},
                        Five{1, 1, 1, stored, 1500},
                        {}});
    return rows;
}

class SettingsFileTest : public GameFolderTest {
protected:
    fs::path StoreFile() const { return fs::path(settings) / "trelvistano" / "settings.ini"; }
    std::string StoreText() const {
        std::ifstream in(StoreFile(), std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }
    std::optional<Five> StoredValues() const {
        TRegistry registry;
        registry.RootKey = HKEY_LOCAL_MACHINE;
        if (!registry.OpenKey(kKey, false))
            return std::nullopt;
        Five values{};
        const char* names[] = {"ilosc", "poziom", "gloski", "scan", "scanTime"};
        for (int i = 0; i < 5; ++i)
            values[static_cast<std::size_t>(i)] = registry.ReadInteger(names[i]);
        return values;
    }

};

// One row of the table per test, named after the row.
class HostileSettingsFile : public SettingsFileTest, public ::testing::WithParamInterface<Row> {};

std::string RowName(const ::testing::TestParamInfo<Row>& info) {
    std::string name;
    bool upper = true;
    for (const char c : info.param.what) {
        const bool alnum =
            (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        if (!alnum) {
            upper = true;
            if (c == '-')
                name += "Minus";
            continue;
        }
        name += upper && c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
        upper = false;
    }
    return name;
}

int Code(std::initializer_list<std::pair<CButtonCheck*, int>> buttons) {
    int code = 0;
    for (const auto& [button, value] : buttons)
        if (button->checked)
            code |= value;
    return code;
}

} // namespace

TEST_P(HostileSettingsFile, ShowsPlaysAndStaysAsTheTableSays) {
    const Row& row = GetParam();
    if (row.file) {
        fs::create_directories(StoreFile().parent_path());
        if (*row.file == "directory")
            fs::create_directories(StoreFile());
        else
            std::ofstream(StoreFile(), std::ios::binary) << *row.file;
    }

    TfmMain* menu = nullptr;
    Application->CreateForm(menu);
    menu->SetVisible(true);
    Application->ProcessMessages();
    const CWybor stored = menu->wybor;
    const int amount = Code({{menu->checkMalo, 1}, {menu->checkSrednio, 2}, {menu->checkDuzo, 4}});
    const int level =
        Code({{menu->checkPI, 1}, {menu->checkPII, 2}, {menu->checkPIII, 4}, {menu->checkPIV, 8}});
    const int series = Code({{menu->checkGlI, 4}, {menu->checkGlII, 2}, {menu->checkGlIII, 1}});
    EXPECT_EQ(amount, row.shown.amount);
    EXPECT_EQ(level, row.shown.level);
    EXPECT_EQ(series, row.shown.series);
    EXPECT_EQ(menu->startButton->Enabled(), row.shown.start);

    {
        TfmOptions options(menu, &menu->wybor);
        const int scan = Code({{options.checkWyl, 1},
                               {options.check1p, 2},
                               {options.check2p, 4},
                               {options.checkZew, 8},
                               {options.checkWew, 16}});
        EXPECT_EQ(scan, row.shown.scan);
        EXPECT_EQ(options.checkWl->checked != 0, (row.shown.scan & 1) == 0);
        EXPECT_EQ(options.slider->knobOffset, row.shown.knobOffset);
    }

    {
        CGra game(menu, menu->wybor);
        const Five used{game.wybor.ilosc, game.wybor.poziom, game.wybor.gloski, game.wybor.scan,
                        game.wybor.scanTime};
        EXPECT_EQ(used, row.used);
        const std::size_t places = row.used[0] == 4 ? 15 : row.used[0] == 2 ? 10 : 5;
        EXPECT_EQ(game.exercises.size(), places);
        EXPECT_EQ(game.TimerScan->Interval(), static_cast<unsigned>(row.used[4]));
    }

    // Nothing the user did not choose is rewritten.
    EXPECT_EQ(menu->wybor.ilosc, stored.ilosc);
    EXPECT_EQ(menu->wybor.poziom, stored.poziom);
    EXPECT_EQ(menu->wybor.gloski, stored.gloski);
    EXPECT_EQ(menu->wybor.scan, stored.scan);
    EXPECT_EQ(menu->wybor.scanTime, stored.scanTime);
    delete menu;
    Application->ProcessMessages();
    EXPECT_EQ(StoredValues(), row.after);
    const std::string text = StoreText();
    for (const std::string& line : row.kept)
        EXPECT_NE(text.find("\n" + line + "\n"), std::string::npos) << "lost: " << line;
    if (row.file && *row.file == "directory") {
        EXPECT_TRUE(fs::is_directory(StoreFile()));
    }
}

INSTANTIATE_TEST_SUITE_P(Table, HostileSettingsFile, ::testing::ValuesIn(Rows()), RowName);

// A value the menu cannot show is kept until the user changes its field; the series start from
// the ones the menu shows and are set and cleared as bits.
TEST_F(SettingsFileTest, ChoicesRewriteOnlyTheirField) {
    fs::create_directories(StoreFile().parent_path());
    std::ofstream(StoreFile()) << kSection << "ilosc=dword:3\npoziom=dword:16\ngloski=dword:9\n";
    TfmMain* menu = nullptr;
    Application->CreateForm(menu);
    menu->SetVisible(true);
    Application->ProcessMessages();
    auto click = [&](TControl* control) {
        static_cast<HeadlessBackend*>(&Backend())
            ->Click(control->Left() + control->Width() / 2, control->Top() + control->Height() / 2);
        Application->ProcessMessages();
    };
    ASSERT_TRUE(menu->checkGlIII->checked);
    click(menu->checkGlI); // the hushing series on: 1 | 4
    EXPECT_EQ(menu->wybor.gloski, 5);
    click(menu->checkGlIII); // the soft series off
    EXPECT_EQ(menu->wybor.gloski, 4);
    EXPECT_TRUE(menu->checkGlI->checked);
    EXPECT_FALSE(menu->checkGlIII->checked);
    click(menu->checkGlI);
    EXPECT_EQ(menu->wybor.gloski, 0);
    EXPECT_FALSE(menu->startButton->Enabled());
    click(menu->checkGlII);
    EXPECT_EQ(menu->wybor.gloski, 2);
    EXPECT_TRUE(menu->startButton->Enabled());
    // Amount 3 and level 16 check nothing; choosing an amount stores its code and checks it.
    for (CButtonCheck* check : {menu->checkMalo, menu->checkSrednio, menu->checkDuzo, menu->checkPI,
                                menu->checkPII, menu->checkPIII, menu->checkPIV})
        ASSERT_FALSE(check->checked);
    click(menu->checkMalo);
    EXPECT_EQ(menu->wybor.ilosc, 1);
    EXPECT_TRUE(menu->checkMalo->checked);
    EXPECT_EQ(menu->wybor.poziom, 16) << "the level was not chosen";
    delete menu;
    Application->ProcessMessages();
    EXPECT_EQ(StoredValues(), (Five{1, 16, 2, 13, 1500}));
}
