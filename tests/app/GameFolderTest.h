#pragma once

#include "HeadlessBackend.h"
#include "Layout.h"
#include "PictureLibrary.h"
#include "TApplication.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

// A test of the forms against the generated game folder, its pictures and libraries the real
// ones: the working folder is the game's, the settings store a fresh folder of its own
// (XDG_CONFIG_HOME), the backend headless at 1280 × 960 and the menu music played into nothing.
class GameFolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        previous = std::filesystem::current_path();
        std::filesystem::current_path(TRELVISTANO_GAME_DIR);
        char pattern[] = "/tmp/game_folder_test_XXXXXX";
        settings = mkdtemp(pattern);
        setenv("XDG_CONFIG_HOME", settings.c_str(), 1);
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        SetBackend(std::make_unique<HeadlessBackend>(1280, 960));
        Application->ResetForTesting();
        InitLayoutFor(1280, 960);
        SetPictureLibraryRootForTesting("Lib");
        LoadPictureLibraries();
    }
    void TearDown() override {
        Application->ResetForTesting();
        std::filesystem::current_path(previous);
        std::filesystem::remove_all(settings);
        unsetenv("XDG_CONFIG_HOME");
    }

    // Puts the test on a screen of this size instead, and so in its design.
    static void UseScreen(TSize screen) {
        SetBackend(std::make_unique<HeadlessBackend>(screen.cx, screen.cy));
        Application->ResetForTesting();
        InitLayoutFor(screen.cx, screen.cy);
    }

    std::filesystem::path previous;
    std::string settings; // the settings store's folder
};

// The screens of the two designs, for tests that run in both: 1280 × 960 and 1024 × 768.
inline auto BothDesignScreens() {
    return ::testing::Values(TSize{1280, 960}, TSize{1024, 768});
}
inline std::string ScreenName(const ::testing::TestParamInfo<TSize>& info) {
    return std::to_string(info.param.cx) + "x" + std::to_string(info.param.cy);
}
