#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "net/ErrorCode.h"
#include "net/Value.h"
#include "net/proto/Wire.h"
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

}  // namespace Net
