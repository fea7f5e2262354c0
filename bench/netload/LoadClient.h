#pragma once

#include <cstdint>
#include <deque>
#include <string>

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>

#include "proto/zentoro.pb.h"

namespace NetLoad {

/// One connection speaking the protocol directly, on the thread of its I/O
/// context: connects, upgrades, says hello and reads until the connection
/// ends; requests are written in order, one frame at a time. A scenario
/// derives from it and answers what arrives.
class LoadClient {
 public:
  LoadClient(boost::asio::io_context& io, boost::asio::ip::tcp::endpoint server);
  virtual ~LoadClient() = default;

  LoadClient(const LoadClient&) = delete;
  LoadClient& operator=(const LoadClient&) = delete;

  void Open();
  void Send(const zentoro::proto::ClientMessage& message);
  /// A WebSocket close once the queued requests have gone out.
  void Close();
  /// Closes the socket at once, ending every pending operation.
  void Abort();
  bool HasEnded() const { return ended; }

 protected:
  /// The server accepted the hello.
  virtual void OnWelcome() = 0;
  virtual void OnMessage(const zentoro::proto::ServerMessage& message) = 0;
  /// The connection is over; `clean` after a close handshake.
  virtual void OnEnded(bool clean) = 0;
  /// Whether the server has accepted the hello.
  bool IsWelcomed() const { return welcomed; }

 private:
  void OnConnect(boost::beast::error_code ec);
  void OnHandshake(boost::beast::error_code ec);
  void Read();
  void OnRead(boost::beast::error_code ec, std::size_t bytes);
  void Write();
  void OnWrite(boost::beast::error_code ec, std::size_t bytes);
  void CloseNow();
  void End(boost::beast::error_code ec);

  boost::asio::ip::tcp::endpoint server;
  boost::beast::websocket::stream<boost::beast::tcp_stream> ws;
  boost::beast::flat_buffer buffer;
  std::deque<std::string> queue;
  bool open = false;
  bool welcomed = false;
  bool closing = false;
  bool ended = false;
};

}  // namespace NetLoad
