// Memory over a scripted session of 105 exercises: seven 15-place games of every level one after
// another on a 1280×960 screen, each game made, played (the vehicle drives across the play area
// on every place, then "dalej" makes the next exercise) and deleted, as the menu does. Runs in
// the generated game folder.
//
//   rss_first_MiB        resident memory once the first exercise is shown
//   rss_end_MiB          after the last exercise and the end of its game
//   rss_growth_MiB       the difference: what the session leaves behind
//   rss_peak_in_game_MiB the most seen with a game's 15 exercises alive (kept for going back)
//   rss_game_growth_MiB  resident memory with the last game's 15 exercises alive minus the same
//                        with the first game's: growth from game to game
//   heap_game_growth_MiB the same for the allocator's bytes in use: a leak or a growing cache
//                        shows here; resident growth beyond it is memory the allocator keeps
//
// TRELVISTANO_MEMORY_TRACE=1 prints one line an exercise to stderr.
#include "CGra.h"
#include "CLudek.h"
#include "CWatekCheckKeys.h"
#include "HeadlessBackend.h"
#include "Layout.h"
#include "PictureLibrary.h"
#include "Random.h"
#include "TApplication.h"
#include "WinApi.h"

#include <benchmark/benchmark.h>

#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace {

double ResidentMiB() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) /
           (1024.0 * 1024.0);
}

double HeapInUseMiB() {
    const struct mallinfo2 info = mallinfo2();
    return static_cast<double>(info.uordblks + info.hblkhd) / (1024.0 * 1024.0);
}

// A shown 15-place game of the level given, its key thread stopped so that the script drives.
CGra* StartGame(std::uint8_t level) {
    CWybor settings;
    settings.ilosc = 4;
    settings.poziom = level;
    settings.gloski = 7;
    auto* game = new CGra(Application, settings);
    game->SetVisible(true);
    Application->ProcessMessages();
    game->keyThread->Terminate();
    return game;
}

// The vehicle drives right and back along its row for a while, stepping as the key thread does.
void Drive(CGra& game, int ticks) {
    bool right = true;
    for (int i = 0; i < ticks; ++i) {
        const TRect& v = game.vehicle->rect;
        if (right && v.right >= game.playArea.right - 2)
            right = false;
        else if (!right && v.left <= game.playArea.left + 2)
            right = true;
        SetKeyStateDown(VK_RIGHT, right);
        SetKeyStateDown(VK_LEFT, !right);
        game.keyThread->CheckKeys();
    }
    SetKeyStateDown(VK_RIGHT, false);
    SetKeyStateDown(VK_LEFT, false);
    Application->ProcessMessages();
}

} // namespace

static void BM_HundredExerciseSession(benchmark::State& state) {
    std::filesystem::current_path(TRELVISTANO_GAME_DIR);
    SetBackend(std::make_unique<HeadlessBackend>(1280, 960));
    Application->ResetForTesting();
    InitLayoutFor(1280, 960);
    LoadPictureLibraries();
    GameSrand(2026);
    const bool trace = std::getenv("TRELVISTANO_MEMORY_TRACE") != nullptr;
    const std::uint8_t levels[] = {1, 2, 4, 8};

    double rssFirst = 0, rssEnd = 0, peakInGame = 0;
    double rssFirstGame = 0, heapFirstGame = 0, rssLastGame = 0, heapLastGame = 0;
    int exercises = 0;
    for (auto _ : state) {
        for (int game = 0; game < 7; ++game) {
            CGra* form = StartGame(levels[game % 4]);
            for (int place = 0; place < 15; ++place) {
                if (place > 0) {
                    form->A_DalejExecute(form->A_Dalej);
                    Application->ProcessMessages();
                }
                Drive(*form, 60);
                ++exercises;
                const double rss = ResidentMiB(), heap = HeapInUseMiB();
                if (exercises == 1)
                    rssFirst = rss;
                if (place == 14) {
                    if (game == 0) {
                        rssFirstGame = rss;
                        heapFirstGame = heap;
                    }
                    rssLastGame = rss;
                    heapLastGame = heap;
                }
                peakInGame = std::max(peakInGame, rss);
                if (trace)
                    std::fprintf(stderr, "exercise %3d game %d place %2d rss %.2f MiB heap %.2f MiB\n",
                                 exercises, game, place, rss, heap);
            }
            delete form;
            Application->ProcessMessages();
        }
        rssEnd = ResidentMiB();
    }
    state.counters["exercises"] = exercises;
    state.counters["rss_first_MiB"] = rssFirst;
    state.counters["rss_end_MiB"] = rssEnd;
    state.counters["rss_growth_MiB"] = rssEnd - rssFirst;
    state.counters["rss_peak_in_game_MiB"] = peakInGame;
    state.counters["rss_game_growth_MiB"] = rssLastGame - rssFirstGame;
    state.counters["heap_game_growth_MiB"] = heapLastGame - heapFirstGame;
    Application->ResetForTesting();
}
BENCHMARK(BM_HundredExerciseSession)->Iterations(1)->Unit(benchmark::kMillisecond);
