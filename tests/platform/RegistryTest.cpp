/*
 * Checks TRegistry against a real settings file: a text store with one bracketed section per key
 * and one name=value line per value. The fixture points XDG_CONFIG_HOME at a fresh temporary
 * folder, tests plant file contents with WriteText, drive TRegistry, and compare the saved result
 * through ContentLines or ReadText. Writes stay in memory until the key closes, so the inner
 * braces matter: they destroy a TRegistry and force its save before the file is inspected. The
 * environment is shared by the whole process, so these tests rely on running one after another.
 * Scenarios that need a refused write, a resource limit or a kill run in a child process.
 */
#include "ChildProcess.h"
#include "TRegistry.h"

#include <gtest/gtest.h>

#include <chrono>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <functional>

#include <sys/inotify.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// The parent of kOptionsKey. Tests open it to reach "options" by a relative path, or to show that
// a key exists merely because a deeper one was saved.
const char* const kGameKey = "SOFTWARE\\Varnesk\\Trelvistano.ZrK";
const char* const kOptionsKey = "SOFTWARE\\Varnesk\\Trelvistano.ZrK\\options";
// The section header as it stands in the file: root name, backslash, key path. It is compared with
// whole lines, so the spelling and case must match what the first save wrote.
const char* const kOptionsSection =
    "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Varnesk\\Trelvistano.ZrK\\options]";
// The order matters: the file keeps values in the order they were first written, and tests pair
// these names with expected lines and numbers by index.
const char* const kSettingNames[] = {"ilosc", "poziom", "gloski", "scan", "scanTime"};

