#pragma once

#include "engine/Component.h"
#include "engine/audio/AudioSource.h"

/// The screen's sound effects and vibration pulses, each gated by its own
/// setting: sounds play when SettingController::soundValue is 1, pulses
/// happen when SettingController::vibrationValue is 1.
class SoundManager : public Engine::Component {
 public:
  static inline SoundManager* Instance = nullptr;
  /// While set, no effect sounds and no pulse happens, whatever the
  /// settings: a match is being rebuilt from its record.
  static inline bool Quiet = false;

  Engine::AudioSource* MyTurnAudio = nullptr;
  Engine::AudioSource* TapAudio = nullptr;
  Engine::AudioSource* WinnerAudio = nullptr;
  Engine::AudioSource* LoserAudio = nullptr;
  Engine::AudioSource* TimeOverAudio = nullptr;
  Engine::AudioSource* ChatBubbleAudio = nullptr;
  Engine::AudioSource* DiceRollAudio = nullptr;
  Engine::AudioSource* ClimbAudio = nullptr;
  Engine::AudioSource* FallAudio = nullptr;

  void PlayMyTurnSound();
  void PlayTapSound();
  void PlayWinnerSound();
  void PlayLoserSound();
  void PlayTimeOverSound();
  void PlayChatSound();
  void PlayDiceRollSound();
  void PlayClimbSound();
  void PlayFallingSound();

 protected:
  void OnCreate() override { Instance = this; }
  void OnDestroyed() override {
    if (Instance == this) Instance = nullptr;
  }

 private:
  static constexpr int SHORT_PULSE_MS = 50;
  static constexpr int LONG_PULSE_MS = 100;

  // `unlessPlaying` drops a request that comes while the effect still sounds.
  static void Play(Engine::AudioSource* source, bool unlessPlaying);
  static void Vibrate(int milliseconds);
};
