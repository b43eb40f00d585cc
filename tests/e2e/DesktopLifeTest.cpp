// The real program as a desktop treats it, on X servers that these tests start and stop
// themselves (each picks a free display number): a window opened with the mouse takes its
// first click; SIGTERM, SIGINT and SIGHUP end the program as Esc does, in the menu, in a game
// in a modal window and during the drive to a scanned item; losing the display keeps the
// settings and frees the lock, so the next start on a new display shows the menu; dead keys in
// a UTF-8 locale do no harm (the AddressSanitizer build sees any over-read); a second start
// brings back a copy minimised under a window manager, also past silent connections to its
// socket, and of two copies started at once exactly one stays, with no message; a change of
// the screen's resolution while the menu, a game or the options are up shows the whole frame
// scaled to the new screen, its controls take clicks there, and the start resolution shows it
// 1:1 again.
#include "FrameScaler.h"
#include "TBitmap.h"
#include "TJPEGImage.h"
#include "XServer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

void SleepMs(int ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

// Waits up to timeoutMs for the child to end; its wait status, or nothing while it runs.
std::optional<int> WaitForExit(pid_t child, int timeoutMs) {
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    int status = 0;
    for (;;) {
        const pid_t done = waitpid(child, &status, WNOHANG);
        if (done == child)
            return status;
        if (done < 0 || Clock::now() >= deadline)
            return std::nullopt;
        SleepMs(50);
    }
}

// Kills a child still running and reaps it; one reaped already is left alone.
void KillAndReap(pid_t& child) {
    if (child <= 0)
        return;
    if (waitpid(child, nullptr, WNOHANG) == 0) {
        kill(child, SIGKILL);
        waitpid(child, nullptr, 0);
    }
    child = -1;
}

// An Xvfb (of 1280×1024 unless told) on the first free display, which becomes this process's
// DISPLAY. Its resolution can change later up to the size it starts at.
class VirtualScreen {
public:
    bool Start(const std::string& size = "1280x1024") {
        int fds[2];
        if (pipe(fds) != 0)
            return false;
        pid_ = fork();
        if (pid_ == 0) {
            close(fds[0]);
            const int null = open("/dev/null", O_WRONLY);
            dup2(null, STDOUT_FILENO);
            dup2(null, STDERR_FILENO);
            const std::string fd = std::to_string(fds[1]);
            const std::string screen = size + "x24";
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(),
                   "-nolisten", "tcp", static_cast<char*>(nullptr));
            _exit(127);
        }
        close(fds[1]);
        std::string number;
        char c;
        while (read(fds[0], &c, 1) == 1 && c != '\n')
            number += c;
        close(fds[0]);
        if (pid_ < 0 || number.empty())
            return false;
        display_ = ":" + number;
        setenv("DISPLAY", display_.c_str(), 1);
        return XServer::Open();
    }
    // Ends the server; this process lets go of it first, so that only the game sees it go.
    void Stop() {
        XServer::Close();
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            if (!WaitForExit(pid_, 5000))
                KillAndReap(pid_);
        }
        pid_ = -1;
    }
    ~VirtualScreen() { Stop(); }

private:
    pid_t pid_ = -1;
    std::string display_;
};

// openbox on this process's display, for as long as the object lives.
class WindowManager {
public:
    bool Start() {
        pid_ = fork();
        if (pid_ == 0) {
            const int null = open("/dev/null", O_WRONLY);
            dup2(null, STDOUT_FILENO);
            dup2(null, STDERR_FILENO);
            execlp("openbox", "openbox", static_cast<char*>(nullptr));
            _exit(127);
        }
        const auto deadline = Clock::now() + std::chrono::seconds(15);
        while (!XServer::WindowManagerRunning()) {
            if (pid_ < 0 || WaitForExit(pid_, 0) || Clock::now() >= deadline)
                return false;
            SleepMs(50);
        }
        return true;
    }
    ~WindowManager() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            if (!WaitForExit(pid_, 5000))
                KillAndReap(pid_);
        }
    }

private:
    pid_t pid_ = -1;
};

bool Xdotool(const std::string& arguments) {
    return std::system(("xdotool " + arguments + " >/dev/null 2>&1").c_str()) == 0;
}

// A coarse picture of the screen: one colour every 32 pixels.
std::vector<std::uint32_t> Sample() {
    std::vector<std::uint32_t> sample;
    const auto all = XServer::Grab(0, 0, XServer::ScreenWidth(), XServer::ScreenHeight());
    for (std::size_t i = 0; i < all.size(); i += 32 * 33)
        sample.push_back(all[i]);
    return sample;
}