// Binary mode keeps CR and NUL bytes as they are, which the comparisons of saved files depend on.
// A file that cannot be opened gives an empty string, not an error.
std::string ReadText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Makes the missing parent folders and replaces any earlier contents. The stream is a temporary,
// so it is flushed and closed at the end of its statement and the text is on disk when the
// function returns.
void WriteText(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// The file's lines without comments and blank lines.
std::vector<std::string> ContentLines(const fs::path& path) {
    // Splits at "\n" alone, so a CR stays part of its line and a line holding just "\r" counts as
    // content. Only a ";" in the first column marks a comment here.
    std::vector<std::string> lines;
    std::istringstream in(ReadText(path));
    for (std::string line; std::getline(in, line);)
        if (!line.empty() && line[0] != ';')
            lines.push_back(line);
    return lines;
}

// Permission bits in octal, as chmod takes them ("0640").
std::string Octal(mode_t mode) {
    // Room for the four digits of the largest masked mode, 7777, and the terminator. The padding
    // keeps the leading zero, so 0640 gives "0640" and compares equal to a literal.
    char text[8];
    std::snprintf(text, sizeof text, "%04o", static_cast<unsigned>(mode));
    return text;
}

// The permission bits of path; "none" when it is not there.
std::string ModeOf(const fs::path& path) {
    // lstat describes a link itself, not its target, so a link put in place of a file cannot pass
    // with the target's mode. The mask drops the file type bits and keeps set-id and sticky bits.
    struct stat info {};
    return lstat(path.c_str(), &info) == 0 ? Octal(info.st_mode & 07777) : "none";
}

// The names in a folder, sorted.
std::vector<std::string> FolderEntries(const fs::path& folder) {
    // The iteration order of a folder is unspecified, hence the sort. Every entry counts, so a
    // leftover temporary file makes an exact comparison fail.
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// The line a failed save of the settings at path writes to stderr.
std::string SaveFailureLine(const fs::path& path, int error) {
    // Matched against the whole captured output, newline included, so an additional line or a
    // different errno fails the test.
    return "Trelvistano Zr.K: cannot save the settings " + path.string() + ": " +
           std::strerror(error) + "\n";
}

// Each test gets its own configuration folder through XDG_CONFIG_HOME, and the environment
// back afterwards.
class Registry : public testing::Test {
protected:
    // Both variables are recorded before anything changes them. An unset variable is stored as
    // nullopt, distinct from one set to an empty string, because TearDown has to restore these two
    // states differently.
    void SetUp() override {
        for (const char* name : {"XDG_CONFIG_HOME", "HOME"})
            if (const char* value = std::getenv(name))
                saved_.emplace_back(name, value);
            else
                saved_.emplace_back(name, std::nullopt);
        // mkdtemp overwrites the six X characters in place, so the pattern must be a writable
        // string and holds the real folder name afterwards.
        std::string pattern = (fs::path(testing::TempDir()) / "registry_XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        root_ = pattern;
        // The config folder is named but not created: the first save has to make it, and a test
        // can check that merely looking makes nothing.
        SetConfigHome(root_ / "config");
    }

    // The variables are restored first, then the folder goes. Removal takes an error_code so that
    // a failed cleanup does not throw out of the fixture.
    void TearDown() override {
        for (const auto& [name, value] : saved_)
            if (value)
                setenv(name.c_str(), value->c_str(), 1);
            else
                unsetenv(name.c_str());
        std::error_code ignored;
        fs::remove_all(root_, ignored);
    }

    // Changes the environment of the whole process. TRegistry looks the location up at each open,
    // so a test can call this midway to switch to another store.
    static void SetConfigHome(const fs::path& folder) {
        setenv("XDG_CONFIG_HOME", folder.c_str(), 1);
    }

    // Built by hand and not taken from TRegistry::StorePath, so that the two can be checked
    // against each other. It fits the location set in SetUp; a test that moves the config home has
    // to build its own path.
    fs::path StoreFile() const { return root_ / "config" / "trelvistano" / "settings.ini"; }

    fs::path root_;

private:
    // One entry for each variable, with nullopt for one that was not set.
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

// Covers the basic cycle: create, write, save, reopen, rewrite. The second half goes through a new
// TRegistry, so its values can come only from the file.
TEST_F(Registry, SettingsRoundTripInWriteOrder) {
    {
        TRegistry reg;
        reg.RootKey = HKEY_LOCAL_MACHINE;
        ASSERT_TRUE(reg.OpenKey(kGameKey, true));
        ASSERT_TRUE(reg.OpenKey("options", true)) << "relative to the open key";
        EXPECT_EQ(reg.CurrentPath(), AnsiString(kOptionsKey));
        int value = 1;
        for (const char* name : kSettingNames)
            reg.WriteInteger(name, value++);
        // Replaces the 5 the loop has just given this name. Both writes are still pending, and the
        // file must end up with a single scanTime line holding 1500.
        reg.WriteInteger("scanTime", 1500);
        reg.CloseKey();
    }
    EXPECT_EQ(TRegistry::StorePath(), StoreFile().string());
    const std::vector<std::string> written = {
        kOptionsSection,  "ilosc=dword:1", "poziom=dword:2",
        "gloski=dword:3", "scan=dword:4",  "scanTime=dword:1500",
    };
    EXPECT_EQ(ContentLines(StoreFile()), written);

    {
        TRegistry reg;
        reg.RootKey = HKEY_LOCAL_MACHINE;
        ASSERT_TRUE(reg.OpenKey(kOptionsKey, false));
        const int expected[] = {1, 2, 3, 4, 1500};
        for (int i = 0; i < 5; ++i) {
            EXPECT_TRUE(reg.ValueExists(kSettingNames[i]));
            EXPECT_EQ(reg.ReadInteger(kSettingNames[i]), expected[i]) << kSettingNames[i];
        }
        // The key was opened without the create flag, yet the write is accepted, and the
        // destructor saves it at the end of the block.
        reg.WriteInteger("POZIOM", 8);
    }
    std::vector<std::string> rewritten = written;
    // Index 0 is the section header, so index 2 is the second setting. The write used "POZIOM",
    // but the line keeps "poziom" and its position.
    rewritten[2] = "poziom=dword:8";
    EXPECT_EQ(ContentLines(StoreFile()), rewritten)
        << "a rewrite replaces its line in place, in its first spelling";
    EXPECT_FALSE(fs::exists(StoreFile().string() + ".tmp"));
}

// Values are written as signed decimal, so both ends of the int range must survive the text form.
// RootKey is left at its default, which the header line shows to be HKEY_CURRENT_USER.
TEST_F(Registry, IntegersKeepTheirSign) {
    const struct {
        const char* name;
        int value;
        const char* line;
    } cases[] = {
        {"zero", 0, "zero=dword:0"},
        {"minusOne", -1, "minusOne=dword:-1"},
        {"lowest", INT_MIN, "lowest=dword:-2147483648"},
        {"highest", INT_MAX, "highest=dword:2147483647"},
    };
    {
        TRegistry reg;
        ASSERT_TRUE(reg.OpenKey("k", true));
        for (const auto& c : cases)
            reg.WriteInteger(c.name, c.value);
    }
    const auto lines = ContentLines(StoreFile());
    // One header and four values. The ASSERT stops the test here on a mismatch, since the loop
    // below indexes lines[i + 1].
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[0], "[HKEY_CURRENT_USER\\k]");
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey("k", false));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(lines[i + 1], cases[i].line);
        EXPECT_EQ(reg.ReadInteger(cases[i].name), cases[i].value) << cases[i].name;
    }
}

// Separates looking from creating: KeyExists and a plain open leave the disk untouched, while an
// open with the create flag makes the key visible at once and saves it on destruction, even with
// no values.
TEST_F(Registry, MissingStoreHasNoKeysUntilOneIsCreated) {
    {
        TRegistry reg;
        reg.RootKey = HKEY_LOCAL_MACHINE;
        EXPECT_FALSE(reg.KeyExists(kOptionsKey));
        EXPECT_FALSE(reg.OpenKey(kOptionsKey, false));
        EXPECT_EQ(reg.CurrentPath(), AnsiString());
        EXPECT_FALSE(fs::exists(StoreFile().parent_path())) << "looking creates nothing";

        // The path is now known to this TRegistry, so its parents answer KeyExists although no
        // file has been written.
        ASSERT_TRUE(reg.OpenKey(kOptionsKey, true));
        for (const char* name : kSettingNames)
            EXPECT_FALSE(reg.ValueExists(name)) << name;
        EXPECT_THROW(reg.ReadInteger("ilosc"), ERegistryException);
        EXPECT_TRUE(reg.KeyExists("\\SOFTWARE\\Varnesk"))
            << "the open key's path exists before any save";
    }
    TRegistry reg;
    reg.RootKey = HKEY_LOCAL_MACHINE;
    EXPECT_TRUE(reg.KeyExists(kOptionsKey)) << "a created key is saved even without values";
    EXPECT_TRUE(reg.KeyExists("SOFTWARE\\Varnesk")) << "and so are the keys on its path";
    EXPECT_FALSE(reg.KeyExists("SOFTWARE\\Varnesk\\Other"));
    EXPECT_FALSE(reg.KeyExists("SOFTWARE\\Varnesk\\Trelvistano"))
        << "a name prefix is not a parent key";
    ASSERT_TRUE(reg.OpenKey(kOptionsKey, false));
    EXPECT_FALSE(reg.ValueExists("ilosc"));
}

// In the saved file, lines that could not be read follow the values of their section, so "ilosc,
// my note, poziom" becomes "ilosc, poziom, scan, my note". Text standing before the first header
// stays in front. Values that were read are written without the file's CR, while a kept line
// retains every CR it had.
TEST_F(Registry, LinesThatDoNotParseAreSkippedAndWrittenBackAsTheyWere) {
    // Each file holds "ilosc" where it can be read (or nowhere); a write of "scan" then saves
    // the file, which must keep every line it could not read, unchanged.
    const struct {
        const char* what;
        std::string text;
        // What the key must yield, or nullopt when the file holds no readable key "k" and the
        // first open without the create flag must therefore fail.
        std::optional<int> ilosc;
        // The lines expected after the save. Strings with a NUL inside need an explicit length, as
        // in 14 for "il", the NUL and "osc=dword:3", or they would end at the NUL.
        std::vector<std::string> after;
    } cases[] = {
        {"note without =", "[HKEY_CURRENT_USER\\k]\nilosc=dword:2\nmy note  \npoziom=dword:4\n", 2,
         {"[HKEY_CURRENT_USER\\k]", "ilosc=dword:2", "poziom=dword:4", "scan=dword:7", "my note  "}},
        {"byte-order mark", "\xEF\xBB\xBF[HKEY_CURRENT_USER\\k]\r\nilosc=dword:2\r\n", 2,
         {"[HKEY_CURRENT_USER\\k]", "ilosc=dword:2", "scan=dword:7"}},
        // Kept with its CR: a line ending in "\r" must not lose one at each save.
        {"CRLF file", "[HKEY_CURRENT_USER\\k]\r\nilosc=dword:2\r\nnote\r\r\n", 2,
         {"[HKEY_CURRENT_USER\\k]", "ilosc=dword:2", "scan=dword:7", "note\r\r"}},
        {"text before the section", "Settings of the game\nilosc=dword:9\n[HKEY_CURRENT_USER\\k]\nilosc=dword:2\n",
         2, {"Settings of the game", "ilosc=dword:9", "[HKEY_CURRENT_USER\\k]", "ilosc=dword:2", "scan=dword:7"}},
        {"unclosed quoted name", "[HKEY_CURRENT_USER\\k]\n\"poziom=dword:1\nilosc=dword:2\n", 2,
         {"[HKEY_CURRENT_USER\\k]", "ilosc=dword:2", "scan=dword:7", "\"poziom=dword:1"}},
        {"NUL in a line", std::string("[HKEY_CURRENT_USER\\k]\nil") + '\0' + "osc=dword:3\nilosc=dword:2\n", 2,
         {"[HKEY_CURRENT_USER\\k]", "ilosc=dword:2", "scan=dword:7", std::string("il\0osc=dword:3", 14)}},
        // What follows a broken header was meant for some other key: it stays out of both.
        {"unclosed section", "[HKEY_CURRENT_USER\\k]\nilosc=dword:2\n[HKEY_CURRENT_USER\\k\nilosc=dword:5\n", 2,
         {"[HKEY_CURRENT_USER\\k]", "ilosc=dword:2", "scan=dword:7", "[HKEY_CURRENT_USER\\k", "ilosc=dword:5"}},
        {"empty section name", "[]\nilosc=dword:5\n[HKEY_CURRENT_USER\\k]\nilosc=dword:2\n", 2,
         {"[]", "ilosc=dword:5", "[HKEY_CURRENT_USER\\k]", "ilosc=dword:2", "scan=dword:7"}},
        {"binary", std::string("\x7f" "ELF\0\x01\xff[", 9), std::nullopt,
         {std::string("\x7f" "ELF\0\x01\xff[", 9), "[HKEY_CURRENT_USER\\k]", "scan=dword:7"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WriteText(StoreFile(), c.text);
        {
            // The temporary object asks whether the key is in the file before the next open, with
            // the create flag, would hide the difference.
            ASSERT_EQ(TRegistry().OpenKey("k", false), c.ilosc.has_value());
            TRegistry reg;
            ASSERT_TRUE(reg.OpenKey("k", true));
            EXPECT_EQ(reg.ValueExists("ilosc"), c.ilosc.has_value());
            if (c.ilosc) {
                EXPECT_EQ(reg.ReadInteger("ilosc"), *c.ilosc);
            }
            // Forces a save, which happens when reg goes out of scope at the closing brace.
            reg.WriteInteger("scan", 7);
        }
        EXPECT_EQ(ContentLines(StoreFile()), c.after);
        // Read again and saved again, the file stays as it is.
        const std::string saved = ReadText(StoreFile());
        {
            // Writes the value already stored, so the second save has nothing to change. Comparing
            // the whole text also catches drift that ContentLines would hide, such as growing
            // blank lines.
            TRegistry reg;
            ASSERT_TRUE(reg.OpenKey("k", true));
            EXPECT_EQ(reg.ReadInteger("scan"), 7);
            reg.WriteInteger("scan", 7);
        }
        EXPECT_EQ(ReadText(StoreFile()), saved);
    }
}

TEST_F(Registry, AnyMixOfBrokenLinesSavesAValueThatReadsBackAndStaysPut) {
    // Files stitched from good and broken lines: a value written to the key must read back from
    // the saved file, and saving the same value again must not change a byte.
    const std::string pieces[] = {"[HKEY_CURRENT_USER\\k]", "[HKEY_CURRENT_USER\\other]", "[HKEY_CURRENT_USER\\k",
                                  "[]", "scan=dword:3", "scan", "\"scan=dword:4", "note", "=dword:5",
                                  "; comment", std::string("sc\0an=dword:6", 13), "\r", "\xEF\xBB\xBF", "  ",
                                  "scan=\"text\"", "[HKEY_CURRENT_USER\\k\\sub]"};
    // A fixed seed keeps the run repeatable, and the trace prints the generated text with its
    // control characters escaped, so a failing round can be studied.
    std::mt19937 random(1234);
    for (int round = 0; round < 300; ++round) {
        std::string text;
        // From 0 to 11 lines, so the empty file is covered too. About one line in four ends in
        // CRLF, and the pieces include a lone CR and a byte-order mark that can land in the middle
        // of the file.
        const int lines = static_cast<int>(random() % 12);
        for (int i = 0; i < lines; ++i)
            text += pieces[random() % std::size(pieces)] + (random() % 4 ? "\n" : "\r\n");
        SCOPED_TRACE(testing::Message() << "round " << round << ": " << testing::PrintToString(text));
        WriteText(StoreFile(), text);
        {
            TRegistry reg;
            ASSERT_TRUE(reg.OpenKey("k", true));
            reg.WriteInteger("scan", 9);
        }
        // The first save may reorder lines, so the text is taken after it. From then on the layout
        // must be stable, whatever the input was.
        const std::string saved = ReadText(StoreFile());
        {
            TRegistry reg;
            ASSERT_TRUE(reg.OpenKey("k", true));
            // Checked first because ReadInteger throws for a missing value, which would end the
            // test without saying which round lost it.
            ASSERT_TRUE(reg.ValueExists("scan"));
            EXPECT_EQ(reg.ReadInteger("scan"), 9);
            reg.WriteInteger("scan", 9);
        }
        EXPECT_EQ(ReadText(StoreFile()), saved);
    }
}

TEST_F(Registry, MadeFoldersAndANewFileAreTheUsersAloneWhateverTheUmask) {
    // The two extremes show that the modes are set explicitly: a default creation would leave
    // everything open under 0000 and strip even the owner's bits under 0777.
    for (const mode_t mask : {0000, 0022, 0077, 0777}) {
        SCOPED_TRACE("umask " + Octal(mask));
        // Neither this folder nor its parent exists yet, so the save has to make three levels,
        // each of which is checked below.
        const fs::path home = root_ / ("umask" + std::to_string(mask)) / "config";
        SetConfigHome(home);
        {
            // Declared before reg and therefore destroyed after it, so the save in reg's
            // destructor still runs inside this scope.
            const UmaskScope scope(mask);
            TRegistry reg;
            ASSERT_TRUE(reg.OpenKey("k", true));
            reg.WriteInteger("ilosc", 2);
        }
        for (const fs::path& folder : {home.parent_path(), home, home / "trelvistano"})
            EXPECT_EQ(ModeOf(folder), "0700") << folder;
        EXPECT_EQ(ModeOf(home / "trelvistano" / "settings.ini"), "0600");
        TRegistry reg;
        ASSERT_TRUE(reg.OpenKey("k", false));
        EXPECT_EQ(reg.ReadInteger("ilosc"), 2);
    }
    // A folder that was there keeps its mode.
    const fs::path kept = root_ / "kept";
    fs::create_directories(kept);
    // The mode is set outright because create_directories is subject to the umask of the test run.
    // 0755 differs from the 0700 of new folders, so a change by the save would show.
    ASSERT_EQ(chmod(kept.c_str(), 0755), 0);
    SetConfigHome(kept);
    {
        const UmaskScope scope(0);
        TRegistry reg;
        ASSERT_TRUE(reg.OpenKey("k", true));
    }
    EXPECT_EQ(ModeOf(kept), "0755");
    EXPECT_EQ(ModeOf(kept / "trelvistano"), "0700");
}

TEST_F(Registry, ReplacedFileKeepsItsMode) {
    // Each pair is chosen so that the umask alone would give another result: a new file under 0077
    // could not have the group read bit of 0640, and one under 0000 would not by itself be
    // narrowed to 0600 or 0644.
    const struct {
        mode_t mode;
        mode_t umask;
    } cases[] = {{0640, 0077}, {0644, 0000}, {0600, 0022}};
    for (const auto& c : cases) {
        SCOPED_TRACE("mode " + Octal(c.mode) + ", umask " + Octal(c.umask));
        WriteText(StoreFile(), "[HKEY_CURRENT_USER\\k]\nilosc=dword:2\n");
        ASSERT_EQ(chmod(StoreFile().c_str(), c.mode), 0);
        {
            const UmaskScope scope(c.umask);
            TRegistry reg;
            ASSERT_TRUE(reg.OpenKey("k", true));
            reg.WriteInteger("ilosc", 4);
        }
        EXPECT_EQ(ModeOf(StoreFile()), Octal(c.mode));
        TRegistry reg;
        ASSERT_TRUE(reg.OpenKey("k", false));
        EXPECT_EQ(reg.ReadInteger("ilosc"), 4) << "the file was replaced";
    }
}

TEST_F(Registry, LinksPlantedInTheFolderAreNeverFollowed) {
    // The target of the planted links. If a save opened a temporary file through one of them, this
    // text would be overwritten.
    const fs::path homework = root_ / "homework.txt";
    const std::string work = "a file of the child's own\n";
    WriteText(homework, work);
    WriteText(StoreFile(), "[HKEY_CURRENT_USER\\k]\nilosc=dword:2\n");
    const fs::path folder = StoreFile().parent_path();
    // At the name the temporary file once had, and at one of the shape it has now.
    const fs::path planted[] = {folder / "settings.ini.tmp",
                                folder / "settings.ini.0123456789abcdef.tmp"};
    for (const auto& link : planted)
        fs::create_symlink(homework, link);

    // Non-blocking, so the read loop below ends once the queue is empty instead of waiting for
    // more. The watch is added after the links are planted, so they are not counted.
    const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    // IN_CREATE reports new entries but not a rename into place, which arrives as a move event.
    // Each save therefore counts once, for its temporary file.
    ASSERT_GE(inotify_add_watch(watch, folder.c_str(), IN_CREATE), 0);
    // Each turn has its own TRegistry, so its destructor makes one separate save. The values are 3
    // and then 4, and the last read expects 4.
    for (int save = 0; save < 2; ++save) {
        TRegistry reg;
        ASSERT_TRUE(reg.OpenKey("k", true));
        reg.WriteInteger("ilosc", 3 + save);
    }
    std::vector<std::string> made;
    // The kernel packs records of varying length into the buffer, and the alignment allows each to
    // be read as an inotify_event in place.
    alignas(inotify_event) char events[4096];
    for (ssize_t got; (got = read(watch, events, sizeof events)) > 0;)
        for (char* at = events; at < events + got;) {
            const auto* event = reinterpret_cast<const inotify_event*>(at);
            if (event->len)
                made.emplace_back(event->name);
            // len covers the name with its padding, so this step lands on the next record. It is 0
            // when an event carries no name.
            at += sizeof(inotify_event) + event->len;
        }
    close(watch);

    EXPECT_EQ(ReadText(homework), work);
    for (const auto& link : planted) {
        EXPECT_TRUE(fs::is_symlink(link)) << link;
        EXPECT_EQ(fs::read_symlink(link), homework) << link;
    }
    EXPECT_FALSE(fs::is_symlink(StoreFile()));
    ASSERT_EQ(made.size(), 2u) << "each save made one new file";
    EXPECT_NE(made[0], made[1]) << "under a name of its own";
    for (const auto& name : made) {
        EXPECT_NE(name, "settings.ini.tmp");
        EXPECT_FALSE(fs::exists(folder / name)) << name << " was renamed to the settings file";
    }
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey("k", false));
    EXPECT_EQ(reg.ReadInteger("ilosc"), 4);
}

TEST_F(Registry, SettingsFileThatIsALinkIsNeitherReadNorReplaced) {
    // A link may lead anywhere: read, its target's lines would be copied into the next save.
    const fs::path elsewhere = root_ / "elsewhere.ini";
    const std::string text = "[HKEY_CURRENT_USER\\k]\nilosc=dword:2\n";
    WriteText(elsewhere, text);
    fs::create_directories(StoreFile().parent_path());
    fs::create_symlink(elsewhere, StoreFile());
    // Three calls follow, but a single line is expected: the two that merely look fail silently,
    // and the open with the create flag reports ELOOP, the error for a link that was refused.
    testing::internal::CaptureStderr();
    {
        TRegistry reg;
        EXPECT_FALSE(reg.KeyExists("k"));
        EXPECT_FALSE(reg.OpenKey("k", false));
        EXPECT_FALSE(reg.OpenKey("k", true));
    }
    EXPECT_EQ(testing::internal::GetCapturedStderr(), SaveFailureLine(StoreFile(), ELOOP));
    EXPECT_EQ(ReadText(elsewhere), text);
    EXPECT_EQ(fs::read_symlink(StoreFile()), elsewhere);
}

// A file or folder made read-only locks the settings for every account, root included: the key
// can be read but not opened for writing, and the writes of a key opened for reading are lost
// with a line on stderr for each refusal; the file stays as it was.
TEST_F(Registry, StoreTheUserMayNotWriteIsLeftAsItIs) {
    const struct {
        const char* what;
        mode_t file;
        mode_t folder;
    } cases[] = {
        {"file made read-only", 0444, 0700},
        {"folder made read-only", 0644, 0500},
    };
    // As root, the same again as another account, for which access() answers without
    // privilege.
    std::vector<bool> asOther = {false};
    // Root passes ordinary permission checks, so as root the first run shows that the mode bits
    // are respected even for an account they do not stop.
    if (geteuid() == 0)
        asOther.push_back(true);
    const fs::path folder = StoreFile().parent_path();
    for (const auto& c : cases)
        for (const bool other : asOther) {
            SCOPED_TRACE(testing::Message() << c.what << (other ? ", another account" : ""));
            WriteText(StoreFile(), "[HKEY_CURRENT_USER\\k]\nilosc=dword:2\n");
            const std::string before = ReadText(StoreFile());
            if (other) {
                // The other account has to own the whole path down to the file, because the
                // temporary root is open to its owner alone. lchown would change a link itself and
                // not what it points to.
                for (const fs::path& p : {root_, root_ / "config", folder, StoreFile()})
                    ASSERT_EQ(lchown(p.c_str(), kOtherAccount, kOtherAccount), 0) << p;
            }
            ASSERT_EQ(chmod(StoreFile().c_str(), c.file), 0);
            ASSERT_EQ(chmod(folder.c_str(), c.folder), 0);
            // Each step returns its own code, so a failing status tells which expectation broke in
            // the child; 0 means that the body ran to its end.
            const ChildRun run = RunInChild(other, [] {
                TRegistry reg;
                if (reg.OpenKey("k", true))
                    return 11;
                if (!reg.OpenKey("k", false))
                    return 12;
                if (reg.ReadInteger("ilosc") != 2)
                    return 13;
                // The key is open for reading, yet the write is taken and reads back as 7 from
                // memory. The refusal comes when CloseKey tries to save.
                reg.WriteInteger("scan", 7);
                if (reg.ReadInteger("scan") != 7)
                    return 14;
                reg.CloseKey();
                return 0;
            });
            EXPECT_EQ(run.status, 0);
            EXPECT_EQ(run.err,
                      SaveFailureLine(StoreFile(), EACCES) + SaveFailureLine(StoreFile(), EACCES))
                << "the refused opening, then the refused save";
            // Write permission on the folder is needed again before anything in it can be deleted,
            // and the folder must go so that the next case can write its own file from scratch.
            ASSERT_EQ(chmod(folder.c_str(), 0700), 0);
            EXPECT_EQ(ReadText(StoreFile()), before);
            EXPECT_EQ(ModeOf(StoreFile()), Octal(c.file));
            EXPECT_EQ(FolderEntries(folder), std::vector<std::string>{"settings.ini"});
            fs::remove_all(root_ / "config");
        }
}

TEST_F(Registry, SaveThatFailsSaysWhichFileAndWhy) {
    WriteText(StoreFile(), "[HKEY_CURRENT_USER\\k]\nilosc=dword:2\n");
    const std::string before = ReadText(StoreFile());
    // A limit on the size of files stands in for a full disk: writing the new file fails.
    const ChildRun run = RunInChild(false, [] {
        // By default this signal would kill the child at the limit. Ignored, it lets the write
        // fail with EFBIG, which can then be reported.
        std::signal(SIGXFSZ, SIG_IGN);
        // 16 bytes for both the soft and the hard limit. The section header alone takes 21
        // characters, so the new file cannot be completed. The limit ends with the child and does
        // not touch the test process.
        const rlimit limit{16, 16};
        if (setrlimit(RLIMIT_FSIZE, &limit) != 0)
            return 10;
        TRegistry reg;
        if (!reg.OpenKey("k", true))
            return 11;
        reg.WriteInteger("scan", 7);
        reg.CloseKey();
        return 0;
    });
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, SaveFailureLine(StoreFile(), EFBIG));
    // The old settings survive because the new text goes to a separate file, which replaces the
    // old one only once it is complete.
    EXPECT_EQ(ReadText(StoreFile()), before);
    EXPECT_EQ(FolderEntries(StoreFile().parent_path()), std::vector<std::string>{"settings.ini"})
        << "the new file is gone";
}

TEST_F(Registry, ValuesOfOtherTypesExistButAreNoIntegers) {
    WriteText(StoreFile(), "; by hand\n"
                           "[HKEY_CURRENT_USER\\k]\n"
                           "name=\"abc\"\n"
                           "garbage=%%%\n"
                           "blob=hex:01,02,03,04\n"
                           "hexNumber=dword:0x10\n"
                           "tooBig=dword:4294967296\n"
                           "noDigits=dword:\n"
                           "plus=dword:+5\n"
                           "inner = dword:- 5\n"
                           "  spaced  =  dword:7  \n"
                           "upper=DWORD:9\n"
                           "unsigned=dword:4294967295\n"
                           "\"a=b\"=dword:11\n"
                           "[HKEY_CURRENT_USER\\other]\n"
                           "x=dword:1\n");
    // Present but not integers: the number has to be plain decimal within 32 bits, so 4294967296,
    // one past the largest unsigned value, is refused along with "0x10", "+5" and "- 5".
    const char* const invalid[] = {"name",   "garbage",  "blob", "hexNumber",
                                   "tooBig", "noDigits", "plus", "inner"};
    const struct {
        const char* name;
        // 4294967295 fits in 32 bits without a sign and reads as -1, the same bit pattern. The
        // type word is accepted in either case, and spaces around the name and the value are
        // ignored.
        int value;
    } integers[] = {{"spaced", 7}, {"upper", 9}, {"unsigned", -1}, {"a=b", 11}};
    {
        TRegistry reg;
        ASSERT_TRUE(reg.OpenKey("k", false));
        for (const char* name : invalid) {
            EXPECT_TRUE(reg.ValueExists(name)) << name;
            try {
                reg.ReadInteger(name);
                // Reached only when ReadInteger did not throw. The try block is used instead of
                // EXPECT_THROW because the message is compared too.
                ADD_FAILURE() << name << " read as an integer";
            } catch (const ERegistryException& e) {
                EXPECT_EQ(e.Message, "Invalid data type for '" + std::string(name) + "'");
            }
        }
        for (const auto& c : integers)
            EXPECT_EQ(reg.ReadInteger(c.name), c.value) << c.name;
        // A new name goes after the last value of its own key, not to the end of the file, while
        // the write to "garbage" replaces a value of another type where it stands.
        reg.WriteInteger("ilosc", 2);
        reg.WriteInteger("garbage", 3);
    }
    // Spaces around the equals sign and at the ends of a line are dropped, but the value text
    // itself is kept, so "inner = dword:- 5" becomes "inner=dword:- 5". ContentLines leaves out
    // the comment line, so nothing is claimed about it here.
    EXPECT_EQ(ContentLines(StoreFile()), (std::vector<std::string>{
                                             "[HKEY_CURRENT_USER\\k]",
                                             "name=\"abc\"",
                                             "garbage=dword:3",
                                             "blob=hex:01,02,03,04",
                                             "hexNumber=dword:0x10",
                                             "tooBig=dword:4294967296",
                                             "noDigits=dword:",
                                             "plus=dword:+5",
                                             "inner=dword:- 5",
                                             "spaced=dword:7",
                                             "upper=DWORD:9",
                                             "unsigned=dword:4294967295",
                                             "\"a=b\"=dword:11",
                                             "ilosc=dword:2",
                                             "[HKEY_CURRENT_USER\\other]",
                                             "x=dword:1",
                                         }))
        << "values of other types and other keys survive a save";
}

TEST_F(Registry, ReadingWhatIsNotThereThrows) {
    TRegistry reg;
    EXPECT_FALSE(reg.ValueExists("ilosc")) << "no key open";
    // Runs a call and returns the text of its ERegistryException, or "no exception", so one
    // comparison covers both whether it threw and what it said.
    const auto message = [](auto call) -> std::string {
        try {
            call();
        } catch (const ERegistryException& e) {
            return e.Message.str();
        }
        return "no exception";
    };
    EXPECT_EQ(message([&] { reg.ReadInteger("ilosc"); }), "Failed to get data for 'ilosc'");
    EXPECT_EQ(message([&] { reg.WriteInteger("ilosc", 1); }), "Failed to set data for 'ilosc'");
    ASSERT_TRUE(reg.OpenKey("k", true));
    EXPECT_EQ(message([&] { reg.ReadInteger("poziom"); }), "Failed to get data for 'poziom'");
    // A line break cannot be part of a name in a store that keeps one value per line, so the write
    // is refused even with a key open.
    EXPECT_EQ(message([&] { reg.WriteInteger("two\nlines", 1); }),
              "Failed to set data for 'two\nlines'");
    reg.CloseKey();
    EXPECT_EQ(message([&] { reg.ReadInteger("ilosc"); }), "Failed to get data for 'ilosc'")
        << "closed again";
}

TEST_F(Registry, NamesThatNeedQuotingReadBack) {
    // Each name would be misread if written bare or needs care: the empty name, an equals sign,
    // outer spaces, quotes, characters that open a section or a comment, a backslash and a
    // non-ASCII letter.
    const char* const names[] = {"",    "a=b",   " lead", "trail ",      "\"q\"",
                                 "[x]", ";semi", "#hash", "back\\slash", "żaba"};
    {
        TRegistry reg;
        ASSERT_TRUE(reg.OpenKey("k", true));
        int value = 0;
        for (const char* name : names)
            reg.WriteInteger(name, value++);
    }
    const auto lines = ContentLines(StoreFile());
    // One header and ten values. An unquoted ";semi" would be skipped as a comment by ContentLines
    // and leave the count one short.
    EXPECT_EQ(lines.size(), std::size(names) + 1);
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey("k", false));
    // Counts up again in the same order as the writes, so each name must return its own number and
    // two names that were confused would show.
    int value = 0;
    for (const char* name : names)
        EXPECT_EQ(reg.ReadInteger(name), value++) << '"' << name << '"';
    EXPECT_FALSE(reg.ValueExists("lead")) << "the space belongs to the name";
}

