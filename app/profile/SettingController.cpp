/*
 * Keeps the sound and vibration switches as 1 (on) or 0 (off) in the preference store and shows
 * each as a sprite. InitSetting fills in defaults and loads both values; each toggle then flips
 * the stored value, redraws and saves.
 */
#include "app/profile/SettingController.h"

#include "app/core/StringConstants.h"
#include "engine/PreferenceStore.h"

using Engine::PreferenceStore;

void SettingController::InitSetting() {
  // Only a missing key gets the default of on; a stored 0 is kept, so a switch turned off stays
  // off.
  if (!PreferenceStore::HasKey(StringConstants::PREFS_SOUND)) PreferenceStore::SetInt(StringConstants::PREFS_SOUND, 1);
  if (!PreferenceStore::HasKey(StringConstants::PREFS_VIBRATION))
    PreferenceStore::SetInt(StringConstants::PREFS_VIBRATION, 1);
  soundValue = PreferenceStore::GetInt(StringConstants::PREFS_SOUND);
  vibrationValue = PreferenceStore::GetInt(StringConstants::PREFS_VIBRATION);
  Show();
}

void SettingController::SetSoundToggle() {
  // The new state follows the stored value, not the shared one.
  soundValue = PreferenceStore::GetInt(StringConstants::PREFS_SOUND, 0) != 1 ? 1 : 0;
  Show();
  PreferenceStore::SetInt(StringConstants::PREFS_SOUND, soundValue);
}

void SettingController::SetVibrationToggle() {
  // Anything but 1 counts as off, so 0 or a missing key turns vibration on.
  vibrationValue = PreferenceStore::GetInt(StringConstants::PREFS_VIBRATION, 0) != 1 ? 1 : 0;
  Show();
  PreferenceStore::SetInt(StringConstants::PREFS_VIBRATION, vibrationValue);
}

void SettingController::Show() {
  // An image that is not set is skipped, and the value still changes.
  if (SoundToggle) SoundToggle->sprite = soundValue == 1 ? ToggleOn : ToggleOff;
  if (VibrationToggle) VibrationToggle->sprite = vibrationValue == 1 ? ToggleOn : ToggleOff;
}
