#pragma once

class Match;

namespace DropFour {
class GameManager;

// What a screen sets on its manager before the start-up reads it: the
// board's size and the search's budget.
struct BoardSetup {
  int rows;
  int columns;
  int trees;
  int iterations;
};

// The board of the "Drop4" screen, as every picture of the game shows it:
// 7 columns × 6 rows. The opening search of 2 trees × 8000 iterations on it
// keeps the frame that waits for it near 4 ms on a busy desktop (1 ms for
// the 4 × 4 default of 2 × 1000), a quarter of a frame at 60 per second.
inline constexpr BoardSetup CLASSIC_BOARD{6, 7, 2, 8000};
}  // namespace DropFour

// Registers the "Drop4" screen: the match frame with the drop game's board.
void RegisterDrop4Screen();

// Builds the drop game's objects of the screen around the match frame, its
// board framed on legs, and returns the manager set to `board`, whose fields
// its start-up has not read yet.
DropFour::GameManager* BuildDrop4Board(Match& match, const DropFour::BoardSetup& board = DropFour::CLASSIC_BOARD);
