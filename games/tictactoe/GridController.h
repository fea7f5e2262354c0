#pragma once

#include <array>

#include "engine/Component.h"
#include "engine/ScreenObject.h"
#include "engine/ui/Graphic.h"
#include "games/tictactoe/BlockController.h"

namespace TicTacToe {

/// One small board on the screen: its nine cells and the result display
/// that covers the board once it is decided, both showing what the
/// manager's board holds.
class GridController : public Engine::Component {
 public:
  /// The small board's place on the large board.
  BlockPosition CurrentPosition = BlockPosition::TopLeft;
  Engine::ScreenObject* WinningBlock = nullptr;
  Engine::Image* WinningBlockIcon = nullptr;
  /// The glow over the board when it is part of the line that won.
  Engine::ScreenObject* LineMark = nullptr;
  /// The cells, in BlockPosition order.
  std::array<BlockController*, PLACES> Blocks{};

  /// X or O when won; None while open and when drawn.
  BlockStatus BlockValue() const;
  /// Shows cell `number` (1 to 9) as the board holds it.
  void UpdateBlockOfThisGrid(int number);
  /// Shows the board's result once it is decided.
  void UpdateGrid();

 protected:
  void OnStartUp() override;
};

}  // namespace TicTacToe
