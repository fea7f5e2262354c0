#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

namespace NetLoad {

/// zentoro-server as a child process on a port the system picks, so that its
/// memory and processor time are its own and not mixed with the clients'.
/// Its log is read through a pipe; warnings and errors are passed on.
class ServerProcess {
 public:
  /// `cpus`, if not empty, is a taskset list of the processors it may run on.
  ServerProcess(const std::string& program, const std::vector<std::string>& flags, const std::string& cpus = {});
  /// Stops the server if it still runs.
  ~ServerProcess();

  ServerProcess(const ServerProcess&) = delete;
  ServerProcess& operator=(const ServerProcess&) = delete;

  /// The port it listens on; 0 if it did not start.
  std::uint16_t Port() const { return port; }
  /// Resident memory (VmRSS) in bytes; 0 once it is gone.
  std::size_t ResidentBytes() const;
  /// Processor time (user and system) used so far, in seconds.
  double CpuSeconds() const;
  /// Time its threads were ready to run but waited for a processor (the
  /// scheduler's run-queue delay), in seconds: time the machine's other
  /// work took from it.
  double WaitingSeconds() const;
  /// SIGTERM, then waits for the exit: the server says goodbye to every
  /// client and closes their connections first.
  void Stop();

 private:
  void WaitForPort();
  void Drain();

  pid_t pid = -1;
  int log = -1;
  std::uint16_t port = 0;
  std::string pending;
  std::thread drain;
};

}  // namespace NetLoad
