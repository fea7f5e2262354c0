#pragma once

#include <deque>
#include <optional>
#include <utility>
#include <vector>

#include "app/match/Match.h"
#include "engine/Component.h"
#include "engine/ScreenObject.h"
#include "engine/Template.h"
#include "games/dropfour/Field.h"
#include "net/Value.h"

namespace Engine {
class DoneSignal;
}

namespace DropFour {

class MonteCarloSearchTree;

// One online match of the drop game: the board in world space (cell [c, r]
// at x = c, y = −r), the waiting piece of the side to move, drops by the
// local player's taps and by the opponent's events, the fall of every piece,
// the line check after every drop; while the opponent thinks, their waiting
// piece hovers above the column a tree search expects them to play.
class GameManager : public Engine::Component {
 public:
  static inline GameManager* Instance = nullptr;

  // Match event: the dropping player's pointer x in world units, a float.
  static constexpr int EVENT_DROP = 10;
  // Physics layers of the placed pieces, which the line check casts over.
  static constexpr int PLAYER_LAYER = 8;
  static constexpr int OPPONENT_LAYER = 9;
  // Height of the waiting pieces above the board's root.
  static constexpr float SPAWN_HEIGHT = 1.5f;

  int numRows = 4;
  int numColumns = 4;
  int parallelProcesses = 2;
  int MCTS_Iterations = 1000;
  // Logs the column that each search picks.
  bool log_column = false;
  int numPiecesToWin = 4;
  bool allowDiagonally = true;
  float dropTime = 4;
  Engine::Template pieceRed;
  Engine::Template pieceBlue;
  Engine::Template pieceField;
  // The marks of the winning line: a ring put around each of its pieces,
  // and a stroke one unit long along x, stretched and turned through them.
  Engine::Template winRing;
  Engine::Template winStroke;
  /// The screen's match: the turn, the ending and the events.
  Match* match = nullptr;

  // The work item of one search tree, run on the thread pool: grows it,
  // then sets `doneEvent`.
  static void ExpandTree(MonteCarloSearchTree& t, Engine::DoneSignal& doneEvent);
  // A search of `trees` trees of `iterations` iterations each over `field`
  // on the program's thread pool; the calling thread waits for all of them.
  // Returns the column for the side to move, or −1.
  static int SearchColumn(const Field& field, int trees, int iterations);

  void CreateField();
  Engine::ScreenObject* SpawnPiece();
  Engine::Routine dropPiece(Engine::ScreenObject* gObject);
  Engine::Routine Won();
  void SetMyTurn(float column);
  void ChangeTurn(float colValue);
  void ShowGameoverPanel(bool isWinner, Match::EndReason reason);

  /// The opponent's drops.
  void OnEvent(int code, const Net::Value& payload);
  /// This device's own drops, from the room's record of the match.
  void OnOwnEvent(int code, const Net::Value& payload);

 protected:
  void OnCreate() override;
  void OnStartUp() override;
  void OnFrame(float frameSeconds) override;
  void OnDestroyed() override;

 private:
  float PointerWorldX() const;
  Engine::Vec3 AbovePosition(float x) const;
  void HideWaitingPiece();
  // The cells [column, row] of a line of the side that just dropped, from
  // one end to the other; empty when it has none.
  std::vector<std::pair<int, int>> WinningLine() const;
  void MarkLine(const std::vector<std::pair<int, int>>& line);
  // After a drop landed: a line or a full board ends the match.
  void CheckEnding();
  // A drop of the room's record by the side to move, landed at once with
  // no fall; the turn passes as when it landed in play.
  void LandAtOnce(float x);
  // The piece of the side to move in cell [column, row].
  Engine::ScreenObject* NewPiece(int column, int row, Engine::Transform* parent);
  static void DestroyAtOnce(Engine::ScreenObject* object);
  static void PlayTapSound();

  Engine::ScreenObject* gameObjectField = nullptr;
  Engine::ScreenObject* gameObjectTurn = nullptr;
  std::optional<Field> field;
  bool isLoading = true;
  bool isDropping = false;
  bool mouseButtonPressed = false;
  bool isCheckingForWinner = false;
  Engine::Template RedPiece;
  Engine::Template YellowPiece;
  // Opponent's drops that came before their waiting piece was in place.
  std::deque<float> heldDrops;
};

}  // namespace DropFour
