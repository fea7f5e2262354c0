/*
 * Turns a tap on a card cell into a call: OnClick marks the cell, then hands its number and index
 * to GameManager::ChangeTurn. GameManager also uses ShowCalled and ShowNumber to update cells for
 * the opponent's calls and for replays.
 */
#include "games/bingo/ItemBlock.h"

#include <string>

#include "app/match/Match.h"
#include "games/bingo/GameManager.h"

namespace Bingo {

void ItemBlock::OnCreate() { thisButton = object().Get<Engine::Button>(); }

void ItemBlock::OnStartUp() {
  if (thisButton) thisButton->onClick.AddListener([this] { OnClick(); });
  if (NumberText) NumberText->text = std::to_string(ItemValue);
}

void ItemBlock::OnFrame(float) {
  // A called cell is not interactable, so it never looks pressed.
  bool pressed = thisButton && thisButton->interactable && thisButton->IsPressed();
  float shade = pressed ? PRESSED_SHADE : 1;
  if (Face) Face->color = {shade, shade, shade, 1};
  float scale = pressed ? PRESSED_SCALE : 1;
  object().transform.localScale = {scale, scale, 1};
}

void ItemBlock::ShowCalled() {
  if (thisButton) thisButton->interactable = false;
  if (ShowOccupied) ShowOccupied->SetActive(true);
}

void ItemBlock::ShowNumber(int value) {
  ItemValue = value;
  if (NumberText) NumberText->text = std::to_string(value);
}

// No turn test here: while the opponent calls, the cover over the card
// keeps taps from reaching its cells.
void ItemBlock::OnClick() {
  if (GameManager::Instance->IsMatchOver()) return;
  // Switching the button off first keeps the same number from being called twice.
  ShowCalled();
  GameManager::Instance->ChangeTurn(ItemValue, Index);
}

}  // namespace Bingo
