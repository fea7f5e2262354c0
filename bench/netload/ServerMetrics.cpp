/*
 * Reads load figures from outside the server's own code: its loop-turn histogram over HTTP, and
 * waiting times and load average from /proc. The counts are running totals, so a caller takes two
 * readings and compares them through the earlier one.
 */
#include "ServerMetrics.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>

namespace NetLoad {

namespace {

constexpr const char* BUCKET = "zentoro_loop_turn_seconds_bucket{le=\"";

std::string Get(std::uint16_t port, const std::string& path) {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  if (fd < 0) {
    return {};
  }
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  std::string answer;
  if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
    // Asking for the connection to be closed lets the loop below read until the end of the stream,
    // with no need to parse a length.
    std::string request = "GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n";
    if (write(fd, request.data(), request.size()) == static_cast<ssize_t>(request.size())) {
      char chunk[16384];
      for (ssize_t got; (got = read(fd, chunk, sizeof chunk)) > 0;) {
        answer.append(chunk, static_cast<std::size_t>(got));
      }
    }
  }
  close(fd);
  return answer;
}

}  // namespace

std::uint64_t LoopTurns::Over(const LoopTurns& later, double seconds) const {
  if (Empty() || later.Counts.size() != Counts.size()) {
    return 0;
  }
  // Counts are cumulative, so the last bucket holds every turn. If it grew by 100 and the 5 ms
  // bucket by 97, then 3 turns took longer than 5 ms.
  std::uint64_t all = later.Counts.back() - Counts.back();
  for (std::size_t i = 0; i < Bounds.size(); ++i) {
    // Without a bucket exactly at the limit, the next higher bound is used, and turns between the
    // two are not counted.
    if (Bounds[i] >= seconds) {
      return all - (later.Counts[i] - Counts[i]);
    }
  }
  return 0;
}

double LoopTurns::Slowest(const LoopTurns& later) const {
  if (Empty() || later.Counts.size() != Counts.size()) {
    return 0;
  }
  // Goes down from the slowest bucket. One has turns of its own only if it grew by more than the
  // bucket below it, whose turns it includes.
  for (std::size_t i = Counts.size(); i-- > 0;) {
    std::uint64_t below = i > 0 ? later.Counts[i - 1] - Counts[i - 1] : 0;
    if (later.Counts[i] - Counts[i] > below) {
      return Bounds[i];
    }
  }
  return 0;
}

LoopTurns ReadLoopTurns(std::uint16_t port) {
  LoopTurns turns;
  std::istringstream lines(Get(port, "/metrics"));
  std::string line;
  const std::string bucket = BUCKET;
  while (std::getline(lines, line)) {
    if (line.rfind(bucket, 0) != 0) {
      continue;
    }
    std::size_t close = line.find('"', bucket.size());
    std::string bound = line.substr(bucket.size(), close - bucket.size());
    turns.Bounds.push_back(bound == "+Inf" ? std::numeric_limits<double>::infinity() : std::stod(bound));
    turns.Counts.push_back(std::stoull(line.substr(line.find(' ', close) + 1)));
  }
  return turns;
}

double RunQueueSeconds(int pid) {
  std::error_code ec;
  double waited = 0;
  // With the error code, a process that is gone gives an empty listing and so 0, not an exception.
  for (const auto& task : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task", ec)) {
    // Time on a processor, time waiting for one (nanoseconds), slices.
    std::ifstream schedstat(task.path() / "schedstat");
    unsigned long long running = 0, waiting = 0;
    if (schedstat >> running >> waiting) {
      waited += static_cast<double>(waiting) / 1e9;
    }
  }
  return waited;
}

double LoadAverage() {
  std::ifstream loadavg("/proc/loadavg");
  double load = 0;
  loadavg >> load;
  return load;
}

}  // namespace NetLoad
