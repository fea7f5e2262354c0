#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>

/// A redis-server of the system's own, run by a test on a loopback port of
/// its own, keeping nothing on disk but its log in the test's folder.
class RedisProcess {
 public:
  /// The installed redis-server, or "" when there is none.
  static std::string Program();

  explicit RedisProcess(std::filesystem::path folder);
  ~RedisProcess();
  RedisProcess(const RedisProcess&) = delete;
  RedisProcess& operator=(const RedisProcess&) = delete;

  /// Starts the server and waits until it answers. Without a port it takes
  /// a free one (trying another when a different process took it first);
  /// with one, as after `Stop`, it listens there again. False when it could
  /// not start; `Error` says why.
  bool Start(int port = 0);
  /// Stops it (SIGTERM) and waits for its exit; what it held is gone.
  void Stop();
  /// Sends a signal, as SIGSTOP and SIGCONT to freeze and thaw it.
  void Signal(int signal) const;

  int Port() const { return port; }
  pid_t Pid() const { return pid; }
  const std::string& Error() const { return error; }

 private:
  bool StartOn(int port);

  std::filesystem::path folder;
  pid_t pid = -1;
  int port = 0;
  std::string error;
};