TEST_F(Registry, RelativeAndAbsolutePaths) {
    // Each step opens a key (creating it) in the same TRegistry and names the path it lands on.
    const struct {
        // The steps build on each other, so their order matters. A leading backslash starts from
        // the root, repeated and trailing ones are dropped, and an empty path stays at the open
        // key.
        const char* open;
        const char* path;
    } steps[] = {
        {"SOFTWARE\\Varnesk", "SOFTWARE\\Varnesk"},
        {"Trelvistano.ZrK\\options", "SOFTWARE\\Varnesk\\Trelvistano.ZrK\\options"},
        {"\\SOFTWARE\\Varnesk", "SOFTWARE\\Varnesk"},
        {"\\\\SOFTWARE\\\\Varnesk\\", "SOFTWARE\\Varnesk"},
        {"", "SOFTWARE\\Varnesk"},
        {"\\", ""},
        {"software", "software"},
    };
    TRegistry reg;
    for (const auto& step : steps) {
        ASSERT_TRUE(reg.OpenKey(step.open, true)) << step.open;
        EXPECT_EQ(reg.CurrentPath(), AnsiString(step.path)) << step.open;
    }
    reg.CloseKey();
    // Seven opens leave one section: the shorter paths are parents of the longest one, and
    // "software" is the same key as "SOFTWARE" in another case.
    EXPECT_EQ(ContentLines(StoreFile()),
              (std::vector<std::string>{
                  "[HKEY_CURRENT_USER\\SOFTWARE\\Varnesk\\Trelvistano.ZrK\\options]"}))
        << "keys are written once, and empty ones only when no other key implies them";

    // This key has no section of its own in the file; it can be opened because the saved "options"
    // key lies below it.
    ASSERT_TRUE(reg.OpenKey(kGameKey, false));
    EXPECT_TRUE(reg.KeyExists("options")) << "relative to the open key";
    EXPECT_FALSE(reg.KeyExists("\\options")) << "absolute";
    EXPECT_FALSE(reg.OpenKey("missing", false));
    EXPECT_EQ(reg.CurrentPath(), AnsiString(kGameKey)) << "a failed open keeps the open key";
    reg.CloseKey();
    EXPECT_TRUE(reg.KeyExists("SOFTWARE\\Varnesk")) << "from the root with no key open";
    EXPECT_FALSE(reg.OpenKey("bad\nname", true));
    EXPECT_FALSE(reg.OpenKey(std::string(256, 'x'), true)) << "longer than a key name can be";
    EXPECT_TRUE(reg.OpenKey(std::string(255, 'x'), true));
}

