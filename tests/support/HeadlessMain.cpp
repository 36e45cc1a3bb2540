// Test entry point: every test runs headless, whatever display the machine has.
#include <cstdlib>

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    // Set before SDL starts; an explicit setting from the caller wins.
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    // Every news check a test starts stays on this machine, whatever the caller's environment says:
    // nothing normally listens on the discard port, so the check fails at once.
    setenv("VELMORA_NEWS_SERVER", "127.0.0.1:9", 1);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
