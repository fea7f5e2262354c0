/*
 * Sends fresh rolls to the match and lets shown rolls walk the token.
 */
#include "games/dicegame/DiceManager.h"

#include "games/dicegame/GameManager.h"

namespace DiceGame {

void DiceManager::SendRoll(int value) { GameManager::Instance->CallDice(value); }

void DiceManager::MoveRoll(int value) { GameManager::Instance->UpdateToken(value); }

}  // namespace DiceGame
