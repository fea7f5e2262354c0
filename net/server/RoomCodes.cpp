/*
 * Maps codes to rooms through plain pointers, so a code must be released before its room is
 * destroyed.
 */
#include "net/server/RoomCodes.h"

#include <random>

namespace Net {

std::string RoomCodes::Assign(Room* room, const std::string& wanted) {
  // An empty or taken `wanted` falls through to a drawn code, so the caller must go by the code
  // returned.
  if (!wanted.empty() && rooms.emplace(wanted, room).second) {
    return wanted;
  }
  std::string code;
  do {
    code = Draw();
  } while (rooms.count(code) != 0);
  rooms.emplace(code, room);
  return code;
}

std::string RoomCodes::Draw() {
  std::random_device entropy("/dev/urandom");
  std::uniform_int_distribution<std::size_t> pick(0, RoomCode::ALPHABET.size() - 1);
  std::string code;
  for (std::size_t i = 0; i < RoomCode::LENGTH; ++i) code += RoomCode::ALPHABET[pick(entropy)];
  return code;
}

Room* RoomCodes::Find(const std::string& code) const {
  auto found = rooms.find(code);
  return found == rooms.end() ? nullptr : found->second;
}

void RoomCodes::Release(const std::string& code) { rooms.erase(code); }

}  // namespace Net
