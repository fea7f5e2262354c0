#pragma once

#include <deque>
#include <memory>
#include <string>

#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>

#include "net/ErrorCode.h"
#include "net/server/Peer.h"
#include "proto/zentoro.pb.h"

namespace Net {

class Hub;

/// One client connection: reads requests and hands them to the hub, and
/// writes reports from a queue, one frame at a time. Every way the connection
/// can end leads to Fail, which tells the hub exactly once.
class Session : public std::enable_shared_from_this<Session> {
 public:
  Session(boost::asio::ip::tcp::socket socket, Hub& hub);

  /// Answers the client's upgrade request and starts the read loop.
  void Run(const boost::beast::http::request<boost::beast::http::empty_body>& upgrade);
  /// Queues a frame; the same frame may be queued on many sessions.
  void Send(std::shared_ptr<const std::string> frame);
  void Send(const zentoro::proto::ServerMessage& message);
  /// Sends a goodbye with the reason, then closes the connection. Requests
  /// that arrive meanwhile are ignored.
  void Close(ErrorCode code, const std::string& message);

  const std::string& Address() const { return address; }

  Peer Client;

 private:
  void OnAccept(boost::beast::error_code ec);
  void Read();
  void OnRead(boost::beast::error_code ec, std::size_t bytes);
  void Write();
  void OnWrite(boost::beast::error_code ec, std::size_t bytes);
  void Fail(boost::beast::error_code ec, const char* what);
  void LogEnding(boost::beast::error_code ec, const char* what);

  boost::beast::websocket::stream<boost::beast::tcp_stream> ws;
  boost::beast::flat_buffer buffer;
  std::deque<std::shared_ptr<const std::string>> queue;
  Hub& hub;
  std::string address;
  boost::beast::websocket::close_reason closeReason;
  bool entered = false;
  bool closing = false;
  bool ended = false;
};

}  // namespace Net
