#pragma once

#include <string>

#include "tests/support/MatchProcesses.h"

// What the drop-four match tests read of a player's screen.
namespace DropFourTaps {

/// The pictures of the two sides' pieces.
inline const std::string RED = "drop4_piece_red";
inline const std::string YELLOW = "drop4_piece_yellow";

/// The screen point over the middle of a column of the board, as the
/// player's own screen shows it; "0 0" (and a failure) without a board.
inline std::string OverColumn(AppProcess& player, int column) {
  nlohmann::json rect = MatchProcesses::Find(player, "Field/Cell[" + std::to_string(column) + ",1]")["screenRect"];
  EXPECT_TRUE(rect.is_array()) << column;
  if (!rect.is_array()) return "0 0";
  int x = static_cast<int>(rect[0].get<double>() + rect[2].get<double>() / 2);
  int y = static_cast<int>(rect[1].get<double>() + rect[3].get<double>() / 2);
  return std::to_string(x) + " " + std::to_string(y);
}

/// The name of the piece that rests in a cell of the board.
inline std::string PieceAt(int column, int row) {
  return "Field/Piece[" + std::to_string(column) + "," + std::to_string(row) + "]";
}

/// The mover taps over the column; the piece lands in `row` on both devices
/// within 10 s of game time, or the test fails.
inline void Drop(MatchProcesses& match, AppProcess& mover, AppProcess& other, int column, int row) {
  std::string at = OverColumn(mover, column);
  mover.Send("pointer " + at);
  mover.Send("tap " + at);
  std::string landed = PieceAt(column, row);
  ASSERT_TRUE(match.AdvanceUntil(10, [&] {
    return MatchProcesses::IsActive(mover, landed) && MatchProcesses::IsActive(other, landed);
  })) << landed;
}

/// The waiting piece above the board is shown, in this picture.
inline bool WaitingPieceIs(AppProcess& player, const std::string& sprite) {
  nlohmann::json piece = MatchProcesses::Find(player, "gameObjectTurn");
  return piece.is_object() && piece.value("active", false) && piece.value("sprite", "") == sprite;
}

}  // namespace DropFourTaps
