#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "net/ServiceDefaults.h"
#include "net/server/ClusterSettings.h"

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
  /// Events dropped for going over the rate, per second on average (bursts
  /// of up to this many); a client whose drops go faster is closed.
  std::uint32_t MaxDroppedEventsPerSecond = 30;

  /// What may wait to be sent to one client; a client that reads too slowly
  /// to stay under both is closed.
  std::uint32_t MaxQueuedFrames = 1024;
  std::uint32_t MaxQueuedBytes = 1024 * 1024;
  /// Once its first byte has arrived, a message (or a control frame) must be
  /// complete within this long, in at most this many frames.
  std::uint32_t MessageDeadlineMs = 10000;
  std::uint32_t MaxFramesPerMessage = 32;

  /// A room's player time-to-live is cut to this.
  std::uint32_t MaxPlayerTtlMs = 5 * 60 * 1000;
  /// A room whose players are all inactive is removed after this long at most.
  std::uint32_t MaxEmptyRoomMs = 5 * 60 * 1000;
  /// Rooms that one connection, or all connections from one IP address,
  /// created and that still exist.
  std::uint32_t MaxRoomsPerConnection = 8;
  std::uint32_t MaxRoomsPerAddress = 10000;
  /// Room creations per minute on average, in bursts of up to this many.
  std::uint32_t MaxRoomCreationsPerMinute = 60;
  std::uint32_t MaxRoomCreationsPerMinutePerAddress = 300000;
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
  /// How long a connection the server closes may take to receive its
  /// goodbye and answer the close; then it is cut.
  std::uint32_t CloseGraceMs = 1000;
  /// After a failed accept (most often at the descriptor limit) the listener
  /// waits this long before it accepts again, and logs the failures at most
  /// once per interval.
  std::uint32_t AcceptPauseMs = 100;
  std::uint32_t AcceptLogIntervalMs = 10000;
  /// Set: /metrics is served on a listener of its own at this port (0 picks a
  /// free one) and no longer on Port. Unset: Port serves it too.
  std::optional<std::uint16_t> MetricsPort;
  /// I/O threads; 0 runs one per processor. A server embedded beside other
  /// work runs one unless told otherwise.
  std::uint32_t Threads = 1;
  ServerLimits Limits;
  ClusterSettings Cluster;
};

}  // namespace Net
