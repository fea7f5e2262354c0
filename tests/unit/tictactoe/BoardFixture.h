#pragma once

// The "TicTacToe" screen on the manual clock without a server: the local
// player's moves are taps on the cells' buttons and the opponent's arrive
// as the match events the game handles, handed straight to its handler.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/match/MultiplayerController.h"
#include "games/tictactoe/GameManager.h"

namespace TicTacToeTests {

using TicTacToe::BlockPosition;
using TicTacToe::BlockStatus;

/// The local player wins a small board on its top row, the opponent
/// answering on its bottom row.
inline constexpr const char* WIN_BY_LOCAL = "m1 t7 m2 t8 m3";
/// X O X / X O O / O X X: nobody has a line, and the local X plays first and
/// last, so its ninth cell draws the board.
inline constexpr const char* DRAW_BY_X = "m1 t2 m3 t5 m4 t6 m8 t7 m9";

class BoardFixture : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

 public:
  /// Loads the screen with the local player moving first (X) or second (O).
  void Start(bool localMovesFirst);

  static TicTacToe::GameManager& Game() { return *TicTacToe::GameManager::Instance; }
  static TicTacToe::GridController& Grid(int board);
  static TicTacToe::BlockController& Cell(int board, int number);

  /// The local player taps cell `number` (1 to 9) of a small board.
  static void Tap(int board, int number);
  /// The opponent's move and small-board result, as their events arrive.
  void OpponentPlays(int board, int number);
  static void OpponentDecides(int board, BlockStatus result);

  /// Moves on one small board, separated by spaces: "m5" the local player
  /// taps cell 5, "t5" the opponent plays cell 5, "rX", "rO" or "rD" the
  /// opponent's result for the board (won by X, by O, drawn) arrives.
  void Play(int board, const std::string& moves);

  /// The log lines since the last call.
  static std::vector<std::string> TakeLog();

  BlockStatus opponent = BlockStatus::O;
  std::filesystem::path profile;
};

}  // namespace TicTacToeTests
