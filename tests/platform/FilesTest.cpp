/*
 * Checks the rewriting of backslash paths into Linux ones, the file lookup and stream loading that
 * accept such paths, and the position arithmetic of the memory stream. The path table needs no
 * disk. The lookup test builds a small tree under the test temp folder and works from inside it,
 * while the stream test runs on six bytes in memory.
 */
#include "Files.h"
#include "TMemoryStream.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

TEST(Files, WindowsPathsBecomeLinuxPaths) {
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"Data\\Res\\t1_b.xji", "Data/Res/t1_b.xji"},
        {"Data//Res//Kar//Nor//", "Data/Res/Kar/Nor/"},
        {"Data//Res//Kar//Nor//Pow//zaba_b.xji", "Data/Res/Kar/Nor/Pow/zaba_b.xji"},
        {"Data\\Res\\Snd\\Pol\\S17.snd", "Data/Res/Snd/Pol/S17.snd"},
        {"Data\\\\kom", "Data/kom"},
        {"plain.txt", "plain.txt"},
        {"Data\\Res\\Snd\\żaba.snd", "Data/Res/Snd/żaba.snd"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ToLinuxPath(c.in), c.out) << c.in;
}

TEST(Files, FileExistsThroughEitherSeparator) {
    namespace fs = std::filesystem;
    const fs::path root = fs::path(testing::TempDir()) / "files_test";
    fs::create_directories(root / "Data" / "Res");
    std::ofstream(root / "Data" / "Res" / "t1_s.xji") << "x";
    const fs::path previous = fs::current_path();
    // The paths below are relative, so they resolve only from this root. The working directory
    // belongs to the whole process, hence the restore at the end.
    fs::current_path(root);
    EXPECT_TRUE(FileExists("Data\\Res\\t1_s.xji"));
    EXPECT_TRUE(FileExists("Data//Res//t1_s.xji"));
    EXPECT_FALSE(FileExists("Data\\Res\\t1_b.xji"));
    EXPECT_FALSE(FileExists("Data\\Res")) << "a folder is not a file";

    TMemoryStream s;
    s.LoadFromFile("Data\\Res\\t1_s.xji");
    EXPECT_EQ(s.Size(), 1u);
    fs::current_path(previous);
}

TEST(TMemoryStream, ReadWriteSeek) {
    TMemoryStream s;
    const char text[] = "abcdef";
    s.Write(text, 6);
    EXPECT_EQ(s.Position(), 6u);
    // Two back from the end of six bytes is position 4.
    EXPECT_EQ(s.Seek(-2, soFromEnd), 4);
    char out[4] = {};
    EXPECT_EQ(s.Read(out, 4), 2u) << "a read stops at the end";
    EXPECT_EQ(std::string(out, 2), "ef");
    s.Seek(1, soFromBeginning);
    // Overwrites positions 1 and 2 in place; the size stays 6.
    s.Write("XY", 2);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(s.Memory()), s.Size()), "aXYdef");
    // Seeks stop at the ends: 3 + 100 gives 6, then 6 - 100 gives 0.
    EXPECT_EQ(s.Seek(100, soFromCurrent), 6);
    EXPECT_EQ(s.Seek(-100, soFromCurrent), 0);
    char big[16] = {};
    EXPECT_ANY_THROW(s.ReadBuffer(big, 7)) << "six bytes left";
}
