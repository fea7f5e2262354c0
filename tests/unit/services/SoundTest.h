#pragma once

// Shared set-up of the sound tests: a clean runtime on the manual clock, the
// project's assets, both settings on, and a scratch folder for files the
// test writes itself.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/profile/SettingController.h"
#include "engine/Application.h"
#include "engine/Log.h"
#include "engine/PreferenceStore.h"
#include "engine/Runtime.h"
#include "tests/support/ScratchFolder.h"

namespace SoundTests {

class SoundTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Engine::Runtime::Reset();
    Engine::PreferenceStore::Close();
    Engine::Application::SetAssetFolder(ZENTORO_TEST_ASSETS);
    SettingController::soundValue = SettingController::vibrationValue = 1;
    scratch = FreshScratchFolder("zentoro-sound");
    std::filesystem::create_directories(scratch);
    Engine::Log::TakeLines();
  }
  void TearDown() override {
    Engine::Runtime::Reset();
    Engine::PreferenceStore::Close();
    Engine::Application::SetAssetFolder("");
    SettingController::soundValue = SettingController::vibrationValue = 1;
    std::filesystem::remove_all(scratch);
  }

  static void Advance(double seconds) { Engine::Runtime::Get().Frame(seconds); }

  /// The vibration requests logged since the last call, as "vibrate N ms".
  static std::vector<std::string> Vibrations() {
    std::vector<std::string> out;
    for (const std::string& line : Engine::Log::TakeLines())
      if (line.starts_with("vibrate ")) out.push_back(line);
    return out;
  }

  /// Whether any line logged since the last call contains `text`.
  static bool Logged(const std::string& text) {
    for (const std::string& line : Engine::Log::TakeLines())
      if (line.find(text) != std::string::npos) return true;
    return false;
  }

  std::filesystem::path scratch;
};

}  // namespace SoundTests
