#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace Net {

class Room;

/// The codes of private rooms: six characters a player reads out to a
/// friend, from an alphabet without look-alikes, each unique on the server
/// while its room lives. Used holding the hub's lobby lock.
class RoomCodes {
 public:
  /// No 0 or O, no 1, I or L.
  static constexpr std::string_view ALPHABET = "ABCDEFGHJKMNPQRSTUVWXYZ23456789";
  static constexpr std::size_t LENGTH = 6;

  /// The code a player typed, as the server keeps it: letters in capitals,
  /// spaces and dashes dropped. Nothing when what is left is not a code of
  /// the alphabet's characters and the code's length.
  static std::optional<std::string> Normalize(std::string_view typed);

  /// A fresh code for `room`, drawn from the system's entropy, taken by no
  /// other room.
  std::string Assign(Room* room);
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