// Waits until the screen (as `capture` takes it: a coarse sample unless told) differs from
// `before` and then stays the same for half a second; what it shows then (or at the timeout).
template <typename Picture = std::vector<std::uint32_t>>
Picture ChangeFrom(const Picture& before, int timeoutMs = 15000, Picture (*capture)() = Sample) {
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    auto last = capture();
    auto since = Clock::now();
    while (Clock::now() < deadline) {
        SleepMs(100);
        auto now = capture();
        if (now != last) {
            last = std::move(now);
            since = Clock::now();
        } else if (last != before && Clock::now() - since >= std::chrono::milliseconds(500)) {
            break;
        }
    }
    return last;
}

// Waits until the screen differs from `before`, without waiting for it to settle (an animation
// keeps changing it); false at the timeout.
bool FirstChangeFrom(const std::vector<std::uint32_t>& before, int timeoutMs = 15000) {
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    while (Clock::now() < deadline) {
        if (Sample() != before)
            return true;
        SleepMs(20);
    }
    return false;
}

// A client of the program's socket that connects and says nothing; -1 when it cannot connect.
int SilentConnection(const fs::path& socket) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string path = socket.string();
    if (path.size() >= sizeof address.sun_path)
        return -1;
    std::copy(path.begin(), path.end(), address.sun_path);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd >= 0 && connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

// The screen once it has not changed for half a second.
std::vector<std::uint32_t> Settled() {
    return ChangeFrom({}, 15000);
}

// The pointer away from every button (no highlight), then the settled screen.
std::vector<std::uint32_t> SettledWithPointerAway() {
    Xdotool("mousemove 5 5");
    SleepMs(300);
    return Settled();
}

// A click at a point of the 1280 × 960 design, which this screen shows 32 pixels down.
bool ClickDesign(int x, int y) {
    return Xdotool("mousemove " + std::to_string(x) + " " + std::to_string(y + 32) + " click 1");
}
// A click at a screen point.
bool ClickScreen(int x, int y) {
    return Xdotool("mousemove " + std::to_string(x) + " " + std::to_string(y) + " click 1");
}

// Points inside the menu's and the options' controls (their pictures' top left plus a margin).
constexpr int kLevelII[] = {880, 210};
constexpr int kStart[] = {1201, 414};
constexpr int kOptions[] = {1201, 534};
constexpr int kInfo[] = {1201, 654};
constexpr int kExit[] = {1201, 769};      // the menu's, the options' and the about window's exit
constexpr int kScanningOn[] = {640, 313}; // the options' "on" check button
constexpr int kHowToPlay[] = {560, 90};   // the about window's text switch
constexpr int kGameStop[] = {1210, 432};
constexpr int kGameButtons[] = {1130, 0}; // the left edge of the game's column of buttons

const char* const kSecondCopyMessage = "Aplikacja jest aktualnie uruchomiona";

// A picture's size, for the windows centred on the screen.
std::pair<int, int> PictureSize(const fs::path& file) {
    TJPEGImage picture;
    picture.LoadFromFile(file.string().c_str());
    return {picture.Width(), picture.Height()};
}

// The screen point of a place inside a window of the picture's size, centred on the screen.
std::pair<int, int> InCentredWindow(const fs::path& picture, int x, int y) {
    const auto [w, h] = PictureSize(picture);
    return {(XServer::ScreenWidth() - w) / 2 + x, (XServer::ScreenHeight() - h) / 2 + y};
}

