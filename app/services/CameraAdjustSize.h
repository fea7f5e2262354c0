#pragma once

#include "engine/Component.h"

/// Fits the main camera to a width in world units: on start-up its
/// orthographic size becomes whatever shows exactly that width on this
/// screen's aspect ratio. Also sets the quality level.
class CameraAdjustSize : public Engine::Component {
 public:
  float widthToBeSeen = 16.2f;

 protected:
  void OnStartUp() override;

 private:
  static constexpr int QUALITY_LEVEL = 5;
};
