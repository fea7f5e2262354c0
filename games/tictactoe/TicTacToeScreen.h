#pragma once

/// Registers the "TicTacToe" screen: the match frame around the large board
/// of nine small boards, the waiting cover and the status lines.
void RegisterTicTacToeScreen();
