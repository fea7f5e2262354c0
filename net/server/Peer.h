#pragma once

#include <cstdint>
#include <string>

#include "net/Value.h"
#include "net/server/RateLimiter.h"

namespace Net {

class Room;
class World;

/// What the server knows of the client behind one connection.
struct Peer {
  explicit Peer(std::uint32_t eventsPerSecond) : Events(eventsPerSecond) {}

  /// Set once the client's hello is accepted.
  World* CurrentWorld = nullptr;
  std::string Nickname;
  PropertyMap Properties;
  Room* CurrentRoom = nullptr;
  /// The player's number in CurrentRoom.
  std::uint32_t Number = 0;
  RateLimiter Events;
};

}  // namespace Net
