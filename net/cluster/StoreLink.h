#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <vector>

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>

#include "net/cluster/StoreAddress.h"
#include "net/cluster/StoreReply.h"

struct redisAsyncContext;

namespace Net::Cluster {

class StoreSocket;

enum class LinkState {
  /// Before the first connection was made or failed.
  Connecting,
  Connected,
  /// The store could not be reached or the connection broke; the link is
  /// trying again, waiting longer after each failure.
  Unreachable,
};

const char* StateName(LinkState state);

struct LinkSettings {
  /// How long a connection may take, the first answer included.
  std::chrono::milliseconds ConnectTimeout{1000};
  /// A command unanswered for this long takes the connection for broken.
  std::chrono::milliseconds CommandTimeout{1000};
  /// The wait before the first new try after a failure, doubled after
  /// each failure up to the longest.
  std::chrono::milliseconds FirstRetry{100};
  std::chrono::milliseconds LongestRetry{5000};
};

/// Round trips of the last commands, from sending to the answer.
struct RoundTrips {
  std::chrono::microseconds Last{0};
  std::chrono::microseconds Median{0};
  std::chrono::microseconds Longest{0};
  /// Commands answered since the link was made; the figures above cover
  /// the last ones only.
  std::uint64_t Answered = 0;
};

/// One connection to the shared store, driven by the caller's io_context:
/// the socket is watched with the context's own waits, so a link never
/// blocks the thread that runs it, and commands are queued on the socket
/// and answered through their handlers. One link serves one thread; every
/// call, and every handler, runs on the thread that runs the io_context.
/// `State`, `LastError` and `Latency` may be read from any thread.
///
/// A handler never runs inside the call that sent its command. While the
/// link is not connected, a command fails at once (its handler gets
/// `LinkDown` at the context's next turn); a broken connection answers
/// every command in flight with `LinkDown`, then the link connects again
/// by itself. A command unanswered for `CommandTimeout` breaks the link,
/// so blocking commands (a blocking pop) do not belong on one. Destroying
/// the link drops the handlers of commands still in flight without calling
/// them; it must not be destroyed inside one of its own handlers.
class StoreLink {
 public:
  using ReplyHandler = std::function<void(StoreReply)>;
  using StateHandler = std::function<void(LinkState)>;

  StoreLink(boost::asio::io_context& io, StoreAddress address, LinkSettings settings = {});
  ~StoreLink();
  StoreLink(const StoreLink&) = delete;
  StoreLink& operator=(const StoreLink&) = delete;

  /// Makes the first connection; later calls do nothing.
  void Start();
  /// Sends one command; each argument travels as it is, binary-safe.
  void Send(std::vector<std::string> args, ReplyHandler done);

  LinkState State() const { return state.load(); }
  /// Why the link is down, or why it was down last.
  std::string LastError() const;
  RoundTrips Latency() const;
  const StoreAddress& Address() const { return address; }

  /// Calls `handler` on every change of state; the number returned stops it.
  int WhenStateChanges(StateHandler handler);
  void StopWatching(int id);

 private:
  struct Pending;

  // One try: resolve the host, then connect.
  void Open();
  void Connect(const std::string& ip);
  void OnConnected();
  void OnReady();
  // The connection failed or broke. `release` frees the context, which the
  // hiredis calls that report a failure do themselves.
  void Fail(const std::string& why, bool release);
  void Retry();
  void Watch();
  void SetState(LinkState next);
  void Record(std::chrono::steady_clock::duration roundTrip);
  void SendOn(std::vector<std::string> args, ReplyHandler done);
  void FailSoon(ReplyHandler done, std::string why);

  static void OnConnect(const redisAsyncContext* context, int status);
  static void OnDisconnect(const redisAsyncContext* context, int status);
  static void OnReply(redisAsyncContext* context, void* reply, void* data);

  boost::asio::io_context& io;
  StoreAddress address;
  LinkSettings settings;
  boost::asio::ip::tcp::resolver resolver;
  boost::asio::steady_timer retryTimer;
  boost::asio::steady_timer connectTimer;
  boost::asio::steady_timer watchdog;
  redisAsyncContext* context = nullptr;
  std::shared_ptr<StoreSocket> socket;
  // When each command in flight was sent, oldest first: the store answers
  // in order, so the oldest one tells whether the connection is stuck.
  std::deque<std::chrono::steady_clock::time_point> inFlight;
  // The host's addresses, tried in turn until one answers.
  std::vector<std::string> addresses;
  std::size_t tried = 0;
  // Whether this connection has answered its first command.
  bool ready = false;
  std::chrono::milliseconds retryDelay;
  std::minstd_rand jitter;
  bool started = false;
  bool closing = false;
  std::shared_ptr<bool> alive = std::make_shared<bool>(true);

  std::atomic<LinkState> state{LinkState::Connecting};
  std::vector<std::pair<int, StateHandler>> stateHandlers;
  int nextHandler = 1;

  mutable std::mutex figures;
  std::string lastError;
  std::vector<std::chrono::microseconds> recent;
  std::size_t recentNext = 0;
  std::uint64_t answered = 0;
};

}  // namespace Net::Cluster
