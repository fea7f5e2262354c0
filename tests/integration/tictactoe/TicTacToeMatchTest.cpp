// One device playing ultimate tic-tac-toe against a scripted peer on the
// real server: the events a move sends and their order, the opponent's
// events applied, and what cannot change the board.
#include <gmock/gmock.h>

#include <string>
#include <vector>

#include "app/match/MultiplayerController.h"
#include "app/profile/User.h"
#include "engine/Log.h"
#include "engine/ui/Button.h"
#include "tests/integration/tictactoe/TicTacToeMatch.h"

namespace TicTacToeTests {
namespace {

// Each side is played in its own match. The room's master gets X and the first turn, the other
// player gets O and waits under HideUI.
TEST_F(TicTacToeMatchTest, TheMasterStartsAsXAndTheOtherAsOUnderTheCover) {
  struct Case {
    bool master;
    BlockStatus symbol;
    const char* logLine;
  } cases[] = {{true, BlockStatus::X, "X"}, {false, BlockStatus::O, "O"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.logLine);
    // The lines logged so far are taken and dropped, so the symbol found in the log further down
    // comes from this case's match and not from the one before it.
    Engine::Log::TakeLines();
    Enter(c.master);
    EXPECT_EQ(Game().blockStatus, c.symbol);
    EXPECT_EQ(MultiplayerController::IsMyTurn(), c.master);
    EXPECT_EQ(IsActive("HideUI"), !c.master);
    EXPECT_THAT(Engine::Log::TakeLines(), ::testing::Contains(c.logLine));
    // The cover takes the tap on every cell while the player waits.
    EXPECT_EQ(Tap(Cell("Center", 5)), c.master ? "Cell[5]" : "HideUI");
    // A full teardown and setup by hand gives the next case a new fixture. Ending on SetUp also
    // leaves one in place for the TearDown that the test framework runs after the body.
    TearDown();
    SetUp();
  }
}

// Boards count from 0 and cells from 1, so a tap on cell 7 of Center by X travels as "4-1-7":
// board 4, symbol 1, cell 7.
TEST_F(TicTacToeMatchTest, AMoveTravelsAsBoardSymbolCellAndPassesTheTurn) {
  Enter(true);
  EXPECT_EQ(Tap(Cell("Center", 7)), "Cell[7]");
  ASSERT_TRUE(Settle([&] { return !PeerGot().empty(); }));
  EXPECT_EQ(PeerGot(), (std::vector<Sent>{{10, "4-1-7"}}));
  EXPECT_FALSE(MultiplayerController::IsMyTurn());
  EXPECT_TRUE(IsActive("HideUI"));
  EXPECT_EQ(MultiplayerController::Instance->OpponentTimer->fillAmount, 1.0f);
  EXPECT_EQ(SpriteOf("Center", 7), "tictactoe_x");

  // O answers on the top-left board: its move comes back as board 0, O, cell 3.
  PeerRaises(10, std::string("0-2-3"));
  EXPECT_TRUE(MultiplayerController::IsMyTurn());
  EXPECT_FALSE(IsActive("HideUI"));
  EXPECT_EQ(SpriteOf("TopLeft", 3), "tictactoe_o");
}

// X takes the diagonal 1, 5, 9 of Center while O answers on the top left, which keeps the turns
// alternating. The peer should hold four events: three moves, with the result "4-1" just ahead of
// the move to cell 9 that caused it.
TEST_F(TicTacToeMatchTest, AMoveThatWinsASmallBoardSendsItsResultBeforeTheMove) {
  Enter(true);
  Tap(Cell("Center", 1));
  PeerRaises(10, std::string("0-2-1"));
  Tap(Cell("Center", 5));
  PeerRaises(10, std::string("0-2-2"));
  Tap(Cell("Center", 9));
  ASSERT_TRUE(Settle([&] { return PeerGot().size() == 4; }));
  EXPECT_EQ(PeerGot(), (std::vector<Sent>{{10, "4-1-1"}, {10, "4-1-5"}, {11, "4-1"}, {10, "4-1-9"}}));
  EXPECT_TRUE(IsActive("Center/WinningBlock"));
  // One small board is not the match, so play goes on and the peer may still answer.
  EXPECT_FALSE(MultiplayerController::IsGameOver());
  // The decided board now takes taps itself, so its free cells cannot be played.
  PeerRaises(10, std::string("0-2-3"));
  EXPECT_EQ(Tap(Cell("Center", 2)), "WinningBlock");
}

// X fills cells 1, 2 and 3 of boards 0, 4 and 8, which make a diagonal of the large board. O's
// eight answers go to cells 1 to 8 of board 1, where they cannot block that line.
TEST_F(TicTacToeMatchTest, TheMoveThatWinsTheMatchSendsTheResultThenTheEndAndNoMove) {
  Enter(true);
  int opponentCell = 1;
  for (const char* board : {"TopLeft", "Center", "BottomRight"}) {
    for (int number : {1, 2, 3}) {
      // The winning tap is held back until after the loop, so that the events it causes can be
      // told from the sixteen moves before it.
      if (std::string(board) == "BottomRight" && number == 3) break;
      Tap(Cell(board, number));
      PeerRaises(10, "1-2-" + std::to_string(opponentCell++));
    }
  }
  // PeerGot returns the whole match each time. Its size here marks where the last tap's events
  // begin.
  size_t before = PeerGot().size();
  Tap(Cell("BottomRight", 3));
  ASSERT_TRUE(Settle([&] { return PeerGot().size() == before + 2; }));
  std::vector<Sent> got = PeerGot();
  EXPECT_EQ(std::vector<Sent>(got.begin() + static_cast<long>(before), got.end()),
            (std::vector<Sent>{{11, "8-1"}, {12, "true"}}));
  EXPECT_TRUE(MultiplayerController::IsGameOver());
  EXPECT_EQ(MultiplayerController::Instance->GameoverTitle->sprite, MultiplayerController::Instance->WinnerSprite);
  // The winner ends with 1100 coins, against 1000 for the loser in the receiver's test.
  EXPECT_EQ(User::Coins(), 1100);
}

TEST_F(TicTacToeMatchTest, TheReceiverAppliesTheOpponentsMovesResultsAndEnd) {
  Enter(false);
  PeerRaises(10, std::string("4-1-7"));
  EXPECT_TRUE(MultiplayerController::IsMyTurn());
  EXPECT_FALSE(IsActive("HideUI"));
  EXPECT_EQ(SpriteOf("Center", 7), "tictactoe_x");
  EXPECT_EQ(Tap(Cell("Center", 7)), "Cell[7]");  // played: the tap reaches it but changes nothing
  EXPECT_TRUE(PeerGot().empty());

  Tap(Cell("TopLeft", 1));
  ASSERT_TRUE(Settle([&] { return PeerGot().size() == 1; }));
  EXPECT_EQ(PeerGot().back(), (Sent{10, "0-2-1"}));

  // This device knows X only in cells 7 and 9 of Center, which make no line. The board becomes X's
  // because the result event says so, not because the receiver works it out from the cells.
  PeerRaises(11, std::string("4-1"));
  PeerRaises(10, std::string("4-1-9"));
  EXPECT_TRUE(IsActive("Center/WinningBlock"));
  EXPECT_EQ(Game().Center->BlockValue(), BlockStatus::X);
  EXPECT_EQ(Game().WinnerXCounter(), 1);
  EXPECT_TRUE(MultiplayerController::IsMyTurn());

  PeerRaises(12, true);
  EXPECT_TRUE(MultiplayerController::IsGameOver());
  EXPECT_TRUE(IsActive("GameoverPanel"));
  EXPECT_EQ(MultiplayerController::Instance->GameoverTitle->sprite, MultiplayerController::Instance->LoserSprite);
  EXPECT_EQ(TextOf("WinnerName"), "Bob");
  EXPECT_EQ(User::Coins(), 1000);
}

// Two endings are tried, a lost match and an opponent who quits, since either must close the board
// to further play.
TEST_F(TicTacToeMatchTest, PressingACellAfterTheEndChangesNothing) {
  struct Case {
    const char* name;
    int code;
    Net::Value payload;
  } cases[] = {{"the opponent won", 12, true}, {"the opponent quit", 3, std::string("IQuit")}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Enter(false);
    // The opponent's move hands the turn to this player first. The press below can then be refused
    // only because the match is over, not because it is out of turn.
    PeerRaises(10, std::string("4-1-7"));
    PeerRaises(c.code, c.payload);
    ASSERT_TRUE(MultiplayerController::IsGameOver());
    EXPECT_NE(Tap(Cell("Center", 1)), "Cell[1]");  // the game-over panel lies above the board
    // Even a press that reached the cell is refused.
    Runtime::Get().Find(Cell("Center", 1))->Get<Engine::Button>()->Click();
    Drain();
    EXPECT_EQ(SpriteOf("Center", 1), "");
    // Blocks is indexed from 0, so entry 0 is the cell that the screen calls Cell[1].
    EXPECT_EQ(Game().Center->Blocks[0]->BlockValue(), BlockStatus::None);
    EXPECT_TRUE(PeerGot().empty());
    TearDown();
    SetUp();
  }
}

// A move needs three whole numbers, a board result two, and the end of the match a bool. The table
// breaks these rules with missing or empty fields, letters, trailing text and values of the wrong
// type.
TEST_F(TicTacToeMatchTest, APayloadThatCannotBeReadChangesNothing) {
  Enter(false);
  const std::pair<int, Net::Value> unreadable[] = {{10, std::string("4-1")},
                                                   {10, std::string("4-x-7")},
                                                   {10, std::string("")},
                                                   {10, std::string("4--7")},
                                                   {10, std::string("4-1-7x")},
                                                   {10, std::int32_t{417}},
                                                   {10, true},
                                                   {11, std::string("4")},
                                                   {11, std::string("a-1")},
                                                   {11, 4.1f},
                                                   {12, std::string("true")},
                                                   {12, std::int32_t{1}}};
  // The device waits as O throughout, and a move that was accepted would give it the turn and lift
  // the cover. Those two checks therefore show that each payload was dropped.
  for (const auto& [code, payload] : unreadable) {
    PeerRaises(code, payload);
    EXPECT_FALSE(MultiplayerController::IsMyTurn()) << code;
    EXPECT_TRUE(IsActive("HideUI")) << code;
    EXPECT_FALSE(MultiplayerController::IsGameOver()) << code;
  }
  // The match is not restarted between payloads, so a mark left by any of them would still be
  // found in this one pass over all 81 cells.
  for (const char* board :
       {"TopLeft", "Top", "TopRight", "Left", "Center", "Right", "BottomLeft", "Bottom", "BottomRight"}) {
    EXPECT_FALSE(IsActive(std::string(board) + "/WinningBlock")) << board;
    for (int number = 1; number <= 9; ++number) EXPECT_EQ(SpriteOf(board, number), "") << board << number;
  }
  EXPECT_EQ(Game().WinnerXCounter(), 0);
}

// These payloads parse, unlike those of the test above, but lie just outside the ranges: boards
// run from 0 to 8 and cells from 1 to 9. They count as moves for the turn and leave no mark.
TEST_F(TicTacToeMatchTest, NumbersThatNameNoBoardOrCellChangeNoBoard) {
  Enter(false);
  const char* moves[] = {"9-1-3", "4-1-0", "4-1-10"};
  for (const char* move : moves) {
    PeerRaises(10, std::string(move));
    EXPECT_TRUE(MultiplayerController::IsMyTurn()) << move;  // the turn still passes
  }
  // A result for board 9 must not add to X's count of boards won, which is read at the end.
  PeerRaises(11, std::string("9-1"));
  for (int number = 1; number <= 9; ++number) EXPECT_EQ(SpriteOf("Center", number), "") << number;
  EXPECT_EQ(Game().WinnerXCounter(), 0);
}

}  // namespace
}  // namespace TicTacToeTests
