#include "engine/ads/Ads.h"

#include <memory>
#include <utility>

#include "engine/Log.h"
#include "engine/Runtime.h"
#include "engine/ScreenObject.h"
#include "engine/Time.h"
#include "engine/ads/AdsView.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"

namespace Engine {
namespace {

// Holds the overlays on their persistent canvas and runs the rewarded video
// on the engine's real time, so the manual clock drives it like any timer.
class AdsOverlay : public Component {
 public:
  AdsView view;
  std::function<void(bool)> onFinished;
  double rewardedStart = 0;

  void FinishRewarded(bool completed) {
    if (!view.rewarded->IsActiveSelf()) return;
    view.rewarded->SetActive(false);
    Log::Info("ads: rewarded video {}", completed ? "watched to the end" : "closed early");
    // Cleared before the call, so a callback that asks for another video gets one.
    if (auto callback = std::exchange(onFinished, nullptr)) callback(completed);
  }

 protected:
  void OnFrame(float) override {
    if (!view.rewarded->IsActiveSelf()) return;
    double elapsed = Time::realTime - rewardedStart;
    if (elapsed + Time::EPSILON >= Ads::REWARDED_SECONDS) {
      FinishRewarded(true);
      return;
    }
    view.ShowVideoAt(static_cast<float>(elapsed), Ads::REWARDED_SECONDS);
  }

  // A request still open when the engine shuts down ends without a call: no
  // frame is left to make it in, and its receiver may already be gone.
  void OnDestroyed() override;
};

AdsOverlay* overlay = nullptr;

void AdsOverlay::OnDestroyed() {
  if (overlay == this) overlay = nullptr;
}

// Hands a result to the caller in the frame loop, never from inside the
// request, even when the request is refused.
void DeliverInFrame(std::function<void(bool)> callback, bool completed) {
  if (!callback) return;
  auto id = std::make_shared<int>(0);
  *id = Runtime::Get().AddFrameHook([id, callback = std::move(callback), completed] {
    Runtime::Get().RemoveFrameHook(*id);
    callback(completed);
  });
}

void BringToFront(ScreenObject* o) {
  o->transform.SetAsLastSibling();
  o->SetActive(true);
}

}  // namespace

void Ads::Initialize() {
  if (overlay) {
    Log::Info("ads: initialize requested; already initialised");
    return;
  }
  Log::Info("ads: initialize requested; house promotions only, nothing is fetched");
  Runtime& runtime = Runtime::Get();
  Construction construction;
  ScreenObject* canvas = runtime.CreateObject("AdsCanvas");
  canvas->transform.size = {Canvas::REFERENCE_WIDTH, Canvas::REFERENCE_HEIGHT};
  // Above every screen, below the toast.
  canvas->Add<Canvas>()->sortingOrder = 9000;
  runtime.KeepAcrossScreens(canvas);
  overlay = canvas->Add<AdsOverlay>();
  overlay->view = BuildAdsView(&canvas->transform);
  AdsOverlay* owner = overlay;
  overlay->view.interstitialClose->onClick.AddListener([owner] {
    owner->view.interstitial->SetActive(false);
    Log::Info("ads: interstitial closed");
  });
  overlay->view.rewardedClose->onClick.AddListener([owner] { owner->FinishRewarded(false); });
}

bool Ads::IsInitialized() { return overlay != nullptr; }

void Ads::ShowBanner() {
  if (!overlay) {
    Log::Warn("ads: banner requested before initialising; skipped");
    return;
  }
  Log::Info("ads: banner requested ({}x{} at the top)", BANNER_WIDTH, BANNER_HEIGHT);
  overlay->view.banner->SetActive(true);
}

void Ads::HideBanner() {
  Log::Info("ads: banner hidden");
  if (overlay) overlay->view.banner->SetActive(false);
}

bool Ads::IsBannerShown() { return overlay && overlay->view.banner->IsActiveSelf(); }

void Ads::ShowInterstitial() {
  if (!overlay) {
    Log::Warn("ads: interstitial requested before initialising; skipped");
    return;
  }
  Log::Info("ads: interstitial requested");
  BringToFront(overlay->view.interstitial);
}

bool Ads::IsInterstitialShown() { return overlay && overlay->view.interstitial->IsActiveSelf(); }

void Ads::ShowRewardedVideo(std::function<void(bool completed)> onFinished) {
  if (!overlay) {
    Log::Warn("ads: rewarded video requested before initialising; skipped, not completed");
    DeliverInFrame(std::move(onFinished), false);
    return;
  }
  if (overlay->view.rewarded->IsActiveSelf()) {
    Log::Warn("ads: rewarded video requested while one is playing; skipped, not completed");
    DeliverInFrame(std::move(onFinished), false);
    return;
  }
  Log::Info("ads: rewarded video requested ({} s)", REWARDED_SECONDS);
  overlay->onFinished = std::move(onFinished);
  overlay->rewardedStart = Time::realTime;
  overlay->view.ShowVideoAt(0, REWARDED_SECONDS);
  BringToFront(overlay->view.rewarded);
}

bool Ads::IsRewardedVideoShown() { return overlay && overlay->view.rewarded->IsActiveSelf(); }

}  // namespace Engine
