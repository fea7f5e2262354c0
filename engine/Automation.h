#pragma once

#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>

#include <nlohmann/json.hpp>

namespace Engine {

class ScreenObject;

/// The automation interface: one command per line on standard input, one
/// line of JSON per command on standard output. See docs/automation.md.
class Automation {
 public:
  /// Starts reading standard input on a thread of its own. End of input
  /// counts as a `quit` command.
  void StartReader();
  /// The next command, waiting up to `timeoutMs`; false if none came.
  bool NextCommand(std::string& line, int timeoutMs);
  /// Runs one command and returns its answer.
  nlohmann::json Execute(const std::string& line);

  /// Writes one answer line to standard output.
  static void Answer(const nlohmann::json& answer);
  static nlohmann::json Describe(const ScreenObject& object);

 private:
  nlohmann::json Tap(float x, float y);

  std::mutex mutex;
  std::condition_variable ready;
  std::deque<std::string> lines;
};

}  // namespace Engine