TEST_F(Registry, NamesCompareWithoutCaseAndRootsStaySeparate) {
    {
        TRegistry reg;
        reg.RootKey = HKEY_LOCAL_MACHINE;
        ASSERT_TRUE(reg.OpenKey(kOptionsKey, true));
        reg.WriteInteger("scanTime", 1500);
    }
    {
        // The same path under the default root. It must start out missing even though the file
        // already holds it for the other root.
        TRegistry reg;
        EXPECT_FALSE(reg.KeyExists(kOptionsKey)) << "HKEY_CURRENT_USER has its own keys";
        ASSERT_TRUE(reg.OpenKey(kOptionsKey, true));
        reg.WriteInteger("scanTime", 900);
    }
    TRegistry reg;
    reg.RootKey = HKEY_LOCAL_MACHINE;
    ASSERT_TRUE(reg.OpenKey("software\\VARNESK\\trelvistano.zrk\\Options", false));
    EXPECT_TRUE(reg.ValueExists("SCANTIME"));
    EXPECT_EQ(reg.ReadInteger("scantime"), 1500);
    reg.RootKey = HKEY_CURRENT_USER;
    // The leading backslash makes the path absolute, so it cannot be taken as relative to a key
    // opened earlier.
    ASSERT_TRUE(reg.OpenKey(std::string("\\") + kOptionsKey, false));
    EXPECT_EQ(reg.ReadInteger("scanTime"), 900);
    reg.CloseKey();
    // Both roots share one file but have separate sections, in the order they were first saved.
    // The opens in other spellings added nothing.
    EXPECT_EQ(ContentLines(StoreFile()),
              (std::vector<std::string>{
                  kOptionsSection,
                  "scanTime=dword:1500",
                  "[HKEY_CURRENT_USER\\SOFTWARE\\Varnesk\\Trelvistano.ZrK\\options]",
                  "scanTime=dword:900",
              }));
}

