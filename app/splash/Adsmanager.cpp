#include "app/splash/Adsmanager.h"

#include "app/helper/Utils.h"
#include "app/menu/FortuneWheelManager.h"
#include "engine/ScreenObject.h"
#include "engine/Log.h"
#include "engine/PreferenceStore.h"
#include "engine/Runtime.h"
#include "engine/ads/Ads.h"

void Adsmanager::OnCreate() {
  Instance = this;
  Engine::Ads::Initialize();
}

void Adsmanager::OnStartUp() { Engine::Runtime::Get().KeepAcrossScreens(&object()); }

void Adsmanager::ShowBanner() { Engine::Ads::ShowBanner(); }

void Adsmanager::HideBanner() { Engine::Ads::HideBanner(); }

void Adsmanager::ShowInterstitial() { Engine::Ads::ShowInterstitial(); }

void Adsmanager::ShowRewardedVideo() {
  // Fronts live until the app ends, so the callback never outlives this one.
  Engine::Ads::ShowRewardedVideo([this](bool completed) { CompleteMethod(completed); });
}

void Adsmanager::CompleteMethod(bool completed) {
  if (!completed) return;
  if (FortuneWheelManager::instance) {
    FortuneWheelManager::instance->PlayAgain();
    return;
  }
  // The wheel's screen went away while the video played. Forgetting the last
  // spin time gives the next wheel a spin at once, so the reward is kept.
  Engine::PreferenceStore::DeleteKey(StringConstants::PREFS_SPIN);
  Engine::Log::Warn("rewarded video watched with no reward wheel on screen; the next wheel offers a spin");
}
