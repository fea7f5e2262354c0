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

/// How messages travel: WebSocket frames (the server's protocol), or plain
/// TCP with a 4-byte little-endian length before each message (the raw
/// reference relay's).
enum class Transport { WebSocket, Framed };

/// One connection speaking the protocol directly, on the thread of its I/O
/// context: connects, upgrades, says hello and reads until the connection
/// ends; requests are written in order, all that is queued in one write. A
/// scenario derives from it and answers what arrives.
class LoadClient {
 public:
  LoadClient(boost::asio::io_context& io, boost::asio::ip::tcp::endpoint server,
             Transport transport = Transport::WebSocket);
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
  void CloseNow();
  void End(boost::beast::error_code ec);
  void Received(const char* data, std::size_t size);
  void ReadFramed();

  Transport transport;
  boost::asio::ip::tcp::endpoint server;
  boost::beast::websocket::stream<boost::beast::tcp_stream> ws;
  boost::beast::flat_buffer buffer;
  std::deque<std::string> queue;
  // Framed: what has arrived and not been taken. Both: the requests being written.
  std::string inbox;
  std::size_t writing = 0;
  bool open = false;
  bool welcomed = false;
  bool closing = false;
  bool ended = false;
};

}  // namespace NetLoad
