// A snakes-and-ladders match played on one screen against a scripted peer
// and recorded as the room keeps it, then replayed onto a fresh screen: the
// same board at once, with no walk, no sound and nothing sent.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/match/MultiplayerController.h"
#include "engine/Runtime.h"
#include "engine/Tween.h"
#include "games/snakes/BoardManager.h"
#include "games/snakes/DiceManager.h"
#include "games/snakes/GameManager.h"
#include "games/snakes/PlayerController.h"
#include "games/snakes/SnakesScreen.h"
#include "tests/integration/snakes/DieMatch.h"

namespace {

using SnakeAndLadders::BoardManager;
using SnakeAndLadders::DiceManager;
using SnakeAndLadders::GameManager;
using SnakeAndLadders::Ladder;
using SnakeAndLadders::PlayerController;

// Long enough for the die, a walk of six and a ladder or snake.
constexpr double WHOLE_MOVE = 1.0 + 6 * 0.25 + 0.65 + 0.1;

class SnakesReplay : public DieMatch {
 protected:
  SnakesReplay() : DieMatch(RegisterSnakesScreen) {}

  static GameManager& Game() { return *GameManager::Instance; }

  // 0 on the pad beside the board, the square it stands on, or -1 on the way.
  static int SquareOf(const PlayerController* player) {
    Engine::Vec3 at = player->Pawn->Position();
    if ((at - player->Pawn->Parent()->Find("Home")->Position()).Length() < 0.01f) return 0;
    const auto& places = BoardManager::Instance->AllPositions;
    for (size_t k = 0; k < places.size(); ++k)
      if ((places[k]->Position() - at).Length() < 0.01f) return static_cast<int>(k) + 1;
    return -1;
  }

  // Everything the board shows, and whose turn it is, as one line.
  static std::string Board() {
    auto leftFace = [](const std::string& place) {
      Engine::ScreenObject* face = Engine::Runtime::Get().Find(place + "/DiceButton/LastRoll");
      return face && face->IsActive() ? face->Get<Engine::Image>()->sprite.name : std::string("-");
    };
    Engine::Image* die = DiceManager::Instance->Dice;
    return "mine " + std::to_string(SquareOf(Game().MyPlayer)) + ", theirs " +
           std::to_string(SquareOf(Game().OpponentPlayer)) + ", die " + die->sprite.name + " x" +
           std::to_string(die->transform().localScale.x) + " at " + die->transform().Parent()->Parent()->object.name +
           ", left " + leftFace("MyPlayer") + "/" + leftFace("OpponentPlayer") + ", button " +
           (Game().DiceButton->interactable ? "on" : "off") + ", " + Game().TurnText->text + ", my turn " +
           (MultiplayerController::IsMyTurn() ? "yes" : "no") + ", over " +
           (MultiplayerController::IsGameOver() ? "yes" : "no");
  }

  void TheirRoll(int value, bool ends) {
    PeerRolls(value, !ends);
    Advance(WHOLE_MOVE);
    ASSERT_NE(MultiplayerController::IsMyTurn(), ends);
  }

  // Loads the screen afresh, as the app started again does, with the match
  // begun as before; then replays the record onto it.
  void ReplayOnAFreshScreen(const std::vector<Ladder>& ladders) {
    Engine::Runtime::Get().LoadScreenNow("Snakes");
    Engine::Runtime::Get().Frame(0);
    BoardManager::Instance->AllLadders = ladders;
    Match::Current()->Replay(record);
  }
};

TEST_F(SnakesReplay, ARecordedMatchReplayedOntoAFreshScreenGivesTheSameBoardAtOnce) {
  const std::vector<Ladder> board = {{4, 25}, {13, 46}, {33, 49}, {42, 63}, {50, 69}, {62, 81}, {74, 92}};
  struct Case {
    const char* name;
    bool master;
    // In turn, the first mover's first; the last ends the match when `ends`.
    std::vector<int> rolls;
    std::vector<Ladder> ladders;
    bool ends;
  } cases[] = {
      // Onto the board, a ladder from 4, the snake from 27, theirs off until a 1.
      {"my record, their turn next", true, {1, 4, 3, 1, 2, 3, 6}, board, false},
      {"their record, my turn next", false, {1, 5, 3, 1, 2}, board, false},
      {"my roll to the goal", true, {1}, {{1, 100}}, true},
      {"their roll to the goal", false, {1}, {{1, 100}}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EnterMatch(c.master, "Snakes");
    BoardManager::Instance->AllLadders = c.ladders;
    for (size_t i = 0; i < c.rolls.size(); ++i) {
      bool last = i + 1 == c.rolls.size();
      if ((i % 2 == 0) == c.master) MyRoll(Game(), c.rolls[i], last && c.ends, WHOLE_MOVE);
      else TheirRoll(c.rolls[i], last && c.ends);
    }
    Drain();
    std::string played = Board();
    size_t sent = peer->All(NetTest::Kind::Event).size();

    ReplayOnAFreshScreen(c.ladders);
    EXPECT_FALSE(SoundManager::Instance->DiceRollAudio->IsPlaying());
    ExpectReplayHolds(Board, played, sent, WHOLE_MOVE, c.ends, c.master ? "Ann" : "Bob");
    TearDown();
    SetUp();
  }
}

TEST_F(SnakesReplay, AHandOverMissingAfterMyLastRollGoesOutOnceTheReplayIsOver) {
  EnterMatch(true, "Snakes");
  MyRoll(Game(), 1, false, WHOLE_MOVE);
  ASSERT_EQ(record.back().code, GameManager::TURN);
  // The app stopped after its roll, before its walk ended and handed over.
  record.pop_back();
  std::string played = Board();

  ReplayOnAFreshScreen({});
  EXPECT_EQ(Board(), played);
  Drain();
  ASSERT_EQ(PeerEvents(GameManager::TURN).size(), 2u);
  EXPECT_EQ(PeerEvents(GameManager::TURN)[1].Payload, Net::Value(true));
  Advance(1);
  EXPECT_EQ(PeerEvents(GameManager::TURN).size(), 2u);
  EXPECT_EQ(PeerEvents(GameManager::ROLL).size(), 1u);

  // The match goes on from there: the opponent's roll and hand-over.
  PeerRolls(1, true);
  Advance(WHOLE_MOVE);
  EXPECT_TRUE(MultiplayerController::IsMyTurn());
  EXPECT_EQ(SquareOf(Game().OpponentPlayer), 1);
}

}  // namespace
