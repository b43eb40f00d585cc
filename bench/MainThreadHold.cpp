// How long the main thread is held by three paths that used to have no felt bound, each beside
// an anchor of the same path that ends normally, on a 1280×960 screen in the generated game
// folder:
//   drive    the drive to a scanned target of zero width at an odd distance (anchor: the same
//            distance to a target 20 pixels wide);
//   setup    the construction of an exercise with random placement when the vehicle is too
//            large to leave room for a second item (anchor: the same class, normal vehicle);
//   factory  the factory's repetition at level III, soft series, with the frame pictures
//            missing, so that every construction fails (anchor: the same with the frames).
// Usage: main_thread_hold drive|setup|factory [limit seconds]. A drive still running at the
// limit is abandoned and its rate reported; the other two are ended from outside (the script
// runs them under timeout).
#include "CBlad.h"
#include "CGra.h"
#include "CGraf.h"
#include "CKarta.h"
#include "CLitCyf.h"
#include "CLudek.h"
#include "CSchemat15.h"
#include "CSuperSchemat.h"
#include "CWatekCheckKeys.h"
#include "HeadlessBackend.h"
#include "Layout.h"
#include "Messages.h"
#include "PictureLibrary.h"
#include "Random.h"
#include "TApplication.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

HeadlessBackend* headless = nullptr;

CGra* StartGame(std::int16_t level, std::int16_t gloski) {
    fs::current_path(TRELVISTANO_GAME_DIR);
    auto backend = std::make_unique<HeadlessBackend>(1280, 960);
    headless = backend.get();
    SetBackend(std::move(backend));
    Application->ResetForTesting();
    InitLayoutFor(1280, 960);
    SetPictureLibraryRootForTesting("Lib");
    GameSrand(4711);
    CWybor settings;
    settings.poziom = level;
    settings.gloski = gloski;
    auto* game = new CGra(Application, settings);
    game->SetVisible(true);
    Application->ProcessMessages();
    game->keyThread->Terminate();
    return game;
}

// An exercise with nothing on it but a scan target.
class Target : public CSuperSchemat {
public:
    Target(CLudek* vehicle, CWybor wybor, TfmGry* form, TRect target)
        : CSuperSchemat(nullptr, nullptr, nullptr, vehicle, wybor, form), target(target) {}
    void SetEnabled(bool) override {}
    void Restart(TObject*) override {}
    void Draw() override {}
    void DrawStrip() override {}
    bool ScanStep() override { return false; }
    bool ScanStop() override { return false; }
    bool PresentScanned() override { return false; }
    bool ActivateScanned() override {
        activated = true;
        return false;
    }
    TRect* ScannedRect() override { return new TRect(target); }
    void Start(DirtyRectProc) override {}
    void Leave() override {}
    void Help() override {}
    HitTestResult HitTest(int, int) override { return {}; }
    NearResult HitTestHere() override { return {}; }
    bool Choose(int, bool) override { return false; }
    TPoint FigureStart(CLudek*) override { return {0, 0}; }

    TRect target;
    bool activated = false;
};

struct Abandoned {};

// One drive from the vehicle's corner (101, 100) to the target; its steps are the form's paints.
void Drive(CGra& game, const TRect& target, const char* label, double limit) {
    game.vehicle->rect = Rect(101, 100, 101 + game.vehicle->width, 100 + game.vehicle->height);
    game.vehicle->pose = 12;
    Target exercise(game.vehicle, game.wybor, &game, target);
    CSuperSchemat* saved = game.current;
    game.current = &exercise;
    // A step is a paint that finds the vehicle moved (the turns paint too).
    long steps = 0;
    // The steps and the time at half the limit: the rate after it is the rate of the end.
    long halfSteps = -1;
    double halfSeconds = 0;
    TPoint last{game.vehicle->rect.left, game.vehicle->rect.top};
    const Clock::time_point start = Clock::now();
    TWndMethod inner = game.WindowProc;
    game.WindowProc = [&](TMessage& message) {
        if (message.Msg == WM_PAINT) {
            const TPoint now{game.vehicle->rect.left, game.vehicle->rect.top};
            if (now.x != last.x || now.y != last.y) {
                ++steps;
                last = now;
            }
            const double seconds = SecondsSince(start);
            if (halfSteps < 0 && seconds > limit / 2) {
                halfSteps = steps;
                halfSeconds = seconds;
            }
            if (seconds > limit)
                throw Abandoned{};
        }
        inner(message);
    };
    bool ended = true;
    try {
        game.SelectScanned();
    } catch (const Abandoned&) {
        ended = false;
    }
    const double seconds = SecondsSince(start);
    game.WindowProc = inner;
    game.current = saved;
    const TPoint a = game.vehicle->HotSpot();
    if (ended)
        std::printf("%-36s ended after %.3f s, %ld steps, hot spot (%d, %d), activated %s\n", label,
                    seconds, steps, a.x, a.y, exercise.activated ? "yes" : "no");
    else {
        const double each = (seconds - halfSeconds) / static_cast<double>(steps - halfSteps);
        std::printf("%-36s abandoned after %.1f s, %ld steps, the last %ld at %.3f s each; "
                    "4096 steps would end after %.0f min\n",
                    label, seconds, steps, steps - halfSteps, each,
                    (seconds + static_cast<double>(4096 - steps) * each) / 60);
    }
}

