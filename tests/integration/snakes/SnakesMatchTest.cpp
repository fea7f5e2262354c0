// A snakes-and-ladders match on one device against a scripted peer on the
// real server: rolls go to both players, the roller hands the turn over, a
// hand-over that overtakes the local walk waits for it, and the end.
#include <gtest/gtest.h>

#include <algorithm>

#include "app/match/MultiplayerController.h"
#include "app/profile/User.h"
#include "engine/Log.h"
#include "engine/Runtime.h"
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
using SnakeAndLadders::PlayerController;

// Plays one device's screen against the scripted peer. A test calls Start itself, since it decides
// who is master; one that plays several rounds calls TearDown and SetUp between them to get a
// fresh match.
class SnakesMatch : public DieMatch {
 protected:
  SnakesMatch() : DieMatch(RegisterSnakesScreen) {}

  void Start(bool appIsMaster) {
    EnterMatch(appIsMaster, "Snakes");
    // A fixed seed makes the die button's draws repeatable.
    DiceManager::Instance->Seed(11);
    // With no ladders or snakes a pawn stays where its roll takes it. A test that wants a jump
    // must put it in after Start, which empties both lists.
    BoardManager::Instance->AllLadders = {};
    BoardManager::Instance->AllSnakes = {};
    // Taken before anything moves, since SquareOf knows a pawn beside the board by this position.
    home = {{Game().MyPlayer, Game().MyPlayer->Pawn->Position()},
            {Game().OpponentPlayer, Game().OpponentPlayer->Pawn->Position()}};
  }

  static GameManager& Game() { return *GameManager::Instance; }

  // 0 beside the board, the square it stands on, or -1 on the way.
  int SquareOf(PlayerController* player) {
    Engine::Vec3 at = player->Pawn->Position();
    if ((at - home[player]).Length() < 0.01f) return 0;
    const auto& places = BoardManager::Instance->AllPositions;
    // The list counts from 0 and the squares from 1: index 0 is square 1 and index 99 is square
    // 100. The small tolerance absorbs rounding in the positions.
    for (size_t k = 0; k < places.size(); ++k)
      if ((places[k]->Position() - at).Length() < 0.01f) return static_cast<int>(k) + 1;
    return -1;
  }

  // The die sits two levels below the player's place, so the name found is "MyPlayer" or
  // "OpponentPlayer".
  static std::string PlaceOfDie() {
    return DiceManager::Instance->Dice->transform().Parent()->Parent()->object.name;
  }

  std::map<PlayerController*, Engine::Vec3> home;
};

TEST_F(SnakesMatch, TheMasterIsRedAndRollsFirstAndTheOtherDeviceIsMirrored) {
  constexpr Engine::Color RED{1, 0, 0, 1};
  constexpr Engine::Color YELLOW{1, 0.92156863f, 0.015686275f, 1};
  struct Case {
    bool master;
    const char* log;
    Engine::Color mine, theirs;
    const char* dieAt;
  } cases[] = {{true, "Red Color", RED, YELLOW, "MyPlayer"}, {false, "Yellow Color", YELLOW, RED, "OpponentPlayer"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.log);
    // Takes away the lines logged so far, so that the search below sees only what this Start logs.
    Engine::Log::TakeLines();
    Start(c.master);
    auto lines = Engine::Log::TakeLines();
    EXPECT_NE(std::find(lines.begin(), lines.end(), c.log), lines.end());
    auto pawn = [](PlayerController* p) { return p->Pawn->object.FindBelow<Engine::Image>(); };
    EXPECT_EQ(pawn(Game().MyPlayer)->color, c.mine);
    EXPECT_EQ(pawn(Game().OpponentPlayer)->color, c.theirs);
    EXPECT_EQ(pawn(Game().MyPlayer)->sprite.name, c.master ? "pawn_red" : "pawn_yellow");
    EXPECT_EQ(PlaceOfDie(), c.dieAt);
    EXPECT_EQ(Game().DiceButton->interactable, c.master);
    // The last SetUp of the loop is paired with the TearDown that GoogleTest runs after the test
    // body.
    TearDown();
    SetUp();
  }
}

