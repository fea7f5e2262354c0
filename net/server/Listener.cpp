/*
 * Accepts connections on one listening socket per I/O thread and hands each to an HttpRouter on
 * that same thread. Open has to bind the sockets before Accept posts the first accept to each
 * thread; after that, each accepted connection starts the wait for the next. A failed accept goes
 * through a timer instead, so that a lasting failure does not spin the thread. The doors share
 * only the logging atomics and the hub's counters.
 */
#include "net/server/Listener.h"

#include <sys/resource.h>
#include <sys/socket.h>

#include <cerrno>
#include <cstring>

#include <boost/asio/detail/socket_option.hpp>
#include <boost/asio/ip/v6_only.hpp>
#include <boost/asio/post.hpp>
#include <spdlog/spdlog.h>

#include "net/server/Hub.h"
#include "net/server/ServerThread.h"

namespace Net {

namespace {

using ReusePort = boost::asio::detail::socket_option::boolean<SOL_SOCKET, SO_REUSEPORT>;
using Clock = std::chrono::steady_clock;

// Each step runs only while ec is clear, so the caller gets the first failure. The options come
// before bind because the system consults them when it decides whether the address can be taken.
boost::system::error_code Bind(boost::asio::ip::tcp::acceptor& acceptor, const boost::asio::ip::tcp::endpoint& endpoint,
                               bool shared) {
  boost::system::error_code ec;
  acceptor.open(endpoint.protocol(), ec);
  if (!ec) {
    acceptor.set_option(boost::asio::socket_base::reuse_address(true), ec);
  }
  if (!ec && shared) {
    acceptor.set_option(ReusePort(true), ec);
  }
  if (!ec && endpoint.address().is_v6() && endpoint.address().is_unspecified()) {
    // "::" means every interface: IPv4 clients too, whatever the system's
    // default for IPv6 sockets is.
    acceptor.set_option(boost::asio::ip::v6_only(false), ec);
  }
  if (!ec) {
    acceptor.bind(endpoint, ec);
  }
  return ec;
}

}  // namespace

Listener::Door::Door(ServerThread& thread) : thread(thread), acceptor(thread.Io()), pause(thread.Io()) {}

Listener::Listener(boost::asio::io_context& io, Hub& hub, std::vector<ServerThread*> threads, HttpRoutes routes)
    : io(io), hub(hub), routes(routes) {
  for (ServerThread* thread : threads) {
    // Handlers keep references to their door, so each is allocated on its own and stays put when
    // the vector grows.
    doors.push_back(std::make_unique<Door>(*thread));
  }
}

boost::system::error_code Listener::Open(const boost::asio::ip::tcp::endpoint& endpoint) {
  bool shared = doors.size() > 1;
  boost::system::error_code ec;
  if (shared && endpoint.port() != 0) {
    // Sockets that share a port would share it with another server of the
    // same user as well; one that does not share must bind alone first.
    boost::asio::ip::tcp::acceptor probe(io);
    // The probe closes at the end of this block, which frees the port again before the doors bind
    // it.
    ec = Bind(probe, endpoint, false);
    if (ec) {
      return ec;
    }
  }
  // A copy, since port 0 gets replaced: if the first door is given 40000, the others bind 40000
  // too.
  auto at = endpoint;
  for (auto& door : doors) {
    ec = Bind(door->acceptor, at, shared);
    if (!ec) {
      door->acceptor.listen(boost::asio::socket_base::max_listen_connections, ec);
    }
    if (ec) {
      return ec;
    }
    // The first took a port if none was asked for; the others share it.
    at.port(door->acceptor.local_endpoint(ec).port());
  }
  return ec;
}

std::uint16_t Listener::Port() const {
  boost::system::error_code ec;
  // One port serves all doors, so the first answers for them; at least one door must exist. If the
  // socket is not open, the result is 0.
  return doors.front()->acceptor.local_endpoint(ec).port();
}

void Listener::Accept() {
  for (auto& door : doors) {
    boost::asio::post(door->thread.Io(), [this, door = door.get()] { AcceptOn(*door); });
  }
}

void Listener::AcceptOn(Door& door) {
  door.acceptor.async_accept([this, &door](boost::system::error_code ec, boost::asio::ip::tcp::socket socket) {
    OnAccept(door, ec, std::move(socket));
  });
}

void Listener::Stop() {
  for (auto& door : doors) {
    // Closing ends a waiting accept with operation_aborted, and cancelling ends a pause with an
    // error; neither handler then accepts again.
    boost::asio::post(door->thread.Io(), [door = door.get()] {
      boost::system::error_code ignored;
      door->acceptor.close(ignored);
      door->pause.cancel();
    });
  }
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

void Listener::OnAccept(Door& door, boost::system::error_code ec, boost::asio::ip::tcp::socket socket) {
  // An accept may have succeeded just before Stop closed the door, with its handler still queued;
  // the open check drops that connection.
  if (ec == boost::asio::error::operation_aborted || !door.acceptor.is_open()) {
    return;
  }
  if (ec) {
    return Pause(door, ec);
  }
  // Nothing here holds on to the router: after Run it lives only through references it has handed
  // out itself.
  std::make_shared<HttpRouter>(std::move(socket), hub, door.thread, routes)->Run();
  AcceptOn(door);
}

void Listener::Pause(Door& door, boost::system::error_code ec) {
  ServerCounters& counters = hub.Counters();
  ServerCounters::Add(counters.AcceptFailures);
  ServerCounters::Add(counters.AcceptPauses);
  ++unlogged;
  const ServerSettings& settings = hub.Settings();
  auto now = Clock::now().time_since_epoch().count();
  auto interval = std::chrono::duration_cast<Clock::duration>(std::chrono::milliseconds(settings.AcceptLogIntervalMs));
  // Doors that read the same last time race to replace it, and only the winner logs. A loser's
  // failure stays in the count for the next report. With an interval of 1000 ms, failures at 0,
  // 300, 700 and 1200 ms give two reports, of 1 and of 3. The lowest value is tested first because
  // subtracting it would overflow.
  auto last = lastLog.load();
  // Whichever door finds the interval over first reports for all of them.
  if ((last == std::numeric_limits<Clock::rep>::min() || now - last >= interval.count()) &&
      lastLog.compare_exchange_strong(last, now)) {
    spdlog::warn("accepting a connection failed ({}), {} time(s) since the last report; accepts pause for {} ms",
                 ec.message(), unlogged.exchange(0), settings.AcceptPauseMs);
  }
  door.pause.expires_after(std::chrono::milliseconds(settings.AcceptPauseMs));
  door.pause.async_wait([this, &door](boost::system::error_code waited) {
    if (!waited) {
      AcceptOn(door);
    }
  });
}

}  // namespace Net
