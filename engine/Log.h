#pragma once

#include <spdlog/spdlog.h>

#include <string>
#include <vector>

namespace Engine {

/// The debug log. Lines go to standard error and, when set, to a log file;
/// never to standard output, which belongs to the automation interface.
class Log {
 public:
  /// Sets up the sinks. Safe to call again; the last call wins.
  static void Init(const std::string& logFile);

  template <typename... Args>
  static void Info(spdlog::format_string_t<Args...> fmt, Args&&... args) {
    Logger().info(fmt, std::forward<Args>(args)...);
  }
  template <typename... Args>
  static void Warn(spdlog::format_string_t<Args...> fmt, Args&&... args) {
    Logger().warn(fmt, std::forward<Args>(args)...);
  }
  template <typename... Args>
  static void Error(spdlog::format_string_t<Args...> fmt, Args&&... args) {
    Logger().error(fmt, std::forward<Args>(args)...);
  }

  /// The message texts logged since the previous call, oldest first.
  static std::vector<std::string> TakeLines();

 private:
  static spdlog::logger& Logger();
};

}  // namespace Engine
