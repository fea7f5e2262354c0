#pragma once

class Match;

namespace DropFour {
class GameManager;
}

// Registers the "Drop4" screen: the match frame with the drop game's board.
void RegisterDrop4Screen();

// Builds the drop game's objects of the screen around the match frame and
// returns the manager, whose fields its start-up has not read yet.
DropFour::GameManager* BuildDrop4Board(Match& match);
