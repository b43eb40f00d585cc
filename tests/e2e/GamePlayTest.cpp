// Games of the real program under an X server (CI starts one with xvfb-run), played
// from the outside with xdotool. The program runs with a fixed seed; this process makes the same
// game headless from the same seed (a replica), so it knows where every tile lies, which tiles
// are right, and what the screen must show after each answer. The replica is checked against
// the real screen before it is trusted.
#include "Random.h"
#include "CButton.h"
#include "CGra.h"
#include "CKarta.h"
#include "CLitCyf.h"
#include "CLudek.h"
#include "CSchemat15.h"
#include "CSchemat3_4a.h"
#include "CSchemat9.h"
#include "CSuperSchemat.h"
#include "CWatek.h"
#include "CWybor.h"
#include "CWynik.h"
#include "HeadlessBackend.h"
#include "Layout.h"
#include "PictureLibrary.h"
#include "TApplication.h"
#include "TBitmap.h"
#include "TRegistry.h"
#include "TTimer.h"
#include "TfmMain.h"
#include "TfmWynik.h"
#include "XServer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

void SleepMs(int ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

bool Xdotool(const std::string& arguments) {
    return std::system(("xdotool " + arguments + " >/dev/null 2>&1").c_str()) == 0;
}

// A coarse picture of the screen: one colour every 32 pixels.
std::vector<std::uint32_t> Coarse() {
    std::vector<std::uint32_t> sample;
    const auto all = XServer::Grab(0, 0, XServer::ScreenWidth(), XServer::ScreenHeight());
    for (std::size_t i = 0; i < all.size(); i += 32 * 33)
        sample.push_back(all[i]);
    return sample;
}

// Waits until the screen has stayed the same for `quietMs`; false at the timeout.
bool Settle(int quietMs = 700, int timeoutMs = 30000) {
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    auto last = Coarse();
    auto since = Clock::now();
    while (Clock::now() < deadline) {
        SleepMs(100);
        auto now = Coarse();
        if (now != last) {
            last = std::move(now);
            since = Clock::now();
        } else if (Clock::now() - since >= std::chrono::milliseconds(quietMs)) {
            return true;
        }
    }
    return false;
}

// Waits until the screen differs from `before`, then until it has stayed the same for `quietMs`;
// false at the timeout.
bool ChangeAndSettle(const std::vector<std::uint32_t>& before, int timeoutMs = 30000, int quietMs = 700) {
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    while (Coarse() == before) {
        if (Clock::now() > deadline)
            return false;
        SleepMs(100);
    }
    return Settle(quietMs, timeoutMs);
}

// The pixels of the real screen and of the replica's frame that differ within the rectangle.
int Differences(const TBitmap& frame, const TRect& r) {
    const auto real = XServer::Grab(r.left, r.top, r.Width(), r.Height());
    if (real.size() != static_cast<std::size_t>(r.Width()) * static_cast<std::size_t>(r.Height()))
        return r.Width() * r.Height();
    int differing = 0;
    std::size_t i = 0;
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x)
            differing += real[i++] != static_cast<std::uint32_t>(frame.GetPixel(x, y));
    return differing;
}

// The real screen and the replica's frame side by side in two picture files, for a failure.
void Dump(const TBitmap& frame, const std::string& name) {
    const int w = XServer::ScreenWidth(), h = XServer::ScreenHeight();
    const auto real = XServer::Grab(0, 0, w, h);
    for (int which = 0; which < 2; ++which) {
        FILE* out = std::fopen((name + (which ? "_replica.ppm" : "_real.ppm")).c_str(), "wb");
        if (!out)
            return;
        std::fprintf(out, "P6\n%d %d\n255\n", w, h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const std::uint32_t c = which ? static_cast<std::uint32_t>(frame.GetPixel(x, y))
                                              : real[static_cast<std::size_t>(y * w + x)];
                const unsigned char rgb[3] = {static_cast<unsigned char>(c & 0xFF),
                                              static_cast<unsigned char>((c >> 8) & 0xFF),
                                              static_cast<unsigned char>((c >> 16) & 0xFF)};
                std::fwrite(rgb, 1, 3, out);
            }
        std::fclose(out);
    }
}

// The real screen shows what the replica's frame shows within the rectangle; on a failure both
// pictures are kept in the working folder.
::testing::AssertionResult SameOnScreen(const TBitmap& frame, const TRect& r, const std::string& what) {
    const int differing = Differences(frame, r);
    if (differing == 0)
        return ::testing::AssertionSuccess();
    static int failures = 0;
    const std::string name = "play_failure_" + std::to_string(++failures);
    Dump(frame, name);
    return ::testing::AssertionFailure() << what << ": " << differing << " pixels of (" << r.left << ","
                                         << r.top << ")-(" << r.right << "," << r.bottom << ") differ; see "
                                         << name << "_real.ppm and " << name << "_replica.ppm";
}

// How many pixels of the picture (white left out when `opaqueOnly`) the real screen does not show
// with the picture's top-left corner at (left, top); `inner` keeps to the middle half.
int MissingOnScreen(const TBitmap& picture, int left, int top, bool inner, bool opaqueOnly) {
    const int w = picture.Width(), h = picture.Height();
    const auto real = XServer::Grab(left, top, w, h);
    if (real.size() != static_cast<std::size_t>(w) * static_cast<std::size_t>(h))
        return w * h;
    int missing = 0;
    for (int y = inner ? h / 4 : 0; y < (inner ? 3 * h / 4 : h); ++y)
        for (int x = inner ? w / 4 : 0; x < (inner ? 3 * w / 4 : w); ++x) {
            const auto colour = static_cast<std::uint32_t>(picture.GetPixel(x, y));
            if (opaqueOnly && (colour & 0xFFFFFF) == 0xFFFFFF)
                continue;
            missing += real[static_cast<std::size_t>(y * w + x)] != colour;
        }
    return missing;
}

TRect Inset(const TRect& r, int by) {
    return Rect(r.left + by, r.top + by, r.right - by, r.bottom - by);
}

