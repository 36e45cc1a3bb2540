/*
 * Starts the mixer if wanted and estimates when each played sample ends. play adds an entry with
 * its end time, and update removes it by the clock alone, so both must be given the same
 * millisecond clock.
 */
#include "engine/XAudio.h"

#include <SDL.h>

#include "engine/JLog.h"

namespace {
XAudio* gAudio = nullptr;
bool gWanted = true;
}

void XAudio::setWanted(bool wanted) { gWanted = wanted; }

XAudio::XAudio() {
    // A run without a window to play for never starts the audio device (and never waits for its thread).
    if (!gWanted) {
        VOK::log().info("Audio not opened for a batch run", "XAudio()");
        return;
    }
    subsystemStarted_ = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
    if (Mix_OpenAudio(kFrequency, AUDIO_S16SYS, kChannels, kChunkSize) != 0) {
        VOK::log().warning(std::string("Mix_OpenAudio() failed to initialize") + Mix_GetError(), "XAudio()");
        return;
    }
    enabled_ = true;
    Mix_AllocateChannels(kMixChannels);
}

XAudio::~XAudio() {
    // The mixer closes before the audio subsystem beneath it. The two flags are separate because
    // the subsystem may have started although the mixer did not open.
    if (enabled_) Mix_CloseAudio();
    if (subsystemStarted_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

XAudio* XAudio::instance() { return gAudio; }
void XAudio::setInstance(XAudio* audio) { gAudio = audio; }

bool XAudio::play(Mix_Chunk* chunk, std::uint32_t nowMs) {
    if (!enabled_ || chunk == nullptr) return false;
    const int channel = Mix_PlayChannel(-1, chunk, 0);
    if (channel < 0) return false;
    int frequency = kFrequency;
    Uint16 format = AUDIO_S16SYS;
    int channels = kChannels;
    // Asks for the format in use; the constants stand if the query fails. At 22050 Hz, 2 channels
    // and 2 bytes, 44100 bytes last 500 ms.
    Mix_QuerySpec(&frequency, &format, &channels);
    const std::uint32_t bytesPerSecond = static_cast<std::uint32_t>(frequency) *
                                         static_cast<std::uint32_t>(channels) *
                                         (SDL_AUDIO_BITSIZE(format) / 8);
    const std::uint32_t lengthMs =
        bytesPerSecond == 0 ? 0
                            : static_cast<std::uint32_t>(std::uint64_t{chunk->alen} * 1000 / bytesPerSecond);
    playing_.push_back(Playing{channel, nowMs + lengthMs});
    return true;
}

void XAudio::update(std::uint32_t nowMs) {
    // The signed difference stays correct when the clock wraps: now 5 and end 0xFFFFFFFB differ by
    // 10, so the entry is dropped.
    std::erase_if(playing_,
                  [nowMs](const Playing& p) { return static_cast<std::int32_t>(nowMs - p.endMs) >= 0; });
}
