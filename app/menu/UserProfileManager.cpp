/*
 * Copies the stored User values into the menu's texts and images, and writes the profile editor's
 * choices back. The editor works on a draft: EditProfileUI loads avatarId from User, SelectAvatar
 * changes only that draft and its preview, and UpdateUserDetails stores it with the typed name.
 * EditProfileUI has to run each time the editor opens, or a draft left from an earlier visit would
 * be saved with the next name.
 */
#include "app/menu/UserProfileManager.h"

#include "app/core/StringConstants.h"
#include "app/core/Utils.h"
#include "app/menu/MainMenuManager.h"
#include "app/network/Network.h"
#include "app/profile/User.h"
#include "app/profile/UserDetails.h"
#include "app/ui/NameFit.h"
#include "app/ui/Ui.h"
#include "engine/Log.h"
#include "engine/PreferenceStore.h"
#include "engine/Runtime.h"
#include "engine/ScreenObject.h"

void UserProfileManager::OnStartUp() {
  InitializeUser();
  InitCoins();
}

void UserProfileManager::InitializeUser() {
  Engine::Sprite avatar = GetAvatarSprite(User::AvatarID());
  for (Engine::Text* name : Usernames) Ui::ShowName(name, User::Username());
  for (Engine::Image* image : UserAvatars) image->sprite = avatar;
}

void UserProfileManager::InitCoins() {
  for (Engine::Text* coins : Coins) coins->text = std::to_string(User::Coins());
}

void UserProfileManager::EditProfileUI() {
  if (UsernameInput) UsernameInput->SetTextAsTyped(User::Username());
  avatarId = User::AvatarID();
  if (EditProileAvatar) EditProileAvatar->sprite = GetAvatarSprite(User::AvatarID());
  Ui::MarkAvatar(EditAvatarMark, avatarId);
}

void UserProfileManager::SelectAvatar(int index) {
  // With 8 avatars 0 to 7 pass; with an empty list every index is ignored, so the draft stays as
  // it was.
  if (index < 0 || index >= static_cast<int>(Avatars.size())) return;
  avatarId = index;
  if (EditProileAvatar) EditProileAvatar->sprite = Avatars[index];
  Ui::MarkAvatar(EditAvatarMark, index);
}

void UserProfileManager::UpdateUserDetails() {
  // Without an input field the name counts as empty, so nothing is stored and the editor stays
  // open.
  std::string name = UsernameInput ? UsernameInput->text : std::string();
  if (name.empty()) {
    Utils::ShowToastMessage("Enter Username");
    return;
  }
  User::UpdateUserData(name, avatarId);
  if (MainMenuManager::Instance && MainMenuManager::Instance->EditProfilePanel)
    MainMenuManager::Instance->EditProfilePanel->SetActive(false);
  // Redraws from User, so it has to follow UpdateUserData to show the new name and avatar.
  InitializeUser();
}

void UserProfileManager::UpdateCoins(int coins) {
  User::AddCoins(coins);
  InitCoins();
}

Engine::Sprite UserProfileManager::GetAvatarSprite(int index) const {
  // An empty list gives no warning, since there is no avatar 0 to fall back on.
  if (!Avatars.empty() && (index < 0 || index >= static_cast<int>(Avatars.size())))
    Engine::Log::Warn("avatar number {} is not one of the {} avatars; showing avatar 0", index,
                              Avatars.size());
  return Ui::AvatarAt(Avatars, index);
}

void UserProfileManager::Logout() {
  Engine::PreferenceStore::DeleteAll();
  // The deleted settings include hosting on the network: from now on only
  // this device reaches its own server.
  Network::ServeOwn({});
  Engine::Runtime::Get().LoadScreen(StringConstants::SCENE_SPLASH);
}
