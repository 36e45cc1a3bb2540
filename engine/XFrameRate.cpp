/*
 * Counts ticks into a frame rate reported about once a second, and sleeps between ticks to hold an
 * optional cap.
 */
#include "engine/XFrameRate.h"

void XFrameRate::setCap(int n) {
    cap = n < 0 ? 0 : n;
    if (cap != 0) {
        lastCap = cap;
        // A cap of 60 gives 16 milliseconds.
        minInterval = static_cast<std::uint32_t>(1000 / cap);
    }
}

void XFrameRate::tick(const Clock& clock, const Sleep& sleep, const Caption& caption) {
    ++frames;
    const std::uint32_t now = clock();
    if (now >= nextReport) {
        rate = frames;
        frames = 0;
        nextReport = now + 1000;
        if (showRate && caption) caption("FPS: " + std::to_string(rate));
    }
    if (cap != 0) {
        const std::uint32_t since = now - lastFrame;
        if (since < minInterval && sleep) sleep(minInterval - since);
        // Read again, so the next interval starts after the sleep.
        lastFrame = clock();
    }
}
