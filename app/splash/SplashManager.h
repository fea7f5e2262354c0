#pragma once

#include <vector>

#include "engine/Component.h"
#include "engine/ScreenObject.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/InputField.h"

/// The first screen: the splash picture, then the menu for a returning
/// player, or the login panel for a new one.
class SplashManager : public Engine::Component {
 public:
  Engine::ScreenObject* LoginPanel = nullptr;
  Engine::ScreenObject* SplashPanel = nullptr;
  Engine::InputField* UsernameInput = nullptr;
  Engine::Image* ProfilePicture = nullptr;
  /// The ring behind the chosen avatar of the login panel.
  Engine::Image* AvatarMark = nullptr;
  std::vector<Engine::Sprite> Avatars;

  void ChooseAvatar(int index);
  void OnSubmit();

 protected:
  void OnStartUp() override;

 private:
  Engine::Routine LoadScene(float waitTime);
  Engine::Routine ShowLoginPanel();
  /// Keeps an unreadable stored profile in the profile folder.
  static void KeepAside(const std::string& text);

  int avatarId = 0;
};
