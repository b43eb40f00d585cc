/*
 * Draws come from one function-local Mersenne Twister, seeded 1 until GameSrand reseeds it.
 */
#include "Random.h"

#include <random>

namespace {

std::mt19937& Engine() {
    static std::mt19937 engine(1);
    return engine;
}

} // namespace

int GameRand() {
    return static_cast<int>(Engine()() >> 1);
}

void GameSrand(unsigned seed) {
    Engine().seed(seed);
}
