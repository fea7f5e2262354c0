#pragma once

#include "engine/Component.h"
#include "engine/ui/Graphic.h"

/// The sound and vibration switches. The two shared values are what the
/// sound and vibration services read; 1 means on.
class SettingController : public Engine::Component {
 public:
  static inline int vibrationValue = 1;
  static inline int soundValue = 1;

  Engine::Image* SoundToggle = nullptr;
  Engine::Image* VibrationToggle = nullptr;
  Engine::Sprite ToggleOn;
  Engine::Sprite ToggleOff;

  void InitSetting();
  void SetSoundToggle();
  void SetVibrationToggle();

 protected:
  void OnStartUp() override { InitSetting(); }

 private:
  void Show();
};
