#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "net/Value.h"
#include "net/server/EventGate.h"
#include "net/server/RateLimiter.h"
#include "net/server/ServerSettings.h"

namespace Net {

class Room;
class World;

/// The rooms that one connection, or every connection from one address,
/// created and that still exist, and the pace at which it creates them.
/// Its rooms share it, so the count goes down as each room goes.
struct RoomTally {
  RoomTally(std::uint32_t perMinute, RateLimiter::Clock::time_point now)
      : Creations(perMinute / 60.0, perMinute, now) {}

  std::uint32_t Rooms = 0;
  RateLimiter Creations;
};

/// What the server knows of the client behind one connection.
struct Peer {
  explicit Peer(const ServerLimits& limits, RateLimiter::Clock::time_point now = RateLimiter::Clock::now())
      : Events(limits.MaxEventsPerSecond, limits.MaxDroppedEventsPerSecond, now),
        OwnRooms(std::make_shared<RoomTally>(limits.MaxRoomCreationsPerMinute, now)),
        CodeTries(CODE_TRIES_PER_SECOND, CODE_TRIES_BURST, now) {}

  /// Joins by a code that names no room: a few in a row, then one every
  /// few seconds, so that codes cannot be tried through.
  static constexpr double CODE_TRIES_PER_SECOND = 0.2;
  static constexpr double CODE_TRIES_BURST = 10;

  /// Set once the client's hello is accepted.
  World* CurrentWorld = nullptr;
  std::string Nickname;
  PropertyMap Properties;
  Room* CurrentRoom = nullptr;
  /// The player's number in CurrentRoom.
  std::uint32_t Number = 0;
  EventGate Events;
  std::shared_ptr<RoomTally> OwnRooms;
  /// Shared by every connection from the same address; set by the hub.
  std::shared_ptr<RoomTally> AddressRooms;
  RateLimiter CodeTries;
};

}  // namespace Net
