/*
 * Checks that pictures load by name from three library folders, each reached through its own
 * function. The fixture builds a temporary root with a good bitmap in two of the folders and a
 * corrupt file in the third, then points the library at it. The tests cover present, absent,
 * corrupt and path-like names, and a folder that is gone.
 */
#include "PictureLibrary.h"
#include "TBitmap.h"
#include "TCanvas.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

class PictureLibraryTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes that run side by side out of each other's folders.
        root = std::filesystem::path(testing::TempDir()) / ("libs_" + std::to_string(getpid()));
        for (const char* which : {"KSEN", "MIV", "VRD"})
            std::filesystem::create_directories(root / which);
        TBitmap picture;
        picture.SetPixelFormat(pf24bit);
        picture.SetSize(6, 4);
        picture.Canvas()->Brush.Color = clRed;
        picture.Canvas()->FillRect(Rect(0, 0, 6, 4));
        picture.SaveToFile(AnsiString((root / "KSEN" / "dalej_a_b_W.bmp").string()));
        picture.SaveToFile(AnsiString((root / "MIV" / "ramka_red_s.bmp").string()));
        // The name is found and the BM signature matches, so it is the decoding that has to fail.
        std::ofstream(root / "VRD" / "broken_b.bmp") << "BM this is not a bitmap";
        SetPictureLibraryRootForTesting(root.string());
    }
    void TearDown() override {
        // The root is shared by the whole process, so a later test would otherwise inherit the
        // deleted folder.
        SetPictureLibraryRootForTesting("Lib");
        std::filesystem::remove_all(root);
    }
    std::filesystem::path root;
};

} // namespace

TEST_F(PictureLibraryTest, PresentMissingAndCorruptNames) {
    EXPECT_TRUE(LoadPictureLibraries());
    TBitmap bitmap;
    EXPECT_EQ(BOtworzBMP("dalej_a_b_W", &bitmap), 1);
    EXPECT_EQ(bitmap.Width(), 6);
    EXPECT_EQ(bitmap.PixelFormat(), pf24bit);
    EXPECT_EQ(bitmap.GetPixel(2, 2), clRed);

    // Each library has only its own pictures.
    TBitmap other;
    EXPECT_EQ(OtworzBMP("dalej_a_b_W", &other), 0);
    EXPECT_EQ(OtworzBMP("ramka_red_s", &other), 1);
    EXPECT_EQ(OtworzBMP("ramka_red_b", &other), 0);

    TBitmap untouched;
    untouched.SetSize(3, 3);
    EXPECT_EQ(OtworzVrdBMP("broken_b", &untouched), 0);
    EXPECT_EQ(untouched.Width(), 3) << "a corrupt picture leaves the bitmap as it was";
    EXPECT_EQ(OtworzVrdBMP("nothing", &untouched), 0);
}

TEST_F(PictureLibraryTest, NamesCannotLeaveTheLibraryFolder) {
    TBitmap bitmap;
    // The first name would reach an existing picture if it were simply joined to the KSEN folder,
    // so a 0 here means refused, not just absent.
    for (const char* name : {"../KSEN/dalej_a_b_W", "..", "", "MIV/ramka_red_s", "a\\b"})
        EXPECT_EQ(BOtworzBMP(name, &bitmap), 0) << name;
    EXPECT_EQ(BOtworzBMP(nullptr, &bitmap), 0);
    EXPECT_EQ(BOtworzBMP("dalej_a_b_W", nullptr), 0);
}

TEST_F(PictureLibraryTest, MissingFoldersFailToLoad) {
    std::filesystem::remove_all(root / "VRD");
    // One missing folder makes the whole load report failure, yet the pictures of the KSEN folder
    // still open below.
    EXPECT_FALSE(LoadPictureLibraries());
    TBitmap bitmap;
    EXPECT_EQ(OtworzVrdBMP("broken_b", &bitmap), 0);
    EXPECT_EQ(BOtworzBMP("dalej_a_b_W", &bitmap), 1);
}