bool Overlap(const TRect& a, const TRect& b) {
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

// The real program, started in the game folder with its own settings folder and a seed.
class Program {
public:
    Program(const fs::path& settings, unsigned seed) {
        // A runtime folder of its own: the one-copy lock lives there, and a copy started by
        // anyone else on the machine must not take this one's place.
        char pattern[] = "/tmp/e2e_runtime_XXXXXX";
        if (mkdtemp(pattern))
            runtime_ = pattern;
        pid_ = fork();
        if (pid_ == 0) {
            if (chdir(TRELVISTANO_GAME_DIR) != 0 || runtime_.empty())
                _exit(90);
            setenv("XDG_RUNTIME_DIR", runtime_.c_str(), 1);
            setenv("XDG_CONFIG_HOME", settings.c_str(), 1);
            setenv("TRELVISTANO_SEED", std::to_string(seed).c_str(), 1);
            setenv("SDL_AUDIODRIVER", "dummy", 1);
            setenv("SDL_VIDEODRIVER", "x11", 1);
            execl(TRELVISTANO_GAME_BINARY, TRELVISTANO_GAME_BINARY, static_cast<char*>(nullptr));
            _exit(91);
        }
    }
    ~Program() {
        if (pid_ > 0 && !ended_) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        if (!runtime_.empty()) {
            std::error_code ignored;
            fs::remove_all(runtime_, ignored);
        }
    }
    bool Started() const { return pid_ > 0; }
    // The exit code, or -1 when the program did not end in time.
    int WaitForExit(int timeoutMs) {
        const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
        int status = 0;
        while (Clock::now() < deadline) {
            if (waitpid(pid_, &status, WNOHANG) == pid_) {
                ended_ = true;
                return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            }
            SleepMs(100);
        }
        return -1;
    }

private:
    pid_t pid_ = -1;
    bool ended_ = false;
    std::string runtime_;
};

// The same game made headless in this process, on a screen of the X server's size.
class Replica {
public:
    Replica(CWybor settings, unsigned seed) {
        auto owned = std::make_unique<HeadlessBackend>(XServer::ScreenWidth(), XServer::ScreenHeight());
        backend = owned.get();
        SetBackend(std::move(owned));
        Application->ResetForTesting();
        InitLayoutFor(XServer::ScreenWidth(), XServer::ScreenHeight());
        // As the program starts: the seed, and no background used yet.
        GameSrand(seed);
        CSuperSchemat::backgroundRunCount = 0;
        CSuperSchemat::lastBackground = 0;
        game = new CGra(Application, settings);
        game->SetVisible(true);
        Application->ProcessMessages();
    }
    ~Replica() {
        delete game;
        Application->ResetForTesting();
        InitLayoutFor(0, 0);
    }
    CFindFourLike* Exercise() const { return dynamic_cast<CFindFourLike*>(game->current); }
    CSchemat9* MissingLetter() const { return dynamic_cast<CSchemat9*>(game->current); }
    // "dalej", as Enter gives it.
    void Forward() {
        game->A_Dalej->Execute();
        Application->ProcessMessages();
    }
    const TBitmap& Frame() {
        Application->ProcessMessages();
        return backend->Frame();
    }
    // Serves the game's timers and threads for a while: the model's fade, say.
    void RunFor(int ms) {
        const auto end = Clock::now() + std::chrono::milliseconds(ms);
        while (Clock::now() < end) {
            Application->ProcessMessages();
            SleepMs(10);
        }
    }
    // A key as the window system gives it to the game form.
    void Key(char32_t key) {
        backend->Char(key);
        Application->ProcessMessages();
    }
    // Serves the game until the shown exercise has been started (a second after it came) and
    // its fade, where it has one, is over; false at the timeout.
    bool RunUntilStarted(int timeoutMs) {
        return Application->RunUntil(
            [&] {
                const CWatek* fade = game->current ? game->current->fadeThread : nullptr;
                return !game->Timer->Enabled() && (!fade || fade->Finished());
            },
            timeoutMs);
    }
    // An answer as the key thread gives it, without the automatic next exercise.
    void Choose(int index) {
        game->current->Choose(index, false);
        game->TDalej->SetEnabled(false);
        game->Repaint();
        Application->ProcessMessages();
    }

    HeadlessBackend* backend = nullptr;
    CGra* game = nullptr;
};

// Where the vehicle is on the real screen: found by a colour of its picture that the replica's
// play area shows nowhere else.
class VehicleFinder {
public:
    VehicleFinder(const TBitmap& frame, const TRect& vehicle, const TRect& playArea) {
        std::map<std::uint32_t, int> inside;
        for (int y = vehicle.top; y < vehicle.bottom; ++y)
            for (int x = vehicle.left; x < vehicle.right; ++x)
                ++inside[static_cast<std::uint32_t>(frame.GetPixel(x, y))];
        std::map<std::uint32_t, bool> outside;
        for (int y = playArea.top; y < playArea.bottom; ++y)
            for (int x = playArea.left; x < playArea.right; ++x)
                if (x < vehicle.left || x >= vehicle.right || y < vehicle.top || y >= vehicle.bottom)
                    outside[static_cast<std::uint32_t>(frame.GetPixel(x, y))] = true;
        int best = 0;
        for (const auto& [colour, count] : inside)
            if (!outside.count(colour) && count > best) {
                best = count;
                colour_ = colour;
            }
        found_ = best >= 20;
        if (found_) {
            const TRect box = Box(frame, vehicle);
            offset_ = {box.left + box.right - 2 * vehicle.left, box.top + box.bottom - 2 * vehicle.top};
        }
        size_ = {vehicle.Width(), vehicle.Height()};
    }
    bool Usable() const { return found_; }

    // The vehicle's top-left corner within `reach` pixels of `guess`, or nothing when it is not
    // in sight there.
    std::optional<TPoint> Locate(TPoint guess, int reach = 40) const {
        const int left = std::max(0, guess.x - reach), top = std::max(0, guess.y - reach);
        const int right = std::min(XServer::ScreenWidth(), guess.x + size_.x + reach);
        const int bottom = std::min(XServer::ScreenHeight(), guess.y + size_.y + reach);
        const auto pixels = XServer::Grab(left, top, right - left, bottom - top);
        if (pixels.empty())
            return std::nullopt;
        TRect box = Rect(right, bottom, left - 1, top - 1);
        int count = 0;
        for (int y = top; y < bottom; ++y)
            for (int x = left; x < right; ++x)
                if (pixels[static_cast<std::size_t>((y - top) * (right - left) + (x - left))] == colour_) {
                    ++count;
                    box.left = std::min(box.left, x);
                    box.right = std::max(box.right, x + 1);
                    box.top = std::min(box.top, y);
                    box.bottom = std::max(box.bottom, y + 1);
                }
        if (count < 10)
            return std::nullopt;
        return TPoint{(box.left + box.right - offset_.x) / 2, (box.top + box.bottom - offset_.y) / 2};
    }

private:
    TRect Box(const TBitmap& frame, const TRect& within) const {
        TRect box = Rect(within.right, within.bottom, within.left - 1, within.top - 1);
        for (int y = within.top; y < within.bottom; ++y)
            for (int x = within.left; x < within.right; ++x)
                if (static_cast<std::uint32_t>(frame.GetPixel(x, y)) == colour_) {
                    box.left = std::min(box.left, x);
                    box.right = std::max(box.right, x + 1);
                    box.top = std::min(box.top, y);
                    box.bottom = std::max(box.bottom, y + 1);
                }
        return box;
    }

    std::uint32_t colour_ = 0;
    bool found_ = false;
    TPoint offset_{};
    TPoint size_{};
};

// The eight step directions, each 45 degrees on from the one before.
constexpr std::array<TPoint, 8> kDirections{{{0, -1}, {1, -1}, {1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}, {-1, -1}}};

// What a change between two of kDirections costs the drive, in steps of travel: the vehicle
// stops, turns two poses of 70 ms for every 45 degrees, and sets off again.
int TurnCost(int from, int to) {
    const int eighths = std::min((from - to + 8) % 8, (to - from + 8) % 8);
    return eighths == 0 ? 0 : 10 + 14 * eighths;
}
constexpr int kMostTurnCost = 10 + 14 * 4;

// A path for the vehicle's top-left corner in its own 2-pixel steps, keeping `margin` pixels
// from every obstacle and inside the play area, ending where the vehicle's middle lies on the
// target. Of the ways there it takes the cheapest, each turn counted as the travel it costs
// (TurnCost), so that the path runs in few straight runs. Empty when there is none. Each entry
// is one step (dx, dy).
std::vector<TPoint> Plan(TPoint from, TSize vehicle, const TRect& playArea, const TRect& target,
                         const std::vector<TRect>& obstacles, int margin) {
    const int step = 2;
    const int originX = from.x - ((from.x - playArea.left) / step) * step;
    const int originY = from.y - ((from.y - playArea.top) / step) * step;
    const int columns = (playArea.right - originX) / step + 1;
    const int rows = (playArea.bottom - originY) / step + 1;
    const int startC = (from.x - originX) / step, startR = (from.y - originY) / step;
    if (startC < 0 || startR < 0 || startC >= columns || startR >= rows)
        return {};
    auto free = [&](int x, int y) {
        if (x < playArea.left || y < playArea.top || x + vehicle.cx > playArea.right ||
            y + vehicle.cy > playArea.bottom)
            return false;
        const TRect grown = Rect(x - margin, y - margin, x + vehicle.cx + margin, y + vehicle.cy + margin);
        for (const TRect& o : obstacles)
            if (Overlap(grown, o))
                return false;
        return true;
    };
    auto goal = [&](int x, int y) {
        const int cx = x + vehicle.cx / 2, cy = y + vehicle.cy / 2;
        return cx > target.left + 4 && cx < target.right - 4 && cy > target.top + 4 && cy < target.bottom - 4;
    };
    const auto cells = static_cast<std::size_t>(columns) * static_cast<std::size_t>(rows);
    std::vector<char> open(cells), goalCell(cells);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c) {
            const int x = originX + c * step, y = originY + r * step;
            const auto cell = static_cast<std::size_t>(r * columns + c);
            goalCell[cell] = goal(x, y);
            // The target is no obstacle: touching it is the aim.
            open[cell] = goalCell[cell] || free(x, y);
        }
    const int startCell = startR * columns + startC;
    if (goalCell[static_cast<std::size_t>(startCell)])
        return {};

    // The cheapest way by Dial's buckets. A state is a cell and the direction of the step that
    // reached it (cell × 8 + direction); the first steps come from no state (-1).
    constexpr int kUnreached = std::numeric_limits<int>::max();
    std::vector<int> cost(cells * 8, kUnreached), cameFrom(cells * 8, -1);
    std::vector<std::vector<int>> buckets(kMostTurnCost + 2);
    std::size_t waiting = 0;
    auto reach = [&](int fromState, int c, int r, int d, int base) {
        const int nc = c + kDirections[static_cast<std::size_t>(d)].x;
        const int nr = r + kDirections[static_cast<std::size_t>(d)].y;
        if (nc < 0 || nr < 0 || nc >= columns || nr >= rows)
            return;
        const int next = nr * columns + nc;
        if (!open[static_cast<std::size_t>(next)])
            return;
        const int state = next * 8 + d;
        const int total = base + 1 + (fromState < 0 ? 0 : TurnCost(fromState % 8, d));
        if (total >= cost[static_cast<std::size_t>(state)])
            return;
        cost[static_cast<std::size_t>(state)] = total;
        cameFrom[static_cast<std::size_t>(state)] = fromState;
        buckets[static_cast<std::size_t>(total) % buckets.size()].push_back(state);
        ++waiting;
    };
    for (int d = 0; d < 8; ++d)
        reach(-1, startC, startR, d, 0);
    for (int now = 0; waiting > 0; ++now) {
        auto& bucket = buckets[static_cast<std::size_t>(now) % buckets.size()];
        while (!bucket.empty()) {
            const int state = bucket.back();
            bucket.pop_back();
            --waiting;
            if (cost[static_cast<std::size_t>(state)] != now)
                continue; // reached more cheaply since
            const int cell = state / 8;
            if (goalCell[static_cast<std::size_t>(cell)]) {
                std::vector<TPoint> steps;
                for (int s = state; s >= 0; s = cameFrom[static_cast<std::size_t>(s)])
                    steps.push_back({kDirections[static_cast<std::size_t>(s % 8)].x * step,
                                     kDirections[static_cast<std::size_t>(s % 8)].y * step});
                std::reverse(steps.begin(), steps.end());
                return steps;
            }
            for (int d = 0; d < 8; ++d)
                reach(state, cell % columns, cell / columns, d, now);
        }
    }
    return {};
}

