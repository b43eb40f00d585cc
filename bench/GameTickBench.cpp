// The per-tick cost of a game on a 1280×960 screen: one key-thread tick (run on the main
// thread, as the key thread's Synchronize does) with an arrow key down, so the vehicle steps
// and the changed areas reach the screen. Runs in the generated game folder.
#include "CGra.h"
#include "CLudek.h"
#include "CWatekCheckKeys.h"
#include "HeadlessBackend.h"
#include "Layout.h"
#include "PictureLibrary.h"
#include "Random.h"
#include "CSuperSchemat.h"
#include "TApplication.h"
#include "WinApi.h"

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <filesystem>
#include <vector>

namespace {

// A shown 15-place level-I game of the soft series on a 1280×960 screen, in the generated game
// folder; its key thread is told to stop, so that the benchmark runs the ticks itself.
CGra* StartGame() {
    std::filesystem::current_path(TRELVISTANO_GAME_DIR);
    SetBackend(std::make_unique<HeadlessBackend>(1280, 960));
    Application->ResetForTesting();
    InitLayoutFor(1280, 960);
    LoadPictureLibraries();
    CWybor settings;
    settings.ilosc = 4; // fifteen places
    settings.gloski = 1;
    auto* game = new CGra(Application, settings);
    game->SetVisible(true);
    Application->ProcessMessages();
    game->keyThread->Terminate();
    return game;
}

} // namespace

static void BM_KeyThreadTickWithVehicleStep(benchmark::State& state) {
    CGra* game = StartGame();
    bool right = true;
    int ticks = 0;
    for (auto _ : state) {
        // Back and forth across the screen, so that every tick is a step, not a wall.
        if (++ticks % 200 == 0) {
            SetKeyStateDown(right ? VK_RIGHT : VK_LEFT, false);
            right = !right;
        }
        SetKeyStateDown(right ? VK_RIGHT : VK_LEFT, true);
        game->keyThread->CheckKeys();
    }
    SetKeyStateDown(VK_RIGHT, false);
    SetKeyStateDown(VK_LEFT, false);
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    state.counters["peak_rss_MiB"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
    delete game;
    Application->ResetForTesting();
}
BENCHMARK(BM_KeyThreadTickWithVehicleStep)->Unit(benchmark::kMicrosecond);

namespace {

// A row of the play area where the vehicle can drive from edge to edge touching nothing of
// the exercise (as its own hit test sees it), or the play area's top when there is none.
int FreeLane(CGra& game) {
    const TRect p = game.playArea;
    CLudek& vehicle = *game.vehicle;
    const TRect saved = vehicle.rect;
    int lane = p.top + 2;
    for (int top = p.top + 2; top + vehicle.height < p.bottom - 2; top += 4) {
        bool clear = true;
        for (int left = p.left + 2; clear && left + vehicle.width < p.right - 2; left += 2) {
            vehicle.rect = Rect(left, top, left + vehicle.width, top + vehicle.height);
            clear = game.current->HitTest(0, 0).state == 0;
        }
        if (clear) {
            lane = top;
            break;
        }
    }
    vehicle.rect = saved;
    return lane;
}

} // namespace

// A whole 15-exercise game of level I, scripted (every class of the level takes its turn): on every place the vehicle drives along a
// free row from edge to edge for 400 ticks, then "dalej" makes the next exercise. Each
// iteration is one key-thread tick with a vehicle step; the moves between places are not
// timed. Peak memory is that of the process with all fifteen exercises made.
static void BM_ScriptedFifteenExerciseGame(benchmark::State& state) {
    GameSrand(2026);
    CGra* game = StartGame();

    constexpr int kTicksPerPlace = 400;
    int ticks = 0, places = 1, steps = 0;
    bool right = true;
    auto toLane = [&] {
        const int top = FreeLane(*game);
        game->vehicle->rect = Rect(game->playArea.left + 2, top, game->playArea.left + 2 + game->vehicle->width,
                                   top + game->vehicle->height);
        right = true;
    };
    toLane();
    for (auto _ : state) {
        if (++ticks % kTicksPerPlace == 0 && places < 15) {
            state.PauseTiming();
            SetKeyStateDown(VK_RIGHT, false);
            SetKeyStateDown(VK_LEFT, false);
            game->A_DalejExecute(game->A_Dalej);
            Application->ProcessMessages();
            ++places;
            toLane();
            state.ResumeTiming();
        }
        const TRect& v = game->vehicle->rect;
        if (right && v.right >= game->playArea.right - 2) {
            SetKeyStateDown(VK_RIGHT, false);
            right = false;
        } else if (!right && v.left <= game->playArea.left + 2) {
            SetKeyStateDown(VK_LEFT, false);
            right = true;
        }
        const int before = v.left;
        SetKeyStateDown(right ? VK_RIGHT : VK_LEFT, true);
        game->keyThread->CheckKeys();
        steps += game->vehicle->rect.left != before;
    }
    SetKeyStateDown(VK_RIGHT, false);
    SetKeyStateDown(VK_LEFT, false);
    int made = 0;
    for (CSuperSchemat* exercise : game->exercises)
        made += exercise != nullptr;
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    state.counters["peak_rss_MiB"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
    state.counters["exercises"] = made;
    state.counters["step_ticks_pct"] = ticks > 0 ? 100.0 * steps / ticks : 0.0;
    delete game;
    Application->ResetForTesting();
}
BENCHMARK(BM_ScriptedFifteenExerciseGame)->Unit(benchmark::kMicrosecond)->Iterations(15 * 400);
