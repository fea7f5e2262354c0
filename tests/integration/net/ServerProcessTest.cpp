#include <signal.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "NetTest.h"
#include "tests/support/AppProcess.h"

namespace NetTest {
namespace {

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
}

TEST(ServerProcessTest, TakesSettingsFromAConfigFileUnlessGivenAsFlags) {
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
    AppProcess server(AppProcess::ServerPath(), c.Flags);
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
