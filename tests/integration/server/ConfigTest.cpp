#include <filesystem>
#include <fstream>
#include <map>

#include <gtest/gtest.h>

#include "ConfigFlags.h"
#include "net/server/ServerConfig.h"
#include "tests/support/ScratchFolder.h"

namespace ServerTest {
namespace {

class ConfigTest : public ::testing::Test {
 protected:
  void SetUp() override { std::filesystem::create_directories(folder); }
  void TearDown() override { std::filesystem::remove_all(folder); }

  std::string File(const std::string& name, const std::string& content) {
    std::filesystem::path path = folder / name;
    std::ofstream(path) << content;
    return path.string();
  }

  std::filesystem::path folder = FreshScratchFolder("zentoro-server-config");
};

TEST_F(ConfigTest, AFlagWinsOverAVariableAndAVariableOverTheFile) {
  std::string file = File("server.toml",
                          "port = 1000\napp-id = \"file\"\nbind = \"0.0.0.0\"\nmax-events-per-second = 20\n");
  Net::ConfigOutcome outcome = ReadFlags({"--config", file, "--port", "3000"},
                                    {{"ZENTORO_PORT", "2000"}, {"ZENTORO_APP_ID", "env"}, {"ZENTORO_BIND", ""}});
  ASSERT_TRUE(outcome.Config) << outcome.Error;
  const Net::ServerSettings& s = outcome.Config->Settings;
  EXPECT_EQ(s.Port, 3000);
  EXPECT_EQ(s.AppId, "env");
  // An empty variable is as good as unset.
  EXPECT_EQ(s.BindAddress, "0.0.0.0");
  EXPECT_EQ(s.Limits.MaxEventsPerSecond, 20u);
  EXPECT_EQ(s.Limits.MaxNameBytes, Net::ServerLimits{}.MaxNameBytes);
  EXPECT_FALSE(s.MetricsPort);
  EXPECT_EQ(outcome.Config->DrainSeconds, 30u);
}

TEST_F(ConfigTest, ReadsTomlIniAndJsonFilesNamedByFlagOrVariable) {
  struct Case {
    const char* Name;
    const char* Content;
  };
  const Case cases[] = {
      {"server.toml",
       "# the game server\n[server]\napp-id = \"a \\\"quoted\\\" id\"  # trailing comment\nmetrics-port = 9100\n"
       "log-level = 'debug'\ndrain-seconds = 5\n"},
      {"server.ini", "; the game server\n[server]\napp_id = a \"quoted\" id\nmetrics_port=9100\nlog_level = debug ; why\n"
                     "drain_seconds = 5\n"},
      {"server.conf", "{\"app-id\": \"a \\\"quoted\\\" id\", \"metrics-port\": 9100, \"log-level\": \"debug\", "
                      "\"drain-seconds\": 5}"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    std::string file = File(c.Name, c.Content);
    for (const Net::ConfigOutcome& outcome : {ReadFlags({"--config", file}), ReadFlags({}, {{"ZENTORO_CONFIG", file}})}) {
      ASSERT_TRUE(outcome.Config) << outcome.Error;
      EXPECT_EQ(outcome.Config->Settings.AppId, "a \"quoted\" id");
      EXPECT_EQ(outcome.Config->Settings.MetricsPort, std::optional<std::uint16_t>(9100));
      EXPECT_EQ(outcome.Config->LogLevel, "debug");
      EXPECT_EQ(outcome.Config->DrainSeconds, 5u);
    }
  }
}

TEST_F(ConfigTest, AWrongVariableOrFileLineIsNamedAndStopsTheStart) {
  struct Case {
    std::vector<std::string> Flags;
    Variables Environment;
    const char* FileContent;
    const char* Complaint;
  };
  const Case cases[] = {
      {{}, {{"ZENTORO_PORT", "http"}}, nullptr, "ZENTORO_PORT must be a whole number from 0 to 65535, not \"http\""},
      {{}, {{"ZENTORO_KEEP_ALIVE_MS", "99"}}, nullptr, "ZENTORO_KEEP_ALIVE_MS must be a whole number from 100"},
      {{}, {{"ZENTORO_LOG_LEVEL", "loud"}}, nullptr, "ZENTORO_LOG_LEVEL must be one of trace, debug, info"},
      {{"--log-level", "loud"}, {}, nullptr, "--log-level"},
      {{}, {{"ZENTORO_CONFIG", "/nonexistent/server.toml"}}, nullptr,
       "cannot read the configuration file /nonexistent/server.toml"},
      {{}, {{"ZENTORO_CONFIG", "/"}}, nullptr, "cannot read the configuration file /: not a file"},
      {{}, {}, "port = 0\n\nprot = 1\n", "server.toml:3: unknown setting \"prot\""},
      {{}, {}, "port = 70000\n", "server.toml:1: \"port\" must be a whole number from 0 to 65535"},
      {{}, {}, "port = 1\nport = 2\n", "server.toml:2: \"port\" is set twice"},
      {{}, {}, "[client]\nport = 1\n", "server.toml:1: unknown section [client]"},
      {{}, {}, "app-id = \"open\n", "server.toml:1: the quoted value has no closing quote"},
      {{}, {}, "app-id = \"one\" two\n", "unexpected \"two\" after the quoted value"},
      {{}, {}, "just words\n", "server.toml:1: expected a line of the form key = value"},
      {{}, {}, "config = \"other.toml\"\n", "unknown setting \"config\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Complaint);
    std::vector<std::string> flags = c.Flags;
    if (c.FileContent) {
      flags.push_back("--config");
      flags.push_back(File("server.toml", c.FileContent));
    }
    Net::ConfigOutcome outcome = ReadFlags(flags, c.Environment);
    EXPECT_FALSE(outcome.Config);
    EXPECT_EQ(outcome.ExitCode, Net::EXIT_USAGE);
    EXPECT_NE(outcome.Error.find(c.Complaint), std::string::npos) << outcome.Error;
  }
}

TEST_F(ConfigTest, AnEmptyFileKeepsTheDefaults) {
  for (const char* name : {"empty.toml", "empty.ini", "empty.conf"}) {
    SCOPED_TRACE(name);
    Net::ConfigOutcome outcome = ReadFlags({"--config", File(name, "")});
    ASSERT_TRUE(outcome.Config) << outcome.Error;
    EXPECT_EQ(outcome.Config->Settings.Port, Net::DEFAULT_PORT);
    EXPECT_EQ(outcome.Config->LogLevel, "info");
  }
}

TEST_F(ConfigTest, VersionAndHelpExitWithoutStarting) {
  Net::ConfigOutcome version = ReadFlags({"--version"});
  EXPECT_FALSE(version.Config);
  EXPECT_EQ(version.ExitCode, 0);
  EXPECT_EQ(version.Output, "zentoro-server " ZENTORO_VERSION "\n");

  Net::ConfigOutcome help = ReadFlags({"--help"});
  EXPECT_FALSE(help.Config);
  EXPECT_EQ(help.ExitCode, 0);
  for (const char* flag : {"--drain-seconds", "--metrics-port", "--log-level", "ZENTORO_"}) {
    EXPECT_NE(help.Output.find(flag), std::string::npos) << flag;
  }
}

}  // namespace
}  // namespace ServerTest
