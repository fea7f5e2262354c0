#pragma once

#include <string>

/// The one local player. The three values are shared by every screen; each
/// change through the static operations stores the whole profile record.
class User {
 public:
  static inline std::string Username;
  static inline int AvatarID = 0;
  static inline int Coins = 0;

  /// Sets the shared values from a loaded profile; stores nothing.
  User(const std::string& name, int avatar, int coins);

  static void SaveUserData(const std::string& name, int avatar, int coins);
  static void UpdateUserData(const std::string& name, int avatar);
  /// Sets the coins to an absolute value.
  static void UpdateCoins(int coins);

 private:
  static void Store();
};
