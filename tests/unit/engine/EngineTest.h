#pragma once

// Shared set-up of the engine's unit tests: a clean runtime before and after
// each test, frames of a fixed step, and a component that writes down every
// lifecycle call it gets.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Log.h"
#include "engine/Runtime.h"
#include "engine/Time.h"

namespace EngineTests {

constexpr double FRAME = 1.0 / 60;

class EngineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Engine::Runtime::Reset();
    Engine::Log::TakeLines();
  }
  void TearDown() override { Engine::Runtime::Reset(); }

  static void Frames(int count, double seconds = FRAME) {
    for (int i = 0; i < count; ++i) Engine::Runtime::Get().Frame(seconds);
  }

  /// Lifecycle calls and routine steps, in the order they happened. A member,
  /// so that the calls made while TearDown destroys the objects land here.
  std::vector<std::string> calls;
};

/// Writes "<name>.<call>" into `calls` for each lifecycle call; onFrame and
/// onDestroy run inside its OnFrame and OnDestroyed.
class Recorder : public Engine::Component {
 public:
  Recorder(std::vector<std::string>& calls, std::string name) : calls(calls), name(std::move(name)) {}

  std::function<void()> onFrame;
  std::function<void()> onDestroy;

 protected:
  void OnCreate() override { Note("OnCreate"); }
  void OnActivate() override { Note("OnActivate"); }
  void OnStartUp() override { Note("OnStartUp"); }
  void OnFrame(float) override {
    Note("OnFrame");
    if (onFrame) onFrame();
  }
  void OnDeactivate() override { Note("OnDeactivate"); }
  void OnDestroyed() override {
    Note("OnDestroyed");
    if (onDestroy) onDestroy();
  }

 private:
  void Note(const char* call) { calls.push_back(name + "." + call); }

  std::vector<std::string>& calls;
  std::string name;
};

/// `text` followed by "@" and the current frame number.
inline std::string At(const std::string& text) { return text + "@" + std::to_string(Engine::Time::frameNumber); }

}  // namespace EngineTests
