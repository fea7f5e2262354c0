#include "app/menu/FortuneWheelManager.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>
#include <string>

#include "app/core/StringConstants.h"
#include "app/menu/UserProfileManager.h"
#include "app/core/Utils.h"
#include "app/services/Adsmanager.h"
#include "app/services/SoundManager.h"
#include "engine/Log.h"
#include "engine/PreferenceStore.h"
#include "engine/ads/Ads.h"

namespace {

std::mt19937& Random() {
  static std::mt19937 generator{std::random_device{}()};
  return generator;
}

std::string Clock(int hours, int minutes, int seconds) {
  char text[32];
  std::snprintf(text, sizeof text, "%02d:%02d:%02d", hours, minutes, seconds);
  return text;
}

}  // namespace

void FortuneWheelManager::OnCreate() {
  instance = this;
  if (IsFreeTurnEnabled) {
    if (StoredSpinTime()) SetNextFreeTime();
    else PlayAgain();
  }
  for (size_t i = 0; i < RewardText.size(); ++i) {
    RewardText[i]->text = std::to_string(Sectors[i].RewardValue) + "\nCoins";
    RewardText[i]->transform().localEulerAngles = {0, 0, -Sectors[i].Angle};
  }
}

void FortuneWheelManager::OnFrame(float frameSeconds) {
  SpinWheelIcon->transform.Rotate({0, 0, 1}, ICON_DEGREES_PER_SECOND * frameSeconds);
  if (IsFreeTurnEnabled) UpdateFreeTurnTimer();
  // The video's overlay closes in the same step that pays a watched video,
  // so a video still pending once the overlay is gone was closed early.
  if (videoPending && !Engine::Ads::IsRewardedVideoShown()) {
    videoPending = false;
    Utils::ShowToastMessage(NO_SPIN_EARNED);
  }
  if (!_isStarted) return;
  _currentLerpRotationTime += frameSeconds;
  if (_currentLerpRotationTime > SPIN_SECONDS || Circle->transform.localEulerAngles.z == _finalAngle) {
    FinishSpin();
    return;
  }
  float t = _currentLerpRotationTime / SPIN_SECONDS;
  t = std::clamp(t * t * t * (t * (6 * t - 15) + 10), 0.0f, 1.0f);
  float angle = _startAngle + (_finalAngle - _startAngle) * t;
  Circle->transform.localEulerAngles = {0, 0, angle};
  // A tick each time a sector's edge passes the pointer.
  int sector = static_cast<int>(std::floor(angle / SectorDegrees() + 0.5f));
  if (sector != lastTickSector && SoundManager::Instance) SoundManager::Instance->PlayTapSound();
  lastTickSector = sector;
}

float FortuneWheelManager::SectorDegrees() const {
  return Sectors.empty() ? 360.0f : 360.0f / static_cast<float>(Sectors.size());
}

void FortuneWheelManager::TurnWheelButtonClick() {
  if (!_isFreeTurnAvailable) {
    Engine::Log::Info("Wait for Next Turn");
    return;
  }
  // A spin that became available while another runs waits for its end;
  // starting it now would drop the running spin's reward.
  if (_isStarted) {
    Engine::Log::Info("the wheel is still turning; spin again once it stops");
    return;
  }
  BackButton->interactable = false;
  TurnWheel(true);
  VideoSpin->interactable = false;
  FreeSpin->interactable = false;
}

void FortuneWheelManager::RewardedVideoAd() {
  if (!Adsmanager::Instance) {
    Engine::Log::Warn("no advertising front on this run; the rewarded video is skipped");
    return;
  }
  videoPending = true;
  Adsmanager::Instance->ShowRewardedVideo(&FortuneWheelManager::RewardSpin);
}

void FortuneWheelManager::RewardSpin() {
  if (instance) {
    instance->videoPending = false;
    instance->PlayAgain();
    return;
  }
  // The wheel's screen went away while the video played. Forgetting the last
  // spin time gives the next wheel a spin at once, so the reward is kept.
  Engine::PreferenceStore::DeleteKey(StringConstants::PREFS_SPIN);
  Engine::Log::Warn("rewarded video watched with no reward wheel on screen; the next wheel offers a spin");
}

void FortuneWheelManager::PlayAgain() {
  NextFreeTurnTimerText->text = "Spin";
  NextFreeTimerSpinIconText->text = "Ready!";
  _isFreeTurnAvailable = true;
  FreeSpin->interactable = true;
  VideoSpin->interactable = false;
}

