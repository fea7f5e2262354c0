/*
 * Plays the effects and pulses of game events through two gates, Play and Vibrate, which check
 * Quiet and the player's settings. The public methods only choose the source, the pulse length and
 * whether a repeat is dropped. The gates are independent, so with sound off a win still vibrates.
 */
#include "app/services/SoundManager.h"

#include "app/profile/SettingController.h"
#include "engine/Application.h"

void SoundManager::Play(Engine::AudioSource* source, bool unlessPlaying) {
  if (Quiet || SettingController::soundValue != 1 || !source) return;
  // Only the turn and tap effects ask for this; the others start again even while they still
  // sound.
  if (unlessPlaying && source->IsPlaying()) return;
  source->Play();
}

void SoundManager::Vibrate(int milliseconds) {
  if (!Quiet && SettingController::vibrationValue == 1) Engine::Application::Vibrate(milliseconds);
}

void SoundManager::PlayMyTurnSound() {
  Play(MyTurnAudio, true);
  Vibrate(SHORT_PULSE_MS);
}

void SoundManager::PlayTapSound() { Play(TapAudio, true); }

void SoundManager::PlayWinnerSound() {
  Play(WinnerAudio, false);
  Vibrate(LONG_PULSE_MS);
}

void SoundManager::PlayLoserSound() {
  Play(LoserAudio, false);
  Vibrate(LONG_PULSE_MS);
}

void SoundManager::PlayTimeOverSound() {
  Play(TimeOverAudio, false);
  Vibrate(SHORT_PULSE_MS);
}

void SoundManager::PlayChatSound() { Play(ChatBubbleAudio, false); }

void SoundManager::PlayDiceRollSound() { Play(DiceRollAudio, false); }

void SoundManager::PlayClimbSound() { Play(ClimbAudio, false); }

void SoundManager::PlayFallingSound() { Play(FallAudio, false); }
