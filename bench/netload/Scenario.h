#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <boost/asio/ip/tcp.hpp>

#include "LoadClient.h"

namespace NetLoad {

/// What one run of the load generator does, from its flags.
struct Scenario {
  std::string ServerProgram;
  /// Given to every server started; the limits the load needs.
  std::vector<std::string> ServerFlags;
  /// What the server speaks: ours and the Beast relay WebSocket, the raw relay framed TCP.
  Transport ServerTransport = Transport::WebSocket;
  /// Processors the server runs on (a taskset list such as "2" or "2-5"); empty for any.
  std::string ServerCpus;
  int ClientThreads = 3;
  /// Connections opened and left idle.
  int Connections = 10'000;
  /// Clients that pair up through random join or create.
  int PairingClients = 10'000;
  /// Pairs, each in its own room, exchanging events.
  int Pairs = 1'000;
  /// Relayed events per second offered by all pairs, one paced run each.
  std::vector<double> Rates = {100'000};
  /// Length of each relay run's measurement, after its warm-up.
  double Seconds = 5;
  double WarmupSeconds = 1;
  /// Events a sender may have on the way to its partner at once.
  int Window = 8;
  /// The player time-to-live of the relay's rooms; above 0 they keep an
  /// event log, as the app's match rooms do.
  std::uint32_t PlayerTtlMs = 0;
  /// Clients in their setup (connect, upgrade, hello, finding a room) at once.
  int Concurrency = 256;
};

boost::asio::ip::tcp::endpoint Loopback(std::uint16_t port);

/// Checks `done` every few milliseconds until it holds or `limit` has
/// passed; whether it holds.
bool WaitUntil(const std::function<bool()>& done, std::chrono::duration<double> limit);

/// The steady clock's time since the program started, in microseconds, as the
/// clients stamp it into their events.
std::int64_t MicrosSinceStart(std::chrono::steady_clock::time_point time);

/// Processor time of the server and of this process at one moment.
struct CpuSample {
  std::chrono::steady_clock::time_point Time;
  double ServerSeconds = 0;
  double ClientSeconds = 0;
};

/// Busy share of the wall time between two samples: the server's one thread,
/// and the client threads on average.
struct Busy {
  double Server = 0;
  double Clients = 0;
};

class ServerProcess;
CpuSample Sample(const ServerProcess& server);
Busy Between(const CpuSample& from, const CpuSample& to, int clientThreads);

}  // namespace NetLoad
