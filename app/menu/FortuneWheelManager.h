#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/DateTime.h"
#include "engine/ScreenObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Graphic.h"

/// One sector of the reward wheel.
struct FortuneWheelData {
  float Angle = 0;
  int RewardValue = 100;
};

/// The reward wheel of the menu: one free spin per waiting period, or one at
/// once after a rewarded video. A spin turns the wheel for four seconds onto
/// a sector drawn at random and credits that sector's coins. The time of the
/// last free spin is stored as a tick count under PREFS_SPIN.
class FortuneWheelManager : public Engine::Component {
 public:
  // Fields in the order of the wheel's data; the private ones follow below.
  Engine::Text* WinningAmountText = nullptr;
  Engine::Button* FreeSpin = nullptr;
  Engine::Button* VideoSpin = nullptr;
  Engine::ScreenObject* Circle = nullptr;
  Engine::Text* NextFreeTurnTimerText = nullptr;
  Engine::Text* NextFreeTimerSpinIconText = nullptr;
  std::vector<Engine::Text*> RewardText;
  std::vector<FortuneWheelData> Sectors;
  int TimerMaxHours = 0;
  int TimerMaxMinutes = 0;
  int TimerMaxSeconds = 10;
  bool IsFreeTurnEnabled = true;
  static inline FortuneWheelManager* instance = nullptr;
  Engine::ScreenObject* SpinWheelIcon = nullptr;
  Engine::Button* BackButton = nullptr;
  Engine::ScreenObject* RewardPanel = nullptr;

  static constexpr float SPIN_SECONDS = 4;
  static constexpr float SPIN_EXTRA_DEGREES = 1800;
  static constexpr float ICON_DEGREES_PER_SECOND = 60;

  void TurnWheelButtonClick();
  void RewardedVideoAd();
  /// Makes a spin available at once.
  void PlayAgain();
  /// The reward of a rewarded video: a spin on the wheel on screen, or on
  /// the next one when none is.
  static void RewardSpin();
  /// Makes a spin available at once and forgets the stored spin time.
  void ResetTimer();
  void UpdateFreeTurnTimer();
  /// The message shown when a rewarded video closes before its end.
  static inline const std::string NO_SPIN_EARNED = "Video closed early: no spin earned";
  /// Shows the reward panel and credits the coins.
  void ShowRewardDialog(int coins);

 protected:
  void OnCreate() override;
  void OnFrame(float frameSeconds) override;
  void OnDestroyed() override {
    if (instance == this) instance = nullptr;
  }

 private:
  void SetNextFreeTime();
  void TurnWheel(bool isFree);
  void FinishSpin();
  /// Degrees of one sector.
  float SectorDegrees() const;
  /// The stored time of the last free spin, if one is stored and readable.
  static std::optional<Engine::DateTime> StoredSpinTime();

  bool _isStarted = false;
  float _finalAngle = 0;
  float _startAngle = 0;
  float _currentLerpRotationTime = 0;
  int _timerRemainingHours = 0;
  int _timerRemainingMinutes = 0;
  int _timerRemainingSeconds = 0;
  Engine::DateTime _nextFreeTurnTime;
  bool _isFreeTurnAvailable = false;
  int rewardValue = 0;
  /// A rewarded video was asked for and has neither paid nor closed yet.
  bool videoPending = false;
  /// The sector under the pointer in the last frame of a spin, for its tick.
  int lastTickSector = 0;
};
