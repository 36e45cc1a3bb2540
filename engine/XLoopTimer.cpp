/*
 * Turns clock readings into whole fixed steps, carrying the remainder over to the next call.
 */
#include "engine/XLoopTimer.h"

int XLoopTimer::advance(std::uint32_t now, const std::function<void()>& step) {
    const std::uint32_t elapsed = now - lastClock;
    accumulated += elapsed <= kCatchUpLimit ? elapsed : kCatchUpLimit;
    int steps = 0;
    while (accumulated >= nextStepTime) {
        // Set before step() runs, so the callback reads its own time.
        stepLength = kStepLength;
        currentStepTime = nextStepTime;
        if (step) step();
        nextStepTime += kStepLength;
        ++steps;
    }
    lastClock = now;
    return steps;
}
