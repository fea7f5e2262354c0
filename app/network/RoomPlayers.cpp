/*
 * Reads names and avatar numbers from the room's players and lists those other than the local one.
 */
#include "app/network/RoomPlayers.h"

#include <cstdint>
#include <variant>

namespace RoomPlayers {

std::string TypedName(const std::string& nickname) {
  // "Ana042" gives "Ana", and a nickname under three bytes gives an empty name.
  return nickname.size() >= 3 ? nickname.substr(0, nickname.size() - 3) : std::string();
}

int AvatarNumber(const Net::PlayerInfo& player) {
  auto it = player.Properties.find(PROPERTY_AVATAR);
  if (it == player.Properties.end()) return 0;
  const auto* value = std::get_if<std::int32_t>(&it->second);
  return value ? *value : 0;
}

std::vector<const Net::PlayerInfo*> Others(const Net::RoomInfo* room, const Net::PlayerInfo* me) {
  std::vector<const Net::PlayerInfo*> others;
  if (!room || !me) return others;
  // The pointers refer into room->Players, so they hold only while that list is unchanged.
  for (const Net::PlayerInfo& player : room->Players)
    if (player.Number != me->Number) others.push_back(&player);
  return others;
}

}  // namespace RoomPlayers