std::string ReadFile(const fs::path& file) {
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class Desktop : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/desktop_e2e_XXXXXX";
        const char* made = mkdtemp(pattern);
        ASSERT_NE(made, nullptr);
        scratch = made;
        ResetSettingsAndLock();
        ASSERT_TRUE(screen.Start(serverSize)) << "Xvfb did not start";
        black = Sample();
    }
    void TearDown() override {
        for (pid_t& copy : copies)
            KillAndReap(copy);
        screen.Stop();
        std::error_code ignored;
        fs::remove_all(scratch, ignored);
    }

    void ResetSettingsAndLock() {
        fs::remove_all(scratch / "config");
        fs::remove_all(scratch / "runtime");
        fs::create_directories(scratch / "config");
        fs::create_directories(scratch / "runtime");
        fs::permissions(scratch / "runtime", fs::perms::owner_all);
    }

    struct Launch {
        fs::path folder = TRELVISTANO_GAME_DIR;
        std::string stderrFile = "stderr.txt";  // in the scratch folder
        bool utf8 = false;
        std::optional<unsigned> seed = std::nullopt;
    };
    // Starts a copy of the program; its pid (the test process ends it in TearDown).
    pid_t StartCopy(const Launch& how) {
        const pid_t copy = fork();
        if (copy == 0) {
            if (chdir(how.folder.c_str()) != 0)
                _exit(90);
            const int err =
                open((scratch / how.stderrFile).c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            dup2(err, STDERR_FILENO);
            setenv("XDG_CONFIG_HOME", (scratch / "config").c_str(), 1);
            setenv("XDG_RUNTIME_DIR", (scratch / "runtime").c_str(), 1);
            setenv("SDL_AUDIODRIVER", "dummy", 1);
            setenv("SDL_VIDEODRIVER", "x11", 1);
            if (how.utf8) {
                setenv("LANG", "C.UTF-8", 1);
                setenv("LC_ALL", "C.UTF-8", 1);
            }
            if (how.seed)
                setenv("TRELVISTANO_SEED", std::to_string(*how.seed).c_str(), 1);
            execl(TRELVISTANO_GAME_BINARY, TRELVISTANO_GAME_BINARY, static_cast<char*>(nullptr));
            _exit(91);
        }
        if (copy > 0)
            copies.push_back(copy);
        return copy;
    }
    // Starts the program from the game folder; its stderr goes to a file.
    void StartGame(const fs::path& folder = TRELVISTANO_GAME_DIR, bool utf8 = false) {
        game = StartCopy({folder, "stderr.txt", utf8, std::nullopt});
        ASSERT_GE(game, 0);
    }
    // Waits for the menu after a start; what it shows.
    std::vector<std::uint32_t> Menu() {
        const auto first = ChangeFrom(black, 30000);
        EXPECT_TRUE(first != black) << "the menu never appeared";
        return SettledWithPointerAway();
    }
    // Ends the program with Esc in the menu; its wait status.
    std::optional<int> EscapeFromMenu() {
        Xdotool("mousemove 640 600 key Escape");
        const auto status = WaitForExit(game, 15000);
        if (status)
            game = -1;
        return status;
    }

    // False once the program has ended (it is then reaped).
    bool StillRunning() {
        SleepMs(300);
        if (WaitForExit(game, 0)) {
            game = -1;
            return false;
        }
        return true;
    }

    std::string Settings() { return ReadFile(scratch / "config" / "trelvistano" / "settings.ini"); }
    bool LockLeft() {
        return fs::exists(scratch / "runtime" / "trelvistano-mutex-AppMERVO-VKPAA.lock");
    }

    fs::path scratch;
    std::string serverSize = "1280x1024";
    VirtualScreen screen;
    std::vector<std::uint32_t> black;
    pid_t game = -1;
    std::vector<pid_t> copies;  // every copy started, the game among them
};

} // namespace

TEST_F(Desktop, ModalWindowsOpenedByTheMouseTakeTheirFirstClick) {
    const fs::path data = TRELVISTANO_GAME_DIR;
    StartGame();
    const auto menu = Menu();

    ASSERT_TRUE(ClickDesign(kOptions[0], kOptions[1]));
    const auto options = ChangeFrom(menu);
    ASSERT_TRUE(options != menu) << "no options window";
    ASSERT_TRUE(ClickDesign(kScanningOn[0], kScanningOn[1]));
    EXPECT_TRUE(ChangeFrom(options, 3000) != options) << "the first click in the options was lost";
    ASSERT_TRUE(ClickDesign(kExit[0], kExit[1]));
    ChangeFrom(options, 5000);
    EXPECT_TRUE(SettledWithPointerAway() == menu)
        << "one click on the options' exit did not close them";

    ASSERT_TRUE(ClickDesign(kInfo[0], kInfo[1]));
    const auto about = ChangeFrom(menu);
    ASSERT_TRUE(about != menu) << "no about window";
    ASSERT_TRUE(ClickDesign(kHowToPlay[0], kHowToPlay[1]));
    EXPECT_TRUE(ChangeFrom(about, 3000) != about) << "the first click in the about window was lost";
    ASSERT_TRUE(ClickDesign(kExit[0], kExit[1]));
    ChangeFrom(about, 5000);
    EXPECT_TRUE(SettledWithPointerAway() == menu)
        << "one click on the about window's exit did not close it";

    ASSERT_TRUE(ClickDesign(kStart[0], kStart[1]));
    const auto playing = ChangeFrom(menu, 20000);
    ASSERT_TRUE(playing != menu) << "no game";
    ASSERT_TRUE(ClickDesign(kGameStop[0], kGameStop[1]));
    const auto results = ChangeFrom(playing, 20000);
    ASSERT_TRUE(results != playing) << "stop showed no results";
    const auto [x, y] = InCentredWindow(data / "Data" / "Intf" / "wyn_b.xji", 90, 335);
    ASSERT_TRUE(ClickScreen(x, y));
    ChangeFrom(results, 10000);
    EXPECT_TRUE(SettledWithPointerAway() == menu)
        << "one click on the results' exit did not bring the menu back";

    const auto status = EscapeFromMenu();
    ASSERT_TRUE(status) << "Esc did not end the program";
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0);
}

