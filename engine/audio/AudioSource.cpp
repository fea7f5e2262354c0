/*
 * Claims a channel on the first Play, keeps it until destruction, and judges whether the clip is
 * playing by an end time alone, not by asking the mixer.
 */
#include "engine/audio/AudioSource.h"

#include "engine/Time.h"
#include "engine/audio/AudioDevice.h"

namespace Engine {

AudioSource::~AudioSource() { AudioDevice::ReleaseChannel(channel); }

void AudioSource::Play() {
  if (!clip) return;
  if (channel < 0) channel = AudioDevice::AcquireChannel();
  AudioDevice::Play(channel, *clip, volume);
  endsAt = Time::realTime + clip->Length();
}

void AudioSource::Stop() {
  AudioDevice::Halt(channel);
  endsAt = 0;
}

bool AudioSource::IsPlaying() const { return Time::realTime + Time::EPSILON < endsAt; }

}  // namespace Engine
