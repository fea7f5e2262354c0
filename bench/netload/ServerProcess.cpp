/*
 * Runs the server as a child process and watches it from outside. The constructor spawns it with
 * its error output on a pipe and reads that until the port appears; a thread then keeps emptying
 * the pipe so that the server never blocks on a full one. Memory and processor time come from
 * /proc by process id, so they must be read before Stop, which resets the id.
 */
#include "ServerProcess.h"

#include "ServerMetrics.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <iostream>
#include <regex>
#include <sstream>

extern char** environ;

namespace NetLoad {

namespace {

constexpr auto START_LIMIT = std::chrono::seconds(10);
// taskset replaces itself with the program, so the process stays the server.
constexpr const char* TASKSET = "/usr/bin/taskset";

}  // namespace

ServerProcess::ServerProcess(const std::string& program, const std::vector<std::string>& flags,
                             const std::string& cpus) {
  int ends[2];
  if (pipe(ends) != 0) {
    std::cerr << "netload: cannot make a pipe for the server's log\n";
    return;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The log comes from standard error, where the port is announced; standard output is thrown
  // away.
  posix_spawn_file_actions_adddup2(&actions, ends[1], STDERR_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addclose(&actions, ends[0]);
  std::vector<std::string> args;
  if (!cpus.empty()) {
    // With a processor list, the program becomes an argument of taskset, which is then what gets
    // spawned as args[0].
    args = {TASKSET, "-c", cpus};
  }
  args.insert(args.end(), {program, "--port", "0"});
  args.insert(args.end(), flags.begin(), flags.end());
  std::vector<char*> argv;
  for (std::string& arg : args) {
    // These pointers lead into the strings of args, which must not change until the spawn is done.
    argv.push_back(arg.data());
  }
  argv.push_back(nullptr);
  if (posix_spawn(&pid, args[0].c_str(), &actions, nullptr, argv.data(), environ) != 0) {
    std::cerr << "netload: cannot start " << program << "\n";
    pid = -1;
  }
  posix_spawn_file_actions_destroy(&actions);
  // The parent must give up its writing end, or the pipe would never report its end after the
  // server exits and the drain thread could not be joined.
  close(ends[1]);
  log = ends[0];
  if (pid > 0) {
    // The port is awaited before the thread starts, so log and pending have one reader at a time.
    WaitForPort();
    drain = std::thread([this] { Drain(); });
  }
}

ServerProcess::~ServerProcess() {
  // The order matters: the server's exit closes the pipe, which ends Drain, and only then can the
  // thread be joined and the descriptor closed.
  Stop();
  if (drain.joinable()) {
    drain.join();
  }
  close(log);
}

void ServerProcess::WaitForPort() {
  static const std::regex LISTENING("listening on [^ ]*:([0-9]+)");
  auto deadline = std::chrono::steady_clock::now() + START_LIMIT;
  while (port == 0) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    pollfd ready{log, POLLIN, 0};
    char chunk[512];
    ssize_t got = 0;
    // Gives up when time has run out, when poll times out or fails, or when the pipe ends. The
    // port then stays 0, which callers take as a failed start.
    if (left.count() <= 0 || poll(&ready, 1, static_cast<int>(left.count())) <= 0 ||
        (got = read(log, chunk, sizeof chunk)) <= 0) {
      std::cerr << "netload: the server did not say where it listens:\n" << pending << "\n";
      return;
    }
    pending.append(chunk, static_cast<std::size_t>(got));
    std::smatch match;
    if (std::regex_search(pending, match, LISTENING)) {
      port = static_cast<std::uint16_t>(std::stoi(match[1]));
    }
  }
  // Keeps an unfinished last line for Drain to complete. Without any newline, rfind gives npos,
  // which plus 1 is 0, and nothing is erased.
  pending.erase(0, pending.rfind('\n') + 1);
}

void ServerProcess::Drain() {
  char chunk[4096];
  ssize_t got = 0;
  while ((got = read(log, chunk, sizeof chunk)) > 0) {
    pending.append(chunk, static_cast<std::size_t>(got));
    std::size_t start = 0;
    for (std::size_t end; (end = pending.find('\n', start)) != std::string::npos; start = end + 1) {
      std::string_view line(pending.data() + start, end - start);
      if (line.find(" warning ") != std::string_view::npos || line.find(" error ") != std::string_view::npos ||
          line.find(" critical ") != std::string_view::npos) {
        std::cerr << "server: " << line << "\n";
      }
    }
    // Only whole lines are dropped; the rest waits for the next read.
    pending.erase(0, start);
  }
}

std::size_t ServerProcess::ResidentBytes() const {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmRSS:", 0) == 0) {
      // The kernel gives this figure in kB, so 2048 becomes 2097152 bytes.
      return std::stoull(line.substr(6)) * 1024;
    }
  }
  return 0;
}

double ServerProcess::CpuSeconds() const {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  // The command name may hold spaces; the fields after it are plain numbers.
  std::istringstream fields(text.substr(text.rfind(')') + 2));
  std::string skipped;
  // The text now starts at the third field of stat, the state. Skipping 11 leads to fields 14 and
  // 15, user and system time in clock ticks.
  for (int i = 0; i < 11; ++i) {
    fields >> skipped;
  }
  double user = 0, system = 0;
  fields >> user >> system;
  return (user + system) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

double ServerProcess::WaitingSeconds() const { return RunQueueSeconds(pid); }

void ServerProcess::Stop() {
  // Makes a second call harmless, as when the destructor runs after a phase has already stopped
  // the server.
  if (pid <= 0) {
    return;
  }
  // SIGINT stops at once; SIGTERM would first let the pairs' matches drain.
  kill(pid, SIGINT);
  int status = 0;
  waitpid(pid, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::cerr << "netload: the server did not stop cleanly (status " << status << ")\n";
  }
  pid = -1;
}

}  // namespace NetLoad
