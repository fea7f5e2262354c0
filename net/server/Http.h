#pragma once

#include <memory>
#include <optional>

#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

namespace Net {

class Hub;
class ServerThread;

/// What a listening port answers besides WebSocket upgrades.
struct HttpRoutes {
  /// Upgrades become sessions; off on a metrics-only port.
  bool Upgrades = true;
  /// GET /metrics is answered; off on the game port when metrics have a port of their own.
  bool Metrics = true;
};

/// Reads the first request of a new connection. A WebSocket upgrade goes on
/// to a Session; GET /healthz and GET /metrics are answered and the
/// connection closed; anything else gets 404 or 405.
class HttpRouter : public std::enable_shared_from_this<HttpRouter> {
 public:
  HttpRouter(boost::asio::ip::tcp::socket socket, Hub& hub, ServerThread& thread, HttpRoutes routes);

  void Run();

 private:
  void OnRead(boost::beast::error_code ec);
  void Answer(boost::beast::http::status status, const char* contentType, std::string body);

  boost::beast::tcp_stream stream;
  boost::beast::flat_buffer buffer;
  std::optional<boost::beast::http::request_parser<boost::beast::http::empty_body>> parser;
  boost::beast::http::response<boost::beast::http::string_body> response;
  Hub& hub;
  ServerThread& thread;
  HttpRoutes routes;
};

}  // namespace Net
