#include "CourseTables.h"
#include "WordTable.h"

#include <benchmark/benchmark.h>

#include <cstdlib>

// The game form fills the course tables in its constructor, once per game.
static void BM_FillCourseTables(benchmark::State& state) {
    for (auto _ : state) {
        DynamicArray<CGrupa> groups;
        PoziomGrupaPara pairTable;
        FillCourseTables(groups, pairTable);
        benchmark::DoNotOptimize(groups.data());
        benchmark::DoNotOptimize(pairTable.data());
    }
}
BENCHMARK(BM_FillCourseTables);

// Exercises copy word records by value when they make cards.
static void BM_CopyWordRecord(benchmark::State& state) {
    int n = 0;
    for (auto _ : state) {
        CSlowo copy = wordTable[n];
        benchmark::DoNotOptimize(copy);
        n = (n + 37) % kWordCount;
    }
}
BENCHMARK(BM_CopyWordRecord);

// Character-level access into a split, as the letter exercises walk it.
static void BM_SplitCharacterWalk(benchmark::State& state) {
    const AnsiString& split = wordTable[74].split;
    for (auto _ : state) {
        int commas = 0;
        for (int i = 1; i <= split.Length(); ++i)
            commas += split[i] == U',';
        benchmark::DoNotOptimize(commas);
    }
}
BENCHMARK(BM_SplitCharacterWalk);
