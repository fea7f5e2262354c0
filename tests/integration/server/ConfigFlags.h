#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "net/server/ServerConfig.h"

namespace ServerTest {

/// Environment variables as a test gives them, by name.
using Variables = std::map<std::string, std::string>;

/// The server's configuration as these flags and variables make it, read
/// as the program reads its command line.
inline Net::ConfigOutcome ReadFlags(std::vector<std::string> flags, const Variables& variables = {}) {
  flags.insert(flags.begin(), "zentoro-server");
  std::vector<const char*> argv;
  for (const std::string& flag : flags) {
    argv.push_back(flag.c_str());
  }
  return Net::ReadServerConfig(static_cast<int>(argv.size()), argv.data(),
                               [&](const std::string& name) -> std::optional<std::string> {
                                 auto found = variables.find(name);
                                 return found == variables.end() ? std::nullopt
                                                                 : std::optional<std::string>(found->second);
                               });
}

}  // namespace ServerTest
