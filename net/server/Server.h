#pragma once

#include <cstdint>
#include <memory>

#include "net/server/Counters.h"
#include "net/server/ServerSettings.h"

namespace Net {

/// The multiplayer server, running on I/O threads of its own
/// (ServerSettings::Threads). A program runs it alone (zentoro-server) or
/// embeds it beside its own work.
class Server {
 public:
  explicit Server(ServerSettings settings);
  /// Stops the server if it still runs.
  ~Server();

  Server(const Server&) = delete;
  Server& operator=(const Server&) = delete;

  /// Binds the listening socket and starts serving on a background thread.
  /// Returns the bound port (useful with port 0), or 0 if the address cannot
  /// be bound; the reason is logged. Calling it while running returns the port.
  std::uint16_t Start();
  /// Tells every client that the server is going away, closes the
  /// connections (waiting at most SHUTDOWN_GRACE_MS for the peers to answer)
  /// and joins the thread. Safe to call when not running.
  void Stop();
  /// Starts no new match from now on: rooms are neither created nor joined,
  /// new connections get a goodbye and /healthz answers "draining". Running
  /// matches go on until Stop. Safe to call when not running.
  void Drain();
  /// Rooms with two or more active players; 0 when not running.
  std::size_t RunningMatches();
  /// The port of the metrics-only listener, or 0 if there is none.
  std::uint16_t MetricsPort() const { return metricsPort; }

  /// What the server refused or cut off since it was made; kept across
  /// restarts of the same Server.
  const ServerCounters& Counters() const { return counters; }

  static constexpr int SHUTDOWN_GRACE_MS = 1000;

 private:
  class Runtime;

  ServerSettings settings;
  ServerCounters counters;
  std::unique_ptr<Runtime> runtime;
  std::uint16_t port = 0;
  std::uint16_t metricsPort = 0;
};

}  // namespace Net