int Sign(int v) {
    return (v > 0) - (v < 0);
}

// The arrow keys held for a step direction, pressed and released on this process's own
// connection to the X server: each change has reached the server when Hold returns.
class ArrowKeys {
public:
    ~ArrowKeys() { Hold({0, 0}); }
    void Hold(TPoint direction) {
        const std::array<std::pair<const char*, bool>, 4> wanted{{{"Left", direction.x < 0},
                                                                  {"Right", direction.x > 0},
                                                                  {"Up", direction.y < 0},
                                                                  {"Down", direction.y > 0}}};
        for (const auto& [key, down] : wanted) {
            bool& held = held_[key];
            if (held != down && !XServer::SendKey(key, down))
                ADD_FAILURE() << "the X server took no " << key << (down ? " press" : " release");
            held = down;
        }
    }

private:
    std::map<std::string, bool> held_;
};

// One straight run of a path: the direction of its steps (each axis -1, 0 or +1) and where the
// vehicle's corner is when it ends.
struct StraightRun {
    TPoint direction;
    TPoint end;
};

std::vector<StraightRun> StraightRuns(TPoint from, const std::vector<TPoint>& path) {
    std::vector<StraightRun> runs;
    TPoint at = from;
    for (const TPoint& step : path) {
        const TPoint direction{Sign(step.x), Sign(step.y)};
        if (runs.empty() || runs.back().direction.x != direction.x || runs.back().direction.y != direction.y)
            runs.push_back({direction, at});
        at = {at.x + step.x, at.y + step.y};
        runs.back().end = at;
    }
    return runs;
}

// The real vehicle steered with the arrow keys, run by run. What is done next always follows
// from where the screen shows the vehicle, never from how long something took: a run holds the
// keys until the vehicle is about to reach its end, lets the vehicle come to rest, and takes
// the rest in single steps, each seen on the screen before the next. How far the vehicle goes
// on after a release is measured, and the next run lets go that much earlier.
class VehicleDriver {
public:
    enum class Outcome {
        Arrived, // at the run's end, or one step past it
        Done,    // `done` came true on the way
        Lost,    // the vehicle is out of sight
        Stuck,   // it did not move for kStuck with the keys held, or went on with them up
    };

    VehicleDriver(const VehicleFinder& finder, TPoint at, std::function<bool()> done)
        : finder_(finder), at_(at), done_(std::move(done)) {}

    TPoint At() const { return at_; }

    Outcome Run(const StraightRun& run) {
        if (StepsLeft(run) > lead_) {
            const Outcome held = Hold(run.direction, [&] { return StepsLeft(run) <= lead_; });
            if (held != Outcome::Arrived)
                return held;
            const TPoint released = at_;
            if (const Outcome rest = Rest(); rest != Outcome::Arrived)
                return rest;
            lead_ = std::clamp(Along(run.direction, at_) - Along(run.direction, released), 0, kMostLead);
        }
        while (StepsLeft(run) > 0) {
            const TPoint from = at_;
            const Outcome held = Hold(run.direction, [&] { return at_.x != from.x || at_.y != from.y; });
            if (held != Outcome::Arrived)
                return held;
            if (const Outcome rest = Rest(); rest != Outcome::Arrived)
                return rest;
        }
        return Outcome::Arrived;
    }

private:
    static constexpr int kStep = 2;
    static constexpr int kMostLead = 8; // steps
    static constexpr auto kStuck = std::chrono::seconds(15);

    // Steps of the run still to go (the nearer axis for a diagonal); below zero past its end.
    int StepsLeft(const StraightRun& run) const {
        int left = std::numeric_limits<int>::max();
        if (run.direction.x != 0)
            left = std::min(left, (run.end.x - at_.x) * run.direction.x);
        if (run.direction.y != 0)
            left = std::min(left, (run.end.y - at_.y) * run.direction.y);
        return left == std::numeric_limits<int>::max() ? 0 : left / kStep;
    }
    static int Along(TPoint direction, TPoint p) {
        return (direction.x != 0 ? p.x * direction.x : p.y * direction.y) / kStep;
    }

    // Where the screen shows the vehicle now; false when it is out of sight. A look that comes
    // late (this process held up) searches farther. A move counts the time since the one before
    // towards the pause that tells the vehicle has come to rest.
    bool Look(bool moving) {
        auto seen = finder_.Locate(at_);
        if (!seen)
            seen = finder_.Locate(at_, 200);
        if (!seen)
            return false;
        if (seen->x != at_.x || seen->y != at_.y) {
            const auto now = Clock::now();
            if (moving && sawMove_)
                longestStep_ = std::min<Clock::duration>(std::max(longestStep_, now - lastMove_),
                                                         std::chrono::seconds(1));
            lastMove_ = now;
            sawMove_ = moving;
            at_ = *seen;
        }
        return true;
    }

