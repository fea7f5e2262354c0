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
  explicit RawPeer(std::uint16_t port);

  void Send(const zentoro::proto::ClientMessage& message);
  void SendBytes(const std::string& bytes, bool binary = true);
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