TEST_F(SnakesMatch, MyRollGoesToBothPlayersIsWalkedOnceAndHandsTheTurnOver) {
  Start(true);
  ASSERT_TRUE(Game().DiceButton->interactable);
  Game().CallDice(1);
  // The button goes dead at the press, before the roll is back from the server, so no second roll
  // can be pressed in between.
  EXPECT_FALSE(Game().DiceButton->interactable);
  ASSERT_TRUE(Settle([&] { return PeerEvents(GameManager::ROLL).size() == 1; }));
  EXPECT_EQ(std::get<std::int32_t>(PeerEvents(GameManager::ROLL)[0].Payload), 1);
  // The die rolls when the roll comes back from the server, and only then.
  ASSERT_TRUE(RollArrived());
  // A second for the die to roll and a quarter for the one square.
  Advance(1.0 + 0.25);
  EXPECT_EQ(SquareOf(Game().MyPlayer), 1);
  EXPECT_EQ(SquareOf(Game().OpponentPlayer), 0);
  ASSERT_TRUE(Settle([&] { return PeerEvents(GameManager::TURN).size() == 1; }));
  EXPECT_TRUE(std::get<bool>(PeerEvents(GameManager::TURN)[0].Payload));
  EXPECT_FALSE(MultiplayerController::IsMyTurn());
  EXPECT_EQ(PlaceOfDie(), "OpponentPlayer");
  EXPECT_FALSE(Game().DiceButton->interactable);
  // If the roll were walked twice, once for the press and once for its return, the extra time
  // would show the pawn past square 1.
  Advance(2);
  EXPECT_EQ(SquareOf(Game().MyPlayer), 1);
  EXPECT_EQ(PeerEvents(GameManager::ROLL).size(), 1u);
}

TEST_F(SnakesMatch, TheTurnLineAsksForAOneUntilThePawnIsOnAndTheLeftDieKeepsItsFace) {
  Start(true);
  auto turnLine = [] { return Game().TurnText->text; };
  // Gives the picture left at a place, or an empty string when it is absent or hidden.
  auto leftFace = [](const std::string& place) {
    Engine::ScreenObject* face = Engine::Runtime::Get().Find(place + "/DiceButton/LastRoll");
    return face && face->IsActive() ? face->Get<Engine::Image>()->sprite.name : std::string();
  };
  EXPECT_EQ(turnLine(), "Your turn\nRoll a 1 to start");
  Game().CallDice(4);
  ASSERT_TRUE(RollArrived());
  Advance(1.1);
  // No 1: the pawn stays off and the turn passes; the 4 stays in sight here.
  EXPECT_EQ(SquareOf(Game().MyPlayer), 0);
  EXPECT_EQ(turnLine(), "Opponent's turn");
  EXPECT_EQ(leftFace("MyPlayer"), "die_4");
  PeerRolls(1, true);
  Advance(2);
  // Asserted, not expected, because the next roll makes sense only when this device has the turn.
  ASSERT_TRUE(MultiplayerController::IsMyTurn());
  EXPECT_EQ(leftFace("MyPlayer"), "") << "the die is back at this place";
  EXPECT_EQ(leftFace("OpponentPlayer"), "die_1");
  EXPECT_EQ(turnLine(), "Your turn\nRoll a 1 to start");
  Game().CallDice(1);
  ASSERT_TRUE(RollArrived());
  Advance(1.0 + 0.25);
  ASSERT_EQ(SquareOf(Game().MyPlayer), 1);
  // The opponent is on square 1 since the last roll, so this 2 is a walk of two squares; the two
  // seconds cover the die and the walk.
  PeerRolls(2, true);
  Advance(2);
  ASSERT_TRUE(MultiplayerController::IsMyTurn());
  EXPECT_EQ(turnLine(), "Your turn\nTap the die");
}

TEST_F(SnakesMatch, TheDieButtonDrawsTheSameRollsFromTheSameSeed) {
  std::vector<int> firstRolls;
  // Start seeds the die the same way in both runs, so the first run's value is what the second
  // must draw.
  for (int run = 0; run < 2; ++run) {
    SCOPED_TRACE(run);
    Start(true);
    Game().DiceButton->Click();
    ASSERT_TRUE(Settle([&] { return PeerEvents(GameManager::ROLL).size() == 1; }));
    int value = std::get<std::int32_t>(PeerEvents(GameManager::ROLL)[0].Payload);
    EXPECT_GE(value, 1);
    EXPECT_LE(value, 6);
    if (run == 0) firstRolls.push_back(value);
    else EXPECT_EQ(value, firstRolls[0]);
    // A second press while the roll is under way reaches nothing.
    Game().DiceButton->Click();
    // The count is read after Drain, so that a second roll, had one gone out, would show.
    Drain();
    EXPECT_EQ(PeerEvents(GameManager::ROLL).size(), 1u);
    TearDown();
    SetUp();
  }
}

TEST_F(SnakesMatch, TheOpponentsRollWalksTheirPawnAndTheirHandOverGivesMeTheTurn) {
  Start(false);
  EXPECT_EQ(PlaceOfDie(), "OpponentPlayer");
  // Sent without the hand-over, so that the walk alone can be seen to leave the turn with the
  // opponent.
  PeerRolls(1);
  Advance(1.0 + 0.25);
  EXPECT_EQ(SquareOf(Game().OpponentPlayer), 1);
  EXPECT_EQ(SquareOf(Game().MyPlayer), 0);
  EXPECT_FALSE(MultiplayerController::IsMyTurn());
  EXPECT_FALSE(Game().DiceButton->interactable);
  peer->Client.SendEvent(GameManager::TURN, true);
  ASSERT_TRUE(Settle([] { return MultiplayerController::IsMyTurn(); }));
  EXPECT_TRUE(Game().DiceButton->interactable);
  EXPECT_EQ(PlaceOfDie(), "MyPlayer");
  EXPECT_FLOAT_EQ(MultiplayerController::Instance->MyTimer->fillAmount, 1);
  // Getting the turn must not send one back, or the two devices would pass it to and fro.
  EXPECT_TRUE(PeerEvents(GameManager::TURN).empty());
}

