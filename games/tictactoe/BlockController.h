#pragma once

#include "engine/Component.h"
#include "engine/ui/Button.h"
#include "engine/ui/Graphic.h"
#include "games/tictactoe/BlockPosition.h"

namespace TicTacToe {

/// One cell of a small board. It records only the local player's symbol: a
/// cell the opponent played shows the opponent's symbol but stays None here,
/// so this device's line checks find the local player's lines only.
class BlockController : public Engine::Component {
 public:
  BlockPosition CurrentPosition = BlockPosition::TopLeft;
  /// 1 to 9 in reading order: the cell's index in its board's Blocks plus one.
  int BlockNumber = 1;
  Engine::Image* IconImage = nullptr;
  BlockStatus BlockValue = BlockStatus::None;

  /// The local player plays this cell.
  void OnClick();
  /// Shows `value`'s symbol and takes the cell out of play.
  void UpdateBlock(BlockStatus value);

 protected:
  void OnStartUp() override;

 private:
  Engine::Button* blockButton = nullptr;
};

}  // namespace TicTacToe
