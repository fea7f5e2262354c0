/*
 * Passes advertising requests on to Engine::Ads and turns the end of a rewarded video into the
 * requester's callback or a log line.
 */
#include "app/services/Adsmanager.h"

#include "engine/Log.h"
#include "engine/Runtime.h"
#include "engine/ScreenObject.h"
#include "engine/ads/Ads.h"

void Adsmanager::OnCreate() {
  Instance = this;
  Engine::Ads::Initialize();
}

void Adsmanager::OnStartUp() { Engine::Runtime::Get().KeepAcrossScreens(&object()); }

void Adsmanager::ShowBanner() { Engine::Ads::ShowBanner(); }

void Adsmanager::HideBanner() { Engine::Ads::HideBanner(); }

void Adsmanager::ShowInterstitial() { Engine::Ads::ShowInterstitial(); }

void Adsmanager::ShowRewardedVideo(std::function<void()> onReward) {
  // The closure owns the callback, because the video ends after this method has returned.
  Engine::Ads::ShowRewardedVideo(
      [onReward = std::move(onReward)](bool completed) { CompleteMethod(completed, onReward); });
}

void Adsmanager::CompleteMethod(bool completed, const std::function<void()>& onReward) {
  if (!completed) {
    Engine::Log::Info("rewarded video closed before its end; no reward");
    return;
  }
  // Calling an empty std::function would throw, so a request without a callback is allowed.
  if (onReward) onReward();
}
