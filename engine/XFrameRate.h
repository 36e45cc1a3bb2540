// XFrameRate: the frame-rate counter and limiter. Counts frames, measures the rate once a second
// (shown in the window caption while show-rate is on) and, with a cap, sleeps away the rest of the
// minimum frame interval.
// Borrows the clock and the sleep function it is given (the engine's, so tests can drive them).
// Errors: none. Threading: main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

class XFrameRate {
public:
    using Clock = std::function<std::uint32_t()>;
    using Sleep = std::function<void(std::uint32_t ms)>;
    using Caption = std::function<void(const std::string& text)>;

    // Counts a frame, reports the rate when due and applies the cap.
    void tick(const Clock& clock, const Sleep& sleep, const Caption& caption);
    void setCap(int n);
    void toggleCap() { setCap(cap != 0 ? 0 : lastCap); }

    std::uint32_t frames = 0;         // since the last report
    std::uint32_t rate = 0;           // frames in the last measured second
    std::uint32_t nextReport = 1000;  // ms
    int cap = 60;                     // frames per second, 0 = none
    int lastCap = 60;                 // last non-zero cap
    std::uint32_t lastFrame = 0;      // ms
    std::uint32_t minInterval = 16;   // ms, 1000 / cap
    bool showRate = false;
};