TEST_F(Desktop, MessageWindowOpenedByTheMouseTakesItsFirstClick) {
    // A game folder whose options picture ends half way: opening the options reports it.
    const fs::path data = TRELVISTANO_GAME_DIR;
    const fs::path folder = scratch / "game";
    fs::create_directories(folder / "Data" / "Intf");
    for (const auto& entry : fs::directory_iterator(data))
        if (entry.path().filename() != "Data")
            fs::create_symlink(entry.path(), folder / entry.path().filename());
    for (const auto& entry : fs::directory_iterator(data / "Data"))
        if (entry.path().filename() != "Intf")
            fs::create_symlink(entry.path(), folder / "Data" / entry.path().filename());
    for (const auto& entry : fs::directory_iterator(data / "Data" / "Intf"))
        if (entry.path().filename() != "op_b.xji")
            fs::create_symlink(entry.path(), folder / "Data" / "Intf" / entry.path().filename());
    const std::string picture = ReadFile(data / "Data" / "Intf" / "op_b.xji");
    std::ofstream(folder / "Data" / "Intf" / "op_b.xji", std::ios::binary)
        << picture.substr(0, picture.size() / 2);

    StartGame(folder);
    const auto menu = Menu();
    ASSERT_TRUE(ClickDesign(kOptions[0], kOptions[1]));
    const auto message = ChangeFrom(menu);
    ASSERT_TRUE(message != menu) << "no message window";
    const auto [x, y] = InCentredWindow(data / "Data" / "kom_b.xji", 600, 315);
    ASSERT_TRUE(ClickScreen(x, y));
    ChangeFrom(message, 5000);
    EXPECT_TRUE(SettledWithPointerAway() == menu)
        << "one click on the message window's exit did not close it";

    const auto status = EscapeFromMenu();
    ASSERT_TRUE(status) << "Esc did not end the program";
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0);
    // The load failure and the message shown, each on a line of its own.
    const std::string said = ReadFile(scratch / "stderr.txt");
    EXPECT_NE(said.find("Data/Intf/op_b.xji: JPEG error: Premature end of JPEG file\n"),
              std::string::npos)
        << said;
    EXPECT_NE(said.find("Brak Zasobów"), std::string::npos) << said;
}

TEST_F(Desktop, TerminationSignalsEndTheProgramAsEscDoes) {
    enum State { InMenu, InGame, InModalWindow, InDrive };
    const struct {
        State state;
        int signal;
    } cases[] = {{InMenu, SIGTERM},        {InMenu, SIGINT},        {InMenu, SIGHUP},
                 {InGame, SIGTERM},        {InGame, SIGINT},        {InGame, SIGHUP},
                 {InModalWindow, SIGTERM}, {InModalWindow, SIGINT}, {InModalWindow, SIGHUP},
                 {InDrive, SIGTERM}};
    const char* const names[] = {"menu", "game", "modal window", "drive to a scanned item"};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(names[c.state]) + ", " + strsignal(c.signal));
        ResetSettingsAndLock();
        if (c.state == InDrive) {
            // Scanning with two switches (l steps, k selects); with this seed the second item
            // lies a drive of about a second and a half away.
            fs::create_directories(scratch / "config" / "trelvistano");
            std::ofstream(scratch / "config" / "trelvistano" / "settings.ini")
                << "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Varnesk\\Trelvistano.ZrK\\options]\n"
                   "scan=dword:12\n";
        }
        game = StartCopy({.seed = 1});
        ASSERT_GT(game, 0);
        const auto menu = Menu();
        ASSERT_TRUE(ClickDesign(kLevelII[0], kLevelII[1]));
        ASSERT_TRUE(ChangeFrom(menu, 5000) != menu) << "level II was not chosen";
        if (c.state != InMenu) {
            const auto before = SettledWithPointerAway();
            ASSERT_TRUE(c.state == InModalWindow ? ClickDesign(kOptions[0], kOptions[1])
                                                 : ClickDesign(kStart[0], kStart[1]));
            ASSERT_TRUE(ChangeFrom(before, 20000) != before);
        }
        if (c.state == InDrive) {
            for (int step = 0; step < 2; ++step) {
                const auto before = SettledWithPointerAway();
                ASSERT_TRUE(Xdotool("key l"));
                ASSERT_TRUE(ChangeFrom(before, 5000) != before) << "the scan did not step";
            }
            const auto highlighted = SettledWithPointerAway();
            ASSERT_TRUE(Xdotool("key k"));
            ASSERT_TRUE(FirstChangeFrom(highlighted, 5000)) << "no drive";
        }
        ASSERT_EQ(kill(game, c.signal), 0);
        const auto status = WaitForExit(game, 15000);
        ASSERT_TRUE(status) << "the program did not end";
        game = -1;
        EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << "wait status " << *status;
        EXPECT_NE(Settings().find("poziom=dword:2"), std::string::npos) << Settings();
        EXPECT_FALSE(LockLeft());
        black = SettledWithPointerAway();
    }
}

