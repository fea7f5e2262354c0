#pragma once

#include <array>

#include "app/match/Match.h"
#include "engine/Component.h"
#include "engine/ScreenObject.h"
#include "engine/ui/Graphic.h"
#include "games/tictactoe/GridController.h"
#include "net/Value.h"

namespace TicTacToe {

/// Runs one online match: gives each player a symbol, passes the turn,
/// sends every local move and small-board result to the opponent, applies
/// the opponent's, and decides the large board after a local result.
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
  int WinnerXCounter = 0;
  int WinnerOCounter = 0;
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

  void SetMyTurn();
  void ChangeTurn();
  void UpdateGridResult(BlockPosition bp, BlockStatus value, int number);
  void UpdateGrid(BlockPosition bp, BlockStatus value);
  void UpdateBlockFromOpponent(BlockPosition bp, BlockStatus value, int number);
  void UpdateGridFromOpponent(BlockPosition bp, BlockStatus value);
  void CheckGameOver(BlockStatus pValue);
  void CheckGameStatus(BlockStatus winningPlayer);
  void ShowGameOver();

  /// The small board at a place, or null for a number that names none.
  GridController* GridAt(BlockPosition bp) const;

  /// The opponent's events of this game.
  void OnEvent(int code, const Net::Value& payload);

 protected:
  void OnCreate() override;
  void OnStartUp() override;
  void OnDestroyed() override;

 private:
  std::array<GridController*, PLACES> Grids() const;
  void MarkLastMove(BlockController* cell);

  // Small boards decided, counted on this device.
  int counter = 0;
  // The last local move, sent with the turn.
  int gridNumber = 0;
  int gridValue = 0;
  int blockNumber = 0;
};

}  // namespace TicTacToe
