/*
 * Keeps the rooms of one world in the order of their creation, so that each linear search returns
 * the oldest match. The vector owns the rooms, and the pointers and references handed out hold
 * until Release or the world's end. Room codes in use go back to the shared pool at both points.
 */
#include "net/server/World.h"

#include <algorithm>

#include "net/server/Room.h"
#include "net/server/RoomCodes.h"

namespace Net {

World::World(WorldKey key, LobbyMutex& lobby, RoomCodes& codes) : key(std::move(key)), lobby(lobby), codes(codes) {}

World::~World() {
  for (const auto& room : rooms)
    if (!room->Code().empty()) codes.Release(room->Code());
}

Room* World::Find(const std::string& name) {
  // A private room is found by its code alone, never by its name.
  auto it = std::find_if(rooms.begin(), rooms.end(),
                         [&](const auto& room) { return !room->IsPrivate() && room->Name() == name; });
  return it == rooms.end() ? nullptr : it->get();
}

Room* World::FindForRejoin(const std::string& name) {
  auto it = std::find_if(rooms.begin(), rooms.end(), [&](const auto& room) { return room->Name() == name; });
  return it == rooms.end() ? nullptr : it->get();
}

Room* World::FindRandom(const PropertyMap& expected, std::uint32_t maxPlayers) {
  auto it = std::find_if(rooms.begin(), rooms.end(),
                         [&](const auto& room) { return room->Matches(expected, maxPlayers); });
  return it == rooms.end() ? nullptr : it->get();
}

// Rooms sit on the heap, so references to them survive the vector's growth.
Room& World::Create(const std::string& name, const zentoro::proto::RoomOptions& options, std::uint32_t emptyRoomMs,
                    std::vector<std::shared_ptr<RoomTally>> creators, ServerThread& owner) {
  return *rooms.emplace_back(
      std::make_unique<Room>(*this, owner, lobby, name, options, emptyRoomMs, std::move(creators)));
}

void World::Release(Room& room) {
  // The code is returned first, since the erase destroys `room`.
  if (!room.Code().empty()) codes.Release(room.Code());
  std::erase_if(rooms, [&](const auto& owned) { return owned.get() == &room; });
}

// Called for one thread at a time; rooms run by others are left alone.
void World::Shutdown(ServerThread& owner) {
  for (auto& room : rooms) {
    if (&room->Owner() == &owner) {
      room->Shutdown();
    }
  }
}

}  // namespace Net
