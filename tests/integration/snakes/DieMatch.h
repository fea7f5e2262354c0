#pragma once

// One device on a die game's screen (snakes and ladders or the dice race)
// against a scripted peer: the screen's pictures from the test assets, and
// the peer's rolls as the other device sends them, and the match's record
// as the room keeps it.
#include <cstdint>
#include <vector>

#include <string>

#include "app/match/Match.h"
#include "app/match/MultiplayerController.h"
#include "app/services/SoundManager.h"
#include "engine/Tween.h"
#include "engine/Application.h"
#include "games/die/RollHandOver.h"
#include "tests/integration/match/MatchFixture.h"

class DieMatch : public MatchFixture {
 protected:
  explicit DieMatch(void (*registerScreen)()) : registerScreen(registerScreen) {}

  void SetUp() override {
    MatchFixture::SetUp();
    record.clear();
    recordedUpTo = 0;
    Engine::Application::SetAssetFolder(ZENTORO_TEST_ASSETS);
    registerScreen();
  }
  void TearDown() override {
    MatchFixture::TearDown();
    Engine::Application::SetAssetFolder("");
  }

  // Until this device has the roll: its arrival starts the die-roll sound.
  bool RollArrived() {
    return Settle([] { return SoundManager::Instance->DiceRollAudio->IsPlaying(); });
  }

  void PeerRolls(int value, bool thenHandsOver = false) {
    peer->Client.SendEvent(Die::RollHandOver::ROLL, std::int32_t{value}, Net::Receivers::All);
    record.push_back({Die::RollHandOver::ROLL, std::int32_t{value}, false});
    if (thenHandsOver) {
      peer->Client.SendEvent(Die::RollHandOver::TURN, true);
      record.push_back({Die::RollHandOver::TURN, true, false});
    }
    ASSERT_TRUE(RollArrived());
    if (thenHandsOver) Drain();
  }

  /// This device rolls `value` and its token walks for `wholeMove` seconds;
  /// the roll and, unless it ends the match, the hand-over reach the peer
  /// and go into the record.
  template <typename Game>
  void MyRoll(Game& game, int value, bool ends, double wholeMove) {
    size_t rolls = PeerEvents(Die::RollHandOver::ROLL).size(), turns = PeerEvents(Die::RollHandOver::TURN).size();
    game.CallDice(value);
    ASSERT_TRUE(RollArrived());
    Advance(wholeMove);
    ASSERT_TRUE(Settle([&] {
      return PeerEvents(Die::RollHandOver::ROLL).size() == rolls + 1 &&
             PeerEvents(Die::RollHandOver::TURN).size() == turns + (ends ? 0 : 1);
    }));
    RecordMine();
  }

  /// Adds to the record this device's events that reached the peer since
  /// the last call; the peer's own rolls, which come back to it, are in it
  /// already.
  void RecordMine() {
    std::vector<NetTest::Report> events = peer->All(NetTest::Kind::Event);
    int peerNumber = 0;
    for (const Net::PlayerInfo& player : peer->Client.CurrentRoom()->Players)
      if (player.Nickname == "Bob456") peerNumber = player.Number;
    for (; recordedUpTo < events.size(); ++recordedUpTo)
      if (events[recordedUpTo].Sender != peerNumber)
        record.push_back({events[recordedUpTo].EventCode, events[recordedUpTo].Payload, true});
  }

  /// Right after a replay onto a fresh screen: nothing moves, the board
  /// stays as played through a whole move's time, nothing went out, and a
  /// record that ends the match ends it with its winner.
  void ExpectReplayHolds(std::string (*board)(), const std::string& played, size_t sent, double wholeMove,
                         bool ends, const std::string& winner) {
    EXPECT_FALSE(Engine::Tween::AnyRunning());
    EXPECT_EQ(board(), played);
    Advance(wholeMove);
    Drain();
    EXPECT_EQ(board(), played);
    EXPECT_EQ(peer->All(NetTest::Kind::Event).size(), sent);
    if (!ends) return;
    Advance(MultiplayerController::BOARD_SECONDS);
    EXPECT_TRUE(IsActive("GameoverPanel"));
    EXPECT_EQ(TextOf("WinnerName"), winner);
  }

  /// The match so far as the room keeps it: both sides' events in order.
  std::vector<Match::Recorded> record;

 private:
  void (*registerScreen)();
  size_t recordedUpTo = 0;
};
