// A pawn's moves: entering with a 1, walking, refusing a roll past 100,
// winning on 100, ladders and snakes with their timing and sounds, and the
// turn passing after every roll.
#include <gtest/gtest.h>

#include "tests/unit/snakes/SnakesFixture.h"

namespace SnakesTests {
namespace {

using SnakeAndLadders::Ladder;
using SnakeAndLadders::Snake;

class Moves : public SnakesFixture {
 protected:
  // Rolls `value` as the local player and lets the move run to its end.
  void RollAsMe(int value) {
    // The roll before this one handed the turn over, so it has to be taken back for the move to
    // count as the local player's.
    Game().SetMyTurn();
    Game().MakeMyMove(value);
    // 150 frames are 2.5 seconds. The longest move, six squares at 15 frames each and then a
    // shortcut of about 39 frames, takes about 129.
    Frames(150);
  }
};

TEST_F(Moves, RollsEndWhereTheRulesSay) {
  // The boards are given per case, so a 1 followed by a ladder from square 1 is a quick way to
  // reach 97. From there a 4 would make 101 and is refused, while a 3 makes exactly 100.
  struct Case {
    const char* name;
    std::vector<Ladder> ladders;
    std::vector<Snake> snakes;
    std::vector<int> rolls;
    int square;
    bool won;
    std::vector<std::string> logs;
  } cases[] = {
      {"2 to 6 before entering stay off the board", {}, {}, {2, 3, 4, 5, 6}, 0, false, {}},
      {"a 1 enters onto square 1", {}, {}, {1}, 1, false, {}},
      {"after entering every roll walks", {}, {}, {1, 6, 4}, 11, false, {}},
      {"a ladder on square 1 applies on entering", {{1, 20}}, {}, {1}, 20, false, {"Found Ladder at position1"}},
      {"97 and a 4 would pass 100: no move", {{1, 97}}, {}, {1, 4}, 97, false, {"Found Ladder at position1"}},
      {"97 and a 3 land on 100 and win", {{1, 97}}, {}, {1, 3}, 100, true, {"Found Ladder at position1"}},
      {"a snake's head slides to its tail", {}, {{7, 2}}, {1, 6}, 2, false, {"Found Snake at position7"}},
      {"passing over a foot or a head does nothing", {{3, 50}}, {{4, 2}}, {1, 4}, 5, false, {}},
      {"a foot that is also a head climbs", {{2, 30}}, {{2, 1}}, {1, 1}, 30, false,
       {"Found Ladder at position2", "Found Snake at position2"}},
      {"no snake after a ladder", {{2, 30}}, {{30, 5}}, {1, 1}, 30, false, {"Found Ladder at position2"}},
      {"a ladder to 100 wins", {{2, 100}}, {}, {1, 1}, 100, true, {"Found Ladder at position2"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets a newly loaded screen with the pawns back beside the board and 1000 coins.
    // The test framework has already called this once and will call TearDown once more after the
    // loop, so both must bear being repeated.
    SetUp();
    Board().AllLadders = c.ladders;
    Board().AllSnakes = c.snakes;
    for (int roll : c.rolls) RollAsMe(roll);
    EXPECT_EQ(SquareOf(Game().MyPlayer), c.square);
    EXPECT_EQ(SquareOf(Game().OpponentPlayer), 0);
    EXPECT_EQ(MultiplayerController::IsGameOver(), c.won);
    // The roller hands the turn over after every roll that does not win.
    EXPECT_EQ(MultiplayerController::IsMyTurn(), c.won);
    // A winning move ends the match with the turn and the die still at the winner, and the win
    // adds 100 coins to the starting 1000.
    EXPECT_EQ(PlaceOfDie(), c.won ? "MyPlayer" : "OpponentPlayer");
    EXPECT_EQ(User::Coins(), c.won ? 1100 : 1000);
    std::vector<std::string> logs;
    // Other parts of the game may log too, so just the look-up lines are kept, in order. Where
    // square 2 is both a foot and a head, both look-ups log and the ladder decides the move.
    for (const std::string& line : Engine::Log::TakeLines())
      if (line.starts_with("Found ")) logs.push_back(line);
    EXPECT_EQ(logs, c.logs);
    TearDown();
  }
}

TEST_F(Moves, TheOpponentsRollsMoveTheOpponentsPawn) {
  Board().AllLadders = {};
  Board().AllSnakes = {};
  // SetMyTurn is not called here, so the same method moves the other pawn: the 1 enters it on
  // square 1 and the 5 walks it to square 6.
  Game().MakeMyMove(1);
  Frames(60);
  Game().MakeMyMove(5);
  Frames(150);
  EXPECT_EQ(SquareOf(Game().OpponentPlayer), 6);
  EXPECT_EQ(SquareOf(Game().MyPlayer), 0);
  // Only the roller hands the turn over; here it waits for the opponent's.
  EXPECT_FALSE(MultiplayerController::IsMyTurn());
}

TEST_F(Moves, EachSquareTakesAQuarterSecondWithATapAndAShortcutWaitsThenGlides) {
  struct Case {
    std::vector<Ladder> ladders;
    std::vector<Snake> snakes;
    int end;
    bool climbs;
  } cases[] = {{{{3, 43}}, {}, 43, true}, {{}, {{3, 1}}, 1, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.climbs ? "ladder" : "snake");
    SetUp();
    Board().AllLadders = c.ladders;
    Board().AllSnakes = c.snakes;
    // Entering puts the pawn on square 1, so the roll of 2 below lands on square 3, where this
    // case's shortcut starts. Square 3 is entry 2 of the positions.
    RollAsMe(1);
    SoundManager& sounds = *SoundManager::Instance;
    auto* pawn = Game().MyPlayer->Pawn;
    Engine::Vec3 from = Board().AllPositions[2]->Position();
    Engine::Vec3 to = Board().AllPositions[c.end - 1]->Position();

    Game().SetMyTurn();
    Game().MakeMyMove(2);
    // The tap sounds with the first step itself, before a single frame has run.
    EXPECT_TRUE(Playing(sounds.TapAudio));
    // 15 frames of 1/60 second make the quarter second that one square takes.
    Frames(15);
    EXPECT_EQ(SquareOf(Game().MyPlayer), 2);
    Frames(15);
    EXPECT_EQ(SquareOf(Game().MyPlayer), 3);
    // The shortcut's sound starts on landing, while the pawn is still standing on square 3, and
    // the other shortcut's sound must stay silent.
    EXPECT_EQ(Playing(sounds.ClimbAudio), c.climbs);
    EXPECT_EQ(Playing(sounds.FallAudio), !c.climbs);
    // Nine frames after landing the pawn has not left the square yet.
    Frames(9);
    EXPECT_EQ(pawn->Position(), from);
    Frames(15);
    // The pawn is midway 24 frames after landing and at the end after 39, so each half of the
    // glide takes 15 frames at an even speed.
    Engine::Vec3 halfway = from + (to - from) * 0.5f;
    EXPECT_NEAR((pawn->Position() - halfway).Length(), 0, 0.01f);
    // The turn is kept during the glide and passes on when the pawn arrives, not when it lands on
    // the foot or head.
    EXPECT_TRUE(MultiplayerController::IsMyTurn());
    Frames(15);
    EXPECT_EQ(SquareOf(Game().MyPlayer), c.end);
    EXPECT_FALSE(MultiplayerController::IsMyTurn());
    TearDown();
  }
}

TEST_F(Moves, ARollAfterTheEndThroughTheFrameStillWalksToItsEnd) {
  // The 1 enters and climbs to 98, so the 2 that follows walks to exactly 100, which would
  // normally win.
  Board().AllLadders = {{1, 98}};
  Board().AllSnakes = {};
  RollAsMe(1);
  Game().SetMyTurn();
  Game().MakeMyMove(2);
  // Ten frames are less than the 15 of one square, so the match ends while the pawn is on its way.
  Frames(10);
  MultiplayerController::Instance->ShowGameOverPanel(false, false);
  Frames(60);
  EXPECT_EQ(SquareOf(Game().MyPlayer), 100);
  // The match had already ended: the walk's own end changes nothing more.
  EXPECT_EQ(MultiplayerController::Instance->GameoverTitle->sprite, MultiplayerController::Instance->LoserSprite);
  // A win would have made this 1100, so the late arrival on 100 must not pay out.
  EXPECT_EQ(User::Coins(), 1000);
}

}  // namespace
}  // namespace SnakesTests
