#include "engine/ads/Ads.h"

#include <memory>
#include <utility>

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Runtime.h"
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
    if (!view.rewarded->ActiveSelf()) return;
    view.rewarded->SetActive(false);
    Debug::Log("ads: rewarded video {}", completed ? "watched to the end" : "closed early");
    // Cleared before the call, so a callback that asks for another video gets one.
    if (auto callback = std::exchange(onFinished, nullptr)) callback(completed);
  }

 protected:
  void Update(float) override {
    if (!view.rewarded->ActiveSelf()) return;
    double elapsed = Time::realtimeSinceStartup - rewardedStart;
    if (elapsed + Time::EPSILON >= Ads::REWARDED_SECONDS) {
      FinishRewarded(true);
      return;
    }
    view.ShowVideoAt(static_cast<float>(elapsed), Ads::REWARDED_SECONDS);
  }

  // A request still open when the engine shuts down ends without a call: no
  // frame is left to make it in, and its receiver may already be gone.
  void OnDestroy() override;
};

AdsOverlay* overlay = nullptr;

void AdsOverlay::OnDestroy() {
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

void BringToFront(GameObject* o) {
  o->transform.SetAsLastSibling();
  o->SetActive(true);
}

}  // namespace

void Ads::Initialize() {
  if (overlay) {
    Debug::Log("ads: initialize requested; already initialised");
    return;
  }
  Debug::Log("ads: initialize requested; house promotions only, nothing is fetched");
  Runtime& runtime = Runtime::Get();
  Construction construction;
  GameObject* canvas = runtime.CreateObject("AdsCanvas");
  canvas->transform.size = {Canvas::REFERENCE_WIDTH, Canvas::REFERENCE_HEIGHT};
  // Above every screen, below the toast.
  canvas->AddComponent<Canvas>()->sortingOrder = 9000;
  runtime.DontDestroyOnLoad(canvas);
  overlay = canvas->AddComponent<AdsOverlay>();
  overlay->view = BuildAdsView(&canvas->transform);
  AdsOverlay* owner = overlay;
  overlay->view.interstitialClose->onClick.AddListener([owner] {
    owner->view.interstitial->SetActive(false);
    Debug::Log("ads: interstitial closed");
  });
  overlay->view.rewardedClose->onClick.AddListener([owner] { owner->FinishRewarded(false); });
}

bool Ads::IsInitialized() { return overlay != nullptr; }

void Ads::ShowBanner() {
  if (!overlay) {
    Debug::LogWarning("ads: banner requested before initialising; skipped");
    return;
  }
  Debug::Log("ads: banner requested ({}x{} at the top)", BANNER_WIDTH, BANNER_HEIGHT);
  overlay->view.banner->SetActive(true);
}

void Ads::HideBanner() {
  Debug::Log("ads: banner hidden");
  if (overlay) overlay->view.banner->SetActive(false);
}

bool Ads::IsBannerShown() { return overlay && overlay->view.banner->ActiveSelf(); }

void Ads::ShowInterstitial() {
  if (!overlay) {
    Debug::LogWarning("ads: interstitial requested before initialising; skipped");
    return;
  }
  Debug::Log("ads: interstitial requested");
  BringToFront(overlay->view.interstitial);
}

bool Ads::IsInterstitialShown() { return overlay && overlay->view.interstitial->ActiveSelf(); }

void Ads::ShowRewardedVideo(std::function<void(bool completed)> onFinished) {
  if (!overlay) {
    Debug::LogWarning("ads: rewarded video requested before initialising; skipped, not completed");
    DeliverInFrame(std::move(onFinished), false);
    return;
  }
  if (overlay->view.rewarded->ActiveSelf()) {
    Debug::LogWarning("ads: rewarded video requested while one is playing; skipped, not completed");
    DeliverInFrame(std::move(onFinished), false);
    return;
  }
  Debug::Log("ads: rewarded video requested ({} s)", REWARDED_SECONDS);
  overlay->onFinished = std::move(onFinished);
  overlay->rewardedStart = Time::realtimeSinceStartup;
  overlay->view.ShowVideoAt(0, REWARDED_SECONDS);
  BringToFront(overlay->view.rewarded);
}

bool Ads::IsRewardedVideoShown() { return overlay && overlay->view.rewarded->ActiveSelf(); }

}  // namespace Engine