    // The keys held for `direction` until `reached` holds, then released.
    Outcome Hold(TPoint direction, const std::function<bool()>& reached) {
        keys_.Hold(direction);
        sawMove_ = false;
        lastMove_ = Clock::now();
        Outcome outcome = Outcome::Arrived;
        for (;;) {
            if (done_()) {
                outcome = Outcome::Done;
                break;
            }
            if (!Look(true)) {
                outcome = Outcome::Lost;
                break;
            }
            if (reached())
                break;
            if (Clock::now() - lastMove_ > kStuck) {
                outcome = Outcome::Stuck;
                break;
            }
            SleepMs(1);
        }
        keys_.Hold({0, 0});
        return outcome;
    }

    // Waits, the keys up, until the vehicle has stood still for three of its longest step
    // periods so far (60 ms at least): a release the program has not taken yet shows as a move.
    Outcome Rest() {
        const auto start = Clock::now();
        const auto quiet = std::max<Clock::duration>(std::chrono::milliseconds(60), 3 * longestStep_);
        sawMove_ = false;
        lastMove_ = start;
        for (;;) {
            if (!Look(false))
                return Outcome::Lost;
            const auto now = Clock::now();
            if (now - lastMove_ >= quiet)
                return Outcome::Arrived;
            if (now - start > kStuck)
                return Outcome::Stuck;
            SleepMs(1);
        }
    }

    const VehicleFinder& finder_;
    TPoint at_;
    std::function<bool()> done_;
    ArrowKeys keys_;
    int lead_ = 1; // steps before a run's end at which its keys go up
    Clock::time_point lastMove_{};
    bool sawMove_ = false;
    Clock::duration longestStep_{};
};

// What the game shows a child: settings written to the settings folder the program reads.
class GamePlay : public ::testing::Test {
protected:
    void SetUp() override {
        // The connection stays open between the tests: a virtual X server resets itself when
        // its last client leaves, and refuses connections for a moment meanwhile.
        bool open = XServer::Open();
        for (int tries = 0; !open && tries < 50; ++tries) {
            SleepMs(100);
            open = XServer::Open();
        }
        ASSERT_TRUE(open) << "needs an X server (run under xvfb-run)";
        char pattern[] = "/tmp/e2e_play_XXXXXX";
        settingsDir = mkdtemp(pattern);
        previousDir = fs::current_path();
        fs::current_path(TRELVISTANO_GAME_DIR);
        SetPictureLibraryRootForTesting("Lib");
        LoadPictureLibraries();
        setenv("XDG_CONFIG_HOME", settingsDir.c_str(), 1);
    }
    void TearDown() override {
        program.reset();
        replica.reset();
        if (!previousDir.empty())
            fs::current_path(previousDir);
        if (!settingsDir.empty())
            fs::remove_all(settingsDir);
    }

    // Starts the program with the seed, and a game from its menu with Enter; the game must show
    // the replica's exercise, every tile where the replica has it.
    void StartProgramGame(unsigned seed) {
        ASSERT_NO_FATAL_FAILURE(StartProgram(seed));
        ASSERT_NO_FATAL_FAILURE(StartGameFromMenu());
    }
    // Starts the program with the seed and waits for its menu.
    void StartProgram(unsigned seed) {
        const auto empty = Coarse();
        program = std::make_unique<Program>(settingsDir, seed);
        ASSERT_TRUE(program->Started());
        ASSERT_TRUE(ChangeAndSettle(empty, 60000)) << "the menu never appeared";
        Xdotool("mousemove 5 5");
        ASSERT_TRUE(Settle());
        menu = Coarse();
    }
    // Enter in the menu; the game must show the replica's exercise, every tile where the
    // replica has it.
    void StartGameFromMenu() {
        menu = Coarse();
        ASSERT_TRUE(Xdotool("key Return"));
        ASSERT_TRUE(ChangeAndSettle(menu)) << "Enter started no game";
        SleepMs(4500); // the model fades in within four seconds
        ASSERT_TRUE(Settle());
        CFindFourLike* exercise = replica->Exercise();
        for (int i = 1; i < CFindFourLike::kTileCount; ++i)
            ASSERT_TRUE(SameOnScreen(replica->Frame(), exercise->tiles[i]->boardRect,
                                     "tile " + std::to_string(i) + " is not where the replayed game has it"));
    }

    // Esc: "stop", the results window comes up.
    void StopForResults() {
        const auto game = Coarse();
        ASSERT_TRUE(Xdotool("key Escape"));
        ASSERT_TRUE(ChangeAndSettle(game)) << "Esc showed no results";
    }

    // Esc closes the results and the menu comes back as it was; Esc there ends the program.
    void CloseResultsAndQuit() {
        const auto results = Coarse();
        ASSERT_TRUE(Xdotool("key Escape"));
        ASSERT_TRUE(ChangeAndSettle(results)) << "Esc left the results open";
        EXPECT_EQ(Coarse(), menu) << "the menu did not come back as it was";
        ASSERT_TRUE(Xdotool("key Escape"));
        EXPECT_EQ(program->WaitForExit(20000), 0);
    }

    // The first seed from `first` on whose game the test can play: a find-four first exercise
    // and, when `roomy`, a roomy way for the vehicle to every right tile in turn. The replica
    // for it stays made.
    unsigned FindSeed(CWybor settings, unsigned first, bool roomy) {
        for (unsigned seed = first; seed < first + 500; ++seed) {
            replica.reset();
            replica = std::make_unique<Replica>(settings, seed);
            if (replica->Exercise() &&
                (!roomy || RightTilesOrder(kRoomyMargin).size() == CFindFourLike::kRightTiles))
                return seed;
        }
        replica.reset();
        return 0;
    }

    // The right tiles in the order the vehicle takes them (nearest first), as far as every
    // one is reachable with the margin.
    std::vector<int> RightTilesOrder(int margin) const {
        CFindFourLike* exercise = replica->Exercise();
        if (!exercise)
            return {};
        std::vector<int> order;
        std::vector<bool> taken(exercise->tiles.size(), false);
        TPoint at{exercise->vehicle->rect.left, exercise->vehicle->rect.top};
        const TSize size{exercise->vehicle->width, exercise->vehicle->height};
        for (int n = 0; n < CFindFourLike::kRightTiles; ++n) {
            int best = -1;
            std::size_t bestLength = 0;
            for (int i = 5; i <= 8; ++i) {
                if (taken[static_cast<std::size_t>(i)])
                    continue;
                const auto path = Plan(at, size, exercise->playArea, exercise->tiles[i]->boardRect,
                                       Obstacles(i, taken), margin);
                if (!path.empty() && (best < 0 || path.size() < bestLength)) {
                    best = i;
                    bestLength = path.size();
                }
            }
            if (best < 0)
                return order;
            order.push_back(best);
            taken[static_cast<std::size_t>(best)] = true;
            const TRect& r = exercise->tiles[best]->boardRect;
            at = {(r.left + r.right - size.cx) / 2, (r.top + r.bottom - size.cy) / 2};
        }
        return order;
    }

    std::vector<TRect> Obstacles(int target, const std::vector<bool>& taken) const {
        CFindFourLike* exercise = replica->Exercise();
        std::vector<TRect> obstacles;
        for (int i = 0; i < static_cast<int>(exercise->tiles.size()); ++i)
            if (i != target && !taken[static_cast<std::size_t>(i)])
                obstacles.push_back(exercise->tiles[i]->boardRect);
        return obstacles;
    }

    // The tile has left its place on the real screen: most of its corners no longer show it.
    bool TileLeft(const TBitmap& before, const TRect& r) const {
        int changed = 0;
        for (const TPoint corner : {TPoint{r.left + 4, r.top + 4}, TPoint{r.right - 8, r.top + 4},
                                    TPoint{r.left + 4, r.bottom - 8}, TPoint{r.right - 8, r.bottom - 8}})
            changed += Differences(before, Rect(corner.x, corner.y, corner.x + 4, corner.y + 4)) > 8;
        return changed >= 3;
    }

