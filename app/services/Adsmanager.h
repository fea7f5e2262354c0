#pragma once

#include <functional>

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
  /// A rewarded video; `onReward` runs once the video was watched to its
  /// end, and never for a video closed early. The front lives until the
  /// program ends, so the call may outlive the screen that asked for it:
  /// it must not hold on to that screen's objects.
  void ShowRewardedVideo(std::function<void()> onReward);

 protected:
  void OnCreate() override;
  void OnStartUp() override;
  void OnDestroyed() override {
    if (Instance == this) Instance = nullptr;
  }

 private:
  static void CompleteMethod(bool completed, const std::function<void()>& onReward);
};
