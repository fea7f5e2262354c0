// The members of the field that belong to the match on screen: the current
// match's turn that a new field starts from and SwitchPlayer sets, and the
// physical line test over the pieces' colliders. They live in the game's
// library, so that the rules and the search build without the engine.
#include <cmath>

#include "app/match/Match.h"
#include "engine/Physics.h"
#include "games/dropfour/Field.h"

namespace DropFour {

Field::Field(int numRows, int numColumns, int numPiecesToWin, bool allowDiagonally)
    : Field(numRows, numColumns, numPiecesToWin, allowDiagonally, Match::Current() && Match::Current()->IsMyTurn(), 0, {}) {}

void Field::SwitchPlayer() {
  isPlayersTurn = !isPlayersTurn;
  if (Match* match = Match::Current()) match->SetMyTurn(isPlayersTurn);
}

bool Field::CheckForWinner() const {
  int mine = isPlayersTurn ? Blue : Red;
  int mask = Engine::Physics::LayerMask(isPlayersTurn ? 8 : 9);
  float d = static_cast<float>(numPiecesToWin - 1);
  float diagonal = std::sqrt(2 * d * d);
  struct Cast {
    Engine::Vec2 direction;
    float length;
    bool diagonal;
  };
  const Cast casts[] = {{{1, 0}, d, false}, {{0, 1}, d, false}, {{-1, 1}, diagonal, true}, {{1, 1}, diagonal, true}};
  for (int c = 0; c < numColumns; ++c) {
    for (int r = 0; r < numRows; ++r) {
      if (Cell(c, r) != mine) continue;
      Engine::Vec2 from{static_cast<float>(c), static_cast<float>(-r)};
      for (const Cast& cast : casts) {
        if (cast.diagonal && !allowDiagonally) continue;
        auto hits = Engine::Physics::RaycastAll(from, cast.direction, cast.length, mask);
        if (static_cast<float>(hits.size()) == d) return true;
      }
    }
  }
  return false;
}

}  // namespace DropFour
