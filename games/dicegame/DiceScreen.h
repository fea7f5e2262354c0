#pragma once

// Registers the "Dice" screen: the match frame around the race track, the
// token, the two goals and the die.
void RegisterDiceScreen();
