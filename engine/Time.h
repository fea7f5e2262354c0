#pragma once

namespace Engine {

/// The frame's times, set by the frame loop before any per-frame call.
/// Game time is scaled by TimeScale; real time is not.
struct Time {
  /// Game time in seconds since start.
  static inline double time = 0;
  /// Real time in seconds since start.
  static inline double realtimeSinceStartup = 0;
  /// Game seconds of the current frame.
  static inline float deltaTime = 0;
  /// Real seconds of the current frame.
  static inline float unscaledDeltaTime = 0;
  static inline float timeScale = 1;
  static inline long frameCount = 0;

  /// Tolerance for comparing a due time with the clock, so that 180 frames of
  /// 1/60 s reach a 3-second mark despite rounding.
  static constexpr double EPSILON = 1e-7;

  static void Reset() {
    time = realtimeSinceStartup = 0;
    deltaTime = unscaledDeltaTime = 0;
    timeScale = 1;
    frameCount = 0;
  }
};

}  // namespace Engine
