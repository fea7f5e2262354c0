#pragma once

#include <optional>
#include <string>
#include <vector>

#include "net/Value.h"

/// The match events two devices exchange: a code and exactly one payload.
/// Codes 1 to 9 are shared; 10 and up belong to each game.
namespace MatchEvents {

inline constexpr int LEAVE_LOBBY = 1;
inline constexpr int CHAT = 2;
inline constexpr int QUIT = 3;
inline constexpr int ASK_TIME = 4;
inline constexpr int GIVE_TIME = 5;
/// The rematch of the game-over panel. An offer carries a boolean: the
/// offering device moves first in the next match. An acceptance carries
/// true; the offering device confirms the start with one of its own.
inline constexpr int REMATCH_OFFER = 6;
inline constexpr int REMATCH_ACCEPT = 7;
/// An integer: why the offer is off (declined 0, out of coins 1, too late 2).
inline constexpr int REMATCH_DECLINE = 8;
/// Codes from here on belong to each game.
inline constexpr int FIRST_GAME_CODE = 10;

/// Sends an event to the other players (or to all, the sender included)
/// and goes on at once; outside a room it reaches nobody.
void SendToRoom(int code, const Net::Value& payload, bool toAll = false);

/// Joins numbers for a text payload: {4, 1, 7} travels as "4-1-7".
std::string Join(const std::vector<int>& numbers);

/// The first `count` numbers of a text payload; nothing if the payload is
/// not a text, has fewer parts or a part that is not a decimal integer.
std::optional<std::vector<int>> ReadNumbers(const Net::Value& payload, size_t count);
std::optional<int> ReadInt(const Net::Value& payload);
std::optional<float> ReadFloat(const Net::Value& payload);
std::optional<bool> ReadBool(const Net::Value& payload);

}  // namespace MatchEvents