    // Steers the real vehicle with the arrow keys onto tile `target`, around every other tile;
    // true once the tile has left its place. The way is planned once and planned again only
    // where the vehicle has left it; a drive fails when the vehicle stops following the keys,
    // however slowly it goes.
    bool DriveOnto(int target, const VehicleFinder& finder, TPoint& at, const std::vector<bool>& taken) {
        CFindFourLike* exercise = replica->Exercise();
        TBitmap before;
        before.Assign(&replica->Frame());
        const TRect goal = exercise->tiles[target]->boardRect;
        const TSize size{exercise->vehicle->width, exercise->vehicle->height};
        const auto obstacles = Obstacles(target, taken);
        const auto left = [&] { return TileLeft(before, goal); };
        VehicleDriver driver(finder, finder.Locate(at).value_or(at), left);
        // As far from the other tiles as the way allows.
        const auto plan = [&] {
            std::vector<TPoint> path;
            for (int margin : {3 * kDriveMargin, 2 * kDriveMargin, kDriveMargin})
                if (path.empty())
                    path = Plan(driver.At(), size, exercise->playArea, goal, obstacles, margin);
            return StraightRuns(driver.At(), path);
        };
        std::vector<StraightRun> runs = plan();
        std::size_t next = 0;
        for (int plans = 1; !left();) {
            at = driver.At();
            if (next == runs.size()) {
                // On the tile, or no way there: the choice may still be on its way.
                const auto end = Clock::now() + std::chrono::seconds(5);
                while (!left() && Clock::now() < end)
                    SleepMs(20);
                if (left())
                    break;
                if (runs.empty())
                    ADD_FAILURE() << "no way from " << at.x << "," << at.y << " to tile " << target;
                else
                    ADD_FAILURE() << "the vehicle is on tile " << target << " at " << at.x << "," << at.y
                                  << ", but the tile stays";
                return false;
            }
            const StraightRun& run = runs[next++];
            const auto outcome = driver.Run(run);
            at = driver.At();
            if (outcome == VehicleDriver::Outcome::Lost) {
                ADD_FAILURE() << "the vehicle is out of sight near " << at.x << "," << at.y;
                return false;
            }
            if (outcome == VehicleDriver::Outcome::Stuck) {
                ADD_FAILURE() << "the vehicle stopped following the keys at " << at.x << "," << at.y
                              << " on its way to tile " << target;
                return false;
            }
            // More than a step beside the way: a new way from here.
            if (outcome == VehicleDriver::Outcome::Arrived &&
                (std::abs(at.x - run.end.x) > 2 || std::abs(at.y - run.end.y) > 2)) {
                if (++plans > kMostPlans) {
                    ADD_FAILURE() << "the vehicle keeps leaving its way to tile " << target;
                    return false;
                }
                runs = plan();
                next = 0;
            }
        }
        at = driver.At();
        return true;
    }

    // The real screen shows the replica's frame within r once the program has caught up; a
    // failure at the timeout keeps both pictures.
    ::testing::AssertionResult CaughtUp(const TRect& r, const std::string& what, int timeoutMs = 30000) {
        const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
        while (Differences(replica->Frame(), r) != 0 && Clock::now() < deadline)
            SleepMs(50);
        return SameOnScreen(replica->Frame(), r, what);
    }
    static TRect WholeScreen() { return Rect(0, 0, XServer::ScreenWidth(), XServer::ScreenHeight()); }

    // A switch key (l or k) pressed on the real program and given to the replica alike.
    void Switch(char key) {
        ASSERT_TRUE(Xdotool(std::string("key ") + key));
        replica->Key(static_cast<char32_t>(key));
    }
    // The step switch (l) until the replica's scan has reached what the test waits for, the real
    // screen showing each step as the replica does; the navigation button highlighted after each
    // step, null for none.
    std::vector<CButton*> StepUntil(const std::function<bool()>& reached, const std::string& what) {
        std::vector<CButton*> highlighted;
        while (!reached()) {
            if (highlighted.size() >= 40) {
                ADD_FAILURE() << "the scan never reached " << what;
                break;
            }
            Switch('l');
            highlighted.push_back(replica->game->highlightedButton);
            const ::testing::AssertionResult shown =
                CaughtUp(WholeScreen(), "step " + std::to_string(highlighted.size()) + " towards " + what);
            if (!shown) {
                ADD_FAILURE() << shown.message();
                break;
            }
        }
        return highlighted;
    }
    // l until the navigation button is highlighted; the buttons highlighted on the way.
    std::vector<CButton*> StepOnto(CButton* button, const std::string& caption) {
        return StepUntil([&] { return replica->game->highlightedButton == button; }, "\"" + caption + "\"");
    }
    // k on the highlighted "dalej": the next place shows what the replica's shows, once both
    // have started it.
    void SelectDalej() {
        const std::int16_t before = replica->game->currentIndex;
        ASSERT_NO_FATAL_FAILURE(Switch('k'));
        ASSERT_EQ(replica->game->currentIndex, before + 1);
        ASSERT_TRUE(replica->RunUntilStarted(30000));
        ASSERT_TRUE(CaughtUp(WholeScreen(), "the next place differs from the replayed one"));
    }
    // k on the highlighted "stop": the results window, as the replica's shows it for the same
    // game, with the points given.
    void SelectStopForResults(const char* points) {
        ASSERT_EQ(replica->game->highlightedButton, replica->game->stopButton);
        const auto game = Coarse();
        ASSERT_TRUE(Xdotool("key k"));
        ASSERT_TRUE(ChangeAndSettle(game)) << "k on \"stop\" showed no results";
        ExpectReplayedResults(points);
    }
    // The results window on the real screen is the one the replica shows for its game, with the
    // points given.
    void ExpectReplayedResults(const char* points) {
        auto* results = new TfmWynik(replica->game);
        results->SetVisible(true);
        const TBitmap& shown = replica->Frame();
        const TRect window = Bounds(results->Left(), results->Top(), results->Width(), results->Height());
        EXPECT_TRUE(SameOnScreen(shown, Inset(window, 10), "the results window differs from the replayed one"));
        EXPECT_EQ(results->LWPunkty->Caption(), AnsiString(points));
        delete results;
    }

    static constexpr int kRoomyMargin = 16;
    static constexpr int kDriveMargin = 6;
    static constexpr int kMostPlans = 12;

    fs::path settingsDir, previousDir;
    std::unique_ptr<Replica> replica;
    std::unique_ptr<Program> program;
    std::vector<std::uint32_t> menu; // the menu's look before the game
};