TEST_F(Desktop, ADisplayLostUnderTheMenuKeepsTheSettingsAndTheNextStartShowsTheMenu) {
    StartGame();
    const auto menu = Menu();
    ASSERT_TRUE(ClickDesign(kLevelII[0], kLevelII[1]));
    ASSERT_TRUE(ChangeFrom(menu, 5000) != menu) << "level II was not chosen";
    const auto withLevelII = SettledWithPointerAway();

    screen.Stop();
    const auto status = WaitForExit(game, 15000);
    ASSERT_TRUE(status) << "the program went on without its display";
    game = -1;
    EXPECT_TRUE(WIFEXITED(*status)) << "wait status " << *status;
    EXPECT_NE(Settings().find("poziom=dword:2"), std::string::npos) << Settings();
    EXPECT_FALSE(LockLeft());
    EXPECT_NE(ReadFile(scratch / "stderr.txt").find("the connection to the display was lost"),
              std::string::npos);

    ASSERT_TRUE(screen.Start()) << "no second Xvfb";
    black = Sample();
    StartGame();
    EXPECT_TRUE(Menu() == withLevelII)
        << "the next start did not show the menu with the level kept";
    const auto exit = EscapeFromMenu();
    ASSERT_TRUE(exit) << "Esc did not end the program";
    EXPECT_TRUE(WIFEXITED(*exit) && WEXITSTATUS(*exit) == 0);
}

TEST_F(Desktop, DeadKeyPressesInAUtf8LocaleDoNoHarm) {
    StartGame(TRELVISTANO_GAME_DIR, true);
    const auto menu = Menu();
    const std::string deadKeys =
        "key dead_acute e dead_diaeresis o dead_acute z dead_caron s dead_grave a";
    Xdotool("mousemove 640 600");
    for (int round = 0; round < 5; ++round)
        ASSERT_TRUE(Xdotool(deadKeys));
    ASSERT_TRUE(StillRunning()) << ReadFile(scratch / "stderr.txt");
    ASSERT_TRUE(Xdotool("key Return"));
    const auto playing = ChangeFrom(menu, 20000);
    ASSERT_TRUE(playing != menu) << "Enter after the dead keys started no game";
    for (int round = 0; round < 5; ++round)
        ASSERT_TRUE(Xdotool(deadKeys));
    ASSERT_TRUE(StillRunning()) << ReadFile(scratch / "stderr.txt");
    ASSERT_TRUE(Xdotool("key Escape"));
    const auto results = ChangeFrom(playing, 20000);
    ASSERT_TRUE(results != playing) << "Esc showed no results";
    ASSERT_TRUE(Xdotool("key Escape"));
    ChangeFrom(results, 20000);
    const auto status = EscapeFromMenu();
    ASSERT_TRUE(status) << "Esc did not end the program";
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0)
        << "wait status " << *status << "\n"
        << ReadFile(scratch / "stderr.txt");
}

