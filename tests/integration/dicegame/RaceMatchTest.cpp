// A dice race on one device against a scripted peer on the real server:
// each roll pushes the token on this device in the roller's direction, the
// roller hands the turn over, a hand-over that overtakes the local walk
// waits for it, and the goal ends the match without one.
#include <gtest/gtest.h>

#include "app/match/MultiplayerController.h"
#include "app/profile/User.h"
#include "games/dicegame/DiceManager.h"
#include "games/dicegame/DiceScreen.h"
#include "games/dicegame/GameManager.h"
#include "tests/integration/snakes/DieMatch.h"

namespace {

using DiceGame::DiceManager;
using DiceGame::GameManager;

class RaceMatch : public DieMatch {
 protected:
  RaceMatch() : DieMatch(RegisterDiceScreen) {}

  static GameManager& Game() { return *GameManager::Instance; }
  // The token starts at 0; local rolls take it below zero and the opponent's above.
  static float TokenY() { return Game().Token->localPosition.y; }
  // The die is moved between the two buttons, so its parent's name tells whose side it is on.
  static std::string PlaceOfDie() { return DiceManager::Instance->Dice->transform().Parent()->object.name; }
};

TEST_F(RaceMatch, MyRollPullsTheTokenDownOnceAndHandsTheTurnOver) {
  EnterMatch(true, "Dice");
  ASSERT_TRUE(Game().DiceButton->interactable);
  EXPECT_EQ(PlaceOfDie(), "DiceButton");
  Game().DiceButton->Click();
  EXPECT_FALSE(Game().DiceButton->interactable);
  ASSERT_TRUE(Settle([&] { return PeerEvents(GameManager::ROLL).size() == 1; }));
  // The rolled value is random, so it is read from the event the peer received, and the waiting
  // time and the token's place are worked out from it.
  int value = std::get<std::int32_t>(PeerEvents(GameManager::ROLL)[0].Payload);
  ASSERT_GE(value, 1);
  ASSERT_LE(value, 6);
  ASSERT_TRUE(RollArrived());
  // One second for the die, then a quarter second a step: a 4 takes 2 seconds and leaves the token
  // at -4.
  Advance(1.0 + 0.25 * value);
  EXPECT_FLOAT_EQ(TokenY(), static_cast<float>(-value));
  ASSERT_TRUE(Settle([&] { return PeerEvents(GameManager::TURN).size() == 1; }));
  EXPECT_FALSE(MultiplayerController::IsMyTurn());
  EXPECT_EQ(PlaceOfDie(), "OpponentDiceButton");
  EXPECT_FLOAT_EQ(MultiplayerController::Instance->OpponentTimer->fillAmount, 1);
  // More time must not move the token again: the roll counts once.
  Advance(2);
  EXPECT_FLOAT_EQ(TokenY(), static_cast<float>(-value));
}

TEST_F(RaceMatch, TheTurnLineFollowsTheTurn) {
  EnterMatch(false, "Dice");
  EXPECT_EQ(Game().TurnText->text, "Opponent's turn");
  // The second argument sends the hand-over right behind the roll, so the turn changes once the
  // walk of two is done, after 1.5 seconds.
  PeerRolls(2, true);
  Advance(1.0 + 0.25 * 2 + 0.1);
  ASSERT_TRUE(MultiplayerController::IsMyTurn());
  EXPECT_EQ(Game().TurnText->text, "Your turn\nTap the die");
  Game().CallDice(3);
  ASSERT_TRUE(RollArrived());
  Advance(1.0 + 0.25 * 3 + 0.1);
  ASSERT_FALSE(MultiplayerController::IsMyTurn());
  EXPECT_EQ(Game().TurnText->text, "Opponent's turn");
}

TEST_F(RaceMatch, TheOpponentsRollPushesTheTokenUpAndTheirHandOverGivesMeTheTurn) {
  EnterMatch(false, "Dice");
  EXPECT_EQ(PlaceOfDie(), "OpponentDiceButton");
  PeerRolls(3);
  Advance(1.0 + 0.75);
  EXPECT_FLOAT_EQ(TokenY(), 3);
  EXPECT_FALSE(MultiplayerController::IsMyTurn());
  peer->Client.SendEvent(GameManager::TURN, true);
  ASSERT_TRUE(Settle([] { return MultiplayerController::IsMyTurn(); }));
  EXPECT_TRUE(Game().DiceButton->interactable);
  EXPECT_EQ(PlaceOfDie(), "DiceButton");
  // Being given the turn must not make this device send a hand-over of its own.
  EXPECT_TRUE(PeerEvents(GameManager::TURN).empty());
}

TEST_F(RaceMatch, AHandOverThatOvertakesMyWalkOfTheirRollWaitsForIt) {
  EnterMatch(false, "Dice");
  PeerRolls(3, true);
  // After 1.5 seconds two of the three steps are done. The hand-over is already here, but the turn
  // has to stay with the opponent until the last step.
  Advance(1.0 + 0.5);
  EXPECT_FALSE(MultiplayerController::IsMyTurn());
  EXPECT_FLOAT_EQ(TokenY(), 2);
  Advance(0.25);
  // All three steps went the opponent's way; then the turn is mine.
  EXPECT_FLOAT_EQ(TokenY(), 3);
  EXPECT_TRUE(MultiplayerController::IsMyTurn());
  EXPECT_TRUE(Game().DiceButton->interactable);
  EXPECT_EQ(PlaceOfDie(), "DiceButton");
  Advance(1);
  EXPECT_FLOAT_EQ(TokenY(), 3);
}

TEST_F(RaceMatch, EventsThatCannotBeReadChangeNothing) {
  EnterMatch(false, "Dice");
  // None of these is a positive int32: a digit in a string, zero, a negative number, a float and a
  // bool.
  const Net::Value rolls[] = {std::string("3"), std::int32_t{0}, std::int32_t{-2}, 2.5f, false};
  for (const Net::Value& roll : rolls) peer->Client.SendEvent(GameManager::ROLL, roll, Net::Receivers::All);
  peer->Client.SendEvent(GameManager::TURN, 1.0f);
  // This readable event goes last. Once its bubble shows, the unreadable ones sent before it have
  // been handled too, so the checks below don't pass merely because nothing had arrived.
  peer->Client.SendEvent(2, std::int32_t{0});
  ASSERT_TRUE(Settle([&] { return IsActive("OpponentChatBubble"); }));
  // Long enough for the die and a walk of six, so a roll wrongly accepted would show in the
  // token's place.
  Advance(2.5);
  EXPECT_FLOAT_EQ(TokenY(), 0);
  EXPECT_FALSE(MultiplayerController::IsMyTurn());
}

TEST_F(RaceMatch, TheGoalEndsTheMatchOnBothSidesWithoutAHandOver) {
  // Both cases start two steps from the goal and roll a 4: from -9 the token stops at -11 instead
  // of going on to -13. The match is therefore over after 1.0 + 2 × 0.25 seconds.
  struct Case {
    bool mine;
    float start, goal;
    int coins;
  } cases[] = {{true, -9, -11, 1100}, {false, 9, 11, 1000}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mine ? "my roll" : "their roll");
    EnterMatch(c.mine, "Dice");
    Game().Token->localPosition.y = c.start;
    if (c.mine) Game().CallDice(4);
    else PeerRolls(4);
    ASSERT_TRUE(RollArrived());
    Advance(1.0 + 0.5);
    EXPECT_TRUE(MultiplayerController::IsGameOver());
    EXPECT_EQ(TextOf("WinnerName"), c.mine ? "Ann" : "Bob");
    EXPECT_EQ(User::Coins(), c.coins);
    Advance(2);
    EXPECT_FLOAT_EQ(TokenY(), c.goal);
    Drain();
    EXPECT_TRUE(PeerEvents(GameManager::TURN).empty());
    // A click still queued when the match is over must not roll again, so the peer's count of
    // rolls stays at one.
    Game().DiceButton->onClick.CallLater();
    Drain();
    EXPECT_EQ(PeerEvents(GameManager::ROLL).size(), 1u);
    // The fixture is renewed by hand so that the next case begins with a new match and no events
    // from this one.
    TearDown();
    SetUp();
  }
}

}  // namespace
