#pragma once

#include <memory>

#include "engine/Component.h"
#include "engine/audio/AudioClip.h"

namespace Engine {

/// Plays one clip on a mixer channel of its own, so sources never cut each
/// other off. Whether it is playing follows the clip's duration on the
/// engine's real time, so it reads the same with or without sound output,
/// and on the manual clock.
class AudioSource : public Component {
 public:
  std::shared_ptr<AudioClip> clip;
  /// Loudness from 0 (silent) to 1 (as recorded), taken when Play starts.
  float volume = 1;

  ~AudioSource() override;

  /// Starts the clip from its beginning, cutting off this source's sound if
  /// it is still playing. Without a clip it does nothing.
  void Play();
  void Stop();
  /// From Play until the clip's duration has passed in real time, or Stop.
  bool IsPlaying() const;

 private:
  int channel = -1;
  double endsAt = 0;  // real time at which the current play ends
};

}  // namespace Engine