TEST_F(SnakesMatch, AHandOverThatOvertakesMyWalkOfTheirRollWaitsForIt) {
  Start(false);
  // The hand-over is sent right behind the roll, so it is here before the pawn has walked. At 1.1
  // seconds the turn is still theirs; at 1.35 the pawn stands on square 1 and the turn is here.
  PeerRolls(1, true);
  // Both events are in; the opponent's roll is still theirs to walk here.
  EXPECT_FALSE(MultiplayerController::IsMyTurn());
  Advance(1.0 + 0.1);
  EXPECT_FALSE(MultiplayerController::IsMyTurn());
  EXPECT_EQ(PlaceOfDie(), "OpponentPlayer");
  Advance(0.25);
  EXPECT_EQ(SquareOf(Game().OpponentPlayer), 1);
  EXPECT_EQ(SquareOf(Game().MyPlayer), 0);
  EXPECT_TRUE(MultiplayerController::IsMyTurn());
  EXPECT_TRUE(Game().DiceButton->interactable);
  EXPECT_EQ(PlaceOfDie(), "MyPlayer");
}

TEST_F(SnakesMatch, EventsThatCannotBeReadChangeNothing) {
  Start(false);
  // A roll counts only as a 32-bit integer from 1 to 6: 0 and 7 lie just outside, and the string,
  // the float and the bool have the wrong type. The hand-overs below are an integer and a string
  // in place of a bool.
  const Net::Value rolls[] = {std::string("3"), std::int32_t{0}, std::int32_t{7}, 2.5f, true};
  for (const Net::Value& roll : rolls) peer->Client.SendEvent(GameManager::ROLL, roll, Net::Receivers::All);
  peer->Client.SendEvent(GameManager::TURN, std::int32_t{1});
  peer->Client.SendEvent(GameManager::TURN, std::string("true"));
  // Events of one sender arrive in order: once the chat shows, all are in.
  peer->Client.SendEvent(2, std::int32_t{0});
  ASSERT_TRUE(Settle([&] { return IsActive("OpponentChatBubble"); }));
  // Long enough for a roll taken by mistake to show on the die and move the pawn.
  Advance(2);
  EXPECT_EQ(DiceManager::Instance->Dice->sprite, DiceManager::Instance->AllDice[0]);
  EXPECT_EQ(SquareOf(Game().OpponentPlayer), 0);
  EXPECT_FALSE(MultiplayerController::IsMyTurn());
  EXPECT_EQ(PlaceOfDie(), "OpponentPlayer");
}

TEST_F(SnakesMatch, ARollOntoHundredEndsTheMatchOnBothSidesWithoutAHandOver) {
  struct Case {
    bool mine;
    int coins;
  } cases[] = {{true, 1100}, {false, 1000}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mine ? "my roll" : "their roll");
    Start(c.mine);
    // A 1 puts the pawn on square 1 and the ladder takes it to 100, so a single roll ends the
    // match.
    BoardManager::Instance->AllLadders = {{1, 100}};
    if (c.mine) Game().CallDice(1);
    else PeerRolls(1);
    ASSERT_TRUE(RollArrived());
    ASSERT_TRUE(Settle([&] { return !PeerEvents(GameManager::ROLL).empty(); }));
    // A second for the die, 0.25 for the square, 0.65 for the ladder and 0.1 to spare: 2 seconds
    // in all.
    Advance(1.0 + 0.25 + 0.65 + 0.1);
    EXPECT_TRUE(MultiplayerController::IsGameOver());
    EXPECT_TRUE(IsActive("GameoverPanel"));
    EXPECT_EQ(TextOf("WinnerName"), c.mine ? "Ann" : "Bob");
    // The winner ends with 1100 coins and the loser with 1000.
    EXPECT_EQ(User::Coins(), c.coins);
    EXPECT_EQ(SquareOf(c.mine ? Game().MyPlayer : Game().OpponentPlayer), 100);
    Drain();
    EXPECT_TRUE(PeerEvents(GameManager::TURN).empty());
    // Once it is over the die sends nothing.
    DiceManager::Instance->RollDice();
    Drain();
    // The one roll is the match's own. The peer has it in both cases, because its own roll went to
    // Receivers::All and so came back to it.
    EXPECT_EQ(PeerEvents(GameManager::ROLL).size(), 1u);
    TearDown();
    SetUp();
  }
}

}  // namespace
