#pragma once

#include <array>
#include <optional>

#include "app/match/Match.h"
#include "engine/Component.h"
#include "engine/ScreenObject.h"
#include "engine/ui/Graphic.h"
#include "games/tictactoe/GridController.h"
#include "games/tictactoe/UltimateBoard.h"
#include "net/Value.h"

namespace TicTacToe {

/// Runs one online match: gives each player a symbol, passes the turn,
/// plays every local move on the board and sends it and its small board's
/// result to the opponent, applies the opponent's, and ends the match when
/// a local move decides the large board. The screen's boards and cells show
/// the board it owns.
class GameManager : public Engine::Component {
 public:
  /// Match events of this game.
  static constexpr int MOVE = 10;          // text board-symbol-cell
  static constexpr int BOARD_RESULT = 11;  // text board-result
  static constexpr int GAME_OVER = 12;     // boolean true

  static inline GameManager* Instance = nullptr;

  /// The local player's symbol.
  BlockStatus blockStatus = BlockStatus::None;
  Engine::Sprite X_sprite;
  Engine::Sprite O_sprite;
  Engine::Sprite Draw_sprite;
  /// Covers the large board while the local player may not move.
  Engine::ScreenObject* HideUI = nullptr;
  /// The screen's match: the turn, the ending and the events.
  Match* match = nullptr;
  GridController* TopLeft = nullptr;
  GridController* Top = nullptr;
  GridController* TopRight = nullptr;
  GridController* Left = nullptr;
  GridController* Center = nullptr;
  GridController* Right = nullptr;
  GridController* BottomLeft = nullptr;
  GridController* Bottom = nullptr;
  GridController* BottomRight = nullptr;
  /// Marks the cell of the opponent's latest move, so the player sees it.
  Engine::ScreenObject* LastMove = nullptr;

  /// The board as this device knows it.
  const UltimateBoard& Board() const { return board; }
  /// Small boards won by X and by O, the same on both devices.
  int WinnerXCounter() const { return board.WonCount(BlockStatus::X); }
  int WinnerOCounter() const { return board.WonCount(BlockStatus::O); }

  void SetMyTurn();
  /// The local player's turn ends with `move`, which goes to the opponent.
  void ChangeTurn(const Move& move);
  /// The local player plays cell `number` (1 to 9) of the small board at `bp`.
  void UpdateGridResult(BlockPosition bp, int number);
  /// Sends the result of the small board at `bp` to the opponent.
  void UpdateGrid(BlockPosition bp, BlockStatus value);
  void UpdateBlockFromOpponent(const Move& move);
  void UpdateGridFromOpponent(const BoardResult& result);
  /// After `move` decided its small board: reports the result, then ends
  /// the match or passes the turn.
  void CheckGameOver(const Move& move, const Played& played);
  void CheckGameStatus(BlockStatus winningPlayer);
  void ShowGameOver();

  /// The small board at a place, or null for a number that names none.
  GridController* GridAt(BlockPosition bp) const;

  /// The opponent's events of this game.
  void OnEvent(int code, const Net::Value& payload);
  /// This device's own events of this game, from the room's record of the
  /// match: each lands on the board as the local move it was, and the turn
  /// passes as it did then, with nothing sent again.
  void OnOwnEvent(int code, const Net::Value& payload);

 protected:
  void OnCreate() override;
  void OnStartUp() override;
  void OnDestroyed() override;

 private:
  std::array<GridController*, PLACES> Grids() const;
  void MarkLastMove(BlockController* cell);
  /// The numbers of a move event and of a result event, or nothing when
  /// they cannot be read.
  static std::optional<Move> ReadMove(const Net::Value& payload);
  static std::optional<BoardResult> ReadResult(const Net::Value& payload);

  UltimateBoard board;

  /// The other player's symbol.
  BlockStatus Opponent() const { return blockStatus == BlockStatus::X ? BlockStatus::O : BlockStatus::X; }
  /// Marks the line `winner` won with, if any, and says how the match ended.
  Match::EndReason ShowEnding(BlockStatus winner);
};

}  // namespace TicTacToe
