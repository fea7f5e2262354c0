#pragma once

#include <string>
#include <vector>

#include "net/client/RoomInfo.h"

/// What the app reads of a room's players, as the matchmaking front sets them
/// up: a nickname of the typed name and a three-digit number, and the
/// "avatar" property.
namespace RoomPlayers {

inline const std::string PROPERTY_AVATAR = "avatar";

/// The name the player typed: the nickname without its three-digit suffix.
std::string TypedName(const std::string& nickname);
/// The player's avatar number, or 0 when the property is missing or no integer.
int AvatarNumber(const Net::PlayerInfo& player);
/// The room's players other than `me`, in the room's order; none without a
/// room or a local player. The service's player number tells them apart, so
/// two players who share a name and a suffix still see each other.
std::vector<const Net::PlayerInfo*> Others(const Net::RoomInfo* room, const Net::PlayerInfo* me);

}  // namespace RoomPlayers
