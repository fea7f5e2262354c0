#pragma once

namespace Engine {

class AudioClip;

/// The sound output. The window backend opens it when it starts and closes
/// it when it stops; headless runs never open it. While it is closed,
/// sources still keep their playing state, but nothing sounds.
class AudioDevice {
 public:
  /// Opens the default output. Without one (no sound hardware, no driver)
  /// the reason is logged, false is returned and the app runs silent.
  static bool Open();
  static void Close();
  static bool IsOpen();

 private:
  friend class AudioClip;
  friend class AudioSource;

  // A mixer channel for one source alone; -1 while the output is closed.
  static int AcquireChannel();
  static void ReleaseChannel(int channel);
  static void Play(int channel, const AudioClip& clip, float volume);
  static void Halt(int channel);
  // Frees the mixer's decoded copy of a clip that is going away.
  static void Forget(const AudioClip& clip);
};

}  // namespace Engine
