// Test entry point: every test runs headless, whatever display the machine has.
#include <cstdlib>

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    // Set before SDL starts; an explicit setting from the caller wins.
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
