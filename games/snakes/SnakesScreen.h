#pragma once

// Registers the "Snakes" screen: the match frame around the board, the two
// pawns and the die.
void RegisterSnakesScreen();
