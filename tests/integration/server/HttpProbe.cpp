/*
 * Makes one HTTP/1.1 exchange on a fresh loopback connection and picks single values out of a
 * metrics text. HttpRequest chains connect, write and read as callbacks on an io_context of its
 * own and blocks the caller until the chain ends; Sample searches such a body line by line.
 */
#include "HttpProbe.h"

#include <sstream>

#include <boost/asio/connect.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

namespace ServerTest {

namespace beast = boost::beast;
namespace http = beast::http;

HttpAnswer HttpRequest(std::uint16_t port, const std::string& target, http::verb method) {
  boost::asio::io_context io;
  beast::tcp_stream stream(io);
  HttpAnswer answer;
  http::request<http::string_body> request{method, target, 11};
  request.set(http::field::host, "127.0.0.1");
  request.prepare_payload();
  http::response<http::string_body> response;
  beast::flat_buffer buffer;
  beast::error_code failed;
  // Set once, the ten seconds cover connect, write and read together. The limit acts on
  // asynchronous operations only, so the blocking calls would not be bound by it.
  stream.expires_after(std::chrono::seconds(10));
  stream.async_connect({boost::asio::ip::make_address("127.0.0.1"), port}, [&](beast::error_code ec) {
    if (ec) {
      failed = ec;
      return;
    }
    http::async_write(stream, request, [&](beast::error_code ec, std::size_t) {
      if (ec) {
        failed = ec;
        return;
      }
      http::async_read(stream, buffer, response, [&](beast::error_code ec, std::size_t) { failed = ec; });
    });
  });
  // Returns when no handler is left, so the locals captured by reference outlive their use.
  io.run();
  if (!failed) {
    answer.Status = static_cast<int>(response.result_int());
    answer.ContentType = std::string(response[http::field::content_type]);
    answer.Body = response.body();
  }
  return answer;
}

double Sample(const std::string& metrics, const std::string& series) {
  std::istringstream lines(metrics);
  std::string line;
  while (std::getline(lines, line)) {
    // The space must follow the name at once, so "zentoro_connections" does not match the line of
    // "zentoro_connections_accepted_total".
    if (line.size() > series.size() && line.compare(0, series.size(), series) == 0 && line[series.size()] == ' ') {
      return std::stod(line.substr(series.size() + 1));
    }
  }
  return -1;
}

}  // namespace ServerTest
