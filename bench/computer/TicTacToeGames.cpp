/*
 * Plays one whole game of ultimate tic-tac-toe between two contestants. The full board holds the
 * match and judges each move, while a compact copy made from it every turn serves the random and
 * one-move players; the tree search starts from the full board itself. All of them give a move as
 * one number, which is turned back into a board move just before it is played. One generator,
 * started from the game's seed, feeds the draws and the searches' seeds.
 */
#include <chrono>
#include <random>
#include <thread>

#include "bench/computer/Contestants.h"
#include "games/tictactoe/UltimateBoard.h"
#include "games/tictactoe/computer/ComputerPlayer.h"

using namespace TicTacToe;

namespace {

// The list must not be empty, since size() - 1 would wrap round.
int Draw(const std::vector<int>& moves, std::mt19937_64& random) {
  return moves[std::uniform_int_distribution<size_t>(0, moves.size() - 1)(random)];
}

bool Wins(const CompactBoard& board, int move) {
  CompactBoard after = board;
  // Read before Play, which passes the turn to the other side.
  int me = after.ToMove();
  after.Play(move);
  return after.Winner() == me;
}

// Wins the match if it can; else keeps to the moves after which the other
// side cannot win at once, if there are any; among them it wins a small
// board if it can, else takes a cell where the other side would win one,
// else draws one at random.
int OnePly(const CompactBoard& board, std::mt19937_64& random) {
  std::vector<int> moves, safe;
  for (int k = 0; k < board.MoveCount(); ++k) moves.push_back(board.MoveAt(k));
  for (int move : moves)
    if (Wins(board, move)) return move;
  for (int move : moves) {
    CompactBoard after = board;
    after.Play(move);
    bool loses = false;
    // The replies belong to the other side, now to move in the copy, and the loop stops at the
    // first that wins. A move that leaves no replies counts as safe.
    for (int k = 0; k < after.MoveCount() && !loses; ++k) loses = Wins(after, after.MoveAt(k));
    if (!loses) safe.push_back(move);
  }
  const std::vector<int>& pool = safe.empty() ? moves : safe;
  int me = board.ToMove();
  std::vector<int> boardWins, boardBlocks;
  for (int move : pool) {
    // A move number is board * PLACES + place, with places from 0, so division gives the small
    // board and the remainder the bit of the cell.
    int b = move / PLACES;
    auto bit = static_cast<std::uint16_t>(1u << (move % PLACES));
    if (CompactBoard::IsLine(board.Cells(me, b) | bit)) boardWins.push_back(move);
    // The same cell tried with the other side's pieces. A move may be in both lists; winning a
    // board goes first, as that list is drawn from first.
    if (CompactBoard::IsLine(board.Cells(me ^ 1, b) | bit)) boardBlocks.push_back(move);
  }
  if (!boardWins.empty()) return Draw(boardWins, random);
  if (!boardBlocks.empty()) return Draw(boardBlocks, random);
  return Draw(pool, random);
}

// Random and OnePly would come out as Hard here, so the game loop handles them before it calls
// Think.
Strength StrengthOf(Contestant contestant) {
  return contestant == Contestant::Easy ? Strength::Easy
                                        : contestant == Contestant::Normal ? Strength::Normal : Strength::Hard;
}

int Think(const UltimateBoard& board, BlockStatus symbol, Contestant contestant, std::uint64_t seed,
          Growing growing) {
  std::vector<SearchTree> trees = ComputerPlayer::Plant(board, symbol, ComputerPlayer::BudgetFor(StrengthOf(contestant)), seed);
  if (growing == Growing::Threaded) {
    std::vector<std::thread> threads;
    // Each thread holds a reference to its tree inside the vector, which must neither change size
    // nor go away until all are joined.
    for (SearchTree& tree : trees) threads.emplace_back([&tree] { tree.Grow(); });
    for (std::thread& thread : threads) thread.join();
  } else {
    for (SearchTree& tree : trees) tree.Grow();
  }
  std::optional<Move> move = ComputerPlayer::Chosen(trees, symbol);
  // Cells count from 1 in a Move and from 0 in the number: board 2, cell 5 gives 2 * PLACES + 4.
  // If no move was chosen the result is −1.
  return move ? static_cast<int>(move->board) * PLACES + move->cell - 1 : -1;
}

}  // namespace

GameResult PlayTicTacToe(Contestant first, Contestant second, std::uint64_t seed, Growing growing, int timed) {
  std::mt19937_64 random(seed);
  UltimateBoard board;
  GameResult result;
  // The loop has no end of its own: the match stops at a refused move, a line or the last small
  // board decided. Each of these sets winner to 0 or 1, so no draw is returned from here.
  for (int turn = 0;; ++turn) {
    int side = turn % 2;
    Contestant mover = side == 0 ? first : second;
    BlockStatus symbol = side == 0 ? BlockStatus::X : BlockStatus::O;
    CompactBoard compact = CompactBoard::From(board, symbol);
    int move;
    if (mover == Contestant::Random) {
      move = compact.MoveAt(std::uniform_int_distribution<int>(0, compact.MoveCount() - 1)(random));
    } else if (mover == Contestant::OnePly) {
      move = OnePly(compact, random);
    } else {
      auto start = std::chrono::steady_clock::now();
      move = Think(board, symbol, mover, random(), growing);
      auto took = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
      // With `timed` at −1 neither side matches and no times are kept.
      if (side == timed) result.milliseconds.push_back(took);
    }
    Played played = board.Play(ComputerPlayer::ToMove(move, symbol));
    if (played.outcome == Outcome::Refused) {
      result.valid = false;
      result.winner = side ^ 1;
      return result;
    }
    // The match ends with the mover as the winner, by a line or by the last
    // open small board.
    if (played.outcome == Outcome::LineWon || played.outcome == Outcome::AllDecided) {
      result.winner = side;
      return result;
    }
  }
}
