#pragma once

#include <functional>

namespace Engine {

/// The advertising stand-in: the operations an ad network offers, shown as
/// local overlays above every screen. Nothing is fetched from anywhere.
/// Every overlay can be closed, so an ad never traps the player.
class Ads {
 public:
  /// Standard banner size, in reference pixels.
  static constexpr int BANNER_WIDTH = 320;
  static constexpr int BANNER_HEIGHT = 50;
  /// How long the rewarded video runs before it counts as watched (real time).
  static constexpr float REWARDED_SECONDS = 5.0f;

  static void Initialize();
  static bool IsInitialized();

  /// A banner at the top of the screen, in the standard size.
  static void ShowBanner();
  static void HideBanner();
  static bool IsBannerShown();

  /// A full-screen advertisement with a close button.
  static void ShowInterstitial();
  static bool IsInterstitialShown();

  /// A full-screen video; `onFinished(true)` once it ran to its end,
  /// `onFinished(false)` if the player closed it early. Called on the main
  /// thread during a frame, exactly once per request.
  static void ShowRewardedVideo(std::function<void(bool completed)> onFinished);
  static bool IsRewardedVideoShown();
};

}  // namespace Engine
