/*
 * Sends log lines through one shared spdlog logger to standard error, to a list in memory and,
 * once Init is given a file name, to a file. Instance() builds a default logger on first use, so
 * logging works before Init, which then replaces it. Both loggers share the sink from Memory(), so
 * lines logged before Init can still be taken after it.
 */
#include "engine/Log.h"

#include <spdlog/sinks/base_sink.h>
#include <spdlog/sinks/basic_file_sink.h>
#include <spdlog/sinks/stdout_color_sinks.h>

#include <deque>
#include <memory>
#include <mutex>

namespace Engine {
namespace {

// Keeps recent message texts for the automation interface's `log` command.
class MemorySink : public spdlog::sinks::base_sink<std::mutex> {
 public:
  std::vector<std::string> Take() {
    // spdlog's base_sink holds this mutex while it calls sink_it_, so lines cannot change during
    // the copy.
    std::lock_guard lock(this->mutex_);
    std::vector<std::string> out(lines.begin(), lines.end());
    lines.clear();
    return out;
  }

 protected:
  void sink_it_(const spdlog::details::log_msg& msg) override {
    // The payload is only a view of the message, without the pattern's time and level, so the text
    // is copied.
    lines.emplace_back(msg.payload.data(), msg.payload.size());
    if (lines.size() > MAX_LINES) lines.pop_front();
  }
  void flush_() override {}

 private:
  static constexpr size_t MAX_LINES = 10000;
  std::deque<std::string> lines;
};

std::shared_ptr<MemorySink>& Memory() {
  static auto sink = std::make_shared<MemorySink>();
  return sink;
}

std::shared_ptr<spdlog::logger>& Instance() {
  static std::shared_ptr<spdlog::logger> logger = [] {
    auto l = std::make_shared<spdlog::logger>(
        "zentoro", spdlog::sinks_init_list{std::make_shared<spdlog::sinks::stderr_color_sink_mt>(), Memory()});
    l->set_pattern("[%H:%M:%S.%e] %^%l%$ %v");
    return l;
  }();
  return logger;
}

}  // namespace

void Log::Init(const std::string& logFile) {
  std::vector<spdlog::sink_ptr> sinks{std::make_shared<spdlog::sinks::stderr_color_sink_mt>(), Memory()};
  if (!logFile.empty()) {
    try {
      // The false appends to an existing file instead of emptying it. If opening throws, logging
      // goes on with the other two sinks.
      sinks.push_back(std::make_shared<spdlog::sinks::basic_file_sink_mt>(logFile, false));
    } catch (const spdlog::spdlog_ex& e) {
      fprintf(stderr, "cannot open log file %s: %s\n", logFile.c_str(), e.what());
    }
  }
  auto l = std::make_shared<spdlog::logger>("zentoro", sinks.begin(), sinks.end());
  l->set_pattern("[%H:%M:%S.%e] %^%l%$ %v");
  l->flush_on(spdlog::level::info);
  Instance() = l;
  // Libraries that log through spdlog's default logger (the multiplayer
  // service) land in the same place, never on standard output.
  spdlog::set_default_logger(l);
}

std::vector<std::string> Log::TakeLines() { return Memory()->Take(); }

spdlog::logger& Log::Logger() { return *Instance(); }

}  // namespace Engine
