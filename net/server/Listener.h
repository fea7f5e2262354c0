#pragma once

#include <cstdint>
#include <chrono>
#include <memory>
#include <optional>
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
/// The connections go to the I/O threads in turn.
class Listener : public std::enable_shared_from_this<Listener> {
 public:
  Listener(boost::asio::io_context& io, Hub& hub, std::vector<ServerThread*> threads, HttpRoutes routes = {});

  /// Binds and listens; the error, if any, says why not.
  boost::system::error_code Open(const boost::asio::ip::tcp::endpoint& endpoint);
  std::uint16_t Port() const;
  void Accept();
  void Stop();

  /// Raises this process's soft limit of open descriptors to the hard one,
  /// so that the server holds as many connections as it is allowed.
  static void RaiseDescriptorLimit();

 private:
  void OnAccept(boost::system::error_code ec, boost::asio::ip::tcp::socket socket);
  // After a failed accept: waits before the next, logging at most once per interval.
  void Pause(boost::system::error_code ec);

  boost::asio::ip::tcp::acceptor acceptor;
  boost::asio::steady_timer pause;
  std::uint64_t unlogged = 0;
  std::optional<std::chrono::steady_clock::time_point> lastLog;
  Hub& hub;
  std::vector<ServerThread*> threads;
  // The thread the next connection goes to.
  std::size_t next = 0;
  HttpRoutes routes;
};

}  // namespace Net
