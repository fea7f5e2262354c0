#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <variant>

namespace Net {

/// A typed value of a property or an event: a 32-bit integer, a 32-bit float,
/// a boolean or a text. Two values are equal only if type and value are.
using Value = std::variant<std::int32_t, float, bool, std::string>;

/// Custom properties of a room or a player, by name.
using PropertyMap = std::map<std::string, Value>;

}  // namespace Net