TEST_F(Desktop, ASecondStartBringsBackAMinimisedCopyInItsMenuAndInItsOptions) {
    WindowManager manager;
    ASSERT_TRUE(manager.Start()) << "openbox did not start";
    StartGame();
    const auto menu = Menu();
    const fs::path socket = scratch / "runtime" / "trelvistano-mutex-AppMERVO-VKPAA.sock";
    for (const bool inOptions : {false, true}) {
        SCOPED_TRACE(inOptions ? "options open, ten silent connections to the socket" : "menu");
        auto shown = menu;
        if (inOptions) {
            ASSERT_TRUE(ClickDesign(kOptions[0], kOptions[1]));
            ASSERT_TRUE(ChangeFrom(menu) != menu) << "no options window";
            shown = SettledWithPointerAway();
        }
        ASSERT_TRUE(Xdotool("search --name '^Trelvistano Zr.K Demo$' windowminimize"));
        ASSERT_TRUE(ChangeFrom(shown, 10000) == black) << "the window was not minimised";

        // Clients that connect and never ask hold up nobody.
        std::vector<int> silent;
        for (int i = 0; inOptions && i < 10; ++i) {
            silent.push_back(SilentConnection(socket));
            ASSERT_GE(silent.back(), 0);
        }
        const pid_t second = StartCopy({.stderrFile = "second.txt"});
        ASSERT_GT(second, 0);
        const auto status = WaitForExit(second, 20000);
        ASSERT_TRUE(status) << "the second start did not end";
        EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << "wait status " << *status;
        EXPECT_EQ(ReadFile(scratch / "second.txt").find(kSecondCopyMessage), std::string::npos);
        ChangeFrom(black, 10000);
        EXPECT_TRUE(SettledWithPointerAway() == shown) << "the first copy did not come back";
        for (const int fd : silent)
            close(fd);
    }
    // The options brought back take their first click, and their exit leads to the menu.
    const auto options = SettledWithPointerAway();
    ASSERT_TRUE(ClickDesign(kScanningOn[0], kScanningOn[1]));
    EXPECT_TRUE(ChangeFrom(options, 3000) != options) << "the options took no click";
    ASSERT_TRUE(ClickDesign(kExit[0], kExit[1]));
    ChangeFrom(options, 5000);
    const auto status = EscapeFromMenu();
    ASSERT_TRUE(status) << "Esc did not end the program";
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0);
}

TEST_F(Desktop, OfTwoCopiesStartedAtOnceExactlyOneStaysAndNeitherShowsAMessage) {
    // As a double click on a launcher starts them, sixty times over.
    for (int round = 0; round < 60; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        const pid_t a = StartCopy({.stderrFile = "a.txt"});
        const pid_t b = StartCopy({.stderrFile = "b.txt"});
        ASSERT_TRUE(a > 0 && b > 0);
        std::optional<int> status;
        bool aEnded = false;
        const auto deadline = Clock::now() + std::chrono::seconds(20);
        while (!status && Clock::now() < deadline) {
            if ((status = WaitForExit(a, 0)))
                aEnded = true;
            else if (!(status = WaitForExit(b, 0)))
                SleepMs(10);
        }
        ASSERT_TRUE(status) << "neither copy ended";
        const std::string said = ReadFile(scratch / (aEnded ? "a.txt" : "b.txt"));
        EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << "wait status " << *status;
        EXPECT_EQ(said.find(kSecondCopyMessage), std::string::npos) << said;

        const pid_t stays = aEnded ? b : a;
        ASSERT_FALSE(WaitForExit(stays, 0)) << "both copies ended";
        ASSERT_EQ(kill(stays, SIGTERM), 0);
        const auto last = WaitForExit(stays, 15000);
        ASSERT_TRUE(last) << "the copy that stayed did not end on SIGTERM";
        EXPECT_TRUE(WIFEXITED(*last) && WEXITSTATUS(*last) == 0) << "wait status " << *last;
    }
}

