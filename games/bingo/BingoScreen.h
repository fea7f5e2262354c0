#pragma once

/// Registers the "Bingo" game screen: the match frame around the player's
/// card, the opponent's miniature card and both sides' letters.
void RegisterBingoScreen();
