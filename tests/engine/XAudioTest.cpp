/*
 * Exercises the audio wrapper against the real SDL_mixer library: the format it opens, the time at
 * which a sample leaves its play list, and the state a failed open leaves behind. Constructing
 * XAudio opens the mixer, so the tests query it straight afterwards, and SDL is shut down after
 * each test so that the next one starts afresh.
 */
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "engine/XAudio.h"
#include "tests/support/ScopedLog.h"

namespace {

class AudioTest : public ::testing::Test {
protected:
    void TearDown() override { SDL_Quit(); }
    ScopedLog log_;
};

TEST_F(AudioTest, OpensTheMixerAsSpecifiedWithSixteenChannels) {
    XAudio audio;
    ASSERT_TRUE(audio.enabled()) << Mix_GetError();
    int frequency = 0;
    Uint16 format = 0;
    int channels = 0;
    ASSERT_NE(Mix_QuerySpec(&frequency, &format, &channels), 0);
    EXPECT_EQ(frequency, 22050);
    EXPECT_EQ(format, AUDIO_S16SYS);
    EXPECT_EQ(channels, 2);
    EXPECT_EQ(Mix_AllocateChannels(-1), 16);
    EXPECT_EQ(log_->count(), 0u);
}

TEST_F(AudioTest, PlayedSampleLeavesTheListWhenItsTimeHasPassed) {
    XAudio audio;
    ASSERT_TRUE(audio.enabled());
    // 100 ms of silence at 22050 Hz, 16-bit stereo.
    std::vector<Uint8> pcm(22050 / 10 * 4, 0);
    // The chunk points into pcm instead of copying it, so pcm has to outlive playback.
    Mix_Chunk* chunk = Mix_QuickLoad_RAW(pcm.data(), static_cast<Uint32>(pcm.size()));
    ASSERT_NE(chunk, nullptr);
    ASSERT_TRUE(audio.play(chunk, 1000));
    // 8820 bytes at 88200 bytes a second last 100 ms, so a start at 1000 ends at 1100.
    audio.update(1099);
    EXPECT_EQ(audio.playingCount(), 1u);
    audio.update(1100);
    EXPECT_EQ(audio.playingCount(), 0u);
    Mix_HaltChannel(-1);
    Mix_FreeChunk(chunk);
}

TEST_F(AudioTest, MixerFailureIsAWarningAndDisablesAudio) {
    const std::string saved = std::getenv("SDL_AUDIODRIVER") ? std::getenv("SDL_AUDIODRIVER") : "";
    setenv("SDL_AUDIODRIVER", "no_such_driver", 1);
    {
        XAudio audio;
        EXPECT_FALSE(audio.enabled());
        EXPECT_FALSE(audio.play(nullptr, 0));
    }
    setenv("SDL_AUDIODRIVER", saved.c_str(), 1);
    ASSERT_GE(log_->count(), 1u);
    const std::string last = log_->get();
    EXPECT_EQ(last.rfind("WARNING: Mix_OpenAudio() failed to initialize", 0), 0u) << last;
    EXPECT_NE(last.find(" | XAudio()"), std::string::npos) << last;
}

}  // namespace
