#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include <boost/asio/io_context.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>

#include "proto/zentoro.pb.h"

namespace NetTest {

/// A scripted peer that speaks the protocol frame by frame, for what the
/// client library never sends: broken frames, requests out of order, or
/// silence.
class RawPeer {
 public:
  /// A receive buffer of `receiveBuffer` bytes (0: the system's) makes a
  /// peer that does not read fill up sooner.
  explicit RawPeer(std::uint16_t port, int receiveBuffer = 0);

  void Send(const zentoro::proto::ClientMessage& message);
  void SendBytes(const std::string& bytes, bool binary = true);
  /// Bytes straight onto the TCP connection, below the WebSocket layer: for
  /// frames the WebSocket layer would never write. False once the server
  /// has cut the connection.
  bool SendRaw(const std::string& bytes);
  /// One client frame (masked, as a client's must be) with this opcode.
  static std::string Frame(int opcode, bool fin, const std::string& payload);
  /// The next message; nothing once the server has closed the connection
  /// (CloseCode then tells how) or if none came in time.
  std::optional<zentoro::proto::ServerMessage> Receive();
  /// Skips messages until one with this report arrives.
  std::optional<zentoro::proto::ServerMessage> ReceiveUntil(zentoro::proto::ServerMessage::ReportCase report);
  /// Hello in the default world of the tests, answered by a welcome.
  void Hello(const std::string& appId = "zentoro");
  int CloseCode() const { return closeCode; }

 private:
  boost::asio::io_context io;
  boost::beast::websocket::stream<boost::beast::tcp_stream> ws;
  boost::beast::flat_buffer buffer;
  int closeCode = 0;
};

}  // namespace NetTest
