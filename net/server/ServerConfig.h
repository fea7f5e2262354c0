#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "net/server/ServerSettings.h"

namespace Net {

/// Everything zentoro-server runs with: the server's own settings and the
/// program's.
struct ServerConfig {
  ServerSettings Settings;
  /// trace, debug, info, warn, error, critical or off.
  std::string LogLevel = "info";
  /// How long SIGTERM lets running matches go on before the goodbye.
  std::uint32_t DrainSeconds = 30;
};

/// What reading the configuration came to: a configuration to run with, or
/// an exit (help, version, or a mistake) and what to print before it.
struct ConfigOutcome {
  std::optional<ServerConfig> Config;
  int ExitCode = 0;
  /// For standard output: the help or the version.
  std::string Output;
  /// For standard error: what is wrong.
  std::string Error;
};

/// Looks a variable up; nothing if it is not set.
using Environment = std::function<std::optional<std::string>(const std::string& name)>;

/// The process's own environment.
Environment ProcessEnvironment();

/// Reads the settings from the command line, then from ZENTORO_* variables
/// (the flag's name in capitals, dashes as underscores), then from the
/// configuration file (`--config` or ZENTORO_CONFIG: JSON, or key = value
/// lines as in TOML and INI files). Each setting comes from the first of
/// these that names it; the rest keep their defaults.
ConfigOutcome ReadServerConfig(int argc, const char* const* argv, const Environment& environment);

/// Exit code for a wrong flag, variable or configuration file.
inline constexpr int EXIT_USAGE = 2;

}  // namespace Net
