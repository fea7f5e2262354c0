#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include <boost/asio/io_context.hpp>

#include "net/Value.h"
#include "proto/zentoro.pb.h"

namespace Net {

class Room;
struct RoomTally;

/// Application id, application version and region: clients that differ in
/// any of them never meet.
using WorldKey = std::tuple<std::string, std::string, std::string>;

/// The rooms of one world, oldest first.
class World {
 public:
  World(boost::asio::io_context& io, WorldKey key);
  ~World();

  const WorldKey& Key() const { return key; }
  Room* Find(const std::string& name);
  /// The oldest room that a random join with these expectations may enter.
  Room* FindRandom(const PropertyMap& expected, std::uint32_t maxPlayers);
  Room& Create(const std::string& name, const zentoro::proto::RoomOptions& options, std::uint32_t emptyRoomMs,
               std::vector<std::shared_ptr<RoomTally>> creators);
  /// Destroys a room that has no player left.
  void Release(Room& room);
  /// Destroys every room at once, for a server that stops.
  void Shutdown();
  bool IsEmpty() const { return rooms.empty() && Sessions == 0; }
  std::size_t RoomCount() const { return rooms.size(); }

  /// Sessions whose hello named this world.
  int Sessions = 0;

 private:
  boost::asio::io_context& io;
  WorldKey key;
  std::vector<std::unique_ptr<Room>> rooms;
};

}  // namespace Net
