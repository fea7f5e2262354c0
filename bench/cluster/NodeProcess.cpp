/*
 * Runs a server as a child process and observes it from outside, through its log, /proc and its
 * HTTP metrics. The constructor returns once the log names a port or the wait runs out, so callers
 * check the port before connecting or sampling. Processor time and metrics are read afresh on each
 * call, and a caller wanting a rate takes the difference of two readings.
 */
#include "NodeProcess.h"

#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <regex>
#include <sstream>
#include <thread>

#include <boost/asio/connect.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

namespace NodesBench {

NodeProcess::NodeProcess(const std::vector<std::string>& flags, const std::string& cpus, const std::string& logFile) {
  std::vector<std::string> args = {"taskset", "-c", cpus, ZENTORO_SERVER_PATH};
  args.insert(args.end(), flags.begin(), flags.end());
  pid = fork();
  if (pid == 0) {
    int log = open(logFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(log, STDERR_FILENO);
    int nothing = open("/dev/null", O_RDWR);
    dup2(nothing, STDOUT_FILENO);
    dup2(nothing, STDIN_FILENO);
    std::vector<char*> argv;
    for (std::string& arg : args) {
      argv.push_back(arg.data());
    }
    argv.push_back(nullptr);
    execvp("taskset", argv.data());
    // Reached only if exec failed. Unlike exit, _exit does not flush the stdio buffers copied from
    // the parent, which would print their contents twice.
    _exit(127);
  }
  static const std::regex LISTENING("listening on 127\\.0\\.0\\.1:([0-9]+)");
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (std::chrono::steady_clock::now() < deadline) {
    std::ifstream in(logFile);
    std::stringstream text;
    text << in.rdbuf();
    std::string log = text.str();
    std::smatch match;
    if (std::regex_search(log, match, LISTENING)) {
      port = static_cast<std::uint16_t>(std::stoi(match[1]));
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

NodeProcess::~NodeProcess() {
  // A failed fork leaves -1, and kill with -1 would signal every process it may reach.
  if (pid > 0) {
    kill(pid, SIGINT);
    int status = 0;
    waitpid(pid, &status, 0);
  }
}

double NodeProcess::CpuSeconds() const {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), {});
  // The fields after the command's name, which is in parentheses.
  std::istringstream fields(text.substr(text.rfind(')') + 2));
  std::string field;
  double ticks = 0;
  // Counting starts at 3 because the cut drops the process id and the name. Fields 14 and 15 are
  // user and system time in clock ticks: 250 and 50 at 100 ticks a second make 3 seconds.
  for (int i = 3; i <= 15 && fields >> field; ++i) {
    if (i == 14 || i == 15) {
      ticks += std::stod(field);
    }
  }
  return ticks / static_cast<double>(sysconf(_SC_CLK_TCK));
}

double Sample(std::uint16_t port, const std::string& name) {
  namespace http = boost::beast::http;
  boost::asio::io_context io;
  boost::beast::tcp_stream stream(io);
  boost::system::error_code ec;
  stream.connect({boost::asio::ip::make_address("127.0.0.1"), port}, ec);
  http::request<http::empty_body> request{http::verb::get, "/metrics", 11};
  request.set(http::field::host, "127.0.0.1");
  http::write(stream, request, ec);
  boost::beast::flat_buffer buffer;
  http::response<http::string_body> response;
  http::read(stream, buffer, response, ec);
  if (ec) {
    return -1;
  }
  std::istringstream lines(response.body());
  for (std::string line; std::getline(lines, line);) {
    // The added space demands the full name, so "pairings" does not match "pairings_total 12". A
    // series with labels needs them in `name`.
    if (line.rfind(name + " ", 0) == 0) {
      return std::stod(line.substr(name.size() + 1));
    }
  }
  return -1;
}

// Threads already running keep their own processors; those the main thread starts later inherit
// this one. A failure is only reported, and the run goes on.
void Pin(pid_t pid, int cpu) {
  cpu_set_t set;
  CPU_ZERO(&set);
  CPU_SET(cpu, &set);
  if (sched_setaffinity(pid, sizeof(set), &set) != 0) {
    std::perror("sched_setaffinity");
  }
}

}  // namespace NodesBench
