#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "net/ServiceDefaults.h"

namespace Net {

/// What the server accepts from one client; a request beyond a limit is
/// refused with an error that names the limit.
struct ServerLimits {
  /// The largest frame the server reads; a larger one closes the connection.
  std::uint32_t MaxMessageBytes = 16 * 1024;
  /// Nicknames, room names, property names, application versions and regions.
  std::uint32_t MaxNameBytes = 64;
  /// Text values of properties.
  std::uint32_t MaxTextBytes = 1024;
  std::uint32_t MaxPlayerProperties = 16;
  std::uint32_t MaxRoomProperties = 32;
  /// Events one client may raise per second, on average; up to this many may
  /// also come at once.
  std::uint32_t MaxEventsPerSecond = 30;
};

struct ServerSettings {
  std::string BindAddress = DEFAULT_HOST;
  /// 0 lets the system pick a free port; Server::Start returns the one bound.
  std::uint16_t Port = DEFAULT_PORT;
  /// Clients must present this id; others are refused.
  std::string AppId = DEFAULT_APP_ID;
  /// A connection that sends nothing for this long is closed; it is pinged
  /// after half of it.
  std::uint32_t KeepAliveMs = DEFAULT_KEEP_ALIVE_MS;
  /// Set: /metrics is served on a listener of its own at this port (0 picks a
  /// free one) and no longer on Port. Unset: Port serves it too.
  std::optional<std::uint16_t> MetricsPort;
  ServerLimits Limits;
};

}  // namespace Net