TEST_F(Registry, WritesAreSavedTogetherWhenTheKeyCloses) {
    const struct {
        const char* how;
        // Takes the optional itself, so that one of the ways can destroy the TRegistry with reset.
        void (*close)(std::optional<TRegistry>&);
    } closings[] = {
        {"CloseKey", [](std::optional<TRegistry>& reg) { reg->CloseKey(); }},
        {"destructor", [](std::optional<TRegistry>& reg) { reg.reset(); }},
        {"opening another key",
         [](std::optional<TRegistry>& reg) { ASSERT_TRUE(reg->OpenKey("\\other", true)); }},
    };
    int round = 0;
    for (const auto& closing : closings) {
        SCOPED_TRACE(closing.how);
        ++round;
        std::optional<TRegistry> reg(std::in_place);
        ASSERT_TRUE(reg->OpenKey("k", true));
        reg->WriteInteger("ilosc", round);
        reg->WriteInteger("poziom", round);
        {
            // A second reader looks at the file while the first still holds its writes. In round 2
            // it must see 1 from the round before, not the pending 2.
            TRegistry other;
            ASSERT_TRUE(other.OpenKey("k", true));
            EXPECT_EQ(other.ValueExists("ilosc"), round > 1)
                << "nothing of this round is saved yet";
            if (round > 1) {
                EXPECT_EQ(other.ReadInteger("ilosc"), round - 1);
            }
        }
        closing.close(reg);
        // Read through a new object, while reg may still exist with another key open, so the
        // values must have reached the file.
        TRegistry check;
        ASSERT_TRUE(check.OpenKey("k", false));
        EXPECT_EQ(check.ReadInteger("ilosc"), round);
        EXPECT_EQ(check.ReadInteger("poziom"), round);
    }
}

