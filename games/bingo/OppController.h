#pragma once

#include <vector>

#include "engine/Component.h"
#include "engine/Template.h"
#include "engine/ui/Graphic.h"

namespace Bingo {

/// The opponent's side: a miniature of their card that shows only which
/// cells are marked, and their five letters.
class OppController : public Engine::Component {
 public:
  /// One miniature cell; its first child is the mark, hidden at first.
  Engine::Template BlankItem;
  Engine::Transform* Parent = nullptr;
  std::vector<Engine::Image*> BingoUI;

  /// Marks the opponent's cell with that index, if there is one.
  void UpdateOccupied(int index);
  /// Lights the opponent's letter with that index, if there is one.
  void UpdateBingoUI(int index);

 protected:
  void OnStartUp() override;

 private:
  void GenerateBlocks();

  std::vector<Engine::Transform*> items;
};

}  // namespace Bingo
