#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char** argv) {
    // The sounds play in real time into nothing, on any machine. An outside setting wins, so
    // that a run can name a driver that is missing and see everything play silently.
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
