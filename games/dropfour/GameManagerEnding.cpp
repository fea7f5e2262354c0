// The end of a match on the board: after each landing a line or a full
// board ends it, and a line is marked with a ring round each of its pieces
// and a stroke through them.
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "engine/Math.h"
#include "engine/ScreenObject.h"
#include "games/dropfour/GameManager.h"

using Engine::ScreenObject;
using Engine::Vec3;

namespace DropFour {

void GameManager::CheckEnding() {
  // A match that the frame has already ended (time-out, quit, the opponent
  // gone) stays ended, whatever a late landing shows.
  if (!match || match->IsOver()) return;
  bool line = field->CheckForWinner();
  bool full = field->PiecesNumber() >= numRows * numColumns;
  if (line) {
    MarkLine(WinningLine());
    ShowGameoverPanel(field->IsPlayersTurn(), Match::EndReason::Line);
  } else if (full) {
    ShowGameoverPanel(field->IsPlayersTurn(), Match::EndReason::FullBoard);
  }
}

std::vector<std::pair<int, int>> GameManager::WinningLine() const {
  int mine = field->IsPlayersTurn() ? Field::Blue : Field::Red;
  int length = field->NumPiecesToWin();
  const std::pair<int, int> steps[] = {{1, 0}, {0, 1}, {1, 1}, {1, -1}};
  for (int c = 0; c < numColumns; ++c)
    for (int r = 0; r < numRows; ++r)
      for (auto [dc, dr] : steps) {
        if (dc != 0 && dr != 0 && !field->AllowsDiagonals()) continue;
        std::vector<std::pair<int, int>> cells;
        for (int k = 0; k < length; ++k) {
          int cc = c + dc * k, rr = r + dr * k;
          if (cc < 0 || cc >= numColumns || rr < 0 || rr >= numRows || field->Cell(cc, rr) != mine) break;
          cells.push_back({cc, rr});
        }
        if (static_cast<int>(cells.size()) == length) return cells;
      }
  return {};
}

void GameManager::MarkLine(const std::vector<std::pair<int, int>>& line) {
  if (line.empty()) return;
  auto place = [](std::pair<int, int> cell) {
    return Vec3{static_cast<float>(cell.first), -static_cast<float>(cell.second), 0};
  };
  for (auto cell : line) {
    ScreenObject* ring = Engine::CreateFrom(winRing, &gameObjectField->transform);
    if (!ring) continue;
    ring->name = "WinRing[" + std::to_string(cell.first) + "," + std::to_string(cell.second) + "]";
    ring->transform.localPosition = place(cell);
  }
  ScreenObject* stroke = Engine::CreateFrom(winStroke, &gameObjectField->transform);
  if (!stroke) return;
  Vec3 from = place(line.front()), to = place(line.back());
  Vec3 along = to - from;
  stroke->name = "WinStroke";
  stroke->transform.localPosition = (from + to) * 0.5f;
  // Past the centres of the end pieces, so its round ends show.
  stroke->transform.localScale = {along.Length() + 0.3f, 1, 1};
  stroke->transform.localEulerAngles.z = std::atan2(along.y, along.x) / Engine::DEG2RAD;
}

}  // namespace DropFour
