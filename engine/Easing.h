#pragma once

#include <algorithm>
#include <cmath>

namespace Engine {

/// The curves a tween can follow from its start to its end.
enum class Ease {
  /// Even speed throughout.
  Linear,
  /// Starts and ends slowly, fastest halfway: half a cosine wave.
  InOutSine,
};

/// Easing curves as pure functions of the elapsed fraction t (0 to 1),
/// returning the fraction of the way covered (0 at t = 0, 1 at t = 1).
namespace Easing {

inline float Linear(float t) { return t; }

inline float InOutSine(float t) { return 0.5f - 0.5f * std::cos(3.14159265358979f * t); }

/// The curve `ease` at t, with t held to 0 to 1.
inline float Apply(Ease ease, float t) {
  t = std::clamp(t, 0.0f, 1.0f);
  switch (ease) {
    case Ease::Linear: return Linear(t);
    case Ease::InOutSine: return InOutSine(t);
  }
  return t;
}

}  // namespace Easing
}  // namespace Engine
