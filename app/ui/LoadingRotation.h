#pragma once

#include "engine/Component.h"

/// A spinner that turns clockwise by 45 × speed degrees a second while shown.
class LoadingRotation : public Engine::Component {
 public:
  float speed = 10;

 protected:
  void OnActivate() override { doAnimate = true; }
  void OnDeactivate() override { doAnimate = false; }
  void OnFrame(float frameSeconds) override;

 private:
  bool doAnimate = false;
};
