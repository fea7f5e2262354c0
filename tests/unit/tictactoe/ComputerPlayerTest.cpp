// The computer opponent's search: its compact board plays by the board
// model's rules, it takes a win and blocks a loss, and a seed fixes it.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "games/tictactoe/UltimateBoard.h"
#include "games/tictactoe/computer/CompactBoard.h"
#include "games/tictactoe/computer/ComputerPlayer.h"

namespace {

using namespace TicTacToe;

constexpr BlockStatus X = BlockStatus::X;
constexpr BlockStatus O = BlockStatus::O;

// Moves "board:cell" (board 0 to 8, cell 1 to 9), X first, played on the
// board model in turn.
UltimateBoard Played(const std::vector<std::string>& moves) {
  // "8:1" is read by position, board from the first character and cell from the third, so both
  // must be single digits. A refused move fails the test but does not stop the sequence, and the
  // symbol still changes.
  UltimateBoard board;
  BlockStatus symbol = X;
  for (const std::string& move : moves) {
    EXPECT_NE(board.Play({static_cast<BlockPosition>(move[0] - '0'), move[2] - '0', symbol}).outcome,
              Outcome::Refused)
        << move;
    symbol = symbol == X ? O : X;
  }
  return board;
}

// X has won the small boards 0 and 1 and holds cells 1 and 2 of board 2; O
// holds two of three on boards 6, 7 and 8, which win those boards only.
const std::vector<std::string> THREAT = {"0:1", "8:1", "0:2", "8:5", "0:3", "7:1", "1:1", "7:5",
                                         "1:2", "6:9", "1:3", "6:1", "2:1", "3:5", "2:2"};

TEST(CompactBoardTest, PlaysWholeGamesAsTheBoardModelDecidesThemAndFindsEveryWinningMove) {
  // The fixed seed makes a failing game come up again on the next run with the same standard
  // library.
  std::mt19937 random(7);
  for (int game = 0; game < 200; ++game) {
    UltimateBoard board;
    CompactBoard compact;
    // The loop has no end condition of its own; it leaves through the break once the match is
    // over.
    for (BlockStatus symbol = X;; symbol = symbol == X ? O : X) {
      ASSERT_EQ(compact.ToMove(), symbol == X ? CompactBoard::X : CompactBoard::O);
      // A winning move is found exactly when one of the moves ends the match.
      bool ends = false;
      // Tries each possible move on a copy, as a plain check on WinningMove. After any move that
      // ends the match the mover has won, so "ends" and "wins" mean the same here.
      for (int k = 0; k < compact.MoveCount(); ++k) {
        CompactBoard after = compact;
        after.Play(compact.MoveAt(k));
        ends = ends || after.IsOver();
      }
      int winning = compact.WinningMove();
      // WinningMove answers with a negative number when there is none.
      ASSERT_EQ(winning >= 0, ends);
      if (winning >= 0) {
        CompactBoard after = compact;
        after.Play(winning);
        ASSERT_EQ(after.Winner(), compact.ToMove());
      }
      // Moves are picked at random, not by strength, so the games also reach positions that
      // sensible play would avoid.
      int move = compact.MoveAt(std::uniform_int_distribution<int>(0, compact.MoveCount() - 1)(random));
      ASSERT_TRUE(compact.Allows(move));
      Outcome outcome = board.Play(ComputerPlayer::ToMove(move, symbol)).outcome;
      compact.Play(move);
      ASSERT_NE(outcome, Outcome::Refused);
      // Open holds one bit per small board, set while that board is undecided, and must agree with
      // the model after each move.
      for (int b = 0; b < PLACES; ++b)
        ASSERT_EQ(((compact.Open() >> b) & 1) == 0, board.IsDecided(static_cast<BlockPosition>(b)));
      bool over = outcome == Outcome::LineWon || outcome == Outcome::AllDecided;
      ASSERT_EQ(compact.IsOver(), over);
      if (over) {
        // The mover wins by a line, and by deciding the last open board.
        EXPECT_EQ(compact.Winner(), symbol == X ? CompactBoard::X : CompactBoard::O);
        EXPECT_EQ(compact.MoveCount(), 0);
        break;
      }
    }
  }
}

TEST(CompactBoardTest, TakesAReportedResultAsDecidedAndKeepsOffItsCells) {
  // O has one cell in the centre and no line there, so the board counts as O's purely because of
  // the reported result.
  UltimateBoard board = Played({"4:1", "4:5"});
  board.Apply(BoardResult{BlockPosition::Center, O});
  CompactBoard compact = CompactBoard::From(board, X);
  // Board 4 is bit 4 of the mask, and no other board may be marked as won.
  EXPECT_EQ(compact.Won(CompactBoard::O), 1u << 4);
  // Eight boards remain with nine free cells each, 72 moves. The seven free cells of the centre
  // are not among them.
  EXPECT_EQ(compact.MoveCount(), 8 * PLACES);
  // A compact move is numbered by board first, so dividing by the nine cells gives its board.
  for (int k = 0; k < compact.MoveCount(); ++k) EXPECT_NE(compact.MoveAt(k) / PLACES, 4);
}

TEST(ComputerPlayerTest, TakesTheWinningMove) {
  std::vector<std::string> moves = THREAT;
  // The threat position ends with a move by X, so O needs a harmless move before it is X's turn. X
  // then wins with cell 3 of board 2, which completes the top row there and the top row of boards
  // 0, 1 and 2.
  moves.push_back("3:1");
  for (Strength strength : {Strength::Easy, Strength::Normal})
    for (std::uint64_t seed : {1u, 2u, 3u}) {
      // The winning move has to be found at both strengths and with each seed, so it may not
      // depend on luck in the search.
      std::optional<Move> move = ComputerPlayer::ChooseMove(Played(moves), X, ComputerPlayer::BudgetFor(strength), seed);
      ASSERT_TRUE(move);
      EXPECT_EQ(move->board, BlockPosition::TopRight);
      EXPECT_EQ(move->cell, 3);
      EXPECT_EQ(move->symbol, X);
    }
}

TEST(ComputerPlayerTest, BlocksTheLosingMove) {
  for (std::uint64_t seed : {1u, 2u, 3u}) {
    UltimateBoard board = Played(THREAT);
    // Here O is to move. Its own pairs on boards 6, 7 and 8 would each win a small board but not
    // the match, so anything other than cell 3 of board 2 lets X win next.
    std::optional<Move> move = ComputerPlayer::ChooseMove(board, O, ComputerPlayer::BudgetFor(Strength::Normal), seed);
    ASSERT_TRUE(move);
    EXPECT_EQ(move->board, BlockPosition::TopRight);
    EXPECT_EQ(move->cell, 3);
    EXPECT_NE(board.Play(*move).outcome, Outcome::Refused);
  }
}

TEST(ComputerPlayerTest, ASeedGrowsTheSameTreesAndTheTreesOfAChoiceDiffer) {
  UltimateBoard board = Played({"4:5", "0:1", "4:1", "8:9"});
  auto grown = [&](std::uint64_t seed) {
    std::vector<SearchTree> trees = ComputerPlayer::Plant(board, X, {2, 2000}, seed);
    // The trees are grown one after the other on this thread, so the seed is all that can make two
    // runs differ.
    for (SearchTree& tree : trees) tree.Grow();
    return trees;
  };
  auto counts = [](const SearchTree& tree) {
    std::vector<std::vector<int>> all;
    // Plays and wins are compared for each first move, which is much stricter than comparing the
    // move finally chosen.
    for (const SearchTree::FirstMove& first : tree.FirstMoves()) all.push_back({first.move, first.plays, first.wins});
    return all;
  };
  std::vector<SearchTree> once = grown(99), again = grown(99);
  EXPECT_EQ(counts(once[0]), counts(again[0]));
  EXPECT_EQ(counts(once[1]), counts(again[1]));
  // Trees of the same choice must take different random paths, or a second one would add nothing
  // to the first.
  EXPECT_NE(counts(once[0]), counts(once[1]));
  EXPECT_EQ(ComputerPlayer::Chosen(once, X)->cell, ComputerPlayer::Chosen(again, X)->cell);
  EXPECT_EQ(ComputerPlayer::Chosen(once, X)->board, ComputerPlayer::Chosen(again, X)->board);
}

TEST(ComputerPlayerTest, HasNoMoveOnceTheMatchIsOver) {
  // X takes the top row of boards 0, 1 and 2 in nine moves while O never has more than two cells
  // on a board. The 17 moves end with X's line, so O would be next.
  UltimateBoard board = Played({"0:1", "8:1", "0:2", "8:2", "0:3", "7:1", "1:1", "7:2", "1:2", "6:1", "1:3",
                                "6:2", "2:1", "5:1", "2:2", "5:2", "2:3"});
  ASSERT_TRUE(board.HasLargeLine(X));
  EXPECT_FALSE(ComputerPlayer::ChooseMove(board, O, ComputerPlayer::BudgetFor(Strength::Easy), 1));
}

}  // namespace
