/*
 * Plays the computer's side of a match through the kind of events a second device would send. Hear
 * applies the player's events to a private board and marks a move as due; MoveDue turns that mark
 * into search jobs and a choice function; Play puts the chosen move on the board and returns the
 * events to report. The jobs grow the trees that the choice then merges, so they have to run
 * first.
 */
#include "games/tictactoe/TicTacToeOpponent.h"

#include <memory>
#include <vector>

#include "app/network/MatchEvents.h"
#include "games/computer/Difficulty.h"
#include "engine/Log.h"
#include "games/tictactoe/GameManager.h"

namespace TicTacToe {
namespace {

ComputerOpponent::Event Numbers(int code, const std::vector<int>& numbers) {
  return {code, MatchEvents::Join(numbers)};
}

}  // namespace

// X goes to whoever moves first. When that is the computer, moveDue starts true, because no player
// event will come to trigger the opening move.
TicTacToeOpponent::TicTacToeOpponent(Difficulty difficulty, bool computerMovesFirst, std::uint64_t seed)
    : mine(computerMovesFirst ? BlockStatus::X : BlockStatus::O),
      budget(ComputerPlayer::BudgetFor(Computer::StrengthOf(difficulty))),
      seed(seed),
      moveDue(computerMovesFirst) {}

ComputerOpponent::Events TicTacToeOpponent::Hear(int code, const Net::Value& payload) {
  switch (code) {
    case GameManager::MOVE:
      if (auto move = MatchEvents::ReadNumbers(payload, 3)) {
        // The numbers travel as board, symbol, cell, while Move is built as board, cell, symbol,
        // hence the swapped indexes.
        Move played{static_cast<BlockPosition>((*move)[0]), (*move)[2], static_cast<BlockStatus>((*move)[1])};
        // A move carrying the computer's own symbol is not the player's, so it must not make
        // another move due.
        if (played.symbol == mine) break;
        board.Apply(played);
        moveDue = true;
      }
      break;
    // Recording a result leaves moveDue alone: the move that decided the board follows as a MOVE
    // event and sets it.
    case GameManager::BOARD_RESULT:
      if (auto result = MatchEvents::ReadNumbers(payload, 2))
        board.Apply(BoardResult{static_cast<BlockPosition>((*result)[0]), static_cast<BlockStatus>((*result)[1])});
      break;
    case GameManager::GAME_OVER:
      if (MatchEvents::ReadBool(payload)) over = true;
      break;
    default:
      break;
  }
  return {};
}

int TicTacToeOpponent::FreeCells() const {
  int free = 0;
  for (int place = 0; place < PLACES; ++place) {
    auto at = static_cast<BlockPosition>(place);
    // Play refuses the empty cells of a decided board, so they are not counted: one decided board
    // and eight untouched ones give 72.
    if (board.IsDecided(at)) continue;
    for (int cell = 1; cell <= PLACES; ++cell) free += board.Cell(at, cell) == BlockStatus::None;
  }
  return free;
}

std::optional<ComputerOpponent::Thinking> TicTacToeOpponent::MoveDue() {
  if (!moveDue || over) return std::nullopt;
  // Cleared before the search starts, so asking again yields nothing until Hear sets it anew.
  moveDue = false;
  int free = FreeCells();
  if (free == 0) return std::nullopt;
  // Each move's trees have seeds of their own, so that a match never
  // repeats a choice because it repeats a seed.
  seed += 0xD1B54A32D192ED03ull;
  // The jobs and the choice share ownership of the trees, which therefore outlive this call. Each
  // job grows a different tree, and the vector is not resized afterwards.
  auto trees = std::make_shared<std::vector<SearchTree>>(ComputerPlayer::Plant(board, mine, budget, seed));
  Thinking thinking;
  for (size_t k = 0; k < trees->size(); ++k) thinking.work.push_back([trees, k] { (*trees)[k].Grow(); });
  thinking.choice = [trees] { return SearchTree::MergedMove(*trees); };
  thinking.forced = free == 1;
  return thinking;
}

ComputerOpponent::Events TicTacToeOpponent::Play(int choice) {
  if (choice < 0 || over) return {};
  Move move = ComputerPlayer::ToMove(choice, mine);
  Played played = board.Play(move);
  const std::vector<int> moveNumbers{static_cast<int>(move.board), static_cast<int>(move.symbol), move.cell};
  switch (played.outcome) {
    case Outcome::Refused:
      Engine::Log::Error("tic-tac-toe: the computer chose a move its board refuses ({})", choice);
      return {};
    case Outcome::Taken:
      return {Numbers(GameManager::MOVE, moveNumbers)};
    case Outcome::BoardDecided:
      // The result goes out before the move, the order Hear also expects: when the move passes the
      // turn, the board it decided is already closed.
      return {Numbers(GameManager::BOARD_RESULT, {static_cast<int>(move.board), static_cast<int>(played.result)}),
              Numbers(GameManager::MOVE, moveNumbers)};
    case Outcome::LineWon:
    case Outcome::AllDecided:
      // The deciding device reports the small board and the end; the
      // winning cell itself never travels.
      over = true;
      return {Numbers(GameManager::BOARD_RESULT, {static_cast<int>(move.board), static_cast<int>(played.result)}),
              {GameManager::GAME_OVER, true}};
  }
  return {};
}

void RegisterTicTacToeComputer() {
  // Each call builds a new opponent, so no board or seed carries over from one match to the next.
  RegisterComputerOpponent(Games::TicTacToe, [](Difficulty difficulty, bool computerFirst, std::uint64_t seed) {
    return std::make_unique<TicTacToeOpponent>(difficulty, computerFirst, seed);
  });
}

}  // namespace TicTacToe
