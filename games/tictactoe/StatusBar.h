#pragma once

#include "engine/Component.h"
#include "engine/ui/Graphic.h"

namespace TicTacToe {

/// The lines above and below the large board: whose turn it is with the
/// local player's symbol, and how many small boards each symbol has won.
/// Everything it shows is read from the match and the board each frame.
class StatusBar : public Engine::Component {
 public:
  Engine::Image* MySymbol = nullptr;
  Engine::Text* TurnText = nullptr;
  Engine::Text* XScore = nullptr;
  Engine::Text* OScore = nullptr;

 protected:
  void OnFrame(float frameSeconds) override;
};

}  // namespace TicTacToe
