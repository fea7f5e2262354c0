#pragma once

#include "engine/Component.h"

/// A spinner that turns clockwise by 45 × speed degrees a second while shown.
class LoadingRotation : public Engine::Component {
 public:
  float speed = 10;

 protected:
  void OnEnable() override { doAnimate = true; }
  void OnDisable() override { doAnimate = false; }
  void Update(float deltaTime) override;

 private:
  bool doAnimate = false;
};
