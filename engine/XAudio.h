// XAudio: opens the audio mixer (22050 Hz, 16-bit signed in the system's byte order, stereo, buffers of
// 2048 samples, 16 mixing channels) and keeps the list of samples playing, pruned once per frame.
// Owns the mixer for its lifetime; chunks played through it stay owned by the caller.
// A batch run (setWanted(false)) opens nothing and stays disabled.
// Errors: a mixer that does not open is a WARNING and leaves audio disabled; every call then does
// nothing. Threading: main thread only.
#pragma once

#include <SDL_mixer.h>

#include <cstdint>
#include <vector>

class XAudio {
public:
    static constexpr int kFrequency = 22050;  // Hz
    static constexpr int kChannels = 2;
    static constexpr int kChunkSize = 2048;  // samples per buffer
    static constexpr int kMixChannels = 16;

    XAudio();
    ~XAudio();
    XAudio(const XAudio&) = delete;
    XAudio& operator=(const XAudio&) = delete;

    // The process-wide audio object, or nullptr before the engine creates it.
    static XAudio* instance();
    static void setInstance(XAudio* audio);
    // Whether the next XAudio opens the mixer at all; batch runs say no before the engine starts.
    static void setWanted(bool wanted);

    bool enabled() const { return enabled_; }
    // Plays the chunk on a free channel; false when disabled or no channel is free.
    bool play(Mix_Chunk* chunk, std::uint32_t nowMs);
    // Drops the samples whose playing time has passed; once per frame with the loop's clock.
    void update(std::uint32_t nowMs);
    std::size_t playingCount() const { return playing_.size(); }

private:
    struct Playing {
        int channel;
        std::uint32_t endMs;
    };

    bool enabled_ = false;
    bool subsystemStarted_ = false;
    std::vector<Playing> playing_;
};
