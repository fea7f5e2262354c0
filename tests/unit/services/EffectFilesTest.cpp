// The committed effect files: the format the generator promises, a length
// between 0.1 and 2 seconds, no clipping, and silence at both ends so that
// starting or cutting off an effect never clicks.
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

namespace {

TEST(EffectFiles, AreShortCleanMonoClips) {
  for (const char* name :
       {"my_turn", "tap", "winner", "loser", "time_over", "chat_bubble", "dice_roll", "climb", "fall"}) {
    SCOPED_TRACE(name);
    std::string file = std::string(ZENTORO_TEST_ASSETS) + "/sounds/" + name + ".wav";
    SDL_AudioSpec spec;
    Uint8* bytes = nullptr;
    Uint32 size = 0;
    ASSERT_TRUE(SDL_LoadWAV(file.c_str(), &spec, &bytes, &size)) << SDL_GetError();
    EXPECT_EQ(spec.format, AUDIO_S16LSB);
    EXPECT_EQ(spec.channels, 1);
    EXPECT_EQ(spec.freq, 44100);
    const auto* samples = reinterpret_cast<const Sint16*>(bytes);
    size_t count = size / sizeof(Sint16);
    double seconds = static_cast<double>(count) / spec.freq;
    EXPECT_GE(seconds, 0.1);
    EXPECT_LE(seconds, 2.0);
    int peak = 0;
    for (size_t i = 0; i < count; ++i) peak = std::max(peak, std::abs(static_cast<int>(samples[i])));
    EXPECT_GT(peak, 8000) << "audible";
    EXPECT_LT(peak, 32000) << "below clipping";
    ASSERT_GT(count, 0u);
    EXPECT_LT(std::abs(samples[0]), 64);
    EXPECT_LT(std::abs(samples[count - 1]), 64);
    SDL_FreeWAV(bytes);
  }
}

}  // namespace