// Both keys are open before either saves, so the second save has to reread the file and apply just
// its own writes. "ilosc" goes from 1 to 3 because second closes last, "gloski" survives from
// first, and "poziom" is added at the end.
TEST_F(Registry, SavesMergeWithWhatOthersSavedMeanwhile) {
    TRegistry first;
    TRegistry second;
    ASSERT_TRUE(first.OpenKey("k", true));
    ASSERT_TRUE(second.OpenKey("k", true));
    first.WriteInteger("ilosc", 1);
    first.WriteInteger("gloski", 5);
    second.WriteInteger("poziom", 2);
    second.WriteInteger("ilosc", 3);
    first.CloseKey();
    second.CloseKey();
    EXPECT_EQ(ContentLines(StoreFile()),
              (std::vector<std::string>{"[HKEY_CURRENT_USER\\k]", "ilosc=dword:3", "gloski=dword:5",
                                        "poziom=dword:2"}));
}

TEST_F(Registry, StoreThatCannotBeReadOrWrittenHasNoKeys) {
    const struct {
        const char* what;
        void (*prepare)(const fs::path& root);
        // Relative to the test's folder. It names the config home to use after prepare has put the
        // obstacle in place.
        const char* configHome;
    } cases[] = {
        {"config home is a file", [](const fs::path& root) { WriteText(root / "file", "x"); },
         "file"},
        {"config home lies under a file",
         [](const fs::path& root) { WriteText(root / "file", "x"); }, "file/sub"},
        {"our folder is a file",
         [](const fs::path& root) { WriteText(root / "c" / "trelvistano", "x"); }, "c"},
        {"settings file is a folder",
         [](const fs::path& root) {
             fs::create_directories(root / "c" / "trelvistano" / "settings.ini");
         },
         "c"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.prepare(root_);
        SetConfigHome(root_ / c.configHome);
        TRegistry reg;
        EXPECT_FALSE(reg.OpenKey("k", true));
        EXPECT_FALSE(reg.OpenKey("k", false));
        EXPECT_FALSE(reg.OpenKey("", false)) << "not even the root";
        EXPECT_FALSE(reg.KeyExists(""));
        // With every open refused there is no key to write to, so the write throws at once and is
        // not held for a later save.
        EXPECT_THROW(reg.WriteInteger("ilosc", 1), ERegistryException);
        std::error_code ignored;
        // The cases reuse these names with different kinds of entry: "c/trelvistano" is a file in
        // one and a folder in the next, which could not be made over the file.
        fs::remove_all(root_ / "file", ignored);
        fs::remove_all(root_ / "c", ignored);
    }
}

TEST_F(Registry, StoreFollowsTheEnvironment) {
    const struct {
        const char* configHome; // nullptr: unset
        const char* home;
        const char* path;
    } cases[] = {
        {"/x/cfg", "/h", "/x/cfg/trelvistano/settings.ini"},
        {"/x/cfg/", "/h", "/x/cfg/trelvistano/settings.ini"},
        {nullptr, "/h", "/h/.config/trelvistano/settings.ini"},
        {"", "/h", "/h/.config/trelvistano/settings.ini"},
        {"relative/cfg", "/h", "/h/.config/trelvistano/settings.ini"},
    };
    // StorePath just computes a name, so the made-up folders need not exist. An empty or relative
    // XDG_CONFIG_HOME counts as unset and falls back to .config under HOME.
    for (const auto& c : cases) {
        if (c.configHome)
            setenv("XDG_CONFIG_HOME", c.configHome, 1);
        else
            unsetenv("XDG_CONFIG_HOME");
        setenv("HOME", c.home, 1);
        EXPECT_EQ(TRegistry::StorePath(), c.path) << (c.configHome ? c.configHome : "(unset)");
    }

    // The file is looked up again at each open: a key opened before the change saves where it
    // was opened.
    setenv("HOME", root_.c_str(), 1);
    unsetenv("XDG_CONFIG_HOME");
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey("k", true));
    reg.WriteInteger("ilosc", 4);
    // Moves the config home while the write is still pending. The save must go to .config, where
    // the key was opened, so the new location has no key "k" and the value 4 turns up only after
    // switching back.
    SetConfigHome(root_ / "config");
    reg.CloseKey();
    EXPECT_FALSE(reg.KeyExists("k"));
    setenv("XDG_CONFIG_HOME", (root_ / ".config").c_str(), 1);
    ASSERT_TRUE(reg.OpenKey("k", false));
    EXPECT_EQ(reg.ReadInteger("ilosc"), 4);
}

