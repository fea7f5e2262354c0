#pragma once

#include <cstdint>
#include <memory>

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>

#include "net/server/Http.h"

namespace Net {

class Hub;

/// Accepts connections and reads the first request of each: an upgrade
/// starts a session, the routes say which plain HTTP requests are answered.
class Listener : public std::enable_shared_from_this<Listener> {
 public:
  Listener(boost::asio::io_context& io, Hub& hub, HttpRoutes routes = {});

  /// Binds and listens; the error, if any, says why not.
  boost::system::error_code Open(const boost::asio::ip::tcp::endpoint& endpoint);
  std::uint16_t Port() const;
  void Accept();
  void Stop();

 private:
  void OnAccept(boost::system::error_code ec, boost::asio::ip::tcp::socket socket);

  boost::asio::io_context& io;
  boost::asio::ip::tcp::acceptor acceptor;
  Hub& hub;
  HttpRoutes routes;
};

}  // namespace Net
