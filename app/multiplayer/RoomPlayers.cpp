/*
 * Reads a player's typed name and avatar number out of the room's data, with an empty name or 0
 * when the data does not fit.
 */
#include "app/multiplayer/RoomPlayers.h"

#include <cstdint>
#include <variant>

namespace RoomPlayers {

std::string TypedName(const std::string& nickname) {
  // "Ana042" gives "Ana"; the size check keeps the unsigned subtraction from wrapping.
  return nickname.size() >= 3 ? nickname.substr(0, nickname.size() - 3) : std::string();
}

int AvatarNumber(const Net::PlayerInfo& player) {
  auto it = player.CustomProperties.find(PROPERTY_AVATAR);
  if (it == player.CustomProperties.end()) return 0;
  const auto* value = std::get_if<std::int32_t>(&it->second);
  return value ? *value : 0;
}

}  // namespace RoomPlayers
