#pragma once

#include <cstddef>
#include <string>

#include "app/profile/UserDetails.h"

/// The one local player and the store of their profile. Every screen reads
/// the same values; every change goes through one of the operations below,
/// which stores the whole "Login" record.
class User {
 public:
  User() = delete;

  /// The most bytes of a name. The matchmaking front shows the name to the
  /// other player as a nickname of the name and three digits, and the
  /// service takes nicknames of up to 64 bytes.
  static constexpr std::size_t NAME_BYTES = 64 - 3;

  static const std::string& Username() { return current.username; }
  static int AvatarID() { return current.avatarId; }
  static int Coins() { return current.coins; }
  static const UserDetails& Details() { return current; }

  /// Takes a profile that was read from the store; stores nothing.
  static void Load(const UserDetails& details);
  /// A new profile, stored at once.
  static void SaveUserData(const std::string& name, int avatar, int coins);
  /// A new name and avatar; the coins stay.
  static void UpdateUserData(const std::string& name, int avatar);
  /// Adds `delta` coins (a stake is a negative delta). The sum stops at the
  /// limits of the stored 32-bit number instead of wrapping around.
  static void AddCoins(int delta);
  /// From now on, tells the player on screen when the profile could not be
  /// stored or was reset, and why (the last such problem met so far too).
  static void TellStoreProblems();

 private:
  static void Store();

  static inline UserDetails current;
};
