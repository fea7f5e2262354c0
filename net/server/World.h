#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include <boost/asio/io_context.hpp>

#include "net/Value.h"
#include "net/server/LobbyMutex.h"
#include "proto/zentoro.pb.h"

namespace Net {

class Room;
class RoomCodes;
class ServerThread;
struct RoomTally;

/// Application id, application version and region: clients that differ in
/// any of them never meet.
using WorldKey = std::tuple<std::string, std::string, std::string>;

/// The rooms of one world, oldest first. Used holding the hub's lobby lock.
class World {
 public:
  World(WorldKey key, LobbyMutex& lobby, RoomCodes& codes);
  ~World();

  const WorldKey& Key() const { return key; }
  /// The room of that name; private rooms are not found by name.
  Room* Find(const std::string& name);
  /// The room of that name, private rooms too: for a rejoin, where the
  /// token, not the name, is the right to enter.
  Room* FindForRejoin(const std::string& name);
  /// The oldest room that a random join with these expectations may enter.
  Room* FindRandom(const PropertyMap& expected, std::uint32_t maxPlayers);
  /// A room that `owner` runs.
  Room& Create(const std::string& name, const zentoro::proto::RoomOptions& options, std::uint32_t emptyRoomMs,
               std::vector<std::shared_ptr<RoomTally>> creators, ServerThread& owner);
  /// Destroys a room that has no player left; its code is free again.
  void Release(Room& room);
  /// The server's codes of private rooms.
  RoomCodes& Codes() { return codes; }
  /// For a server that stops: the rooms that `owner` runs forget their
  /// players. The rooms stay until the world goes, so that a player on its
  /// way to one still finds it.
  void Shutdown(ServerThread& owner);
  bool IsEmpty() const { return rooms.empty() && Sessions == 0; }
  std::size_t RoomCount() const { return rooms.size(); }
  const std::vector<std::unique_ptr<Room>>& Rooms() const { return rooms; }

  /// Sessions whose hello named this world.
  int Sessions = 0;

 private:
  WorldKey key;
  LobbyMutex& lobby;
  RoomCodes& codes;
  std::vector<std::unique_ptr<Room>> rooms;
};

}  // namespace Net
