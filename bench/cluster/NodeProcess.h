#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

namespace NodesBench {

/// One zentoro-server node as a child process, pinned to the processors of
/// `cpus` (a taskset list), on a port the system picks. Its log goes to
/// `logFile`; the port is read from it.
class NodeProcess {
 public:
  NodeProcess(const std::vector<std::string>& flags, const std::string& cpus, const std::string& logFile);
  /// SIGINT, then waits for the exit.
  ~NodeProcess();
  NodeProcess(const NodeProcess&) = delete;
  NodeProcess& operator=(const NodeProcess&) = delete;

  /// 0 if it did not start.
  std::uint16_t Port() const { return port; }
  /// Processor time (user and system) used so far, in seconds.
  double CpuSeconds() const;

 private:
  pid_t pid = -1;
  std::uint16_t port = 0;
};

/// One series of the /metrics of the server on `port`, as `name`; -1 when
/// it is not there.
double Sample(std::uint16_t port, const std::string& name);

/// Pins a running process's main thread to one processor.
void Pin(pid_t pid, int cpu);

}  // namespace NodesBench
