/*
 * Runs the real server program as a child process and judges it from outside: by its exit code,
 * its error output, its entries under /proc and clients that connect to it. The tests cover
 * shutdown on signals, settings from flags and files, running out of descriptors, and rejected
 * configurations. Each one starts the process, reads the port it listens on where it needs one,
 * and waits for the exit before judging the final log.
 */
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include <boost/asio/connect.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>

#include <gtest/gtest.h>

#include "NetTest.h"
#include "tests/support/AppProcess.h"

namespace NetTest {
namespace {

// The process id in the name keeps test processes running side by side apart. The temporary stream
// closes at the end of its statement, so the file is complete before a server reads it. The caller
// removes it.
std::string ConfigFile(const std::string& name, const std::string& json) {
  auto path = std::filesystem::temp_directory_path() / (name + "-" + std::to_string(getpid()) + ".json");
  std::ofstream(path) << json;
  return path.string();
}

TEST(ServerProcessTest, ListensOnAPickedPortAndStopsCleanlyOnSigterm) {
  AppProcess server(AppProcess::ServerPath(), {"--port", "0"});
  auto port = static_cast<std::uint16_t>(server.ListeningPort());
  ASSERT_NE(port, 0);
  auto client = Connected(Settings(port));
  Create(*client, "room", {});

  server.Signal(SIGTERM);
  EXPECT_EQ(client->WaitFor(Kind::Disconnected).Cause, Net::DisconnectCause::ServerShutdown);
  EXPECT_EQ(server.Wait(), 0);
  // The log's writer is a thread of its own; the line logged last before
  // the exit is written all the same.
  std::string log = server.ErrorOutput();
  EXPECT_NE(log.find("server stopped"), std::string::npos) << log;
}

TEST(ServerProcessTest, TakesSettingsFromAConfigFileUnlessGivenAsFlags) {
  // The port and app id stand only in the file, while the bind address is given in both places.
  // The client below uses the file's app id.
  std::string config = ConfigFile("zentoro-server-config", R"({"port": 0, "app-id": "from-file", "bind": "0.0.0.0"})");
  AppProcess server(AppProcess::ServerPath(), {"--config", config, "--bind", "127.0.0.1"});
  auto port = static_cast<std::uint16_t>(server.ListeningPort());
  ASSERT_NE(port, 0);
  Net::ConnectionSettings settings = Settings(port);
  settings.AppId = "from-file";
  Connected(settings);
  server.Signal(SIGINT);
  EXPECT_EQ(server.Wait(), 0);
  std::filesystem::remove(config);
}

// The zentoro-server this test process started, found by its parent.
pid_t ChildServer() {
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    std::ifstream stat(entry.path() / "stat");
    std::string pid, name, state;
    pid_t parent = 0;
    // The line begins with pid, name in parentheses, state and parent pid. A name with spaces
    // shifts the fields, so reading the parent fails and the entry is skipped. The kernel cuts
    // names to 15 characters; "zentoro-server" has 14 and is matched whole.
    if (stat >> pid >> name >> state >> parent && parent == getpid() && name == "(zentoro-server)") {
      return static_cast<pid_t>(std::stol(pid));
    }
  }
  return 0;
}

// The soft and hard "Max open files" of a process.
std::pair<std::string, std::string> DescriptorLimits(pid_t pid) {
  const std::string label = "Max open files";
  std::ifstream limits("/proc/" + std::to_string(pid) + "/limits");
  for (std::string line; std::getline(limits, line);) {
    if (line.starts_with(label)) {
      // A line such as "Max open files 256 4096 files" leaves "256 4096 files" after the label,
      // giving soft "256" and hard "4096".
      std::istringstream fields(line.substr(label.size()));
      std::string soft, hard;
      fields >> soft >> hard;
      return {soft, hard};
    }
  }
  return {};
}

// Descriptors the process has open.
rlim_t OpenDescriptors(pid_t pid) {
  std::error_code ec;
  auto entries = std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/fd", ec);
  // A process that is gone or whose directory can't be read gives 0 instead of an exception.
  return ec ? 0 : static_cast<rlim_t>(std::distance(entries, std::filesystem::directory_iterator{}));
}

std::size_t Occurrences(const std::string& text, const std::string& part) {
  std::size_t count = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
    ++count;
  }
  return count;
}

