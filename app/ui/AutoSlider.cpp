#include "app/ui/AutoSlider.h"

#include <algorithm>

#include "engine/Log.h"
#include "engine/Time.h"

void AutoSlider::OnStartUp() {
  if (!Scroll) {
    Engine::Log::Error("carousel has no scroll view to page; it stays still");
    return;
  }
  StartRoutine(Slideshow());
}

Engine::Routine AutoSlider::Slideshow() {
  for (;;) {
    float target = position;
    _currentSlide = (_currentSlide + 1) % PAGES;
    // Past the last page the strip jumps back to the first one instead of
    // sliding across every page on its way.
    if (target >= 1) {
      position = -PAGE_STEP;
      Scroll->SetNormalizedPosition({0, 0});
      target = -PAGE_STEP;
    }
    target += PAGE_STEP;
    position = target;
    StartRoutine(SlideTo(target));
    co_await Engine::WaitGameSeconds(PAGE_SECONDS);
  }
}

// Each frame covers the share elapsed / duration of the distance still left,
// so the strip eases in and stands on the target when the time is up.
Engine::Routine AutoSlider::SlideTo(float target) {
  float elapsed = 0;
  while (elapsed < _fadeDuration) {
    elapsed += Engine::Time::frameSeconds;
    float x = Scroll->HorizontalNormalizedPosition();
    float t = std::clamp(elapsed / _fadeDuration, 0.0f, 1.0f);
    Scroll->SetNormalizedPosition({x + (target - x) * t, 0});
    co_await Engine::NextFrame();
  }
}
