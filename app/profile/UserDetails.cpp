/*
 * Converts a profile to one line of JSON and back, tolerating missing or mistyped members but not
 * text that is no object.
 */
#include "app/profile/UserDetails.h"

#include <cstdint>

#include <nlohmann/json.hpp>

std::string ToJson(const UserDetails& details) {
  nlohmann::ordered_json j;
  j["username"] = details.username;
  j["avatarId"] = details.avatarId;
  j["coins"] = details.coins;
  // With `replace`, bytes in the name that are not valid UTF-8 become U+FFFD; the default handler
  // would throw.
  return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

bool FromJson(const std::string& text, UserDetails& details, std::string* error) {
  nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
  if (j.is_discarded() || !j.is_object()) {
    if (error) *error = "not a JSON object";
    return false;
  }
  // Cleared only after the check above, so a failed call leaves the caller's value untouched.
  details = {};
  if (auto it = j.find("username"); it != j.end() && it->is_string()) details.username = it->get<std::string>();
  auto readInt = [&](const char* key, int& out) {
    auto it = j.find(key);
    if (it == j.end() || !it->is_number_integer()) return;
    auto v = it->get<long long>();
    // A number such as 3000000000 does not fit an int, so the field stays 0.
    if (v >= INT32_MIN && v <= INT32_MAX) out = static_cast<int>(v);
  };
  readInt("avatarId", details.avatarId);
  readInt("coins", details.coins);
  return true;
}