namespace {

// The whole screen as the X server shows it.
struct Shot {
    int w = 0, h = 0;
    std::vector<std::uint32_t> pixels; // 0x00BBGGRR
    friend bool operator==(const Shot&, const Shot&) = default;
};

Shot Screenshot() {
    Shot shot{XServer::ScreenWidth(), XServer::ScreenHeight(), {}};
    shot.pixels = XServer::Grab(0, 0, shot.w, shot.h);
    return shot;
}

// What a screen of the size shows of a frame that a 1:1 screen showed as `frame`: the frame
// scaled to fit, black around it.
Shot Scaled(const Shot& frame, int w, int h) {
    TBitmap picture;
    picture.SetPixelFormat(pf24bit);
    picture.SetSize(frame.w, frame.h);
    for (int y = 0; y < frame.h; ++y)
        for (int x = 0; x < frame.w; ++x)
            picture.SetPixel(x, y, frame.pixels[static_cast<std::size_t>(y * frame.w + x)]);
    const FrameScaler fit({frame.w, frame.h}, {w, h});
    std::vector<std::uint32_t> words(static_cast<std::size_t>(w) * h, 0);
    const TRect& placed = fit.Placed();
    fit.Draw(picture, placed, &words[static_cast<std::size_t>(placed.top * w + placed.left)],
             w * 4);
    Shot shot{w, h, std::vector<std::uint32_t>(words.size())};
    for (std::size_t i = 0; i < words.size(); ++i) // 0xFFRRGGBB to the X server's 0x00BBGGRR
        shot.pixels[i] = (words[i] >> 16 & 0xFF) | (words[i] & 0xFF00) | (words[i] & 0xFF) << 16;
    return shot;
}

// The part of the shot inside the area, the rest black.
Shot Only(Shot shot, const TRect& area) {
    for (int y = 0; y < shot.h; ++y)
        for (int x = 0; x < shot.w; ++x)
            if (!area.Contains({x, y}))
                shot.pixels[static_cast<std::size_t>(y * shot.w + x)] = 0;
    return shot;
}

// Waits up to 20 s for the screen to show `expected` (inside the area, unless it is empty), the
// pointer away from every control; a description of the difference when it does not.
::testing::AssertionResult ShowsWithin(const Shot& expected, const TRect& area = {}) {
    Xdotool("mousemove 5 5");
    const auto part = [&](Shot shot) {
        return area.IsEmpty() ? shot : Only(std::move(shot), area);
    };
    const Shot wanted = part(expected);
    const auto deadline = Clock::now() + std::chrono::seconds(20);
    Shot now;
    do {
        now = part(Screenshot());
        if (now == wanted)
            return ::testing::AssertionSuccess();
        SleepMs(200);
    } while (Clock::now() < deadline);
    if (now.w != wanted.w || now.h != wanted.h)
        return ::testing::AssertionFailure() << "the screen is " << now.w << "x" << now.h
                                             << ", not " << wanted.w << "x" << wanted.h;
    std::size_t differ = 0, first = 0;
    for (std::size_t i = 0; i < now.pixels.size(); ++i)
        if (now.pixels[i] != wanted.pixels[i] && differ++ == 0)
            first = i;
    return ::testing::AssertionFailure()
           << differ << " of " << now.pixels.size() << " pixels differ, the first at "
           << first % static_cast<std::size_t>(now.w) << ","
           << first / static_cast<std::size_t>(now.w);
}

// The screen after it changed from `before` and settled, the pointer away from every control.
Shot AfterChangeFrom(const Shot& before, int timeoutMs = 20000) {
    Xdotool("mousemove 5 5");
    return ChangeFrom(before, timeoutMs, Screenshot);
}

// The frame of a program that started on a screen of the size, on the screen as it is now.
class Frame {
public:
    explicit Frame(TPoint size) : size_(size) {}
    // A click at a point of the frame, wherever the screen now shows it.
    bool Click(TPoint p) const {
        const FrameScaler fit(size_, {XServer::ScreenWidth(), XServer::ScreenHeight()});
        const TRect on = fit.ScreenArea(Bounds(p.x, p.y, 1, 1));
        return Xdotool("mousemove " + std::to_string((on.left + on.right) / 2) + " " +
                       std::to_string((on.top + on.bottom) / 2) + " click 1");
    }
    // Where the screen now shows a rectangle of the frame.
    TRect OnScreen(const TRect& r) const {
        return FrameScaler(size_, {XServer::ScreenWidth(), XServer::ScreenHeight()}).ScreenArea(r);
    }
    // A point of the 1280 × 960 design, which a frame of at least that size shows centred.
    TPoint Design(const int (&p)[2]) const {
        return {(size_.x - 1280) / 2 + p[0], (size_.y - 960) / 2 + p[1]};
    }
    // A point inside a window of the picture's size centred on the frame.
    TPoint InCentredWindow(const fs::path& picture, int x, int y) const {
        const auto [w, h] = PictureSize(picture);
        return {(size_.x - w) / 2 + x, (size_.y - h) / 2 + y};
    }

private:
    TPoint size_;
};

const fs::path kResults = fs::path(TRELVISTANO_GAME_DIR) / "Data" / "Intf" / "wyn_b.xji";

class ScreenResolution : public Desktop {
protected:
    ScreenResolution() { serverSize = "1920x1080"; }

