/*
 * Passes the die's two callbacks on to the GameManager, which must exist before a roll.
 */
#include "games/snakes/DiceManager.h"

#include "games/snakes/GameManager.h"

namespace SnakeAndLadders {

void DiceManager::SendRoll(int value) { GameManager::Instance->CallDice(value); }

void DiceManager::MoveRoll(int value) { GameManager::Instance->MakeMyMove(value); }

}  // namespace SnakeAndLadders
