#pragma once

#include <cstdint>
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
/// ends. After the upgrade it reads and writes the socket itself: it reads
/// all the socket holds and takes the frames apart (answering pings), and
/// builds the frames of its requests into one buffer that leaves in one
/// write, so that a request costs no allocation and the client stays cheap
/// beside the server it loads. A scenario derives from it and answers what
/// arrives.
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
  // Takes the whole messages out of the inbox; false once the connection has ended.
  bool TakeMessages();
  bool TakeFrames();
  void Queue(std::uint8_t opcode, const char* payload, std::size_t size);
  void Write();
  void ShutSending();
  void End(boost::beast::error_code ec);
  void Received(const char* data, std::size_t size);

  Transport transport;
  boost::asio::ip::tcp::endpoint server;
  // Used for the upgrade only; then its socket is read and written directly.
  boost::beast::websocket::stream<boost::beast::tcp_stream> ws;
  // What has arrived and not been taken.
  std::string inbox;
  // Frames queued, and those being written.
  std::string outbox;
  std::string sending;
  bool open = false;
  bool writing = false;
  bool welcomed = false;
  bool closing = false;
  // The server's close frame came: its end of the connection follows.
  bool closed = false;
  bool ended = false;
};

}  // namespace NetLoad