// A child saves the five settings in a loop, each round one higher, until it is killed in the
// middle of whatever it is doing. Whatever the moment, the store must hold one complete round.
TEST_F(Registry, KillDuringSavesLeavesOneCompleteRound) {
    constexpr int kRounds = 5;
    // Starts below the first round, which is 0, so that the first child's first save already
    // counts as progress.
    int lastRound = -1;
    for (int round = 0; round < kRounds; ++round) {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // The child must not leave this block: an exception escaping it would carry on as a
            // second copy of the test run. _exit also skips the exit handlers and stream buffers
            // copied from the parent.
            try {
                for (;;) {
                    TRegistry reg;
                    reg.RootKey = HKEY_LOCAL_MACHINE;
                    if (!reg.OpenKey(kOptionsKey, true))
                        _exit(2);
                    // Continues from what the last child saved. Round n writes n to n + 4 in name
                    // order, so a mix of two rounds would break the sequence checked below. The
                    // save happens when reg is destroyed at the end of each turn.
                    const int next = reg.ValueExists("ilosc") ? reg.ReadInteger("ilosc") + 1 : 0;
                    for (int i = 0; i < 5; ++i)
                        reg.WriteInteger(kSettingNames[i], next + i);
                }
            } catch (...) {
                _exit(3);
            }
        }
        // Let the child save at least once, then a while longer, before the kill.
        const auto savedRound = [] {
            // Opens without the create flag, so polling changes nothing on disk, and gives -1 as
            // long as there is no complete value to read.
            TRegistry reg;
            reg.RootKey = HKEY_LOCAL_MACHINE;
            return reg.OpenKey(kOptionsKey, false) && reg.ValueExists("ilosc")
                       ? reg.ReadInteger("ilosc")
                       : -1;
        };
        // Bounds the wait if the child never manages a save. The checks after the kill then report
        // the failure.
        const auto deadline = std::chrono::steady_clock::now() + 20s;
        while (savedRound() <= lastRound && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(1ms);
        std::this_thread::sleep_for(200ms);
        ASSERT_EQ(kill(child, SIGKILL), 0);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        // kill also succeeds on a child that has already exited but has not been waited for, so
        // this is what catches an early end. The status then carries exit code 2 for a refused
        // open or 3 for an exception.
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
            << "the child ended on its own, status " << status;

        // The kill may leave this child's new file behind, but each save removes those of the
        // children before.
        EXPECT_LE(FolderEntries(StoreFile().parent_path()).size(), 2u);
        const auto lines = ContentLines(StoreFile());
        // One header and the five settings. A partly written file would have fewer lines.
        ASSERT_EQ(lines.size(), 6u) << ReadText(StoreFile());
        EXPECT_EQ(lines[0], kOptionsSection);
        TRegistry reg;
        reg.RootKey = HKEY_LOCAL_MACHINE;
        ASSERT_TRUE(reg.OpenKey(kOptionsKey, false));
        const int saved = reg.ReadInteger("ilosc");
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(reg.ReadInteger(kSettingNames[i]), saved + i) << kSettingNames[i];
        EXPECT_GT(saved, lastRound) << "each child saved on top of the last complete round";
        lastRound = saved;
    }
    // Five children that each saved once would end at round 4, counting from 0, so reaching 5
    // proves that at least one of them saved repeatedly before its kill.
    EXPECT_GE(lastRound, kRounds) << "the children saved over and over";
}

} // namespace
