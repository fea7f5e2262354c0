#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

/// A program of the build run as a child process and driven line by line:
/// commands go to its standard input, answers are read from its standard
/// output, its standard error goes to a file.
class AppProcess {
 public:
  /// Starts `program` (a path) with `args`.
  AppProcess(const std::string& program, const std::vector<std::string>& args);
  ~AppProcess();
  AppProcess(const AppProcess&) = delete;
  AppProcess& operator=(const AppProcess&) = delete;

  /// The zentoro app of this build, headless, on the manual clock, with
  /// its profile in `profile`, plus any further flags. Without a `--server`
  /// among them it gets an address where nothing listens, so it never
  /// embeds a server on the app's own port.
  static std::vector<std::string> ControlArgs(const std::filesystem::path& profile,
                                              const std::vector<std::string>& more = {});
  static std::string AppPath();
  /// The zentoro-server of this build.
  static std::string ServerPath();

  /// Sends one command and returns its one-line JSON answer; an empty object
  /// if none came within the timeout.
  nlohmann::json Send(const std::string& command, int timeoutMs = 60000);
  /// The next line of standard output, or "" on timeout or end.
  std::string ReadLine(int timeoutMs);
  /// Everything the program writes to standard output until it closes it.
  std::string ReadAll(int timeoutMs);
  /// Waits for the exit and returns the exit code (-1 if killed by a signal).
  int Wait(int timeoutMs = 30000);
  std::string ErrorOutput() const;
  /// The port from a server's "listening on" line in the error output, or 0
  /// if none came within the timeout.
  int ListeningPort(int timeoutMs = 10000) const;
  /// Sends a signal to the process (SIGTERM stops a server cleanly).
  void Signal(int signal) const;

 private:
  pid_t pid = -1;
  int in = -1;
  int out = -1;
  std::string buffer;
  std::filesystem::path errorFile;
  bool exited = false;
  int exitCode = -1;
};
