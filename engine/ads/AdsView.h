#pragma once

#include <vector>

#include "engine/ScreenObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Graphic.h"

namespace Engine {

// The overlays of the advertising stand-in, all hidden when built: a top
// banner, an interstitial card and a rewarded "video", each showing our own
// house promotion drawn from plain shapes and the app's pictures.
struct AdsView {
  ScreenObject* banner = nullptr;
  ScreenObject* interstitial = nullptr;
  Button* interstitialClose = nullptr;
  ScreenObject* rewarded = nullptr;
  Button* rewardedClose = nullptr;
  Image* progress = nullptr;
  Text* countdown = nullptr;
  // The video's discs in the order they drop, with where each comes to rest.
  std::vector<ScreenObject*> discs;
  std::vector<Vec3> discRest;
  ScreenObject* winLine = nullptr;
  ScreenObject* winBurst = nullptr;

  // Poses the video as it looks `elapsed` seconds into its `length`.
  void ShowVideoAt(float elapsed, float length);
};

AdsView BuildAdsView(Transform* canvas);

}  // namespace Engine
