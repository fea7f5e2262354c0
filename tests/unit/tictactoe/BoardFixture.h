#pragma once

// The "TicTacToe" screen on the manual clock without a server: the local
// player's moves are taps on the cells' buttons and the opponent's arrive
// as the match events the game handles, handed straight to its handler.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "games/tictactoe/GameManager.h"

namespace TicTacToeTests {

using TicTacToe::BlockPosition;
using TicTacToe::BlockStatus;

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

  /// The local player wins a small board on its top row, the opponent
  /// answering on its bottom row.
  void WinLocally(int board);
  /// The local player (X) draws a small board with its ninth cell.
  void DrawLocally(int board);

  /// The log lines since the last call.
  static std::vector<std::string> TakeLog();

  BlockStatus opponent = BlockStatus::O;
  std::filesystem::path profile;
};

}  // namespace TicTacToeTests
