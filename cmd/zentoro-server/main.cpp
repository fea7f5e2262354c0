// zentoro-server: the multiplayer server as a program of its own. Settings
// come from flags and, for those not given as flags, from a JSON file.
#include <csignal>
#include <cstdint>
#include <fstream>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>
#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>

#include "net/server/Server.h"

namespace {

// Exit code for a wrong flag or a wrong configuration file.
constexpr int EXIT_USAGE = 2;

struct NumberSetting {
  std::string Name;
  std::string Help;
  std::uint32_t* Value;
  std::uint32_t Min;
  std::uint32_t Max;
};

std::vector<NumberSetting> NumberSettings(Net::ServerSettings& s, std::uint32_t& port) {
  constexpr std::uint32_t MANY = 1u << 30;
  return {
      {"port", "TCP port; 0 picks a free one", &port, 0, 65535},
      {"keep-alive-ms", "close a connection silent for this long; ping it after half", &s.KeepAliveMs, 100, MANY},
      {"max-message-bytes", "largest frame a client may send", &s.Limits.MaxMessageBytes, 256, MANY},
      {"max-name-bytes", "longest nickname, room name, property name, version or region", &s.Limits.MaxNameBytes,
       1, MANY},
      {"max-text-bytes", "longest text value of a property", &s.Limits.MaxTextBytes, 1, MANY},
      {"max-player-properties", "custom properties per player", &s.Limits.MaxPlayerProperties, 1, MANY},
      {"max-room-properties", "custom properties per room", &s.Limits.MaxRoomProperties, 1, MANY},
      {"max-events-per-second", "events one client may raise per second", &s.Limits.MaxEventsPerSecond, 1, MANY},
  };
}

// Takes the settings of a JSON object whose keys are the flag names without
// dashes; flags given on the command line win. Returns what is wrong, if anything.
std::optional<std::string> ApplyConfig(const std::string& path, const CLI::App& app, Net::ServerSettings& settings,
                                       const std::vector<NumberSetting>& numbers) {
  std::ifstream in(path);
  if (!in) {
    return "cannot read the configuration file " + path;
  }
  nlohmann::json config = nlohmann::json::parse(in, nullptr, false);
  if (config.is_discarded() || !config.is_object()) {
    return path + " does not hold a JSON object";
  }
  for (const auto& [key, value] : config.items()) {
    if (key == "bind" || key == "app-id") {
      if (!value.is_string()) {
        return path + ": \"" + key + "\" must be a string";
      }
      if (app.count("--" + key) == 0) {
        (key == "bind" ? settings.BindAddress : settings.AppId) = value.get<std::string>();
      }
      continue;
    }
    auto number = std::find_if(numbers.begin(), numbers.end(), [&](const auto& n) { return n.Name == key; });
    if (number == numbers.end()) {
      return path + ": unknown setting \"" + key + "\"";
    }
    if (!value.is_number_unsigned() || value.get<std::uint64_t>() < number->Min ||
        value.get<std::uint64_t>() > number->Max) {
      return path + ": \"" + key + "\" must be a whole number from " + std::to_string(number->Min) + " to " +
             std::to_string(number->Max);
    }
    if (app.count("--" + key) == 0) {
      *number->Value = value.get<std::uint32_t>();
    }
  }
  return std::nullopt;
}

}  // namespace

int main(int argc, char** argv) {
  Net::ServerSettings settings;
  std::uint32_t port = settings.Port;
  std::string configFile;
  std::vector<NumberSetting> numbers = NumberSettings(settings, port);

  CLI::App app{"zentoro-server: pairs players into rooms and relays their match events"};
  app.add_option("--bind", settings.BindAddress, "IP address to listen on")->capture_default_str();
  app.add_option("--app-id", settings.AppId, "application id that clients must present")->capture_default_str();
  app.add_option("--config", configFile, "JSON file with any of these settings, keyed by flag name without dashes")
      ->check(CLI::ExistingFile);
  for (const NumberSetting& number : numbers) {
    app.add_option("--" + number.Name, *number.Value, number.Help)
        ->capture_default_str()
        ->check(CLI::Range(number.Min, number.Max));
  }
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    return app.exit(e) == 0 ? 0 : EXIT_USAGE;
  }
  if (!configFile.empty()) {
    if (auto error = ApplyConfig(configFile, app, settings, numbers)) {
      std::cerr << "zentoro-server: " << *error << "\n";
      return EXIT_USAGE;
    }
  }
  settings.Port = static_cast<std::uint16_t>(port);

  spdlog::set_default_logger(spdlog::stderr_color_mt("zentoro-server"));
  spdlog::set_pattern("%Y-%m-%d %H:%M:%S.%e %^%l%$ %v");

  // The server's threads inherit this mask, so the signals reach sigwait below.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

  Net::Server server(settings);
  if (server.Start() == 0) {
    return 1;
  }
  int received = 0;
  sigwait(&stopSignals, &received);
  spdlog::info("{} received, stopping", received == SIGINT ? "SIGINT" : "SIGTERM");
  server.Stop();
  return 0;
}
