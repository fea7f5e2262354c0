#pragma once

#include "engine/Component.h"
#include "engine/ui/Button.h"
#include "engine/ui/Graphic.h"
#include "games/tictactoe/BlockPosition.h"

namespace TicTacToe {

/// One cell of a small board on the screen, showing what the manager's
/// board holds there.
class BlockController : public Engine::Component {
 public:
  BlockPosition CurrentPosition = BlockPosition::TopLeft;
  /// 1 to 9 in reading order: the cell's index in its board's Blocks plus one.
  int BlockNumber = 1;
  Engine::Image* IconImage = nullptr;

  /// The symbol the local player placed here: None while the cell is free
  /// and for a cell the opponent played, so it holds the local player's
  /// moves only.
  BlockStatus BlockValue() const;

  /// The local player plays this cell.
  void OnClick();
  /// Shows the cell's symbol and takes the cell out of play, once played.
  void UpdateBlock();

 protected:
  void OnStartUp() override;

 private:
  Engine::Button* blockButton = nullptr;
};

}  // namespace TicTacToe
