#pragma once

namespace Engine {

/// The frame's times, set by the frame loop before any per-frame call.
/// Game time is scaled by `scale`; real time is not.
struct Time {
  /// Game time in seconds since start.
  static inline double gameTime = 0;
  /// Real time in seconds since start.
  static inline double realTime = 0;
  /// Game seconds of the current frame.
  static inline float frameSeconds = 0;
  /// Real seconds of the current frame.
  static inline float realFrameSeconds = 0;
  static inline float scale = 1;
  static inline long frameNumber = 0;

  /// Tolerance for comparing a due time with the clock, so that 180 frames of
  /// 1/60 s reach a 3-second mark despite rounding.
  static constexpr double EPSILON = 1e-7;

  static void Reset() {
    gameTime = realTime = 0;
    frameSeconds = realFrameSeconds = 0;
    scale = 1;
    frameNumber = 0;
  }
};

}  // namespace Engine
