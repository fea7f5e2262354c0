#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>

#include "net/server/Http.h"

namespace Net {

class Hub;
class ServerThread;

/// Accepts connections and reads the first request of each: an upgrade
/// starts a session, the routes say which plain HTTP requests are answered.
/// Each I/O thread accepts on a socket of its own, all bound to the one
/// port, and the system spreads new connections over them: no thread hands
/// its connections to another, and none waits for one thread's turn to accept.
/// Its handlers run on the I/O threads, so it must outlive their running,
/// and go before their contexts do.
class Listener {
 public:
  /// `io` is where the listener checks, before binding, that the port is free.
  Listener(boost::asio::io_context& io, Hub& hub, std::vector<ServerThread*> threads, HttpRoutes routes = {});

  /// Binds and listens; the error, if any, says why not. A port another
  /// program listens on is refused even when that one shares its port.
  boost::system::error_code Open(const boost::asio::ip::tcp::endpoint& endpoint);
  std::uint16_t Port() const;
  void Accept();
  /// Stops accepting; called on the first thread, it closes the other
  /// threads' sockets on their own threads.
  void Stop();

  /// Raises this process's soft limit of open descriptors to the hard one,
  /// so that the server holds as many connections as it is allowed.
  static void RaiseDescriptorLimit();

 private:
  // One thread's listening socket, used on that thread only.
  struct Door {
    explicit Door(ServerThread& thread);

    ServerThread& thread;
    boost::asio::ip::tcp::acceptor acceptor;
    boost::asio::steady_timer pause;
  };

  void AcceptOn(Door& door);
  void OnAccept(Door& door, boost::system::error_code ec, boost::asio::ip::tcp::socket socket);
  // After a failed accept: the door waits before the next; the doors
  // together log at most once per interval.
  void Pause(Door& door, boost::system::error_code ec);

  boost::asio::io_context& io;
  Hub& hub;
  std::vector<std::unique_ptr<Door>> doors;
  HttpRoutes routes;
  std::atomic<std::uint64_t> unlogged = 0;
  // Steady-clock time of the last report; the lowest value for none.
  std::atomic<std::chrono::steady_clock::rep> lastLog = std::numeric_limits<std::chrono::steady_clock::rep>::min();
};

}  // namespace Net