    // From the menu at the start resolution: the menu, the options (opened and closed again)
    // and a game, as the screen shows them 1:1; the game stays up.
    void StartAGame(const Frame& frame) {
        menu = AfterChangeFrom({}, 5000);
        ASSERT_TRUE(frame.Click(frame.Design(kOptions)));
        options = AfterChangeFrom(menu);
        ASSERT_NE(options, menu) << "no options window";
        ASSERT_TRUE(frame.Click(frame.Design(kExit)));
        ASSERT_TRUE(ShowsWithin(menu));
        ASSERT_TRUE(frame.Click(frame.Design(kStart)));
        playing = AfterChangeFrom(menu);
        ASSERT_NE(playing, menu) << "no game";
    }
    // On the screen as it is now: the game's buttons shown scaled; its stop button, the
    // results' exit and the menu's options button take their clicks; the options stay up. (The
    // rest of the game is left out: in a slow build the screen can keep a step of a card's
    // fade-in that the game's own surface has gone past, until anything redraws it.)
    void LeaveTheGameForTheOptions(const Frame& frame) {
        const int w = XServer::ScreenWidth(), h = XServer::ScreenHeight();
        SCOPED_TRACE(testing::Message() << w << "x" << h);
        const TPoint corner = frame.Design(kGameButtons);
        const TRect buttons =
            frame.OnScreen(Rect(corner.x, corner.y, corner.x + 150, corner.y + 960));
        EXPECT_TRUE(ShowsWithin(Scaled(playing, w, h), buttons)) << "the game's buttons";
        ASSERT_TRUE(frame.Click(frame.Design(kGameStop)));
        const Shot results = AfterChangeFrom(Scaled(playing, w, h));
        ASSERT_NE(results, Scaled(playing, w, h)) << "the game's stop button took no click";
        ASSERT_TRUE(frame.Click(frame.InCentredWindow(kResults, 90, 335)));
        EXPECT_TRUE(ShowsWithin(Scaled(menu, w, h))) << "the results' exit took no click";
        ASSERT_TRUE(frame.Click(frame.Design(kOptions)));
        EXPECT_TRUE(ShowsWithin(Scaled(options, w, h))) << "the options";
    }

    Shot menu, options, playing;
};

} // namespace

// From 1920 × 1080 down to 800 × 600 (below the 1024 × 768 the program needs to start) and
// 1280 × 1024, in a game, in the options and in the menu; then back at the start size the
// frame is the same to the pixel; and a click on the scaled menu's exit ends the program.
TEST_F(ScreenResolution, ASmallerScreenShowsTheWholeFrameAndTakesItsClicks) {
    StartGame();
    Menu();
    const Frame frame({1920, 1080});
    ASSERT_NO_FATAL_FAILURE(StartAGame(frame));
    ASSERT_TRUE(XServer::SetScreenSize(800, 600));
    ASSERT_NO_FATAL_FAILURE(LeaveTheGameForTheOptions(frame));

    ASSERT_TRUE(XServer::SetScreenSize(1280, 1024));
    EXPECT_TRUE(ShowsWithin(Scaled(options, 1280, 1024))) << "the options at 1280x1024";
    ASSERT_TRUE(frame.Click(frame.Design(kExit)));
    EXPECT_TRUE(ShowsWithin(Scaled(menu, 1280, 1024))) << "the options' exit took no click";

    ASSERT_TRUE(XServer::SetScreenSize(1920, 1080));
    EXPECT_TRUE(ShowsWithin(menu)) << "the start resolution does not show the menu 1:1";

    ASSERT_TRUE(XServer::SetScreenSize(800, 600));
    ASSERT_TRUE(ShowsWithin(Scaled(menu, 800, 600)));
    ASSERT_TRUE(frame.Click(frame.Design(kExit)));
    const auto status = WaitForExit(game, 15000);
    ASSERT_TRUE(status) << "the scaled menu's exit did not end the program";
    game = -1;
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << "wait status " << *status;
}

// Started at 1280 × 1024, then up to 1920 × 1080 in a game: the frame grows to the new height,
// the game, the results, the menu and the options take their clicks; back at 1280 × 1024 the
// menu is the same to the pixel.
TEST_F(ScreenResolution, ALargerScreenShowsTheFrameEnlargedAndTakesItsClicks) {
    ASSERT_TRUE(XServer::SetScreenSize(1280, 1024));
    black = Sample();
    StartGame();
    Menu();
    const Frame frame({1280, 1024});
    ASSERT_NO_FATAL_FAILURE(StartAGame(frame));
    ASSERT_TRUE(XServer::SetScreenSize(1920, 1080));
    ASSERT_NO_FATAL_FAILURE(LeaveTheGameForTheOptions(frame));
    ASSERT_TRUE(frame.Click(frame.Design(kExit)));
    EXPECT_TRUE(ShowsWithin(Scaled(menu, 1920, 1080))) << "the options' exit took no click";

    ASSERT_TRUE(XServer::SetScreenSize(1280, 1024));
    EXPECT_TRUE(ShowsWithin(menu)) << "the start resolution does not show the menu 1:1";
    const auto status = EscapeFromMenu();
    ASSERT_TRUE(status) << "Esc did not end the program";
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0);
}
