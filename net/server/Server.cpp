#include "net/server/Server.h"

#include <algorithm>
#include <optional>
#include <thread>
#include <vector>

#include <boost/asio/io_context.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <spdlog/spdlog.h>

#include "net/server/ClusterNode.h"
#include "net/server/Hub.h"
#include "net/server/Listener.h"
#include "net/server/ServerThread.h"

namespace Net {

// One I/O thread: its own single-threaded I/O context and what its
// sessions share. The context goes last, after everything that uses it.
struct Worker {
  explicit Worker(std::uint32_t keepAliveMs) : thread(io, keepAliveMs) {}

  // One thread runs it, which spares the scheduler some locking.
  boost::asio::io_context io{1};
  ServerThread thread;
  std::thread runner;
};

// Members in the order they must be built; the hub's rooms, whose timers
// use the workers' contexts, and the listeners go first.
class Server::Runtime {
 public:
  Runtime(const ServerSettings& settings, ServerCounters& counters, unsigned threads)
      : hub(settings, counters) {
    for (unsigned i = 0; i < threads; ++i) {
      workers.push_back(std::make_unique<Worker>(settings.KeepAliveMs));
      hub.AddThread(workers.back()->thread);
    }
    std::vector<ServerThread*> all;
    for (auto& worker : workers) {
      all.push_back(&worker->thread);
    }
    grace.emplace(First());
    listener = std::make_shared<Listener>(First(), hub, all, HttpRoutes{true, !settings.MetricsPort});
    if (settings.MetricsPort) {
      metricsListener = std::make_shared<Listener>(First(), hub, all, HttpRoutes{false, true});
    }
  }

  // The listeners and the stop run on the first thread.
  boost::asio::io_context& First() { return workers.front()->io; }

  void StopAll() {
    for (auto& worker : workers) {
      worker->io.stop();
    }
  }

  std::vector<std::unique_ptr<Worker>> workers;
  std::optional<boost::asio::steady_timer> grace;
  Hub hub;
  std::shared_ptr<Listener> listener;
  std::shared_ptr<Listener> metricsListener;
  // Uses the hub, so it goes before it.
  std::unique_ptr<ClusterNode> cluster;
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
  unsigned threads = settings.Threads != 0 ? settings.Threads : std::max(1u, std::thread::hardware_concurrency());
  auto starting = std::make_unique<Runtime>(settings, counters, threads);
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
  spdlog::info("listening on {}:{} with {} I/O thread(s)", settings.BindAddress, port, threads);
  runtime->listener->Accept();
  if (runtime->metricsListener) {
    metricsPort = runtime->metricsListener->Port();
    spdlog::info("serving /metrics and /healthz on {}:{}", settings.BindAddress, metricsPort);
    runtime->metricsListener->Accept();
  }
  if (!settings.Cluster.Store.empty()) {
    runtime->cluster = std::make_unique<ClusterNode>(runtime->hub, settings, port);
    runtime->hub.SetCluster(runtime->cluster.get());
    runtime->cluster->Start();
  }
  for (auto& worker : runtime->workers) {
    worker->thread.StartHeartbeat();
    worker->runner = std::thread([io = &worker->io] { io->run(); });
  }
  return port;
}

void Server::Stop() {
  if (!runtime) {
    return;
  }
  Runtime& r = *runtime;
  // The node leaves the cluster first, so that no player is sent here any more.
  if (r.cluster) {
    r.cluster->Stop();
  }
  boost::asio::post(r.First(), [&r] {
    r.listener->Stop();
    if (r.metricsListener) {
      r.metricsListener->Stop();
    }
    r.grace->expires_after(std::chrono::milliseconds(SHUTDOWN_GRACE_MS));
    r.grace->async_wait([&r](boost::system::error_code ec) {
      if (!ec) {
        spdlog::warn("some clients did not answer the goodbye; their connections are dropped");
        r.StopAll();
      }
    });
    // Once every session is gone, connections that never sent a whole request
    // are not waited for.
    r.hub.Shutdown([&r] { r.StopAll(); });
  });
  for (auto& worker : r.workers) {
    worker->runner.join();
  }
  runtime.reset();
  port = 0;
  metricsPort = 0;
  spdlog::info("server stopped");
}

void Server::Drain() {
  if (runtime) {
    runtime->hub.Drain();
  }
}

std::size_t Server::RunningMatches() { return runtime ? runtime->hub.Count().Matches : 0; }

}  // namespace Net
