#include "net/server/Listener.h"

#include <sys/resource.h>

#include <cerrno>
#include <cstring>

#include <boost/asio/ip/v6_only.hpp>
#include <spdlog/spdlog.h>

#include <boost/asio/post.hpp>

#include "net/server/Hub.h"
#include "net/server/ServerThread.h"

namespace Net {

Listener::Listener(boost::asio::io_context& io, Hub& hub, std::vector<ServerThread*> threads, HttpRoutes routes)
    : acceptor(io), pause(io), hub(hub), threads(std::move(threads)), routes(routes) {}

boost::system::error_code Listener::Open(const boost::asio::ip::tcp::endpoint& endpoint) {
  boost::system::error_code ec;
  acceptor.open(endpoint.protocol(), ec);
  if (!ec) {
    acceptor.set_option(boost::asio::socket_base::reuse_address(true), ec);
  }
  if (!ec && endpoint.address().is_v6() && endpoint.address().is_unspecified()) {
    // "::" means every interface: IPv4 clients too, whatever the system's
    // default for IPv6 sockets is.
    acceptor.set_option(boost::asio::ip::v6_only(false), ec);
  }
  if (!ec) {
    acceptor.bind(endpoint, ec);
  }
  if (!ec) {
    acceptor.listen(boost::asio::socket_base::max_listen_connections, ec);
  }
  return ec;
}

std::uint16_t Listener::Port() const {
  boost::system::error_code ec;
  return acceptor.local_endpoint(ec).port();
}

void Listener::Accept() {
  // The connection's socket belongs to the thread it goes to.
  acceptor.async_accept(threads[next]->Io(),
                        [self = shared_from_this()](boost::system::error_code ec, boost::asio::ip::tcp::socket s) {
                          self->OnAccept(ec, std::move(s));
                        });
}

void Listener::Stop() {
  boost::system::error_code ignored;
  acceptor.close(ignored);
  pause.cancel();
}

void Listener::RaiseDescriptorLimit() {
  rlimit limit{};
  if (getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur >= limit.rlim_max) {
    return;
  }
  rlim_t soft = limit.rlim_cur;
  limit.rlim_cur = limit.rlim_max;
  if (setrlimit(RLIMIT_NOFILE, &limit) == 0) {
    spdlog::info("open descriptor limit raised from {} to {}", soft, limit.rlim_max);
  } else {
    spdlog::warn("open descriptor limit stays at {}: {}", soft, std::strerror(errno));
  }
}

void Listener::OnAccept(boost::system::error_code ec, boost::asio::ip::tcp::socket socket) {
  if (ec == boost::asio::error::operation_aborted) {
    return;
  }
  if (ec) {
    return Pause(ec);
  }
  ServerThread* thread = threads[next];
  next = (next + 1) % threads.size();
  boost::asio::post(thread->Io(), [this, self = shared_from_this(), thread, socket = std::move(socket)]() mutable {
    std::make_shared<HttpRouter>(std::move(socket), hub, *thread, routes)->Run();
  });
  Accept();
}

void Listener::Pause(boost::system::error_code ec) {
  ServerCounters& counters = hub.Counters();
  ServerCounters::Add(counters.AcceptFailures);
  ServerCounters::Add(counters.AcceptPauses);
  ++unlogged;
  const ServerSettings& settings = hub.Settings();
  auto now = std::chrono::steady_clock::now();
  if (!lastLog || now - *lastLog >= std::chrono::milliseconds(settings.AcceptLogIntervalMs)) {
    spdlog::warn("accepting a connection failed ({}), {} time(s) since the last report; accepts pause for {} ms",
                 ec.message(), unlogged, settings.AcceptPauseMs);
    unlogged = 0;
    lastLog = now;
  }
  pause.expires_after(std::chrono::milliseconds(settings.AcceptPauseMs));
  pause.async_wait([self = shared_from_this()](boost::system::error_code waited) {
    if (!waited) {
      self->Accept();
    }
  });
}

}  // namespace Net
