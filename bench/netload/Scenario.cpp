/*
 * Holds the timing helpers shared by the load runs: polling for a condition, time stamps from a
 * common start, and processor use. Use is measured by taking a sample before and after a span and
 * giving both to Between.
 */
#include "Scenario.h"

#include <sys/resource.h>

#include <thread>

#include "ServerProcess.h"

namespace NetLoad {

namespace {

// Subtracted from every stamp, so stamps are comparable only within one process.
const auto PROGRAM_START = std::chrono::steady_clock::now();

double Seconds(const timeval& time) { return static_cast<double>(time.tv_sec) + time.tv_usec / 1e6; }

}  // namespace

boost::asio::ip::tcp::endpoint Loopback(std::uint16_t port) { return {boost::asio::ip::address_v4::loopback(), port}; }

bool WaitUntil(const std::function<bool()>& done, std::chrono::duration<double> limit) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::duration_cast<std::chrono::nanoseconds>(limit);
  // The condition is tested before the deadline, so one that already holds succeeds even with a
  // limit of zero.
  while (!done()) {
    if (std::chrono::steady_clock::now() >= deadline) {
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

std::int64_t MicrosSinceStart(std::chrono::steady_clock::time_point time) {
  return std::chrono::duration_cast<std::chrono::microseconds>(time - PROGRAM_START).count();
}

CpuSample Sample(const ServerProcess& server) {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return {std::chrono::steady_clock::now(), server.CpuSeconds(), Seconds(usage.ru_utime) + Seconds(usage.ru_stime)};
}

Busy Between(const CpuSample& from, const CpuSample& to, int clientThreads) {
  double wall = std::chrono::duration<double>(to.Time - from.Time).count();
  if (wall <= 0) {
    return {};
  }
  // Only the client share is divided by threads: 6 s used by 3 threads in 4 s gives 0.5. The
  // server's may exceed 1 if several of its threads are busy.
  return {(to.ServerSeconds - from.ServerSeconds) / wall,
          (to.ClientSeconds - from.ClientSeconds) / wall / clientThreads};
}

}  // namespace NetLoad
