#pragma once

#include <array>

#include "engine/Component.h"
#include "engine/ScreenObject.h"
#include "engine/ui/Graphic.h"
#include "games/tictactoe/BlockController.h"

namespace TicTacToe {

/// One small board: its nine cells, the local player's line check and the
/// result display that covers the board once it is decided.
class GridController : public Engine::Component {
 public:
  /// X or O when won; None while open and when drawn.
  BlockStatus BlockValue = BlockStatus::None;
  Engine::ScreenObject* WinningBlock = nullptr;
  Engine::Image* WinningBlockIcon = nullptr;
  /// The cells, in BlockPosition order.
  std::array<BlockController*, PLACES> Blocks{};

  /// Counts a local move on this board and looks for the mover's line.
  void CheckResult(BlockStatus val);
  /// The opponent played cell `index` (1 to 9) of this board.
  void UpdateBlockOfThisGrid(BlockStatus val, int index);
  /// Records and shows the board's result.
  void UpdateGrid(BlockStatus value);

 protected:
  void OnStartUp() override;

 private:
  void CheckGridResult(BlockStatus value);

  // Cells played here by either player, and one more once decided.
  int counter = 0;
};

}  // namespace TicTacToe
