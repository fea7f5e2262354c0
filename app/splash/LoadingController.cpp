#include "app/splash/LoadingController.h"

#include <algorithm>

void LoadingController::OnEnable() {
  if (LoadingImage) LoadingImage->fillAmount = 0;
  StartCoroutine(StartAfterDelay());
}

Engine::Routine LoadingController::StartAfterDelay() {
  co_await Engine::WaitForSeconds(delayTime);
  doAnimate = true;
}

void LoadingController::Update(float deltaTime) {
  if (!doAnimate || !LoadingImage) return;
  LoadingImage->fillAmount = std::min(1.0f, LoadingImage->fillAmount + deltaTime / animationTime);
}

void LoadingController::OnDisable() {
  doAnimate = false;
  StopAllCoroutines();
}
