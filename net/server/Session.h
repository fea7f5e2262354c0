#pragma once

#include <deque>
#include <memory>
#include <string>

#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>

#include "net/ErrorCode.h"
#include "net/server/MeteredStream.h"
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
  /// Queues a frame; the same frame may be queued on many sessions. A client
  /// whose queue would go over the limits is closed instead.
  void Send(std::shared_ptr<const std::string> frame);
  void Send(const zentoro::proto::ServerMessage& message);
  /// Sends a goodbye with the reason, then closes the connection. Requests
  /// that arrive meanwhile are ignored.
  void Close(ErrorCode code, const std::string& message);

  const std::string& Address() const { return address; }
  /// The client's IP address alone.
  const std::string& Host() const { return host; }

  Peer Client;

 private:
  void OnAccept(boost::beast::error_code ec);
  void Read();
  void OnRead(boost::beast::error_code ec, std::size_t bytes);
  void Write();
  void OnWrite(boost::beast::error_code ec, std::size_t bytes);
  void Fail(boost::beast::error_code ec, const char* what);
  void Overflow();
  // After each read from the socket: a message over its frames or its time.
  void OnObserved();
  void LogEnding(boost::beast::error_code ec, const char* what);

  boost::beast::websocket::stream<MeteredStream<boost::beast::tcp_stream>> ws;
  boost::beast::flat_buffer buffer;
  std::deque<std::shared_ptr<const std::string>> queue;
  Hub& hub;
  std::string address;
  std::string host;
  std::size_t queuedBytes = 0;
  boost::asio::steady_timer messageDeadline;
  boost::asio::steady_timer closeDeadline;
  // The message the deadline runs for, as counted by the meter; 0 for none.
  std::uint64_t timedMessage = 0;
  bool overflowed = false;
  boost::beast::websocket::close_reason closeReason;
  bool entered = false;
  bool closing = false;
  bool ended = false;
};

}  // namespace Net
