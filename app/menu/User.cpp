/*
 * Sets the shared player values and, except in the constructor, writes them to preferences as one
 * JSON record.
 */
#include "app/menu/User.h"

#include "app/helper/Utils.h"
#include "engine/PreferenceStore.h"

User::User(const std::string& name, int avatar, int coins) {
  Username = name;
  AvatarID = avatar;
  Coins = coins;
}

void User::SaveUserData(const std::string& name, int avatar, int coins) {
  Username = name;
  AvatarID = avatar;
  Coins = coins;
  Store();
}

// Coins keeps its shared value, which Store writes along with the new name and avatar.
void User::UpdateUserData(const std::string& name, int avatar) {
  Username = name;
  AvatarID = avatar;
  Store();
}

void User::UpdateCoins(int coins) {
  Coins = coins;
  Store();
}

void User::Store() {
  Engine::PreferenceStore::SetString(StringConstants::PREFS_LOGIN, ToJson({Username, AvatarID, Coins}));
}
