#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "net/RoomCode.h"

namespace Net {

class Room;

/// The codes of private rooms (net/RoomCode.h), each unique on the server
/// while its room lives. Used holding the hub's lobby lock.
class RoomCodes {
 public:

  /// A fresh code for `room`, drawn from the system's entropy, taken by no
  /// other room; `wanted` instead when it is given and free (a code the
  /// cluster has already reserved for this room).
  std::string Assign(Room* room, const std::string& wanted = "");
  /// A code drawn at random from the kernel's generator. Codes stand for a
  /// right to join, so they come from no sequence that one code would
  /// reveal; the processor's seed source, the default, is shared by the
  /// whole machine and slows as more processes draw on it.
  static std::string Draw();
  /// The room of a normalized code, or null.
  Room* Find(const std::string& code) const;
  /// The code is free again.
  void Release(const std::string& code);
  bool IsTaken(const std::string& code) const { return rooms.count(code) != 0; }
  std::size_t Count() const { return rooms.size(); }

 private:
  std::unordered_map<std::string, Room*> rooms;
};

}  // namespace Net
