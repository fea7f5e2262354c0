// Clips and sources of the engine: durations read from the file, what a
// missing or broken file does, and the playing state on the manual clock.
#include <SDL_mixer.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>

#include "SoundTest.h"
#include "engine/Time.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioDevice.h"
#include "engine/audio/AudioSource.h"

namespace SoundTests {
namespace {

using Engine::AudioClip;
using Engine::AudioSource;

// A PCM WAV file of silence in the given format.
void WriteWav(const std::filesystem::path& file, int rate, int channels, int bits, int frames) {
  std::string out;
  // WAV numbers are little-endian, so the lowest byte goes first: 44100, 0xAC44, becomes 44 AC 00
  // 00.
  auto put = [&out](std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
  };
  std::uint32_t data = frames * channels * bits / 8;
  out += "RIFF";
  // The RIFF size leaves out its own 8 byte header: 4 for WAVE, 24 for the format chunk and 8 for
  // the data header make 36, plus the samples.
  put(36 + data, 4);
  out += "WAVEfmt ";
  put(16, 4);
  put(1, 2);
  put(channels, 2);
  put(rate, 4);
  put(rate * channels * bits / 8, 4);
  put(channels * bits / 8, 2);
  put(bits, 2);
  out += "data";
  put(data, 4);
  // 8 bit samples are unsigned with silence at 0x80; 16 bit ones are signed with silence at 0.
  out.append(data, bits == 8 ? '\x80' : '\0');
  std::ofstream(file, std::ios::binary) << out;
}

class AudioTest : public SoundTest {
 protected:
  // The base resets the runtime first, so the sources are gone before the device they may play on
  // closes.
  void TearDown() override {
    SoundTest::TearDown();
    Engine::AudioDevice::Close();
  }

  // A source playing a silent clip of `seconds`.
  AudioSource* SourceOf(double seconds) {
    WriteWav(scratch / "clip.wav", 44100, 1, 16, static_cast<int>(seconds * 44100));
    auto* source = Engine::Runtime::Get().CreateObject("Source")->Add<AudioSource>();
    source->clip = AudioClip::LoadFile(scratch / "clip.wav");
    return source;
  }
};

TEST_F(AudioTest, LengthFollowsRateChannelsAndSampleSize) {
  struct Case {
    int rate, channels, bits, frames;
    // Frames over rate, whatever the channels or bits: 5512 / 22050 is 0.24998, inside the
    // tolerance of 0.0001.
    double seconds;
  } cases[] = {
      {44100, 1, 16, 22050, 0.5},
      {44100, 2, 16, 44100, 1.0},
      {22050, 1, 8, 5512, 0.25},
      {16000, 2, 8, 32000, 2.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.rate << " Hz, " << c.channels << " ch, " << c.bits << " bit");
    // The same file is rewritten in another format each time, so the length has to come from what
    // is in it now.
    WriteWav(scratch / "format.wav", c.rate, c.channels, c.bits, c.frames);
    auto clip = AudioClip::LoadFile(scratch / "format.wav");
    ASSERT_TRUE(clip);
    EXPECT_NEAR(clip->Length(), c.seconds, 1e-4);
    EXPECT_EQ(clip->Name(), "format");
  }
}

TEST_F(AudioTest, MissingOrBrokenFilesGiveNoClipAndALogLine) {
  std::ofstream(scratch / "garbage.wav", std::ios::binary) << "RIFF, but not a sound after all";
  std::ofstream(scratch / "empty.wav", std::ios::binary).flush();
  for (const char* name : {"absent.wav", "garbage.wav", "empty.wav"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(AudioClip::LoadFile(scratch / name), nullptr);
    // Logged takes the lines it searches, so each name is looked for only in what its own load
    // wrote.
    EXPECT_TRUE(Logged(name));
  }
  Engine::Application::SetAssetFolder(scratch.string());
  EXPECT_EQ(AudioClip::Load("my_turn"), nullptr);
  EXPECT_TRUE(Logged("sounds/my_turn.wav"));
}

TEST_F(AudioTest, PlaysForTheClipsLengthOnRealTime) {
  AudioSource* source = SourceOf(0.5);
  EXPECT_FALSE(source->IsPlaying());
  source->Play();
  EXPECT_TRUE(source->IsPlaying());
  Advance(0.49);
  EXPECT_TRUE(source->IsPlaying());
  // 0.49 + 0.01 reaches the length of 0.5 exactly, and the source counts as finished from that
  // moment.
  Advance(0.01);
  EXPECT_FALSE(source->IsPlaying());
}

TEST_F(AudioTest, RealTimeCountsWhileGameTimeIsStopped) {
  AudioSource* source = SourceOf(0.5);
  Engine::Time::scale = 0;
  source->Play();
  Advance(0.6);
  EXPECT_FALSE(source->IsPlaying());
}

TEST_F(AudioTest, PlayRestartsFromTheBeginningAndStopEnds) {
  AudioSource* source = SourceOf(0.5);
  source->Play();
  Advance(0.3);
  // The two steps add up to 0.6, past the end of the 0.5 second clip; counted from the second Play
  // only 0.3 have gone.
  source->Play();
  Advance(0.3);
  EXPECT_TRUE(source->IsPlaying()) << "the second Play starts the clip again";
  source->Stop();
  EXPECT_FALSE(source->IsPlaying());
}

TEST_F(AudioTest, WithoutAClipNothingPlays) {
  auto* source = Engine::Runtime::Get().CreateObject("Source")->Add<AudioSource>();
  source->Play();
  EXPECT_FALSE(source->IsPlaying());
}

TEST_F(AudioTest, WithSoundOutputEachSourceHasAChannelOfItsOwn) {
  // SDL's silent driver mixes like a sound card would, without one.
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  ASSERT_TRUE(Engine::AudioDevice::Open());
  // Long enough that no channel can run out while the test looks at them.
  WriteWav(scratch / "long.wav", 44100, 1, 16, 30 * 44100);
  auto clip = AudioClip::LoadFile(scratch / "long.wav");
  std::vector<AudioSource*> sources;
  // Twelve is more than the eight channels SDL_mixer starts with by default, so they can only all
  // sound if more are allocated.
  for (int i = 0; i < 12; ++i) {
    sources.push_back(Engine::Runtime::Get().CreateObject("Source")->Add<AudioSource>());
    sources.back()->clip = clip;
    sources.back()->Play();
  }
  EXPECT_EQ(Mix_Playing(-1), 12);
  sources[0]->Play();
  EXPECT_EQ(Mix_Playing(-1), 12) << "a restart stays on the source's channel";
  sources[3]->Stop();
  EXPECT_EQ(Mix_Playing(-1), 11);
  Engine::Runtime::Reset();
  EXPECT_EQ(Mix_Playing(-1), 0) << "a destroyed source falls silent";
  // TearDown closes the device once more, so Close has to accept one that is closed already.
  Engine::AudioDevice::Close();
  EXPECT_FALSE(Engine::AudioDevice::IsOpen());
}

}  // namespace
}  // namespace SoundTests
