#pragma once

#include <string>
#include <vector>

#include "net/Value.h"

namespace Net {

/// How a room that a request creates is set up.
struct RoomOptions {
  /// Whether random joins may find the room.
  bool IsVisible = true;
  /// Whether anyone may join it.
  bool IsOpen = true;
  /// 0: no limit.
  int MaxPlayers = 0;
  PropertyMap Properties;
  /// The custom properties that random joins compare with their expectations.
  std::vector<std::string> LobbyProperties;
  /// How long, in milliseconds, a player who drops off or leaves as inactive
  /// keeps its place; 0: such a player is gone at once.
  int PlayerTimeToLive = 0;
  /// Private: found by no random join and by no name; the server gives it
  /// a code (RoomInfo::Code), the one way in.
  bool IsPrivate = false;
};

/// A player of the current room, as the server last reported it.
struct PlayerInfo {
  /// Assigned by the server: 1, 2, ... in the order of entering the room.
  int Number = 0;
  std::string Nickname;
  PropertyMap Properties;
  /// Left or dropped off, but keeps its place until the time-to-live ends.
  bool IsInactive = false;
};

/// The current room, as the server last reported it.
struct RoomInfo {
  std::string Name;
  bool IsVisible = true;
  bool IsOpen = true;
  int MaxPlayers = 0;
  int PlayerTimeToLive = 0;
  PropertyMap Properties;
  std::vector<std::string> LobbyProperties;
  /// 0 while no player is active.
  int MasterNumber = 0;
  /// A private room and the code the server gave it.
  bool IsPrivate = false;
  std::string Code;
  /// Active and inactive players, by number.
  std::vector<PlayerInfo> Players;

  /// Active and inactive players: both hold a place.
  int PlayerCount() const { return static_cast<int>(Players.size()); }
  /// Null if no player has that number.
  const PlayerInfo* FindPlayer(int number) const {
    for (const PlayerInfo& player : Players) {
      if (player.Number == number) {
        return &player;
      }
    }
    return nullptr;
  }
};

}  // namespace Net