void FortuneWheelManager::ResetTimer() {
  PlayAgain();
  Engine::PreferenceStore::DeleteKey(StringConstants::PREFS_SPIN);
}

std::optional<Engine::DateTime> FortuneWheelManager::StoredSpinTime() {
  if (!Engine::PreferenceStore::HasKey(StringConstants::PREFS_SPIN)) return std::nullopt;
  std::string stored = Engine::PreferenceStore::GetString(StringConstants::PREFS_SPIN);
  std::optional<Engine::DateTime> time = Engine::DateTime::Parse(stored);
  if (!time)
    Engine::Log::Warn("stored spin time under {} is not a tick count (\"{}\"); a spin is offered and the "
                              "value is kept until the next spin replaces it",
                              StringConstants::PREFS_SPIN, stored);
  return time;
}

void FortuneWheelManager::SetNextFreeTime() {
  _timerRemainingHours = TimerMaxHours;
  _timerRemainingMinutes = TimerMaxMinutes;
  _timerRemainingSeconds = TimerMaxSeconds;
  Engine::DateTime last = StoredSpinTime().value_or(Engine::DateTime::Now());
  _nextFreeTurnTime = last.AddHours(TimerMaxHours).AddMinutes(TimerMaxMinutes).AddSeconds(TimerMaxSeconds);
  _isFreeTurnAvailable = false;
}

void FortuneWheelManager::TurnWheel(bool isFree) {
  _currentLerpRotationTime = 0;
  std::uniform_int_distribution<int> pick(0, static_cast<int>(Sectors.size()) - 1);
  int r = pick(Random());
  rewardValue = Sectors[r].RewardValue;
  _finalAngle = Sectors[r].Angle + SPIN_EXTRA_DEGREES;
  // The last spin may have come to rest exactly on its final angle; if this
  // spin lands on the same sector, that rest would count as already reached
  // and the wheel would not turn. The resting angle below one turn shows the
  // same.
  Circle->transform.localEulerAngles = {0, 0, _startAngle};
  lastTickSector = static_cast<int>(std::floor(_startAngle / SectorDegrees() + 0.5f));
  _isStarted = true;
  Engine::Log::Info("wheel: spin onto sector {} ({} coins)", r, rewardValue);
  if (isFree) {
    Engine::PreferenceStore::SetString(StringConstants::PREFS_SPIN, Engine::DateTime::Now().ToString());
    SetNextFreeTime();
  }
}

void FortuneWheelManager::FinishSpin() {
  _currentLerpRotationTime = SPIN_SECONDS;
  _isStarted = false;
  _startAngle = std::fmod(_finalAngle, 360.0f);
  std::string won = "You Won " + std::to_string(rewardValue);
  if (WinningAmountText) WinningAmountText->text = won + " Coins";
  else Engine::Log::Info("{} Coins!!", won);
  ShowRewardDialog(rewardValue);
  FreeSpin->interactable = _isFreeTurnAvailable;
  VideoSpin->interactable = !_isFreeTurnAvailable;
}

void FortuneWheelManager::ShowRewardDialog(int coins) {
  BackButton->interactable = true;
  RewardPanel->SetActive(true);
  if (SoundManager::Instance) SoundManager::Instance->PlayWinnerSound();
  UserProfileManager::Instance->UpdateCoins(coins);
}

void FortuneWheelManager::UpdateFreeTurnTimer() {
  if (_isFreeTurnAvailable) return;
  Engine::TimeSpan left = _nextFreeTurnTime - Engine::DateTime::Now();
  _timerRemainingHours = left.Hours();
  _timerRemainingMinutes = left.Minutes();
  _timerRemainingSeconds = left.Seconds();
  if (_timerRemainingHours > 0 || _timerRemainingMinutes > 0 || _timerRemainingSeconds > 0) {
    std::string text = Clock(_timerRemainingHours, _timerRemainingMinutes, _timerRemainingSeconds);
    NextFreeTurnTimerText->text = text;
    NextFreeTimerSpinIconText->text = text;
    _isFreeTurnAvailable = false;
    FreeSpin->interactable = false;
    return;
  }
  PlayAgain();
  // While the wheel turns its buttons stay off; the end of the spin turns
  // the free one on.
  FreeSpin->interactable = !_isStarted;
}
