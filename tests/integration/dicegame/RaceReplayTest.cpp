// A dice race played on one screen against a scripted peer and recorded as
// the room keeps it, then replayed onto a fresh screen: the token, the die
// and the turn as they were, at once, with nothing sent.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/match/MultiplayerController.h"
#include "engine/Runtime.h"
#include "engine/Tween.h"
#include "games/dicegame/DiceManager.h"
#include "games/dicegame/DiceScreen.h"
#include "games/dicegame/GameManager.h"
#include "tests/integration/snakes/DieMatch.h"

namespace {

using DiceGame::DiceManager;
using DiceGame::GameManager;

// Long enough for the die and a walk of six.
constexpr double WHOLE_MOVE = 1.0 + 6 * 0.25 + 0.1;

class RaceReplay : public DieMatch {
 protected:
  RaceReplay() : DieMatch(RegisterDiceScreen) {}

  static GameManager& Game() { return *GameManager::Instance; }

  // Everything the race shows, and whose turn it is, as one line.
  static std::string Board() {
    auto leftFace = [](const std::string& place) {
      Engine::Transform* face = Engine::Runtime::Get().Find(place)->transform.Find("LastRoll");
      return face && face->object.IsActive() ? face->object.Get<Engine::Image>()->sprite.name : std::string("-");
    };
    Engine::Image* die = DiceManager::Instance->Dice;
    return "token " + std::to_string(Game().Token->Position().y) + ", die " + die->sprite.name + " x" +
           std::to_string(die->transform().localScale.x) + " at " + die->transform().Parent()->object.name +
           ", left " + leftFace("DiceButton") + "/" + leftFace("OpponentDiceButton") + ", button " +
           (Game().DiceButton->interactable ? "on" : "off") + ", " + Game().TurnText->text + ", my turn " +
           (MultiplayerController::IsMyTurn() ? "yes" : "no") + ", over " +
           (MultiplayerController::IsGameOver() ? "yes" : "no");
  }
};

TEST_F(RaceReplay, ARecordedRaceReplayedOntoAFreshScreenGivesTheSameBoardAtOnce) {
  struct Case {
    const char* name;
    bool master;
    // In turn, the first mover's first; the last ends the match when `ends`.
    std::vector<int> rolls;
    bool ends;
  } cases[] = {
      {"their roll last, my turn next", true, {3, 5, 2, 4}, false},
      {"my roll last, their turn next", false, {2, 6, 1}, false},
      {"my roll into my goal", true, {6, 1, 6}, true},
      {"their roll into their goal", false, {6, 1, 6}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EnterMatch(c.master, "Dice");
    for (size_t i = 0; i < c.rolls.size(); ++i) {
      bool ends = c.ends && i + 1 == c.rolls.size();
      if ((i % 2 == 0) == c.master) {
        MyRoll(Game(), c.rolls[i], ends, WHOLE_MOVE);
        if (HasFatalFailure()) return;
      } else {
        PeerRolls(c.rolls[i], !ends);
        Advance(WHOLE_MOVE);
      }
    }
    Drain();
    ASSERT_EQ(MultiplayerController::IsGameOver(), c.ends);
    std::string played = Board();
    size_t sent = peer->All(NetTest::Kind::Event).size();

    Engine::Runtime::Get().LoadScreenNow("Dice");
    Engine::Runtime::Get().Frame(0);
    Match::Current()->Replay(record);
    ExpectReplayHolds(Board, played, sent, WHOLE_MOVE, c.ends, c.master ? "Ann" : "Bob");
    TearDown();
    SetUp();
  }
}

}  // namespace
