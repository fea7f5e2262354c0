#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>

#include <gtest/gtest.h>

#include "NetTest.h"

namespace NetTest {
namespace {

// zentoro-server as a child process whose log is read through a pipe.
class ServerProcess {
 public:
  explicit ServerProcess(std::vector<std::string> flags) {
    int pipeEnds[2];
    EXPECT_EQ(pipe(pipeEnds), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDERR_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
    std::string program = std::string(ZENTORO_BINARY_DIR) + "/zentoro-server";
    std::vector<char*> argv{program.data()};
    for (std::string& flag : flags) {
      argv.push_back(flag.data());
    }
    argv.push_back(nullptr);
    EXPECT_EQ(posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    close(pipeEnds[1]);
    log = pipeEnds[0];
  }

  ~ServerProcess() {
    if (pid > 0) {
      kill(pid, SIGKILL);
      Wait();
    }
    close(log);
  }

  /// The next whole line of the log, or nothing at its end or after the wait limit.
  std::optional<std::string> ReadLine() {
    auto deadline = std::chrono::steady_clock::now() + WAIT_LIMIT;
    while (true) {
      if (auto end = pending.find('\n'); end != std::string::npos) {
        std::string line = pending.substr(0, end);
        pending.erase(0, end + 1);
        return line;
      }
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      pollfd ready{log, POLLIN, 0};
      char chunk[512];
      ssize_t got = 0;
      if (left.count() <= 0 || poll(&ready, 1, static_cast<int>(left.count())) <= 0 ||
          (got = read(log, chunk, sizeof chunk)) <= 0) {
        return std::nullopt;
      }
      pending.append(chunk, static_cast<std::size_t>(got));
    }
  }

  /// The port from the "listening on" line, or 0.
  std::uint16_t ListeningPort() {
    static const std::regex LISTENING("listening on 127\\.0\\.0\\.1:([0-9]+)");
    while (auto line = ReadLine()) {
      std::smatch match;
      if (std::regex_search(*line, match, LISTENING)) {
        return static_cast<std::uint16_t>(std::stoi(match[1]));
      }
    }
    return 0;
  }

  /// The exit code, or -1 if the process did not exit normally.
  int Wait() {
    int status = 0;
    waitpid(pid, &status, 0);
    pid = 0;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  void Signal(int signal) const { kill(pid, signal); }

 private:
  pid_t pid = 0;
  int log = -1;
  std::string pending;
};

std::string ConfigFile(const std::string& name, const std::string& json) {
  auto path = std::filesystem::temp_directory_path() / (name + "-" + std::to_string(getpid()) + ".json");
  std::ofstream(path) << json;
  return path.string();
}

TEST(ServerProcessTest, ListensOnAPickedPortAndStopsCleanlyOnSigterm) {
  ServerProcess server({"--port", "0"});
  std::uint16_t port = server.ListeningPort();
  ASSERT_NE(port, 0);
  auto client = Connected(Settings(port));
  Create(*client, "room", {});

  server.Signal(SIGTERM);
  EXPECT_EQ(client->WaitFor(Kind::Disconnected).Cause, Net::DisconnectCause::ServerShutdown);
  EXPECT_EQ(server.Wait(), 0);
}

TEST(ServerProcessTest, TakesSettingsFromAConfigFileUnlessGivenAsFlags) {
  std::string config = ConfigFile("zentoro-server-config", R"({"port": 0, "app-id": "from-file", "bind": "0.0.0.0"})");
  ServerProcess server({"--config", config, "--bind", "127.0.0.1"});
  std::uint16_t port = server.ListeningPort();
  ASSERT_NE(port, 0);
  Net::ConnectionSettings settings = Settings(port);
  settings.AppId = "from-file";
  Connected(settings);
  server.Signal(SIGINT);
  EXPECT_EQ(server.Wait(), 0);
  std::filesystem::remove(config);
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
    ServerProcess server(c.Flags);
    std::string log;
    while (auto line = server.ReadLine()) {
      log += *line + "\n";
    }
    EXPECT_EQ(server.Wait(), c.ExitCode);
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
