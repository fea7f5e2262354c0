#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace Net {

/// The code of a private room, as players read it out to each other: six
/// characters from an alphabet without look-alikes. Client and server read
/// a typed code the same way.
namespace RoomCode {

/// No 0 or O, no 1, I or L.
inline constexpr std::string_view ALPHABET = "ABCDEFGHJKMNPQRSTUVWXYZ23456789";
inline constexpr std::size_t LENGTH = 6;

/// A typed code as the server keeps it: letters in capitals, spaces and
/// dashes dropped. Nothing when what is left is not LENGTH characters of
/// the alphabet.
inline std::optional<std::string> Normalize(std::string_view typed) {
  std::string code;
  for (char c : typed) {
    if (c == ' ' || c == '-' || c == '\t') continue;
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (ALPHABET.find(c) == std::string_view::npos || code.size() == LENGTH) return std::nullopt;
    code += c;
  }
  if (code.size() != LENGTH) return std::nullopt;
  return code;
}

}  // namespace RoomCode
}  // namespace Net
