/*
 * Keeps the sound and vibration switches in step with their stored preferences, where 1 means on.
 * Initialising fills in missing keys and loads both values; a toggle flips the stored value,
 * redraws and writes it back.
 */
#include "app/menu/SettingController.h"

#include "app/helper/Utils.h"
#include "engine/PlayerPrefs.h"

using Engine::PlayerPrefs;

void SettingController::InitSetting() {
  // The key check lets a stored 0 survive, so only a missing setting starts as on.
  if (!PlayerPrefs::HasKey(StringConstants::PREFS_SOUND)) PlayerPrefs::SetInt(StringConstants::PREFS_SOUND, 1);
  if (!PlayerPrefs::HasKey(StringConstants::PREFS_VIBRATION))
    PlayerPrefs::SetInt(StringConstants::PREFS_VIBRATION, 1);
  soundValue = PlayerPrefs::GetInt(StringConstants::PREFS_SOUND);
  vibrationValue = PlayerPrefs::GetInt(StringConstants::PREFS_VIBRATION);
  Show();
}

void SettingController::SetSoundToggle() {
  // The new state follows the stored value, not the shared one.
  soundValue = PlayerPrefs::GetInt(StringConstants::PREFS_SOUND, 0) != 1 ? 1 : 0;
  Show();
  PlayerPrefs::SetInt(StringConstants::PREFS_SOUND, soundValue);
}

void SettingController::SetVibrationToggle() {
  // A missing key reads as 0, so the first toggle would turn vibration on.
  vibrationValue = PlayerPrefs::GetInt(StringConstants::PREFS_VIBRATION, 0) != 1 ? 1 : 0;
  Show();
  PlayerPrefs::SetInt(StringConstants::PREFS_VIBRATION, vibrationValue);
}

void SettingController::Show() {
  if (SoundToggle) SoundToggle->sprite = soundValue == 1 ? ToggleOn : ToggleOff;
  if (VibrationToggle) VibrationToggle->sprite = vibrationValue == 1 ? ToggleOn : ToggleOff;
}
