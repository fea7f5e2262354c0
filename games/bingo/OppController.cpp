/*
 * Mirrors the opponent's card from the indexes GameManager passes on, without knowing their
 * numbers. OnStartUp has to create the cells first, since an index beyond the list is ignored.
 */
#include "games/bingo/OppController.h"

#include "app/core/SideColors.h"
#include "engine/ScreenObject.h"
#include "games/bingo/BingoBoard.h"
#include "games/bingo/GameManager.h"

namespace Bingo {

void OppController::OnStartUp() { GenerateBlocks(); }

void OppController::GenerateBlocks() {
  items.clear();
  for (int i = 0; i < BingoBoard::SIZE * BingoBoard::SIZE; ++i)
    if (Engine::ScreenObject* item = Engine::CreateFrom(BlankItem, Parent)) items.push_back(&item->transform);
}

void OppController::UpdateOccupied(int index) {
  if (index < 0 || index >= static_cast<int>(items.size())) return;
  // The mark is the cell's first child, so BlankItem has to keep that order.
  if (Engine::Transform* mark = items[index]->GetChild(0)) mark->object.SetActive(true);
}

void OppController::UpdateBingoUI(int index) {
  if (index < 0 || index >= static_cast<int>(BingoUI.size()) || !BingoUI[index]) return;
  BingoUI[index]->color = SideColors::GREEN;
}

}  // namespace Bingo
