#pragma once

#include "engine/Component.h"
#include "engine/ui/Graphic.h"

/// A bar that waits delayTime seconds after it is shown, then fills evenly
/// over animationTime seconds and stays full.
class LoadingController : public Engine::Component {
 public:
  Engine::Image* LoadingImage = nullptr;
  float animationTime = 2;
  float delayTime = 1;

 protected:
  void OnActivate() override;
  void OnFrame(float frameSeconds) override;
  void OnDeactivate() override;

 private:
  Engine::Routine StartAfterDelay();

  bool doAnimate = false;
};
