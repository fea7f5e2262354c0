// zentoro-server: the multiplayer server as a program of its own. Settings
// come from flags, ZENTORO_* variables and a configuration file (see
// net/server/ServerConfig.h); SIGTERM drains, SIGINT stops at once.
#include <csignal>
#include <ctime>
#include <iostream>

#include <spdlog/async.h>
#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>

#include "ServiceManager.h"
#include "net/server/Server.h"
#include "net/server/ServerConfig.h"

namespace {

// How often a drain looks whether the last match has ended.
constexpr long DRAIN_POLL_MS = 200;
// Lines the log holds before a thread that logs waits for the writer.
constexpr std::size_t LOG_QUEUE_LINES = 16384;

// Every line logged so far reaches standard error before the program ends.
struct LogWrittenAtExit {
  ~LogWrittenAtExit() { spdlog::shutdown(); }
};

const char* SignalName(int signal) { return signal == SIGINT ? "SIGINT" : "SIGTERM"; }

// Lets running matches go on for up to `seconds`, or until another signal.
void Drain(Net::Server& server, const sigset_t& stopSignals, std::uint32_t seconds) {
  server.Drain();
  std::size_t running = server.RunningMatches();
  spdlog::info("SIGTERM received: draining, no new matches; {} running matches have up to {} s to finish", running,
               seconds);
  NotifyServiceManager("STOPPING=1\nSTATUS=draining: " + std::to_string(running) + " matches running");
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  while (running > 0) {
    if (std::chrono::steady_clock::now() >= deadline) {
      spdlog::warn("the drain time is over; {} matches still running are ended", running);
      return;
    }
    timespec wait{0, DRAIN_POLL_MS * 1000 * 1000};
    int received = sigtimedwait(&stopSignals, nullptr, &wait);
    if (received > 0) {
      spdlog::info("{} received while draining: stopping now", SignalName(received));
      return;
    }
    running = server.RunningMatches();
  }
  spdlog::info("every match has ended");
}

}  // namespace

int main(int argc, char** argv) {
  Net::ConfigOutcome outcome = Net::ReadServerConfig(argc, argv, Net::ProcessEnvironment());
  std::cout << outcome.Output << std::flush;
  std::cerr << outcome.Error << std::flush;
  if (!outcome.Config) {
    return outcome.ExitCode;
  }
  const Net::ServerConfig& config = *outcome.Config;

  // The server's threads, the log's writer among them, inherit this mask, so
  // the signals reach sigwait below.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

  // A thread of its own writes the lines, in the order they were logged: an
  // I/O thread that logs one only queues it, and never holds a lock that the
  // others want while standard error takes it.
  spdlog::init_thread_pool(LOG_QUEUE_LINES, 1);
  spdlog::set_default_logger(spdlog::create_async<spdlog::sinks::stderr_color_sink_mt>("zentoro-server"));
  LogWrittenAtExit logWritten;
  spdlog::set_pattern("%Y-%m-%d %H:%M:%S.%e %^%l%$ %v");
  spdlog::set_level(spdlog::level::from_str(config.LogLevel));

  Net::Server server(config.Settings);
  std::uint16_t port = server.Start();
  if (port == 0) {
    return 1;
  }
  NotifyServiceManager("READY=1\nSTATUS=listening on " + config.Settings.BindAddress + ":" + std::to_string(port));
  int received = 0;
  sigwait(&stopSignals, &received);
  if (received == SIGTERM && config.DrainSeconds > 0) {
    Drain(server, stopSignals, config.DrainSeconds);
  } else {
    spdlog::info("{} received, stopping", SignalName(received));
    NotifyServiceManager("STOPPING=1");
  }
  server.Stop();
  return 0;
}
