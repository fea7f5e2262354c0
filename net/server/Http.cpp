/*
 * Serves the first HTTP request on a connection and decides what becomes of it. Run starts the
 * read and OnRead either gives the socket and the parsed request to a new Session or picks a
 * reply, which Answer writes before ending the sending side. There is no second read, so a
 * connection carries one plain request at most. The pending read or write holds a shared pointer
 * to the router, which keeps its buffers alive until the handler has run.
 */
#include "net/server/Http.h"

#include <spdlog/spdlog.h>

#include "net/server/Checks.h"
#include "net/server/Hub.h"
#include "net/server/Metrics.h"
#include "net/server/ServerThread.h"
#include "net/server/Session.h"

namespace Net {

namespace beast = boost::beast;
namespace http = beast::http;

namespace {

// A request's head larger than this is refused; health checks and scrapers send a few hundred bytes.
constexpr std::uint32_t MAX_REQUEST_HEAD_BYTES = 8 * 1024;

// Drops the query, so "/healthz?full=1" is matched as "/healthz"; without a '?' the whole target
// is kept.
std::string_view PathOf(beast::string_view target) {
  std::string_view path(target.data(), target.size());
  return path.substr(0, path.find('?'));
}

}  // namespace

HttpRouter::HttpRouter(boost::asio::ip::tcp::socket socket, Hub& hub, ServerThread& thread, HttpRoutes routes)
    : stream(std::move(socket)), parser(std::in_place), hub(hub), thread(thread), routes(routes) {
  parser->header_limit(MAX_REQUEST_HEAD_BYTES);
}

void HttpRouter::Run() {
  // A client that connects and never sends a whole request is let go after the keep-alive time.
  stream.expires_after(std::chrono::milliseconds(hub.Settings().KeepAliveMs));
  http::async_read(stream, buffer, *parser, [self = shared_from_this()](beast::error_code ec, std::size_t) {
    self->OnRead(ec);
  });
}

void HttpRouter::OnRead(beast::error_code ec) {
  if (ec) {
    Metrics::Add(thread.Stats.HandshakeFailures);
    spdlog::debug("a connection ended before its first request was complete: {}", ec.message());
    return;
  }
  const auto& request = parser->get();
  if (routes.Upgrades && beast::websocket::is_upgrade(request)) {
    // The deadline set in Run was meant for the first request and must not follow the connection
    // into its session.
    stream.expires_never();
    std::make_shared<Session>(stream.release_socket(), hub, thread)->Run(parser->release());
    return;
  }
  std::string_view path = PathOf(request.target());
  bool health = path == "/healthz";
  bool metrics = routes.Metrics && path == "/metrics";
  Metrics& stats = thread.Stats;
  Metrics::Add(health ? stats.HealthRequests : metrics ? stats.MetricsRequests : stats.OtherHttpRequests);
  spdlog::debug("HTTP {} {}", std::string(request.method_string()), Quote(std::string(path)));
  // The path is judged before the method: a POST to an unknown path gets 404, a POST to /healthz
  // gets 405 with the Allow header.
  if (!health && !metrics) {
    return Answer(http::status::not_found, "text/plain; charset=utf-8",
                  routes.Metrics ? "not found: this port answers GET /healthz and GET /metrics\n"
                                 : "not found: this port answers GET /healthz\n");
  }
  if (request.method() != http::verb::get) {
    response.set(http::field::allow, "GET");
    return Answer(http::status::method_not_allowed, "text/plain; charset=utf-8", "only GET is answered here\n");
  }
  Census census = hub.Count();
  if (health) {
    Answer(census.Draining ? http::status::service_unavailable : http::status::ok, "application/json",
           RenderHealth(census));
  } else {
    // The threads' own statistics are added up anew for this reply.
    Metrics total;
    hub.SumStats(total);
    Answer(http::status::ok, "text/plain; version=0.0.4; charset=utf-8", RenderMetrics(total, hub.Counters(), census));
  }
}

// The reply is built in a member because the write goes on after this method returns. The payload
// is prepared last, since the content length is taken from the finished body.
void HttpRouter::Answer(http::status status, const char* contentType, std::string body) {
  response.result(status);
  response.version(parser->get().version());
  response.set(http::field::server, "zentoro-server");
  response.set(http::field::content_type, contentType);
  response.set(http::field::cache_control, "no-store");
  response.keep_alive(false);
  response.body() = std::move(body);
  response.prepare_payload();
  http::async_write(stream, response, [self = shared_from_this()](beast::error_code, std::size_t) {
    beast::error_code ignored;
    self->stream.socket().shutdown(boost::asio::ip::tcp::socket::shutdown_send, ignored);
  });
}

}  // namespace Net