// The menu as it looks for a stored record: made headless in this process, on a screen of the X
// server's size, from a settings folder of its own.
std::unique_ptr<TBitmap> MenuFrame(const CWybor& stored) {
    char pattern[] = "/tmp/e2e_menu_XXXXXX";
    const std::string folder = mkdtemp(pattern);
    const char* previous = std::getenv("XDG_CONFIG_HOME");
    const std::string saved = previous ? previous : "";
    setenv("XDG_CONFIG_HOME", folder.c_str(), 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    stored.SaveOptions();
    auto owned = std::make_unique<HeadlessBackend>(XServer::ScreenWidth(), XServer::ScreenHeight());
    HeadlessBackend* backend = owned.get();
    SetBackend(std::move(owned));
    Application->ResetForTesting();
    InitLayoutFor(XServer::ScreenWidth(), XServer::ScreenHeight());
    TfmMain* shown = nullptr;
    Application->CreateForm(shown);
    shown->SetVisible(true);
    Application->ProcessMessages();
    auto frame = std::make_unique<TBitmap>();
    frame->Assign(&backend->Frame());
    delete shown;
    Application->ResetForTesting();
    InitLayoutFor(0, 0);
    setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
    fs::remove_all(folder);
    return frame;
}

// The value stored under name in the settings the program reads, or nothing.
std::optional<int> StoredValue(const char* name) {
    TRegistry registry;
    registry.RootKey = HKEY_LOCAL_MACHINE;
    if (!registry.OpenKey("SOFTWARE\\Varnesk\\Trelvistano.ZrK\\options", false) || !registry.ValueExists(name))
        return std::nullopt;
    return registry.ReadInteger(name);
}

// The buttons of the list that are enabled, in its order.
std::vector<CButton*> EnabledOf(std::initializer_list<CButton*> buttons) {
    std::vector<CButton*> enabled;
    for (CButton* b : buttons)
        if (b->Enabled())
            enabled.push_back(b);
    return enabled;
}

// The navigation buttons highlighted at the end of a run of steps, after the last step that
// highlighted none.
std::vector<CButton*> TrailingButtons(const std::vector<CButton*>& highlighted) {
    auto from = highlighted.end();
    while (from != highlighted.begin() && *(from - 1))
        --from;
    return {from, highlighted.end()};
}

CWybor LevelOneHushing(std::uint8_t scan) {
    CWybor settings;
    settings.ilosc = 1; // five exercises
    settings.poziom = 1;
    settings.gloski = 4; // the hushing series
    settings.scan = scan;
    return settings;
}

} // namespace

TEST_F(GamePlay, ArrowKeysOntoTheRightTilesUntilTheResultsShowPoints) {
    const CWybor settings = LevelOneHushing(13); // arrow keys
    const unsigned seed = FindSeed(settings, 1, true);
    ASSERT_NE(seed, 0u) << "no seed gives a roomy first exercise";
    settings.SaveOptions();
    replica->RunFor(4500);
    CFindFourLike* exercise = replica->Exercise();
    ASSERT_NE(exercise, nullptr);
    const std::vector<int> order = RightTilesOrder(kRoomyMargin);

    ASSERT_NO_FATAL_FAILURE(StartProgramGame(seed));
    const TBitmap& first = replica->Frame();
    const VehicleFinder finder(first, exercise->vehicle->rect, exercise->playArea);
    ASSERT_TRUE(finder.Usable());

    TPoint at{exercise->vehicle->rect.left, exercise->vehicle->rect.top};
    std::vector<bool> taken(exercise->tiles.size(), false);
    for (int target : order) {
        SCOPED_TRACE(testing::Message() << "tile " << target);
        ASSERT_TRUE(DriveOnto(target, finder, at, taken));
        // Whoever moves the mouse cancels the automatic next exercise.
        Xdotool("mousemove 6 6");
        Xdotool("mousemove 5 5");
        taken[static_cast<std::size_t>(target)] = true;
        replica->Choose(target);
        ASSERT_TRUE(Settle(600));
        const TRect placed = exercise->tiles[target]->boardRect;
        EXPECT_TRUE(SameOnScreen(replica->Frame(), placed, "the tile is not in its strip place"));
        at = finder.Locate(at).value_or(at);
    }
    EXPECT_TRUE(exercise->finished);
    EXPECT_EQ(exercise->stat.GetWrong(), 0);

    // The score panel shows the solved exercise.
    const double s = layoutScale;
    const TRect score = Rect(layoutRect.left + static_cast<int>(1180 * s), layoutRect.top + static_cast<int>(500 * s),
                             layoutRect.left + static_cast<int>(1266 * s), layoutRect.top + static_cast<int>(592 * s));
    EXPECT_TRUE(SameOnScreen(replica->Frame(), score, "the score is not the replayed game's"));

    // Esc stops the game: the results window shows one point, as the replayed game's does.
    ASSERT_NO_FATAL_FAILURE(StopForResults());
    EXPECT_EQ(replica->game->wynik->CompletedCount(), 1);
    ExpectReplayedResults("1");

    CloseResultsAndQuit();
}

TEST_F(GamePlay, TwoSwitchesStepToARightTileAndSelectIt) {
    const CWybor settings = LevelOneHushing(4 | 8); // two switches, buttons in the cycle
    const unsigned seed = FindSeed(settings, 7, false);
    ASSERT_NE(seed, 0u) << "no seed gives a find-four first exercise";
    settings.SaveOptions();
    replica->RunFor(4500);
    CFindFourLike* exercise = replica->Exercise();
    ASSERT_NE(exercise, nullptr);

    ASSERT_NO_FATAL_FAILURE(StartProgramGame(seed));

    // The step switch (l) moves the highlight until it stands on a copy of the model.
    int steps = 0;
    auto scanned = [&] {
        const int p = exercise->scanPos;
        return p >= 0 && p < static_cast<int>(exercise->scanOrder.size()) ? exercise->scanOrder[p] : -1;
    };
    do {
        replica->game->StepScan();
        ++steps;
    } while (scanned() < 5 && steps < 20);
    const int target = scanned();
    ASSERT_GE(target, 5) << "the scan never reached a right tile";
    for (int i = 0; i < steps; ++i) {
        ASSERT_TRUE(Xdotool("key l"));
        SleepMs(150);
    }
    ASSERT_TRUE(Settle());
    const TRect highlighted = exercise->tiles[target]->frameRect;
    EXPECT_TRUE(SameOnScreen(replica->Frame(), Inset(highlighted, -12), "the highlight is elsewhere"));

    // The select switch (k): the vehicle drives there and the tile glides into the strip.
    const auto before = Coarse();
    ASSERT_TRUE(Xdotool("key k"));
    replica->game->SelectScanned();
    replica->game->TDalej->SetEnabled(false);
    replica->game->Repaint();
    ASSERT_TRUE(ChangeAndSettle(before, 60000, 1000));
    EXPECT_EQ(exercise->found, 1);
    const TBitmap& after = replica->Frame();
    EXPECT_TRUE(SameOnScreen(after, exercise->tiles[target]->boardRect, "the tile is not in the strip"));
    EXPECT_TRUE(SameOnScreen(after, exercise->playArea, "the play area differs from the replayed game"));

    // Esc: results; Esc: the menu; Esc: the end.
    ASSERT_NO_FATAL_FAILURE(StopForResults());
    CloseResultsAndQuit();
}

