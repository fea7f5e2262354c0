#include "games/bingo/OppController.h"

#include "app/helper/Utils.h"
#include "engine/GameObject.h"
#include "games/bingo/BingoBoard.h"
#include "games/bingo/GameManager.h"

namespace Bingo {

void OppController::Start() { GenerateBlocks(); }

void OppController::GenerateBlocks() {
  items.clear();
  for (int i = 0; i < BingoBoard::SIZE * BingoBoard::SIZE; ++i)
    if (Engine::GameObject* item = Engine::Instantiate(BlankItem, Parent)) items.push_back(&item->transform);
}

void OppController::UpdateOccupied(int index) {
  if (index < 0 || index >= static_cast<int>(items.size())) return;
  if (Engine::Transform* mark = items[index]->GetChild(0)) mark->gameObject.SetActive(true);
}

void OppController::UpdateBingoUI(int index) {
  if (index < 0 || index >= static_cast<int>(BingoUI.size()) || !BingoUI[index]) return;
  BingoUI[index]->color = SideColors::GREEN;
}

}  // namespace Bingo
