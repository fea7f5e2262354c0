/*
 * Reads a WAV file whole into memory and has SDL decode it once to measure its duration. A clip is
 * made only if both steps succeed, and when it goes it takes the mixer's decoded copy with it.
 */
#include "engine/audio/AudioClip.h"

#include <SDL.h>

#include <fstream>
#include <iterator>

#include "engine/Application.h"
#include "engine/Log.h"
#include "engine/audio/AudioDevice.h"

namespace Engine {
namespace {

// Decodes the header and samples to learn the duration; the mixer decodes the
// bytes again, in its own format, when the clip plays.
bool WavLength(const std::vector<std::uint8_t>& bytes, double& seconds) {
  SDL_AudioSpec spec;
  Uint8* samples = nullptr;
  Uint32 size = 0;
  SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
  // The 1 makes SDL close the stream itself, on failure too.
  if (!rw || !SDL_LoadWAV_RW(rw, 1, &spec, &samples, &size)) return false;
  // Bytes for one sample on every channel: 16-bit stereo takes 4, so 176400 bytes at 44100 Hz last
  // one second.
  int frameBytes = SDL_AUDIO_BITSIZE(spec.format) / 8 * spec.channels;
  seconds = frameBytes > 0 && spec.freq > 0 ? static_cast<double>(size) / frameBytes / spec.freq : 0;
  SDL_FreeWAV(samples);
  return true;
}

}  // namespace

std::shared_ptr<AudioClip> AudioClip::Load(const std::string& name) {
  return LoadFile(std::filesystem::path(Application::AssetFolder()) / "sounds" / (name + ".wav"));
}

std::shared_ptr<AudioClip> AudioClip::LoadFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    Log::Warn("sound {} not found; it stays silent", file.string());
    return nullptr;
  }
  std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  double seconds = 0;
  if (!WavLength(bytes, seconds)) {
    Log::Error("sound {} is not a readable WAV file ({}); it stays silent", file.string(), SDL_GetError());
    return nullptr;
  }
  // The constructor is private, which rules out make_shared.
  return std::shared_ptr<AudioClip>(new AudioClip(file.stem().string(), std::move(bytes), seconds));
}

// Decoded copies are filed under the clip's address, which a later clip may be given again.
AudioClip::~AudioClip() { AudioDevice::Forget(*this); }

}  // namespace Engine