// Level III, two switches: the second exercise is the missing letter. The step switch brings the
// highlight onto the missing sibilant, the select switch drives the vehicle there, and its red
// copy stands in the gap of the word with a green frame; the score counts the exercise.
TEST_F(GamePlay, TwoSwitchesPutTheMissingSibilantIntoTheGap) {
    CWybor settings;
    settings.ilosc = 1;
    settings.poziom = 4;
    settings.gloski = 4; // the hushing series
    settings.scan = 4;   // two switches, the buttons out of the cycle
    unsigned seed = 0;
    for (unsigned candidate = 1; candidate < 300 && seed == 0; ++candidate) {
        replica = std::make_unique<Replica>(settings, candidate);
        replica->Forward();
        if (replica->MissingLetter())
            seed = candidate;
        replica.reset();
    }
    ASSERT_NE(seed, 0u) << "no seed gives the missing letter second";
    settings.SaveOptions();
    // The replica as the program goes: the first exercise's fade, "dalej", the word card's fade.
    replica = std::make_unique<Replica>(settings, seed);
    replica->RunFor(4500);
    replica->Forward();
    replica->RunFor(4500);
    CSchemat9* exercise = replica->MissingLetter();
    ASSERT_NE(exercise, nullptr);

    const auto empty = Coarse();
    program = std::make_unique<Program>(settingsDir, seed);
    ASSERT_TRUE(program->Started());
    ASSERT_TRUE(ChangeAndSettle(empty, 60000)) << "the menu never appeared";
    Xdotool("mousemove 5 5");
    menu = Coarse();
    ASSERT_TRUE(Xdotool("key Return"));
    ASSERT_TRUE(ChangeAndSettle(menu)) << "Enter started no game";
    SleepMs(4500);
    ASSERT_TRUE(Settle());
    const auto first = Coarse();
    ASSERT_TRUE(Xdotool("key Return"));
    ASSERT_TRUE(ChangeAndSettle(first)) << "Enter showed no next exercise";
    SleepMs(4500); // the word card fades in within four seconds
    ASSERT_TRUE(Settle());
    const TBitmap& shown = replica->Frame();
    for (int i = 0; i < static_cast<int>(exercise->choices.size()); ++i)
        ASSERT_TRUE(SameOnScreen(shown, exercise->choices[i]->boardRect,
                                 "choice " + std::to_string(i) + " is not where the replayed game has it"));
    for (const CLitCyf* letter : exercise->letters)
        ASSERT_TRUE(SameOnScreen(shown, Inset(letter->frameRect, -2), "the word's strip differs"));
    ASSERT_TRUE(SameOnScreen(shown, exercise->wordCard->boardRect, "the word card differs"));

    // The step switch (l) until the highlight stands on the missing sibilant.
    int steps = 0;
    auto scanned = [&] {
        const int p = exercise->scanPos;
        return p >= 0 && p < static_cast<int>(exercise->scanOrder.size()) ? exercise->scanOrder[p] : -1;
    };
    do {
        replica->game->StepScan();
        ++steps;
    } while (scanned() != 0 && steps < 10);
    ASSERT_EQ(scanned(), 0) << "the scan never reached the missing sibilant";
    for (int i = 0; i < steps; ++i) {
        ASSERT_TRUE(Xdotool("key l"));
        SleepMs(150);
    }
    ASSERT_TRUE(Settle());
    EXPECT_TRUE(SameOnScreen(replica->Frame(), Inset(exercise->choices[0]->frameRect, -12),
                             "the highlight is elsewhere"));

    // The select switch (k): the vehicle drives there and the red copy glides into the gap.
    const auto before = Coarse();
    ASSERT_TRUE(Xdotool("key k"));
    replica->game->SelectScanned();
    replica->game->TDalej->SetEnabled(false);
    replica->game->Repaint();
    ASSERT_TRUE(ChangeAndSettle(before, 60000));
    // Whoever moves the mouse cancels the automatic next exercise.
    Xdotool("mousemove 6 6");
    Xdotool("mousemove 5 5");
    ASSERT_TRUE(exercise->finished);
    EXPECT_EQ(exercise->stat.GetCorrect(), 1);
    EXPECT_EQ(exercise->stat.GetWrong(), 0);
    const CLitCyf* red = exercise->choices[0];
    ASSERT_EQ(red->name, exercise->letters[exercise->gapIndex]->name + "_red");
    EXPECT_EQ(red->boardRect.left, exercise->gapX);
    EXPECT_EQ(red->boardRect.top, exercise->gapY);
    // On the real screen: the red letter in the gap, its green frame around it.
    EXPECT_EQ(MissingOnScreen(*red->Picture(), red->boardRect.left, red->boardRect.top, true, false), 0)
        << "the red letter is not in the gap";
    const TBitmap* green = CLitCyf::FrameBitmaps[ramkaGreen - 1];
    ASSERT_NE(green, nullptr);
    EXPECT_EQ(MissingOnScreen(*green, red->frameRect.left, red->frameRect.top, false, true), 0)
        << "the gap has no green frame";
    EXPECT_TRUE(SameOnScreen(replica->Frame(), Inset(red->frameRect, -2), "the gap differs from the replayed game"));

    // The score panel counts the solved exercise.
    const double s = layoutScale;
    const TRect score = Rect(layoutRect.left + static_cast<int>(1180 * s), layoutRect.top + static_cast<int>(500 * s),
                             layoutRect.left + static_cast<int>(1266 * s), layoutRect.top + static_cast<int>(592 * s));
    EXPECT_TRUE(SameOnScreen(replica->Frame(), score, "the score is not the replayed game's"));
    EXPECT_EQ(replica->game->wynik->CompletedCount(), 1);

    // Esc: the results show the point; Esc: the menu; Esc: the end.
    ASSERT_NO_FATAL_FAILURE(StopForResults());
    ExpectReplayedResults("1");
    CloseResultsAndQuit();
}

// Two switches on the keyboard, the navigation buttons in every scan cycle: l and k alone take
// the child through every place of the game ("dalej" highlighted after the items, k on it), and
// on the last place, where "dalej" is off, l passes "wstecz" and "pomoc" to "stop", whose k shows
// the results. Run on the large and, as its own test, on the small design.
TEST_F(GamePlay, TwoSwitchKeysWithTheButtonsInEveryCycleGoThroughTheGameToTheResults) {
    const CWybor settings = LevelOneHushing(4 | 8);
    const unsigned seed = FindSeed(settings, 1, false);
    ASSERT_NE(seed, 0u) << "no seed gives a find-four first exercise";
    settings.SaveOptions();
    ASSERT_TRUE(replica->RunUntilStarted(30000));
    ASSERT_NO_FATAL_FAILURE(StartProgramGame(seed));
    ASSERT_TRUE(CaughtUp(WholeScreen(), "the first exercise differs from the replayed one"));

    TfmGry* game = replica->game;
    const std::size_t places = game->exercises.size();
    for (std::size_t place = 1; place < places; ++place) {
        SCOPED_TRACE(testing::Message() << "place " << place);
        StepOnto(game->dalejButton, "dalej");
        ASSERT_FALSE(HasFailure());
        ASSERT_NO_FATAL_FAILURE(SelectDalej());
    }
    ASSERT_FALSE(game->dalejButton->Enabled());
    ASSERT_TRUE(game->wsteczButton->Enabled());
    const std::vector<CButton*> seen = StepOnto(game->stopButton, "stop");
    ASSERT_FALSE(HasFailure());
    EXPECT_EQ(TrailingButtons(seen), EnabledOf({game->wsteczButton, game->pomocButton, game->stopButton}));
    ASSERT_NO_FATAL_FAILURE(SelectStopForResults("0"));
    CloseResultsAndQuit();
}

