#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "app/core/Games.h"
#include "tests/support/AppProcess.h"

/// A zentoro-server on a free port and two zentoro players driven through
/// their automation interfaces, brought onto one game's screen the way
/// people get there: log in, pick the game in the menu, press play, wait
/// for the countdown. The first player presses play first, so it creates
/// the room and is the master (it moves first).
class MatchProcesses {
 public:
  /// `secondCoins`: the second player starts from a stored profile with
  /// that many coins instead of logging in as a new player with 1000.
  MatchProcesses(Games game, const std::string& firstName = "Ann", const std::string& secondName = "Bob",
                 std::optional<int> secondCoins = std::nullopt);
  ~MatchProcesses();

  /// True once both players are on the game's screen.
  bool Ready() const { return ready; }
  /// What went wrong on the way, for a failure message.
  const std::string& Problem() const { return problem; }

  AppProcess& First() { return *first; }
  AppProcess& Second() { return *second; }

  /// Runs `seconds` of frames on both players in small alternating steps,
  /// so their events cross while both move forward.
  void Advance(double seconds);
  /// Alternates small steps until `condition` holds; false after `seconds`.
  bool AdvanceUntil(double seconds, const std::function<bool()>& condition);

  /// Ends the second player's process as a crash would (SIGKILL); the
  /// steps run on the first player alone from then on.
  void KillSecond();
  /// Starts the second player's app again on the profile it had, as a
  /// player opens the app after it died; the steps run on both again.
  void RestartSecond();
  /// Ends the server as a crash would (SIGKILL).
  void KillServer();

  /// Logs a new player in on the splash screen; true once on the menu.
  static bool LogIn(AppProcess& player, const std::string& name);
  /// Picks the game on the menu and presses its play button.
  static bool PressPlay(AppProcess& player, Games game);
  /// The player's coins as stored in its profile.
  static int Coins(AppProcess& player);
  /// The object as the player's `find` command describes it; null if the
  /// player has no object of that name.
  static nlohmann::json Find(AppProcess& player, const std::string& object);
  static bool IsActive(AppProcess& player, const std::string& object);

 private:
  std::filesystem::path folder;
  std::string address;
  std::unique_ptr<AppProcess> server;
  std::unique_ptr<AppProcess> first;
  std::unique_ptr<AppProcess> second;
  bool ready = false;
  std::string problem;
};

/// A test of one game played by Ann (the first player) and Bob: it starts
/// once both are on the game's screen, named `screen`.
class GameMatchTest : public ::testing::Test {
 protected:
  GameMatchTest(Games game, std::string screen) : match(game), screen(std::move(screen)) {}

  void SetUp() override {
    ASSERT_TRUE(match.Ready()) << match.Problem();
    ASSERT_EQ(ann().Send("screen")["screen"], screen);
    ASSERT_EQ(bob().Send("screen")["screen"], screen);
  }

  AppProcess& ann() { return match.First(); }
  AppProcess& bob() { return match.Second(); }

  MatchProcesses match;

 private:
  std::string screen;
};
