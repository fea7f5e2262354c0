#pragma once

#include <string>

#include "engine/Component.h"
#include "engine/Routine.h"

namespace Engine {

class Text;

/// A short message over everything, for TOAST_SECONDS of real time. Show
/// returns at once; a new message replaces the one on screen. The overlay
/// is an object named "Toast" whose text is the message; it never catches
/// taps.
class Toast : public Component {
 public:
  static constexpr float TOAST_SECONDS = 2.0f;

  static void Show(const std::string& message);

 protected:
  void OnDestroyed() override;

 private:
  static Toast* Ensure();
  Routine HideLater();

  Text* label = nullptr;
};

}  // namespace Engine