TEST(ServerProcessTest, RaisesItsDescriptorLimitAndRidesOutExhaustion) {
  rlimit own{};
  ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &own), 0);
  // Only the soft limit drops, since an unprivileged process could not raise the hard one again.
  // The child inherits both at its start; the test then takes its own limit back, as it needs
  // descriptors for the crowd.
  rlimit low{std::min<rlim_t>(256, own.rlim_max), own.rlim_max};
  ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &low), 0);
  AppProcess server(AppProcess::ServerPath(), {"--port", "0"});
  ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &own), 0);
  auto port = static_cast<std::uint16_t>(server.ListeningPort());
  ASSERT_NE(port, 0);
  pid_t pid = ChildServer();
  ASSERT_NE(pid, 0);
  auto [soft, hard] = DescriptorLimits(pid);
  // With a hard limit of 4096, the server started at 256 and must have raised itself to 4096.
  EXPECT_EQ(soft, hard);

  // Squeezed to a few descriptors beyond those it holds (each I/O thread
  // holds some), the server meets many more connections.
  rlim_t few = OpenDescriptors(pid) + 16;
  // The hard limit comes down too, or the server could raise its soft limit again.
  rlimit tight{few, few};
  ASSERT_EQ(prlimit(pid, RLIMIT_NOFILE, &tight, nullptr), 0);
  {
    // Declared before the sockets that use it, so it is destroyed after them. The end of this
    // block closes the whole crowd and lets the server free its descriptors.
    boost::asio::io_context io;
    std::vector<boost::asio::ip::tcp::socket> crowd;
    for (rlim_t i = 0; i < 2 * few; ++i) {
      // The system completes handshakes into the listen queue, so a connect can succeed before the
      // server accepts it.
      crowd.emplace_back(io).connect({boost::asio::ip::make_address("127.0.0.1"), port});
    }
    const std::string exhausted = "Too many open files";
    auto deadline = std::chrono::steady_clock::now() + WAIT_LIMIT;
    while (server.ErrorOutput().find(exhausted) == std::string::npos && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // Time enough for a spinning accept loop to write thousands of lines.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    std::size_t lines = Occurrences(server.ErrorOutput(), exhausted);
    // At least one line shows that the limit was really hit; no more than two show that the server
    // pauses between failed accepts.
    EXPECT_GE(lines, 1u);
    EXPECT_LE(lines, 2u) << server.ErrorOutput().substr(0, 2000);
  }
  // The crowd is gone; the server accepts again by itself.
  auto client = Connected(Settings(port));
  Create(*client, "room", {});
  server.Signal(SIGTERM);
  EXPECT_EQ(server.Wait(), 0);
}

TEST(ServerProcessTest, WrongFlagsOrConfigurationExitWithUsageError) {
  std::string unknownKey = ConfigFile("zentoro-server-unknown", R"({"prot": 1})");
  std::string notJson = ConfigFile("zentoro-server-broken", "port = 1");
  std::string outOfRange = ConfigFile("zentoro-server-range", R"({"port": 70000})");
  struct Case {
    std::vector<std::string> Flags;
    int ExitCode;
    const char* Complaint;
  };
  // Help is the one case that exits with 0, and its null complaint skips the log check. The files
  // hold a misspelled key, text that is not JSON, and port 70000, which is above the highest port,
  // 65535.
  const Case cases[] = {
      {{"--help"}, 0, nullptr},
      {{"--bogus"}, 2, "--bogus"},
      {{"--port", "seventy"}, 2, "--port"},
      {{"--max-events-per-second", "0"}, 2, "--max-events-per-second"},
      {{"--config", "/nonexistent/zentoro.json"}, 2, "--config"},
      {{"--config", unknownKey}, 2, "unknown setting \"prot\""},
      {{"--config", notJson}, 2, "does not hold a JSON object"},
      {{"--config", outOfRange}, 2, "\"port\" must be a whole number"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Flags.front() + (c.Flags.size() > 1 ? " " + c.Flags[1] : ""));
    AppProcess server(AppProcess::ServerPath(), c.Flags);
    // Waiting for the exit first means the output read next is final.
    EXPECT_EQ(server.Wait(), c.ExitCode);
    std::string log = server.ErrorOutput();
    if (c.Complaint) {
      EXPECT_NE(log.find(c.Complaint), std::string::npos) << log;
    }
  }
  for (const std::string& file : {unknownKey, notJson, outOfRange}) {
    std::filesystem::remove(file);
  }
}

}  // namespace
}  // namespace NetTest