int RunDrive(double limit) {
    CGra* game = StartGame(1, 1);
    game->wybor.scan = 4; // scanning with two switches
    const TPoint a = [&] {
        game->vehicle->rect =
            Rect(101, 100, 101 + game->vehicle->width, 100 + game->vehicle->height);
        return game->vehicle->HotSpot();
    }();
    const int x = a.x + 301; // an odd distance: no 2-pixel step lands on it
    Drive(*game, Rect(x, a.y - 50, x + 20, a.y + 50), "anchor: 20 px wide target", limit);
    Drive(*game, Rect(x, a.y - 50, x, a.y + 50), "zero-width target, odd distance", limit);
    delete game;
    return 0;
}

int RunSetUp() {
    CGra* game = StartGame(1, 1);
    auto construct = [&](const char* label) {
        const Clock::time_point start = Clock::now();
        std::fflush(stdout);
        try {
            delete new CSchemat15(game->screenCanvas, game->backgroundCanvas, game->sceneCanvas,
                                  game->vehicle, game->wybor, game);
            std::printf("%-36s made in %.3f s\n", label, SecondsSince(start));
        } catch (const CBlad& error) {
            std::printf("%-36s CBlad %d after %.3f s\n", label, error.code, SecondsSince(start));
        }
        std::fflush(stdout);
    };
    construct("anchor: normal vehicle");
    const int w = game->vehicle->width, h = game->vehicle->height;
    game->vehicle->width = game->vehicle->height = 5000; // no second item can keep its distance
    construct("vehicle too large for the placement");
    game->vehicle->width = w;
    game->vehicle->height = h;
    delete game;
    return 0;
}

int RunFactory() {
    CGra* game = StartGame(4, 1);
    auto repeat = [&](const char* label) {
        const std::size_t boxes = headless->MessageBoxes().size();
        const Clock::time_point start = Clock::now();
        try {
            delete game->MakeExerciseRepeated(false);
            std::printf("%-36s made in %.3f s", label, SecondsSince(start));
            // What a move shows once the exercise is drawn.
            game->ShowPendingFailure();
        } catch (const CBlad& error) {
            std::printf("%-36s CBlad %d after %.3f s", label, error.code, SecondsSince(start));
        }
        std::printf(", %zu message(s) shown meanwhile\n", headless->MessageBoxes().size() - boxes);
        std::fflush(stdout);
    };
    repeat("anchor: every picture present");
    // The same libraries without the frame pictures.
    const fs::path root =
        fs::temp_directory_path() / ("hold-noframes-" + std::to_string(::getpid()));
    for (const char* library : {"KSEN", "MIV", "VRD"}) {
        fs::create_directories(root / library);
        for (const auto& entry : fs::directory_iterator(fs::path("Lib") / library))
            if (entry.path().filename().string().rfind("ramka_", 0) != 0)
                fs::create_symlink(fs::absolute(entry.path()),
                                   root / library / entry.path().filename());
    }
    SetPictureLibraryRootForTesting(root.string());
    CLitCyf::ResetFramesForTesting();
    CKarta::ResetFramesForTesting();
    CGraf::ResetFrameForTesting();
    repeat("frame pictures missing");
    fs::remove_all(root);
    SetPictureLibraryRootForTesting("Lib");
    delete game;
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    const std::string mode = argc > 1 ? argv[1] : "";
    const double limit = argc > 2 ? std::atof(argv[2]) : 60;
    if (mode == "drive")
        return RunDrive(limit);
    if (mode == "setup")
        return RunSetUp();
    if (mode == "factory")
        return RunFactory();
    std::fprintf(stderr, "usage: %s drive|setup|factory [limit seconds]\n", argv[0]);
    return 2;
}
