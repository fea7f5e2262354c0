/*
 * Runs a redis-server as a child process for tests. Start picks a port and hands it to StartOn,
 * which forks, executes the server and polls it with PING until it answers, exits or ten seconds
 * have passed. The pid field carries the state between calls: positive while there is a child to
 * signal and reap, -1 otherwise, which lets Stop be called repeatedly and from the destructor.
 */
#include "RedisProcess.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <sstream>
#include <thread>
#include <vector>

namespace {

// The port the system hands out to a socket bound to port 0, released
// again: redis-server cannot take port 0 itself.
int FreePort() {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = 0;
  socklen_t size = sizeof address;
  // Stays 0 when bind or getsockname fails, which Start counts as a failed attempt.
  int port = 0;
  if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
      getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) == 0) {
    port = ntohs(address.sin_port);
  }
  close(fd);
  return port;
}

// Whether a server on the port answers PING with PONG.
bool Answers(int port) {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  // Limits the wait for a reply to one second, so a server that accepts but stays silent cannot
  // hold up the polling in StartOn.
  timeval limit{1, 0};
  setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
  bool pong = false;
  if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
    const char ping[] = "PING\r\n";
    char answer[16] = {};
    // sizeof counts the closing NUL as well, so 7 - 1 = 6 bytes go out.
    if (write(fd, ping, sizeof ping - 1) == static_cast<ssize_t>(sizeof ping - 1)) {
      ssize_t got = read(fd, answer, sizeof answer - 1);
      pong = got >= 5 && std::string(answer, 5) == "+PONG";
    }
  }
  close(fd);
  return pong;
}

}  // namespace

std::string RedisProcess::Program() {
  const char* path = std::getenv("PATH");
  std::stringstream folders(path != nullptr ? path : "/usr/bin:/usr/sbin");
  std::string folder;
  while (std::getline(folders, folder, ':')) {
    std::filesystem::path candidate = std::filesystem::path(folder) / "redis-server";
    if (access(candidate.c_str(), X_OK) == 0) return candidate.string();
  }
  return "";
}

RedisProcess::RedisProcess(std::filesystem::path folder) : folder(std::move(folder)) {
  std::filesystem::create_directories(this->folder);
}

RedisProcess::~RedisProcess() {
  // Stopped first, so that the server no longer writes its log into the folder being removed.
  Stop();
  std::error_code ignored;
  std::filesystem::remove_all(folder, ignored);
}

bool RedisProcess::Start(int wanted) {
  for (int attempt = 0; attempt < 5; ++attempt) {
    // A wanted port is tried again on each of the five attempts; without one, each attempt asks
    // the system anew.
    int chosen = wanted != 0 ? wanted : FreePort();
    if (chosen != 0 && StartOn(chosen)) return true;
  }
  return false;
}

bool RedisProcess::StartOn(int chosen) {
  std::string program = Program();
  std::string log = (folder / "redis.log").string();
  std::vector<std::string> args = {program,          "--port",       std::to_string(chosen),
                                   "--bind",         "127.0.0.1",    "--dir",
                                   folder.string(),  "--save",       "",
                                   "--appendonly",   "no",           "--logfile",
                                   log,              "--daemonize",  "no"};
  pid = fork();
  if (pid == 0) {
    // A test that dies leaves no server behind.
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    // execv wants a null-ended array of mutable pointers. They point into args, which must stay
    // untouched until the call.
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    execv(program.c_str(), argv.data());
    // Reached only when execv fails. _exit skips the exit handlers and buffers copied from the
    // test process; the parent learns of the exit through waitpid.
    _exit(127);
  }
  for (auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
       std::chrono::steady_clock::now() < until;) {
    int status = 0;
    // Looked at before PING on each turn, since another server on the port could answer in place
    // of a child that has exited.
    if (waitpid(pid, &status, WNOHANG) == pid) {
      // Most likely another process took the port between our look and its bind.
      pid = -1;
      error = "redis-server on port " + std::to_string(chosen) + " exited; see " + log;
      return false;
    }
    if (Answers(chosen)) {
      port = chosen;
      return true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  Stop();
  error = "redis-server on port " + std::to_string(chosen) + " did not answer; see " + log;
  return false;
}

void RedisProcess::Stop() {
  if (pid <= 0) return;
  // A child frozen by SIGSTOP would not act on SIGTERM until continued, and the waitpid below
  // would hang.
  kill(pid, SIGCONT);
  kill(pid, SIGTERM);
  int status = 0;
  waitpid(pid, &status, 0);
  pid = -1;
}

void RedisProcess::Signal(int signal) const {
  if (pid > 0) kill(pid, signal);
}
