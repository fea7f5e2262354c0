// The end of a match on a game screen: what the game-over panel says and
// when it covers the board.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "app/match/Match.h"
#include "app/match/MultiplayerController.h"
#include "app/profile/User.h"
#include "tests/integration/match/MatchFixture.h"

namespace {

class GameOverTest : public MatchFixture {
 protected:
  MultiplayerController& Frame() { return *MultiplayerController::Instance; }
};

// Coins start at 1000 and the fixture takes no stake on entering a match, so a win ends at 1100,
// while a loss leaves 1000 although the panel says -100.
TEST_F(GameOverTest, ThePanelSaysWhyTheMatchEndedAndWhatItCost) {
  using Reason = Match::EndReason;
  struct Case {
    const char* name;
    bool master;
    // Run only after EnterMatch: the endings look up Frame() when called, so they reach the match
    // of their own case.
    std::function<void()> end;
    std::string reason;
    int coins;
  } cases[] = {
      {"time out on the own turn", true, [this] { Advance(59.1); }, "Time's up\n-100 coins", 1000},
      {"time out on the opponent's turn", false, [this] { Advance(59.1); }, "Time's up\n+100 coins",
       1100},
      {"the opponent leaves the room", true,
       [this] {
         // False gives the place up for good, so the match ends without a countdown for the
         // return.
         peer->Client.LeaveRoom(false);
         ASSERT_TRUE(Settle([] { return MultiplayerController::IsGameOver(); }));
       },
       "Opponent left\n+100 coins", 1100},
      {"the opponent quits", true, [this] { PeerRaises(3, std::string("IQuit")); },
       "Opponent quit\n+100 coins", 1100},
      {"a line", true, [this] { Frame().CurrentMatch().End(true, Reason::Line); },
       "Line complete\n+100 coins", 1100},
      {"a full board", false, [this] { Frame().CurrentMatch().End(false, Reason::FullBoard); },
       "Board full\n-100 coins", 1000},
      {"a goal reached", true, [this] { Frame().CurrentMatch().End(false, Reason::Goal); },
       "Goal reached\n-100 coins", 1000},
      {"a game that names no reason", true, [this] { Frame().ShowGameOverPanel(true, false); },
       "You won\n+100 coins", 1100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EnterMatch(c.master, "TicTacToe");
    c.end();
    // An ending by Line holds the panel back this long; one wait serves every case, since the
    // match is already over and paid.
    Advance(MultiplayerController::BOARD_SECONDS);
    EXPECT_TRUE(IsActive("GameoverPanel"));
    EXPECT_EQ(TextOf("GameoverReason"), c.reason);
    EXPECT_EQ(User::Coins(), c.coins);
    // Rebuilds server, peer and profile, so that coins from one case don't reach the next; SetUp
    // comes last because the test framework calls TearDown once more.
    TearDown();
    SetUp();
  }
}

TEST_F(GameOverTest, ALineKeepsTheBoardInSightForAMomentBeforeThePanel) {
  EnterMatch(true, "TicTacToe");
  Frame().CurrentMatch().End(true, Match::EndReason::Line);
  // Over and paid at once; only the panel waits.
  EXPECT_TRUE(MultiplayerController::IsGameOver());
  EXPECT_EQ(User::Coins(), 1100);
  EXPECT_EQ(Frame().GameoverTitle->sprite, Frame().WinnerSprite);
  // Stops three frames short of the wait (0.05 s at 60 frames a second), so the next step pins the
  // moment the panel appears.
  Advance(MultiplayerController::BOARD_SECONDS - 0.05);
  EXPECT_FALSE(IsActive("GameoverPanel"));
  Advance(0.05);
  EXPECT_TRUE(IsActive("GameoverPanel"));
  // The turn timer stopped with the ending: no time-out follows.
  Advance(60);
  EXPECT_EQ(User::Coins(), 1100);
  EXPECT_EQ(Frame().GameoverTitle->sprite, Frame().WinnerSprite);
}

}  // namespace
