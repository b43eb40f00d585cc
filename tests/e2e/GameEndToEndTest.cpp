// The real program under an X server (CI starts one with xvfb-run), on the generated data:
// the menu appears, Enter starts a game, Esc shows the results, Esc goes back to the menu,
// Esc ends the program with exit code 0.
#include "XServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

// A coarse picture of the screen: one colour every 64 pixels.
std::string Sample() {
    std::string sample;
    for (int y = 32; y < XServer::ScreenHeight(); y += 64)
        for (int x = 32; x < XServer::ScreenWidth(); x += 64)
            sample += std::to_string(XServer::RootPixel(x, y)) + ",";
    return sample;
}

// Waits until the screen has changed from `before` and then stayed the same for a moment.
std::string SettledChangeFrom(const std::string& before, int timeoutMs) {
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    std::string last = Sample();
    while (Clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        const std::string now = Sample();
        if (now != before && now == last)
            return now;
        last = now;
    }
    return last;
}

void Xdotool(const std::string& arguments) {
    ASSERT_EQ(std::system(("xdotool " + arguments).c_str()), 0) << arguments;
}

} // namespace

TEST(GameEndToEnd, MenuGameResultsMenuAndOut) {
    ASSERT_TRUE(XServer::Open()) << "needs an X server (run under xvfb-run)";
    const std::string black = Sample();
    char pattern[] = "/tmp/e2e_settings_XXXXXX";
    const std::string settings = mkdtemp(pattern);
    // A runtime folder of its own, so that a copy started by anyone else on the machine holds
    // no lock this one would yield to.
    char runtimePattern[] = "/tmp/e2e_runtime_XXXXXX";
    const std::string runtime = mkdtemp(runtimePattern);

    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (chdir(TRELVISTANO_GAME_DIR) != 0)
            _exit(90);
        setenv("XDG_CONFIG_HOME", settings.c_str(), 1);
        setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        setenv("SDL_VIDEODRIVER", "x11", 1);
        execl(TRELVISTANO_GAME_BINARY, TRELVISTANO_GAME_BINARY, static_cast<char*>(nullptr));
        _exit(91);
    }

    const std::string menu = SettledChangeFrom(black, 20000);
    EXPECT_NE(menu, black) << "the menu never appeared";
    Xdotool("mousemove 5 5");
    Xdotool("key Return");
    const std::string game = SettledChangeFrom(menu, 20000);
    EXPECT_NE(game, menu) << "Enter started no game";
    Xdotool("key Escape");
    const std::string results = SettledChangeFrom(game, 20000);
    EXPECT_NE(results, game) << "Esc showed no results";
    Xdotool("key Escape");
    const std::string back = SettledChangeFrom(results, 20000);
    EXPECT_EQ(back, menu) << "the menu did not come back as it was";
    Xdotool("key Escape");

    int status = 0;
    pid_t done = 0;
    const auto deadline = Clock::now() + std::chrono::seconds(20);
    while ((done = waitpid(child, &status, WNOHANG)) == 0 && Clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    if (done == 0) {
        kill(child, SIGKILL);
        waitpid(child, &status, 0);
        ADD_FAILURE() << "Esc in the menu did not end the program";
    } else {
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0);
    }
    std::filesystem::remove_all(settings);
    std::filesystem::remove_all(runtime);
    XServer::Close();
}
