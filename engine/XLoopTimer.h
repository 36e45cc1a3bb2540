// XLoopTimer: the main loop's fixed-step clock. Each frame adds the real time that passed (at most
// kCatchUpLimit ms) to an accumulated simulated time and runs one 14 ms step for every step time the
// accumulated time has reached; after a stall the simulation slows down instead of running a burst.
// The current step time is what consoles read as "now" for timing and blinking.
// Errors: none. Threading: main thread only.
#pragma once

#include <cstdint>
#include <functional>

class XLoopTimer {
public:
    static constexpr std::uint32_t kStepLength = 14;     // ms of simulated time per step
    static constexpr std::uint32_t kCatchUpLimit = 140;  // ms added at most per frame

    // The step length of the running step and the step's simulated time (ms), read by consoles.
    static inline std::uint32_t stepLength = kStepLength;
    static inline std::uint32_t currentStepTime = 1;

    // Adds the time since the last call and runs step() once per due step; returns the steps run.
    int advance(std::uint32_t now, const std::function<void()>& step);

    std::uint32_t nextStepTime = 1;  // ms
    std::uint32_t accumulated = 0;   // ms of simulated time
    std::uint32_t lastClock = 0;     // ms, the clock at the end of the last advance()
};
