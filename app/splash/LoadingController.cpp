/*
 * Empties the bar on activation and starts the delay, after which doAnimate lets OnFrame fill it.
 */
#include "app/splash/LoadingController.h"

#include <algorithm>

void LoadingController::OnActivate() {
  if (LoadingImage) LoadingImage->fillAmount = 0;
  StartRoutine(StartAfterDelay());
}

Engine::Routine LoadingController::StartAfterDelay() {
  co_await Engine::WaitGameSeconds(delayTime);
  doAnimate = true;
}

void LoadingController::OnFrame(float frameSeconds) {
  if (!doAnimate || !LoadingImage) return;
  // With animationTime 2, a frame of 0.02 seconds adds 0.01; the minimum stops the bar at full.
  LoadingImage->fillAmount = std::min(1.0f, LoadingImage->fillAmount + frameSeconds / animationTime);
}

void LoadingController::OnDeactivate() {
  doAnimate = false;
  // Ends a delay that is still running, so it cannot set doAnimate after the bar is hidden.
  StopRoutines();
}
