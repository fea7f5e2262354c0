#include "net/server/Server.h"

#include <future>
#include <thread>

#include <boost/asio/io_context.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <spdlog/spdlog.h>

#include "net/server/Hub.h"
#include "net/server/Listener.h"
#include "net/server/ServerThread.h"

namespace Net {

// Members in the order they must be built; the hub's timers and the listener
// go before the I/O context that they use.
class Server::Runtime {
 public:
  Runtime(const ServerSettings& settings, ServerCounters& counters)
      : grace(io),
        thread(io, settings.KeepAliveMs),
        hub(io, settings, counters),
        listener(std::make_shared<Listener>(io, hub, thread, HttpRoutes{true, !settings.MetricsPort})) {
    if (settings.MetricsPort) {
      metricsListener = std::make_shared<Listener>(io, hub, thread, HttpRoutes{false, true});
    }
  }

  // Runs `work` on the server's thread and waits for its result.
  template <typename Work>
  auto OnServerThread(Work work) {
    std::packaged_task<decltype(work())()> task(std::move(work));
    auto result = task.get_future();
    boost::asio::post(io, [&task] { task(); });
    return result.get();
  }

  // One thread runs it, which spares the scheduler some locking.
  boost::asio::io_context io{1};
  boost::asio::steady_timer grace;
  ServerThread thread;
  Hub hub;
  std::shared_ptr<Listener> listener;
  std::shared_ptr<Listener> metricsListener;
  std::thread runner;
};

Server::Server(ServerSettings settings) : settings(std::move(settings)) {}

Server::~Server() { Stop(); }

std::uint16_t Server::Start() {
  if (runtime) {
    return port;
  }
  boost::system::error_code ec;
  auto address = boost::asio::ip::make_address(settings.BindAddress, ec);
  if (ec) {
    spdlog::error("cannot listen: \"{}\" is not an IP address", settings.BindAddress);
    return 0;
  }
  Listener::RaiseDescriptorLimit();
  auto starting = std::make_unique<Runtime>(settings, counters);
  if (ec = starting->listener->Open({address, settings.Port}); ec) {
    spdlog::error("cannot listen on {}:{}: {}", settings.BindAddress, settings.Port, ec.message());
    return 0;
  }
  if (starting->metricsListener) {
    if (ec = starting->metricsListener->Open({address, *settings.MetricsPort}); ec) {
      spdlog::error("cannot serve metrics on {}:{}: {}", settings.BindAddress, *settings.MetricsPort, ec.message());
      return 0;
    }
  }
  runtime = std::move(starting);
  port = runtime->listener->Port();
  spdlog::info("listening on {}:{}", settings.BindAddress, port);
  runtime->listener->Accept();
  if (runtime->metricsListener) {
    metricsPort = runtime->metricsListener->Port();
    spdlog::info("serving /metrics and /healthz on {}:{}", settings.BindAddress, metricsPort);
    runtime->metricsListener->Accept();
  }
  runtime->thread.StartHeartbeat();
  runtime->runner = std::thread([io = &runtime->io] { io->run(); });
  return port;
}

void Server::Stop() {
  if (!runtime) {
    return;
  }
  Runtime& r = *runtime;
  boost::asio::post(r.io, [&r] {
    r.listener->Stop();
    if (r.metricsListener) {
      r.metricsListener->Stop();
    }
    r.grace.expires_after(std::chrono::milliseconds(SHUTDOWN_GRACE_MS));
    r.grace.async_wait([&r](boost::system::error_code ec) {
      if (!ec) {
        spdlog::warn("some clients did not answer the goodbye; their connections are dropped");
        r.io.stop();
      }
    });
    // Once every session is gone, connections that never sent a whole request
    // are not waited for.
    r.hub.Shutdown([&r] { r.io.stop(); });
  });
  r.runner.join();
  runtime.reset();
  port = 0;
  metricsPort = 0;
  spdlog::info("server stopped");
}

void Server::Drain() {
  if (runtime) {
    runtime->OnServerThread([&hub = runtime->hub] { hub.Drain(); });
  }
}

std::size_t Server::RunningMatches() {
  return runtime ? runtime->OnServerThread([&hub = runtime->hub] { return hub.Count().Matches; }) : 0;
}

}  // namespace Net
