#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include "net/ErrorCode.h"
#include "net/Value.h"
#include "net/proto/Wire.h"
#include "net/server/Peer.h"
#include "net/server/ServerSettings.h"

// Checks of client requests against the server's limits, made before
// anything is stored, so a refused request changes nothing.
namespace Net {

struct Failure {
  ErrorCode Code;
  std::string Message;
};

/// Text from a client quoted in a log line or an error, cut to a sane length
/// on a character boundary.
std::string Quote(const std::string& text);

std::optional<Failure> CheckName(std::string_view what, const std::string& name, const ServerLimits& limits);

/// `changes` merged into `current` must stay within `maxCount` properties.
std::optional<Failure> CheckProperties(std::string_view owner, const Wire::PropertyList& changes,
                                       const PropertyMap& current, std::uint32_t maxCount,
                                       const ServerLimits& limits);

std::optional<Failure> CheckRoomOptions(const std::string& name, const zentoro::proto::RoomOptions& options,
                                        const ServerLimits& limits);

/// Only the master may change open, visible and the time-to-live; anyone may
/// change the properties, within the limits.
std::optional<Failure> CheckRoomUpdate(const zentoro::proto::UpdateRoom& update, bool fromMaster,
                                       const PropertyMap& current, const ServerLimits& limits);

/// An event needs a code of the app's (the wire carries up to 64 bits, so a
/// wide code is seen whole) and a payload.
std::optional<Failure> CheckEvent(const zentoro::proto::SendEvent& event);

/// Whether a connection, and its address, may create one more room at
/// `now`; if so, the creation is counted against both paces.
std::optional<Failure> CheckRoomCreation(RoomTally& connection, RoomTally& address, const ServerLimits& limits,
                                         RateLimiter::Clock::time_point now);

}  // namespace Net
