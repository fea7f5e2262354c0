#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "engine/ScreenObject.h"
#include "tests/integration/net/NetTest.h"

/// One app device in this process, on the manual clock, against a real
/// server on loopback and a scripted peer that speaks the protocol as the
/// other device would.
class MatchFixture : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  /// Runs frames of no duration, so only the network moves, until the
  /// condition holds; fails the test after a few seconds of real time.
  bool Settle(const std::function<bool()>& condition);
  /// Runs frames of 1/60 s of game and real time, the peer served too.
  void Advance(double seconds);
  /// Gives in-flight messages a moment to arrive, both ways.
  void Drain();

  /// The app's player "Ann" with avatar 2 and the peer "Bob" (nickname
  /// Bob456, avatar 5) in one two-player room; the app is the master when
  /// `appIsMaster`. Then the game screen `screen` is loaded.
  /// The app connects to `appPort` when given (a relay in front of the
  /// server), else to the server itself.
  void EnterMatch(bool appIsMaster, const std::string& screen, std::uint16_t appPort = 0);
  /// A finger on the object's centre, then one frame of no duration;
  /// returns the name of what hit-testing found under the finger.
  static std::string Tap(const Engine::ScreenObject& target);
  /// The peer raises an event for the other players; then the messages
  /// settle.
  void PeerRaises(int code, const Net::Value& payload);
  /// Events of this code that the peer received, oldest first.
  std::vector<NetTest::Report> PeerEvents(int code) const;
  bool IsActive(const std::string& object) const;
  std::string TextOf(const std::string& object) const;

  std::unique_ptr<NetTest::TestServer> server;
  std::unique_ptr<NetTest::TestClient> peer;
  std::filesystem::path profile;
};
