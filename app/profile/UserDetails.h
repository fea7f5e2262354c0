#pragma once

#include <string>

/// The player profile as a value: what the "Login" record stores.
struct UserDetails {
  std::string username;
  int avatarId = 0;
  int coins = 0;
};

/// The compact JSON record {"username":…,"avatarId":…,"coins":…}.
std::string ToJson(const UserDetails& details);
/// Reads a stored profile record. Missing members keep their empty values;
/// returns false, with the reason, if the text is not a JSON object.
bool FromJson(const std::string& text, UserDetails& details, std::string* error = nullptr);
