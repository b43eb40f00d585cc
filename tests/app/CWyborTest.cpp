/*
 * Runs LoadOptions and SaveOptions of the option record against a real settings store in a
 * temporary folder, then checks the record's fields and the stored file. The fixture sets
 * XDG_CONFIG_HOME before a test touches the store and restores it afterwards. Write and Read reach
 * the store through TRegistry without going through the record, so a test can plant or check a
 * value independently of the code it tests. StoreText returns the raw file, for checks on order,
 * on foreign types and on unchanged content.
 */
#include "CWybor.h"
#include "TRegistry.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <sys/stat.h>

namespace {

// Each test keeps its settings in a folder of its own.
class CWyborTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/cwybor_XXXXXX";
        folder = mkdtemp(pattern);
        const char* old = std::getenv("XDG_CONFIG_HOME");
        // The text is copied before setenv below, which may invalidate the pointer getenv
        // returned.
        saved = old ? old : "";
        // Kept apart from the text, since an unset variable and an empty one both give "" but are
        // restored differently.
        hadSaved = old != nullptr;
        setenv("XDG_CONFIG_HOME", folder.c_str(), 1);
    }
    void TearDown() override {
        if (hadSaved)
            setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
        else
            unsetenv("XDG_CONFIG_HOME");
        std::filesystem::remove_all(folder);
    }
    static void Write(const char* name, int value) {
        TRegistry registry;
        registry.RootKey = HKEY_LOCAL_MACHINE;
        // A failed ASSERT leaves this helper, not the test that called it.
        ASSERT_TRUE(registry.OpenKey("SOFTWARE\\Varnesk\\Trelvistano.ZrK\\options", true));
        registry.WriteInteger(name, value);
        registry.CloseKey();
    }
    static bool Read(const char* name, int& value) {
        TRegistry registry;
        registry.RootKey = HKEY_LOCAL_MACHINE;
        // Opened with false, so that a lookup does not create the key; value stays untouched when
        // the result is false.
        if (!registry.OpenKey("SOFTWARE\\Varnesk\\Trelvistano.ZrK\\options", false) || !registry.ValueExists(name))
            return false;
        value = registry.ReadInteger(name);
        return true;
    }
    std::string StoreText() {
        std::ifstream in(TRegistry::StorePath());
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    std::string folder, saved;
    bool hadSaved = false;
};

} // namespace

TEST_F(CWyborTest, FirstRunCreatesTheFiveValuesInOrder) {
    CWybor record;
    record.LoadOptions();
    EXPECT_EQ(record.ilosc, 1);
    EXPECT_EQ(record.scan, 13);
    const std::string text = StoreText();
    // The "=" keeps the search for scan from stopping at scanTime.
    const auto at = [&](const char* name) { return text.find(std::string(name) + "="); };
    ASSERT_NE(at("ilosc"), std::string::npos);
    EXPECT_LT(at("ilosc"), at("poziom"));
    EXPECT_LT(at("poziom"), at("gloski"));
    EXPECT_LT(at("gloski"), at("scan"));
    EXPECT_LT(at("scan"), at("scanTime"));
    int value = 0;
    // A missing scanTime would pass the order check above, as npos is the largest position; this
    // read catches it.
    ASSERT_TRUE(Read("scanTime", value));
    EXPECT_EQ(value, 1500);
}

TEST_F(CWyborTest, StoredValuesAreReadAndCutToTheirFields) {
    Write("poziom", 4);
    CWybor only;
    only.LoadOptions();
    EXPECT_EQ(only.poziom, 4);
    EXPECT_EQ(only.ilosc, 1) << "missing values keep their defaults";
    int value = 0;
    EXPECT_TRUE(Read("gloski", value)) << "and are written";

    Write("scan", 300);  // 300 & 0xFF = 44
    Write("ilosc", 3);   // not a valid code, kept as it is
    // 0x10007 is 65543; its low byte and its low 16 bits are both 7.
    Write("gloski", 0x10007);
    CWybor cut;
    cut.LoadOptions();
    EXPECT_EQ(cut.scan, 44);
    EXPECT_EQ(cut.ilosc, 3);
    EXPECT_EQ(cut.gloski, 7);
}

TEST_F(CWyborTest, SaveWritesTheRecordAndAForeignValueCountsAsMissing) {
    CWybor record;
    record.ilosc = 4;
    record.scanTime = 2500;
    record.SaveOptions();
    CWybor back;
    back.LoadOptions();
    EXPECT_EQ(back.ilosc, 4);
    EXPECT_EQ(back.scanTime, 2500);

    // A value of another type is replaced by the record's value instead of failing every start.
    std::string text = StoreText();
    const auto line = text.find("poziom=");
    // The replaced length stops before the newline, so the next value keeps its own line.
    text.replace(line, text.find('\n', line) - line, "poziom=\"wysoki\"");
    // The temporary stream closes at the end of this statement, so the text is on disk before the
    // load.
    std::ofstream(TRegistry::StorePath()) << text;
    CWybor repaired;
    repaired.LoadOptions();
    EXPECT_EQ(repaired.poziom, 1);
    int value = 0;
    ASSERT_TRUE(Read("poziom", value));
    EXPECT_EQ(value, 1);
}

TEST_F(CWyborTest, LockedStoreIsReadWithoutAWordAndASaveLeavesItWithOne) {
    // Saving first puts the values in the store, so the later load has no missing one to add.
    CWybor first;
    first.ilosc = 2;
    first.SaveOptions();
    const std::string path = TRegistry::StorePath();
    ASSERT_EQ(chmod(path.c_str(), 0444), 0);
    const std::string before = StoreText();

    testing::internal::CaptureStderr();
    CWybor locked;
    locked.LoadOptions();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "")
        << "reading the five values writes nothing";
    EXPECT_EQ(locked.ilosc, 2);

    locked.ilosc = 4;
    testing::internal::CaptureStderr();
    locked.SaveOptions();
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Trelvistano Zr.K: cannot save the settings " + path + ": " + std::strerror(EACCES) +
                  "\n");
    EXPECT_EQ(StoreText(), before);
    struct stat info {};
    ASSERT_EQ(stat(path.c_str(), &info), 0);
    // st_mode also carries the file type; the mask leaves the permission bits, which show that the
    // failed save did not change the mode.
    EXPECT_EQ(info.st_mode & 0777, 0444u);
}
