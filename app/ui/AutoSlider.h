#pragma once

#include "engine/Component.h"
#include "engine/Routine.h"
#include "engine/ui/ScrollRect.h"

/// A carousel: pages a horizontal scroll view of five pages by itself, one
/// page every 2 seconds, sliding to each page and jumping from the last page
/// back to the first.
class AutoSlider : public Engine::Component {
 public:
  Engine::ScrollRect* Scroll = nullptr;
  /// Seconds one slide takes.
  float _fadeDuration = 0.75f;

 protected:
  void OnStartUp() override;

 private:
  static constexpr int PAGES = 5;
  static constexpr float PAGE_STEP = 0.25f;
  static constexpr float PAGE_SECONDS = 2;

  Engine::Routine Slideshow();
  Engine::Routine SlideTo(float target);

  float position = -0.25f;
  int _currentSlide = -1;
};
