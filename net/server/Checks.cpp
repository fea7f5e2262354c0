/*
 * Validates names, property changes, room options, events and room creation, returning the first
 * failure found, with a code and a message for the client, or nothing when the request may go on.
 * The room checks build on the shared name and property checks. Only the room creation check
 * changes state: it takes from two rate limiters once every test has passed.
 */
#include "net/server/Checks.h"

#include <set>

#include <spdlog/fmt/fmt.h>

namespace Net {

namespace pb = zentoro::proto;

std::string Quote(const std::string& text) {
  constexpr std::size_t MAX_QUOTED = 64;
  if (text.size() <= MAX_QUOTED) {
    return "\"" + text + "\"";
  }
  // The text is valid UTF-8, or it would not have decoded; the cut backs
  // off to the first byte of a character so that the quote stays valid and
  // the client can decode the report that carries it.
  std::size_t cut = MAX_QUOTED;
  // Bytes of the form 10xxxxxx continue a character. If a three-byte character starts at byte 63,
  // byte 64 is a continuation, so the cut moves to 63 and the whole character is dropped.
  while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) {
    --cut;
  }
  return "\"" + text.substr(0, cut) + "...\"";
}

std::optional<Failure> CheckName(std::string_view what, const std::string& name, const ServerLimits& limits) {
  // The limit counts bytes, not characters, and a name of exactly the limit passes.
  if (name.size() > limits.MaxNameBytes) {
    return Failure{ErrorCode::NameTooLong,
                   fmt::format("{} has {} bytes; the limit is {}", what, name.size(), limits.MaxNameBytes)};
  }
  return std::nullopt;
}

std::optional<Failure> CheckProperties(std::string_view owner, const Wire::PropertyList& changes,
                                       const PropertyMap& current, std::uint32_t maxCount,
                                       const ServerLimits& limits) {
  // Holds names that `current` lacks, as views into `changes`, which outlives the set. A name
  // repeated in one request counts once.
  std::set<std::string_view> added;
  for (const pb::Property& property : changes) {
    if (property.key().empty()) {
      return Failure{ErrorCode::InvalidRequest, fmt::format("a {} property has an empty name", owner)};
    }
    // The name is checked before any message below quotes it, so those messages stay bounded by
    // the name limit.
    if (auto failure = CheckName(fmt::format("{} property name", owner), property.key(), limits)) {
      return failure;
    }
    if (property.value().kind_case() == pb::Value::KIND_NOT_SET) {
      return Failure{ErrorCode::InvalidRequest, fmt::format("{} property \"{}\" has no value", owner, property.key())};
    }
    if (property.value().has_text_value() && property.value().text_value().size() > limits.MaxTextBytes) {
      return Failure{ErrorCode::ValueTooLong,
                     fmt::format("{} property \"{}\" has {} bytes of text; the limit is {}", owner, property.key(),
                                 property.value().text_value().size(), limits.MaxTextBytes)};
    }
    // A change to an existing property replaces its value and does not raise the count.
    if (!current.contains(property.key())) {
      added.insert(property.key());
    }
  }
  // With 9 current properties and a limit of 10, changing one of them and adding two new names
  // gives 9 + 2 = 11, which is refused.
  if (current.size() + added.size() > maxCount) {
    return Failure{ErrorCode::TooManyProperties,
                   fmt::format("a {} may have at most {} properties", owner, maxCount)};
  }
  return std::nullopt;
}

std::optional<Failure> CheckRoomOptions(const std::string& name, const pb::RoomOptions& options,
                                        const ServerLimits& limits) {
  if (name.empty()) {
    return Failure{ErrorCode::InvalidRequest, "the room name is empty"};
  }
  if (auto failure = CheckName("the room name", name, limits)) {
    return failure;
  }
  // A new room has no properties yet, so the changes are merged into an empty map.
  if (auto failure = CheckProperties("room", options.properties(), {}, limits.MaxRoomProperties, limits)) {
    return failure;
  }
  // Counts the entries as sent, so a name listed twice counts twice, unlike in the property check.
  if (static_cast<std::uint32_t>(options.lobby_properties_size()) > limits.MaxRoomProperties) {
    return Failure{ErrorCode::TooManyProperties,
                   fmt::format("a room may list at most {} properties in the lobby", limits.MaxRoomProperties)};
  }
  for (const std::string& listed : options.lobby_properties()) {
    if (auto failure = CheckName("a lobby property name", listed, limits)) {
      return failure;
    }
  }
  return std::nullopt;
}

std::optional<Failure> CheckRoomUpdate(const pb::UpdateRoom& update, bool fromMaster, const PropertyMap& current,
                                       const ServerLimits& limits) {
  // The test is whether a field is present, not whether it differs: a non-master that sends the
  // room's present setting is refused too. One such field refuses the whole update, its properties
  // included.
  if (!fromMaster && (update.has_open() || update.has_visible() || update.has_player_ttl_ms())) {
    return Failure{ErrorCode::NotMaster, "only the master may change whether the room is open or visible, and its "
                                         "player time-to-live"};
  }
  return CheckProperties("room", update.properties(), current, limits.MaxRoomProperties, limits);
}

std::optional<Failure> CheckEvent(const pb::SendEvent& event) {
  // Compared at full 64-bit width. Narrowed to 32 bits first, 4294967297 would turn into 1 and
  // pass as an ordinary code.
  if (event.code() > static_cast<std::uint64_t>(MAX_EVENT_CODE)) {
    return Failure{ErrorCode::ReservedEventCode,
                   fmt::format("event code {} is reserved; codes go up to {}", event.code(), MAX_EVENT_CODE)};
  }
  if (event.payload().kind_case() == pb::Value::KIND_NOT_SET) {
    return Failure{ErrorCode::InvalidRequest, fmt::format("event {} has no payload", event.code())};
  }
  return std::nullopt;
}

std::optional<Failure> CheckRoomCreation(RoomTally& connection, RoomTally& address, const ServerLimits& limits,
                                         RateLimiter::Clock::time_point now) {
  // The room to be created is not yet in the tally, so reaching the limit already refuses: with a
  // limit of 3, a third room is allowed while 2 exist, and a fourth is not. The tallies of rooms
  // are only read here; keeping them current is the caller's part.
  if (connection.Rooms >= limits.MaxRoomsPerConnection) {
    return Failure{ErrorCode::TooManyRooms,
                   fmt::format("a connection may have created at most {} rooms that still exist",
                               limits.MaxRoomsPerConnection)};
  }
  if (address.Rooms >= limits.MaxRoomsPerAddress) {
    return Failure{ErrorCode::TooManyRooms,
                   fmt::format("the connections from one address may have created at most {} rooms that still exist",
                               limits.MaxRoomsPerAddress)};
  }
  // Both limiters are asked before either is charged. Otherwise a creation refused for the address
  // would still use up part of the connection's own allowance.
  if (!connection.Creations.Ready(now)) {
    return Failure{ErrorCode::TooManyRooms,
                   fmt::format("a connection may create {} rooms a minute", limits.MaxRoomCreationsPerMinute)};
  }
  if (!address.Creations.Ready(now)) {
    return Failure{ErrorCode::TooManyRooms, fmt::format("the connections from one address may create {} rooms a minute",
                                                        limits.MaxRoomCreationsPerMinutePerAddress)};
  }
  connection.Creations.Take(now);
  address.Creations.Take(now);
  return std::nullopt;
}

}  // namespace Net