// Two switches on the keyboard, the navigation buttons only once the exercise is done: l and k
// alone solve the first exercise, l brings "dalej" and k leads to the second, which they solve
// too; then l steps "dalej", "wstecz", "pomoc" and "stop", and k shows the results with two
// points. Run on the large and, as its own test, on the small design.
TEST_F(GamePlay, TwoSwitchKeysWithTheButtonsOnceDoneSolveAndGoOnToTheResults) {
    const CWybor settings = LevelOneHushing(4 | 16);
    // A seed whose first two exercises are find-four ones, which the test knows how to solve.
    // The second is drawn after the answers to the first have drawn their praise sounds, so the
    // replica answers them (copies 5 to 8 of the model) before it goes on.
    unsigned seed = 0;
    for (unsigned from = 1; from < 500 && seed == 0;) {
        const unsigned found = FindSeed(settings, from, false);
        if (found == 0)
            break;
        for (int copy = 5; copy <= 8; ++copy)
            replica->Choose(copy);
        replica->Forward();
        if (replica->Exercise())
            seed = found;
        from = found + 1;
    }
    ASSERT_NE(seed, 0u) << "no seed gives two find-four exercises first";
    // The replica afresh, as the program starts: the one above has already gone on.
    replica.reset();
    replica = std::make_unique<Replica>(settings, seed);
    settings.SaveOptions();
    ASSERT_TRUE(replica->RunUntilStarted(30000));
    ASSERT_NO_FATAL_FAILURE(StartProgramGame(seed));
    ASSERT_TRUE(CaughtUp(WholeScreen(), "the first exercise differs from the replayed one"));

    TfmGry* game = replica->game;
    // l onto a right tile still in its place, k on it, until the exercise is finished.
    auto solve = [&] {
        CFindFourLike* exercise = replica->Exercise();
        ASSERT_NE(exercise, nullptr);
        auto rightTileScanned = [&] {
            const int p = exercise->scanPos;
            if (game->highlightedButton || p < 0 || p >= static_cast<int>(exercise->scanOrder.size()))
                return false;
            const int index = exercise->scanOrder[static_cast<std::size_t>(p)];
            if (index < 0)
                return false;
            const CLitCyf* tile = exercise->tiles[static_cast<std::size_t>(index)];
            return tile->active && tile->Visible() && tile->value == exercise->tiles[0]->value;
        };
        for (int found = 1; found <= CFindFourLike::kRightTiles; ++found) {
            SCOPED_TRACE(testing::Message() << "right tile " << found);
            StepUntil(rightTileScanned, "a right tile");
            ASSERT_FALSE(HasFailure());
            ASSERT_NO_FATAL_FAILURE(Switch('k'));
            ASSERT_EQ(exercise->found, found);
            // Whoever moves the mouse cancels the automatic next exercise; the switches alone go
            // on. The program takes the move only once the answer's drive, glide and spins are
            // over, after the answer has switched the automatic next exercise on.
            game->TDalej->SetEnabled(false);
            if (exercise->finished) {
                Xdotool("mousemove 6 6");
                Xdotool("mousemove 5 5");
            }
            ASSERT_TRUE(CaughtUp(WholeScreen(), "the answer differs from the replayed one", 60000));
        }
        ASSERT_TRUE(exercise->finished);
    };

    {
        SCOPED_TRACE("the first exercise");
        ASSERT_NO_FATAL_FAILURE(solve());
        const std::vector<CButton*> seen = StepOnto(game->dalejButton, "dalej");
        ASSERT_FALSE(HasFailure());
        EXPECT_EQ(seen.size(), 1u) << "a finished exercise's next step is not \"dalej\"";
        ASSERT_NO_FATAL_FAILURE(SelectDalej());
    }
    SCOPED_TRACE("the second exercise");
    ASSERT_NO_FATAL_FAILURE(solve());
    ASSERT_TRUE(game->wsteczButton->Enabled());
    const std::vector<CButton*> seen = StepOnto(game->stopButton, "stop");
    ASSERT_FALSE(HasFailure());
    EXPECT_EQ(seen, EnabledOf({game->dalejButton, game->wsteczButton, game->pomocButton, game->stopButton}));
    ASSERT_NO_FATAL_FAILURE(SelectStopForResults("2"));
    CloseResultsAndQuit();
}

TEST_F(GamePlay, StoredSeriesNineShowsTheSoftSeriesAndTheHushingSeriesChosenIsPlayed) {
    // Menus to compare with: stored 9 must look as stored 1 does (the soft series checked), and
    // after the two clicks as stored 4 (the hushing series only).
    CWybor soft = LevelOneHushing(13);
    soft.gloski = 1;
    const std::unique_ptr<TBitmap> softMenu = MenuFrame(soft);
    const std::unique_ptr<TBitmap> hushingMenu = MenuFrame(LevelOneHushing(13));
    const TRect screen = Rect(0, 0, XServer::ScreenWidth(), XServer::ScreenHeight());

    // A seed whose first exercise shows letters like the model.
    const CWybor played = LevelOneHushing(13);
    unsigned seed = 0;
    for (unsigned from = 1; from < 500 && seed == 0;) {
        const unsigned found = FindSeed(played, from, false);
        if (found == 0)
            break;
        if (dynamic_cast<CSchemat15*>(replica->Exercise()))
            seed = found;
        from = found + 1;
    }
    ASSERT_NE(seed, 0u) << "no seed gives letters like the model first";
    replica->RunFor(4500);
    CFindFourLike* exercise = replica->Exercise();
    ASSERT_NE(exercise, nullptr);
    for (int i = 0; i < CFindFourLike::kTileCount; ++i) {
        const int code = exercise->tiles[i]->value;
        ASSERT_TRUE(code >= 13 && code <= 16) << "tile " << i << " is no hushing letter: " << code;
    }
    CWybor stored = played;
    stored.gloski = 9;
    stored.SaveOptions();

    ASSERT_NO_FATAL_FAILURE(StartProgram(seed));
    EXPECT_TRUE(SameOnScreen(*softMenu, screen, "stored 9 does not show the soft series"));
    // The hushing series on, the soft one off.
    const int x = DesignX(730) + 40;
    for (const int y : {DesignY(580) + 30, DesignY(715) + 30}) {
        ASSERT_TRUE(Xdotool("mousemove " + std::to_string(x) + " " + std::to_string(y) + " click 1"));
        SleepMs(300);
    }
    Xdotool("mousemove 5 5");
    ASSERT_TRUE(Settle());
    EXPECT_TRUE(SameOnScreen(*hushingMenu, screen, "the menu does not show the hushing series alone"));

    // The game's tiles are where the replayed hushing game has them, with the same letters.
    ASSERT_NO_FATAL_FAILURE(StartGameFromMenu());
    EXPECT_TRUE(SameOnScreen(replica->Frame(), exercise->tiles[0]->boardRect, "the model differs"));
    ASSERT_NO_FATAL_FAILURE(StopForResults());
    CloseResultsAndQuit();
    EXPECT_EQ(StoredValue("gloski"), 4);
}

TEST_F(GamePlay, OneSwitchWithScanTimeZeroMovesTheHighlight) {
    CWybor settings = LevelOneHushing(2 | 8); // one switch, buttons in the cycle
    settings.scanTime = 0;
    const unsigned seed = FindSeed(settings, 1, false);
    ASSERT_NE(seed, 0u) << "no seed gives a find-four first exercise";
    replica->RunFor(4500);
    CFindFourLike* exercise = replica->Exercise();
    ASSERT_NE(exercise, nullptr);
    settings.SaveOptions();

    ASSERT_NO_FATAL_FAILURE(StartProgram(seed));
    ASSERT_TRUE(Xdotool("key Return"));
    SleepMs(6000); // the game is up and its model has faded in

    // Where the scan may change the screen: the tiles with their highlight frames, and the
    // navigation buttons.
    std::vector<TRect> scanned;
    for (const CLitCyf* tile : exercise->tiles)
        scanned.push_back(Inset(tile->frameRect, -12));
    for (const CButton* button : {replica->game->dalejButton, replica->game->wsteczButton,
                                  replica->game->pomocButton, replica->game->stopButton})
        scanned.push_back(Inset(button->BoundsRect(), -2));
    auto inScanned = [&](int x, int y) {
        for (const TRect& r : scanned)
            if (x >= r.left && x < r.right && y >= r.top && y < r.bottom)
                return true;
        return false;
    };
    const int w = XServer::ScreenWidth(), h = XServer::ScreenHeight();
    auto last = XServer::Grab(0, 0, w, h);
    ASSERT_FALSE(last.empty());
    int changes = 0, elsewhere = 0;
    for (int n = 0; n < 20; ++n) {
        SleepMs(150);
        auto now = XServer::Grab(0, 0, w, h);
        ASSERT_EQ(now.size(), last.size());
        bool changed = false;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const std::size_t i = static_cast<std::size_t>(y * w + x);
                if (now[i] != last[i]) {
                    changed = true;
                    elsewhere += !inScanned(x, y);
                }
            }
        changes += changed;
        last = std::move(now);
    }
    EXPECT_GE(changes, 10) << "the highlight stands still";
    EXPECT_EQ(elsewhere, 0) << "pixels changed outside the tiles and buttons";

    // Esc still ends the game: results, menu, end.
    ASSERT_TRUE(Xdotool("key Escape"));
    SleepMs(1500);
    ASSERT_TRUE(Settle());
    CloseResultsAndQuit();
    EXPECT_EQ(StoredValue("scanTime"), 0) << "nobody chose another scan time";
}
