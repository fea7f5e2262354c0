#pragma once

#include "engine/Component.h"

/// The app's front to the advertising service. The first one is created with
/// the splash screen and kept across every later screen; each new load of
/// the splash screen creates another, which becomes Instance while the older
/// ones stay alive and idle.
class Adsmanager : public Engine::Component {
 public:
  static inline Adsmanager* Instance = nullptr;

  /// A banner at the top of the screen, in the standard size.
  void ShowBanner();
  void HideBanner();
  /// A full-screen advertisement; nothing is reported when it closes.
  void ShowInterstitial();
  /// A rewarded video; a video watched to the end makes a spin of the reward
  /// wheel available at once.
  void ShowRewardedVideo();

 protected:
  void OnCreate() override;
  void OnStartUp() override;
  void OnDestroyed() override {
    if (Instance == this) Instance = nullptr;
  }

 private:
  void CompleteMethod(bool completed);
};
