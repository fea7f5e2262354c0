#pragma once

#include <functional>

#include "engine/Easing.h"
#include "engine/Math.h"

namespace Engine {

class ScreenObject;

/// How a tween runs and what it calls at its end. Times are seconds of game
/// time (scaled by Time::scale).
struct TweenOptions {
  float duration = 0;
  /// Seconds to wait before the movement begins; the start position is
  /// read when it begins, not when the tween is made.
  float delay = 0;
  Ease ease = Ease::Linear;
  /// Called once, when the tween reaches its end. What it needs to know is
  /// captured by the call itself.
  std::function<void()> whenDone;
};

enum class Axis { X, Y, Z };

/// Moves of objects over time, in world coordinates, driven by the frame
/// loop after the timed routines.
///
/// A tween made during a frame first advances in the next frame. Each frame
/// it consumes the frame's game time: first what is left of its delay, then
/// of its duration. When it ends, its completion call runs, and any tween
/// that call makes advances at once by the time the finished one left over,
/// so a chain of short tweens covers a long frame exactly as it would many
/// short ones. A tween ends with its object: one whose object is destroyed
/// is dropped without its completion call.
///
///   TweenOptions step{.duration = 0.25f, .ease = Ease::InOutSine};
///   step.whenDone = [this] { NextStep(); };
///   Tween::MoveTo(pawn, square->Position(), step);
class Tween {
 public:
  /// Moves `object` to the world position `to`.
  static void MoveTo(ScreenObject& object, Vec3 to, TweenOptions options);
  /// Moves one world coordinate of `object` to `to`; the others stay free.
  static void MoveTo(ScreenObject& object, Axis axis, float to, TweenOptions options);
  /// A tween of `object` that moves nothing: it waits its delay and
  /// duration, then makes its completion call.
  static void Wait(ScreenObject& object, TweenOptions options);

  /// Ends every running tween where it is, without completion calls.
  /// Tweens made afterwards (from a completion call too) run as usual.
  static void StopAll();
  /// Ends, without completion calls, the tweens whose object is destroyed;
  /// the runtime calls this as it destroys objects.
  static void DropDestroyed();

  /// Advances every tween by `seconds` of game time; the frame loop calls
  /// this once per frame.
  static void Step(double seconds);
  /// Whether any tween is waiting or moving.
  static bool AnyRunning();
};

}  // namespace Engine
