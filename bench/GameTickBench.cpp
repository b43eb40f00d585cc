// The per-tick cost of a game on a 1280×960 screen: one key-thread tick (run on the main
// thread, as the key thread's Synchronize does) with an arrow key down, so the vehicle steps
// and the changed areas reach the screen. Runs in the generated game folder.
#include "CGra.h"
#include "CLudek.h"
#include "CWatekCheckKeys.h"
#include "HeadlessBackend.h"
#include "Layout.h"
#include "PictureLibrary.h"
#include "TApplication.h"
#include "WinApi.h"

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <filesystem>

static void BM_KeyThreadTickWithVehicleStep(benchmark::State& state) {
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
