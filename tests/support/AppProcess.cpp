/*
 * Runs a program as a child process and talks to it through pipes: commands go to its standard
 * input, answers come back from its standard output, and its error output goes to a temporary
 * file. Send writes one line and reads one line back, and bytes read past that line wait in a
 * shared buffer for the next read. Wait records the exit status once, and the destructor and
 * Signal rely on that record to leave a finished child alone.
 */
#include "tests/support/AppProcess.h"

#include <algorithm>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <regex>
#include <sstream>
#include <thread>

namespace {
// Together with the process id, this keeps the error files of several children apart.
int counter = 0;
}

std::string AppProcess::AppPath() { return std::string(ZENTORO_BINARY_DIR) + "/zentoro"; }

std::string AppProcess::ServerPath() { return std::string(ZENTORO_BINARY_DIR) + "/zentoro-server"; }

// A fallback server is added only when `more` lacks "--server" as an argument of its own.
std::vector<std::string> AppProcess::ControlArgs(const std::filesystem::path& profile,
                                                 const std::vector<std::string>& more) {
  std::vector<std::string> args{"--headless", "--control", "--clock", "manual", "--profile", profile.string()};
  args.insert(args.end(), more.begin(), more.end());
  if (std::find(more.begin(), more.end(), "--server") == more.end()) {
    args.push_back("--server");
    args.push_back("127.0.0.1:1");
  }
  return args;
}

AppProcess::AppProcess(const std::string& program, const std::vector<std::string>& args) {
  errorFile = std::filesystem::temp_directory_path() /
              ("zentoro-child-" + std::to_string(getpid()) + "-" + std::to_string(counter++) + ".err");
  int toChild[2], fromChild[2];
  if (pipe(toChild) != 0 || pipe(fromChild) != 0) return;
  pid = fork();
  if (pid == 0) {
    dup2(toChild[0], 0);
    dup2(fromChild[1], 1);
    // A file, unlike a pipe, never fills up and blocks the child, and it can be read while the
    // child runs.
    int err = open(errorFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (err >= 0) dup2(err, 2);
    close(toChild[1]);
    close(fromChild[0]);
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(program.c_str(), argv.data());
    // Reached only if execv failed. _exit skips the exit handlers and buffered output copied from
    // the parent by fork.
    _exit(127);
  }
  // While the parent held the child's writing end open, reads from `out` would never report the
  // end of output.
  close(toChild[0]);
  close(fromChild[1]);
  in = toChild[1];
  out = fromChild[0];
  // Writing to a child that has gone then fails with an error that Send can see, instead of
  // killing the test process.
  signal(SIGPIPE, SIG_IGN);
}

AppProcess::~AppProcess() {
  if (pid > 0 && !exited) {
    if (in >= 0) {
      std::string quit = "quit\n";
      (void)!write(in, quit.data(), quit.size());
    }
    // The child gets five seconds to quit by itself. After SIGKILL, waitpid collects it so that no
    // zombie remains.
    if (Wait(5000) == -2) {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
    }
  }
  if (in >= 0) close(in);
  if (out >= 0) close(out);
  std::error_code ec;
  std::filesystem::remove(errorFile, ec);
}

// Returns a line without its newline, or an empty string on timeout or end of output. If "a\nb"
// arrives, "a" is returned and "b" stays buffered.
std::string AppProcess::ReadLine(int timeoutMs) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (true) {
    if (auto nl = buffer.find('\n'); nl != std::string::npos) {
      std::string line = buffer.substr(0, nl);
      buffer.erase(0, nl + 1);
      return line;
    }
    int left = static_cast<int>(
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count());
    // poll would take a negative timeout as waiting forever.
    if (left <= 0) return "";
    pollfd p{out, POLLIN, 0};
    if (poll(&p, 1, left) <= 0) return "";
    char chunk[65536];
    ssize_t n = read(out, chunk, sizeof chunk);
    if (n <= 0) return "";
    buffer.append(chunk, static_cast<size_t>(n));
  }
}

// Starts with what ReadLine left over, then collects until the child closes its output or time
// runs out.
std::string AppProcess::ReadAll(int timeoutMs) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  std::string all = std::exchange(buffer, {});
  while (std::chrono::steady_clock::now() < deadline) {
    pollfd p{out, POLLIN, 0};
    if (poll(&p, 1, 100) <= 0) continue;
    char chunk[65536];
    ssize_t n = read(out, chunk, sizeof chunk);
    if (n <= 0) break;
    all.append(chunk, static_cast<size_t>(n));
  }
  return all;
}

nlohmann::json AppProcess::Send(const std::string& command, int timeoutMs) {
  std::string line = command + "\n";
  if (write(in, line.data(), line.size()) != static_cast<ssize_t>(line.size())) return nlohmann::json::object();
  std::string answer = ReadLine(timeoutMs);
  if (answer.empty()) return nlohmann::json::object();
  // With exceptions off, an answer that is not JSON comes back as a discarded value.
  return nlohmann::json::parse(answer, nullptr, false);
}

// Gives the exit code, -1 if a signal ended the child, or -2 if it is still running at the
// deadline.
int AppProcess::Wait(int timeoutMs) {
  if (exited) return exitCode;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (std::chrono::steady_clock::now() < deadline) {
    int status = 0;
    if (waitpid(pid, &status, WNOHANG) == pid) {
      exited = true;
      exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      return exitCode;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return -2;
}

void AppProcess::Signal(int number) const {
  // Once the child is collected, its id may belong to another process.
  if (pid > 0 && !exited) kill(pid, number);
}

std::string AppProcess::ErrorOutput() const {
  std::ifstream f(errorFile);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

// Rereads the error file every 20 ms until the port appears, and returns 0 if it never does.
int AppProcess::ListeningPort(int timeoutMs) const {
  static const std::regex LISTENING("listening on 127\\.0\\.0\\.1:([0-9]+)");
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (std::chrono::steady_clock::now() < deadline) {
    std::smatch match;
    std::string log = ErrorOutput();
    if (std::regex_search(log, match, LISTENING)) return std::stoi(match[1]);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return 0;
}
