#pragma once

#include <atomic>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <variant>
#include <vector>

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl/context.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>

#include "net/client/ServiceClient.h"
#include "proto/zentoro.pb.h"

namespace Net {

/// One connection to the server with its own I/O thread: connects (over TLS
/// when the settings ask for it), says hello, writes queued requests,
/// answers pings and collects what arrives until the owner takes it. The
/// last item it collects is always an Ended.
class Connection {
 public:
  struct Ended {
    DisconnectCause Cause;
    std::string Message;
  };
  using Incoming = std::variant<zentoro::proto::ServerMessage, Ended>;

  /// `arrived`, when set, is called on the I/O thread after each item it
  /// collects.
  Connection(const ConnectionSettings& settings, std::function<void()> arrived);
  /// Stops the I/O thread at once, wherever it is.
  ~Connection();

  /// Thread-safe. Requests made before the connection is up wait for it.
  void Send(const zentoro::proto::ClientMessage& message);
  /// Thread-safe. Closes after the requests already queued have gone out.
  void Close();
  /// Thread-safe. Everything that arrived since the last call, oldest first.
  std::vector<Incoming> Take();
  /// The I/O thread has nothing left to do.
  bool IsFinished() const { return finished; }

 private:
  void OnResolve(boost::beast::error_code ec, boost::asio::ip::tcp::resolver::results_type results);
  /// Connects to one endpoint, as to an address given as numbers.
  void ConnectTo(const boost::asio::ip::tcp::endpoint& endpoint);
  void OnConnect(boost::beast::error_code ec, boost::asio::ip::tcp::endpoint endpoint);
  void OnTlsHandshake(boost::beast::error_code ec);
  void Handshake();
  void OnHandshake(boost::beast::error_code ec);
  void Read();
  void OnRead(boost::beast::error_code ec, std::size_t bytes);
  void Write();
  void OnWrite(boost::beast::error_code ec, std::size_t bytes);
  void CloseNow();
  void Fail(boost::beast::error_code ec);
  void Finish(DisconnectCause cause, std::string message);
  void Collect(Incoming incoming);
  /// Calls `work` with the WebSocket stream, plain or over TLS.
  template <typename Work>
  void WithStream(Work work) {
    std::visit(work, ws);
  }

  using PlainStream = boost::beast::websocket::stream<boost::beast::tcp_stream>;
  using TlsStream = boost::beast::websocket::stream<boost::beast::ssl_stream<boost::beast::tcp_stream>>;

  ConnectionSettings settings;
  std::function<void()> arrived;
  boost::asio::io_context io;
  boost::asio::ip::tcp::resolver resolver;
  // Made for a secure connection only: a TLS context costs more than the rest of a connection.
  std::optional<boost::asio::ssl::context> tls;
  std::variant<PlainStream, TlsStream> ws;
  boost::beast::flat_buffer buffer;
  // Touched on the I/O thread only.
  std::deque<std::string> queue;
  bool open = false;
  bool closing = false;
  bool ended = false;
  std::optional<Ended> goodbye;
  // Shared with the owner's thread.
  std::mutex mutex;
  std::vector<Incoming> inbox;
  std::atomic<bool> finished = false;
  std::thread thread;
};

}  // namespace Net
