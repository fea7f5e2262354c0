#pragma once

#include <vector>

#include "engine/Component.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/InputField.h"

/// Shows the player's name, avatar and coins wherever the menu displays
/// them, runs the profile editor, applies coin changes and logs out.
class UserProfileManager : public Engine::Component {
 public:
  static inline UserProfileManager* Instance = nullptr;

  std::vector<Engine::Sprite> Avatars;
  Engine::InputField* UsernameInput = nullptr;
  Engine::Image* EditProileAvatar = nullptr;
  /// The ring behind the chosen avatar of the profile editor.
  Engine::Image* EditAvatarMark = nullptr;
  std::vector<Engine::Text*> Usernames;
  std::vector<Engine::Text*> Coins;
  std::vector<Engine::Image*> UserAvatars;

  void EditProfileUI();
  void SelectAvatar(int index);
  void UpdateUserDetails();
  /// Adds a signed amount to the coins and stores the new total.
  void UpdateCoins(int coins);
  /// The avatar picture of that number (avatar 0 for a number out of range).
  Engine::Sprite GetAvatarSprite(int index) const;
  void Logout();

 protected:
  void OnCreate() override { Instance = this; }
  void OnStartUp() override;
  void OnDestroyed() override {
    if (Instance == this) Instance = nullptr;
  }

 private:
  void InitializeUser();
  void InitCoins();

  int avatarId = 0;
};
