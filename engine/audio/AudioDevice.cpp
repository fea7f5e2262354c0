/*
 * Wraps SDL_mixer for the audio sources: it hands out channels, decodes clips on their first play
 * and keeps the result until the clip goes or the output closes. All state sits in one Output,
 * reached through State. Open comes first; while the output is closed, acquiring gives -1 and the
 * other channel calls make no sound.
 */
#include "engine/audio/AudioDevice.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <map>
#include <utility>
#include <vector>

#include "engine/Log.h"
#include "engine/audio/AudioClip.h"

namespace Engine {
namespace {

constexpr int FREQUENCY = 44100;
constexpr int CHUNK_FRAMES = 1024;

struct Output {
  bool open = false;
  bool silenceReported = false;
  std::vector<bool> busy;  // one entry per mixer channel
  std::map<const AudioClip*, Mix_Chunk*> chunks;
};

Output& State() {
  static Output output;
  return output;
}

// Gives the decoded form of a clip, decoding on the first request, or null if that failed. The map
// uses the clip's address as its key, so the entry must be dropped before the clip is gone.
Mix_Chunk* ChunkFor(const AudioClip& clip) {
  Output& out = State();
  if (auto it = out.chunks.find(&clip); it != out.chunks.end()) return it->second;
  const auto& bytes = clip.Bytes();
  Mix_Chunk* chunk = Mix_LoadWAV_RW(SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size())), 1);
  if (!chunk) Log::Error("sound {} cannot be decoded for playback: {}", clip.Name(), Mix_GetError());
  // A failed decode is remembered too, so it is reported once, not on every play.
  out.chunks[&clip] = chunk;
  return chunk;
}

}  // namespace

// Calling it again while open changes nothing. If the mixer fails, the SDL audio subsystem started
// just before is shut down again, so a later attempt begins afresh.
bool AudioDevice::Open() {
  Output& out = State();
  if (out.open) return true;
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    Log::Warn("no sound output ({}); sounds are silent", SDL_GetError());
    return false;
  }
  if (Mix_OpenAudio(FREQUENCY, AUDIO_S16SYS, 2, CHUNK_FRAMES) != 0) {
    Log::Warn("cannot open the sound output ({}); sounds are silent", Mix_GetError());
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
  }
  out.open = true;
  // An argument of -1 changes nothing and returns how many channels the mixer has.
  out.busy.assign(Mix_AllocateChannels(-1), false);
  Log::Info("sound output {} Hz on {}", FREQUENCY, SDL_GetCurrentAudioDriver());
  return true;
}

void AudioDevice::Close() {
  Output& out = State();
  if (!out.open) return;
  // Playback stops first, then the chunks are freed, and the mixer closes last, since chunks
  // belong to an open mixer. Clips still alive are decoded anew after the next Open.
  Mix_HaltChannel(-1);
  for (auto& [clip, chunk] : out.chunks)
    if (chunk) Mix_FreeChunk(chunk);
  out.chunks.clear();
  out.busy.clear();
  Mix_CloseAudio();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
  out.open = false;
}

bool AudioDevice::IsOpen() { return State().open; }

int AudioDevice::AcquireChannel() {
  Output& out = State();
  if (!out.open) return -1;
  auto free = std::find(out.busy.begin(), out.busy.end(), false);
  int channel = static_cast<int>(free - out.busy.begin());
  if (free == out.busy.end()) {
    // With every channel taken, the mixer's count is doubled, for example from 8 to 16, and the
    // caller gets the first new one, index 8. If the mixer grants no more, the result is -1.
    int count = std::max<int>(8, static_cast<int>(out.busy.size()) * 2);
    out.busy.resize(Mix_AllocateChannels(count), false);
    if (channel >= static_cast<int>(out.busy.size())) return -1;
  }
  out.busy[channel] = true;
  return channel;
}

void AudioDevice::ReleaseChannel(int channel) {
  Output& out = State();
  if (!out.open || channel < 0 || channel >= static_cast<int>(out.busy.size())) return;
  Mix_HaltChannel(channel);
  out.busy[channel] = false;
}

void AudioDevice::Play(int channel, const AudioClip& clip, float volume) {
  Output& out = State();
  if (!out.open) {
    // Said once, so a headless run's log tells why nothing is heard without filling up.
    if (!std::exchange(out.silenceReported, true))
      Log::Info("no sound output; {} and every later sound are silent", clip.Name());
    return;
  }
  if (channel < 0) return;
  Mix_Chunk* chunk = ChunkFor(clip);
  if (!chunk) return;
  // Maps 0 to 1 onto the mixer's whole steps, rounded to the nearest: 0.3 gives 38 of 128.
  Mix_Volume(channel, static_cast<int>(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME + 0.5f));
  if (Mix_PlayChannel(channel, chunk, 0) < 0)
    Log::Warn("sound {} not played: {}", clip.Name(), Mix_GetError());
}

// Silences the channel but leaves it reserved for its source, unlike ReleaseChannel.
void AudioDevice::Halt(int channel) {
  if (State().open && channel >= 0) Mix_HaltChannel(channel);
}

// Does nothing for a clip that was not played or whose copy Close has already freed.
void AudioDevice::Forget(const AudioClip& clip) {
  Output& out = State();
  auto it = out.chunks.find(&clip);
  if (it == out.chunks.end()) return;
  // Freeing a chunk also stops every channel that is playing it.
  if (it->second) Mix_FreeChunk(it->second);
  out.chunks.erase(it);
}

}  // namespace Engine
