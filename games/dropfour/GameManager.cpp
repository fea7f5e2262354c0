/*
 * Runs the drop game's board in a match: it builds the field, lets the local player aim and drop,
 * and plays the drops that arrive for the opponent. OnFrame drives live play; OnEvent starts an
 * opponent's drop or holds it in heldDrops until the waiting piece is ready. Both sides' live
 * drops fall through the dropPiece routine, while replayed ones land without a fall in LandAtOnce.
 * Either way the ending is checked before the turn switches. The flags isLoading, isDropping and
 * isCheckingForWinner keep these steps from overlapping.
 */
#include "games/dropfour/GameManager.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/network/MatchEvents.h"
#include "app/match/Match.h"
#include "app/services/SoundManager.h"
#include "engine/Camera.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/Runtime.h"
#include "engine/ThreadPool.h"
#include "engine/Time.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "games/dropfour/Random.h"
#include "games/dropfour/tree/MonteCarloSearchTree.h"

using Engine::ScreenObject;
using Engine::Vec3;

namespace DropFour {
namespace {

// Column 2, row 5 of "Cell" gives "Cell[2,5]".
std::string Indexed(const std::string& name, int column, int row) {
  return name + "[" + std::to_string(column) + "," + std::to_string(row) + "]";
}

}  // namespace

void GameManager::ExpandTree(MonteCarloSearchTree& t, Engine::DoneSignal& doneEvent) {
  // Set on every way out, so the waiting thread never waits for ever.
  struct SetOnExit {
    Engine::DoneSignal& event;
    ~SetOnExit() { event.Set(); }
  } done{doneEvent};
  try {
    t.Grow();
  } catch (const std::exception& e) {
    // One failed tree gives up its root instead of ending the search; the other trees still grow.
    t.rootNode = nullptr;
    Engine::Log::Error("Drop4: a search tree failed and counts nothing: {}", e.what());
  }
}

// Grows the trees on the shared pool, each from the same field, and merges them into one column.
// The tasks hold bare pointers to signals and trees owned by this call, so it must not return
// before every signal is set.
int GameManager::SearchColumn(const Field& field, int trees, int iterations) {
  std::vector<std::unique_ptr<Engine::DoneSignal>> events;
  std::vector<std::unique_ptr<MonteCarloSearchTree>> forest;
  std::vector<Engine::DoneSignal*> waits;
  std::vector<MonteCarloSearchTree*> grown;
  for (int k = 0; k < trees; ++k) {
    events.push_back(std::make_unique<Engine::DoneSignal>());
    forest.push_back(std::make_unique<MonteCarloSearchTree>(field, iterations));
    waits.push_back(events.back().get());
    grown.push_back(forest.back().get());
  }
  Engine::ThreadPool& pool = Engine::ThreadPool::Shared();
  for (int k = 0; k < trees; ++k) pool.Queue([tree = grown[k], done = waits[k]] { ExpandTree(*tree, *done); });
  pool.HelpUntilSet(waits);
  return MonteCarloSearchTree::MergedMove(grown);
}


void GameManager::OnCreate() {
  Instance = this;
  if (!match) return;
  match->SetInbox([this](int code, const Net::Value& payload) { OnEvent(code, payload); });
  match->SetOwnMoves([this](int code, const Net::Value& payload) { OnOwnEvent(code, payload); });
}

void GameManager::OnDestroyed() {
  // A newer manager may already have registered itself; its entry must stay.
  if (Instance == this) Instance = nullptr;
}

void GameManager::OnStartUp() {
  RedPiece = pieceRed;
  YellowPiece = pieceBlue;
  // Keeps a line possible on small boards: four to win on a 3 × 3 board becomes three.
  numPiecesToWin = std::min(numPiecesToWin, std::max(numRows, numColumns));
  CreateField();
}

void GameManager::CreateField() {
  // While this is set OnFrame does nothing and OnEvent does not start a falling piece.
  isLoading = true;
  if (ScreenObject* old = Engine::Runtime::Get().Find("Field")) DestroyAtOnce(old);
  gameObjectField = Engine::Runtime::Get().CreateObject("Field");
  field.emplace(numRows, numColumns, numPiecesToWin, allowDiagonally);
  for (int i = 0; i < numColumns; ++i) {
    for (int j = 0; j < numRows; ++j) {
      ScreenObject* cell = Engine::CreateFrom(pieceField, &gameObjectField->transform);
      if (!cell) continue;
      cell->name = Indexed("Cell", i, j);
      cell->transform.localPosition = {static_cast<float>(i), static_cast<float>(-j), -1};
    }
  }
  isLoading = false;
  if (Engine::Camera* camera = Engine::Camera::main()) {
    Engine::Transform& t = camera->transform();
    Vec3 at = t.Position();
    // Centres the view on the cells, which lie one unit apart with rows going down: 7 columns and
    // 6 rows give x = 3, y = -2.5. The camera keeps its depth.
    t.SetPosition({(numColumns - 1) * 0.5f, -(numRows - 1) * 0.5f, at.z});
  }
}

void GameManager::OnFrame(float) {
  if (isLoading || isCheckingForWinner || !match || match->IsOver()) return;
  if (field->IsPlayersTurn()) {
    if (!gameObjectTurn) {
      gameObjectTurn = SpawnPiece();
      return;
    }
    float x = PointerWorldX();
    gameObjectTurn->transform.SetPosition(AbovePosition(x));
    if (Engine::Input::GetMouseButtonDown(0) && !mouseButtonPressed && !isDropping &&
        // A tap on a button or panel of the match frame (chat, quit, a
        // dialog) is meant for it, not for the board under it.
        !Engine::EventSystem::PressTakenThisFrame()) {
      mouseButtonPressed = true;
      // Sent before the local fall starts, with the same x that placed the waiting piece, so both
      // devices work out the column from one number.
      ChangeTurn(x);
      StartRoutine(dropPiece(gameObjectTurn));
    } else {
      mouseButtonPressed = false;
    }
    return;
  }
  if (!gameObjectTurn) gameObjectTurn = SpawnPiece();
  // Held drops are played one at a time, oldest first, each waiting until the fall before it is
  // over.
  if (gameObjectTurn && !isDropping && !heldDrops.empty()) {
    float column = heldDrops.front();
    heldDrops.pop_front();
    SetMyTurn(column);
  }
}

// Makes the piece that waits above the board, under the pointer for the local player. On the
// opponent's turn the search only guesses where it hangs, at random on an empty board; SetMyTurn
// moves it once the real drop is known.
ScreenObject* GameManager::SpawnPiece() {
  float x = PointerWorldX();
  if (!field->IsPlayersTurn()) {
    int column = -1;
    if (field->PiecesNumber() == 0) {
      column = field->GetRandomMove();
    } else {
      column = SearchColumn(*field, parallelProcesses, MCTS_Iterations);
      if (log_column) Engine::Log::Info("Drop4: the search expects the opponent in column {}", column);
    }
    x = static_cast<float>(column);
  }
  ScreenObject* piece = Engine::CreateFrom(field->IsPlayersTurn() ? RedPiece : YellowPiece, nullptr);
  if (!piece) return nullptr;
  piece->name = "gameObjectTurn";
  piece->transform.SetPosition(AbovePosition(x));
  return piece;
}

// Lets the waiting piece fall as a new piece, checks for the ending and passes the turn. The
// column comes from the waiting piece's position, so callers must place it first.
Engine::Routine GameManager::dropPiece(ScreenObject* gObject) {
  isDropping = true;
  // Copied now, because OnFrame keeps moving the waiting piece with the pointer during the local
  // player's fall.
  Vec3 start = gObject->transform.Position();
  // Halves go to the even neighbour, on both devices alike.
  int col = static_cast<int>(std::nearbyint(start.x));
  start.x = static_cast<float>(col);
  int row = field->DropInColumn(col);
  if (row == -1) {
    isDropping = false;
    PlayTapSound();
    co_await Engine::NextFrame();
    co_return;
  }
  Vec3 end{static_cast<float>(col), static_cast<float>(-row), start.z};
  ScreenObject* g = NewPiece(col, row, nullptr);
  g->transform.SetPosition(gObject->transform.Position());
  // Only hidden for now: while gameObjectTurn is set, OnFrame does not spawn another piece in the
  // middle of the fall.
  HideWaitingPiece();
  float distance = (end - start).Length();
  float t = 0;
  do {
    // Shorter falls get a larger factor and end sooner: on six rows a distance of 2 gives 5, a
    // distance of 6 gives 1.
    t += Engine::Time::frameSeconds * dropTime * (static_cast<float>(numRows) - distance + 1);
    g->transform.SetPosition(start + (end - start) * std::clamp(t, 0.0f, 1.0f));
    co_await Engine::NextFrame();
  } while (t < 1);
  g->transform.SetParent(&gameObjectField->transform, true);
  // Gone before the line check, so that its collider cannot be counted there.
  DestroyAtOnce(gameObjectTurn);
  gameObjectTurn = nullptr;
  StartRoutine(Won());
  while (isCheckingForWinner) co_await Engine::NextFrame();
  // Must follow the check: CheckForWinner looks for a line of the side to move, which until here
  // is the side that dropped.
  field->SwitchPlayer();
  isDropping = false;
  PlayTapSound();
  co_await Engine::NextFrame();
}

ScreenObject* GameManager::NewPiece(int column, int row, Engine::Transform* parent) {
  ScreenObject* piece = Engine::CreateFrom(field->IsPlayersTurn() ? RedPiece : YellowPiece, parent);
  piece->name = Indexed("Piece", column, row);
  return piece;
}

Engine::Routine GameManager::Won() {
  isCheckingForWinner = true;
  CheckEnding();
  isCheckingForWinner = false;
  co_await Engine::NextFrame();
}

void GameManager::OnEvent(int code, const Net::Value& payload) {
  if (code != EVENT_DROP) return;
  std::optional<float> column = MatchEvents::ReadFloat(payload);
  // Not a number the receiver could turn into a column.
  if (!column || !std::isfinite(*column)) return;
  // A replayed drop lands at once; one that cannot yet (the record has the
  // local player to move) waits as it would in play.
  if (match && match->IsReplaying() && field && !field->IsPlayersTurn() && heldDrops.empty()) {
    LandAtOnce(*column);
    return;
  }
  // A drop starts at once only if the opponent's piece is waiting and nothing is held; otherwise
  // it joins the back of the queue, which keeps the drops in order.
  bool pieceInPlace = !isLoading && field && !field->IsPlayersTurn() && gameObjectTurn && !isDropping;
  if (pieceInPlace && heldDrops.empty()) SetMyTurn(*column);
  else heldDrops.push_back(*column);
}

void GameManager::OnOwnEvent(int code, const Net::Value& payload) {
  if (code != EVENT_DROP) return;
  std::optional<float> column = MatchEvents::ReadFloat(payload);
  // This device dropped only on its own turn: a drop the record puts on the
  // opponent's turn was never made here.
  if (!column || !std::isfinite(*column) || !field || !field->IsPlayersTurn()) return;
  LandAtOnce(*column);
}

void GameManager::LandAtOnce(float x) {
  // The column as a falling piece finds it: clamped over the board, then
  // rounded. A full column takes nothing and leaves the turn where it is.
  int col = static_cast<int>(std::nearbyint(std::clamp(x, 0.0f, static_cast<float>(numColumns - 1))));
  int row = field->DropInColumn(col);
  if (row == -1) return;
  // The waiting piece goes first: its collider must not count in the line check.
  if (gameObjectTurn) DestroyAtOnce(std::exchange(gameObjectTurn, nullptr));
  NewPiece(col, row, &gameObjectField->transform)->transform.localPosition = {static_cast<float>(col),
                                                                               static_cast<float>(-row), 0};
  // As in dropPiece, the ending is checked while the side that dropped is still the side to move.
  CheckEnding();
  field->SwitchPlayer();
  if (match && !match->IsOver()) match->RestartTimer();
}

// Plays a drop of the opponent, despite the name. The waiting piece must exist, which both callers
// check, and is moved over the column first because dropPiece reads it from there.
void GameManager::SetMyTurn(float column) {
  gameObjectTurn->transform.SetPosition(AbovePosition(column));
  StartRoutine(dropPiece(gameObjectTurn));
  if (match) match->RestartTimer();
  if (SoundManager::Instance) SoundManager::Instance->PlayMyTurnSound();
}

void GameManager::ChangeTurn(float colValue) {
  if (!match) return;
  match->Send(EVENT_DROP, colValue);
  match->RestartTimer();
}

void GameManager::ShowGameoverPanel(bool isWinner, Match::EndReason reason) {
  if (match) match->End(isWinner, reason);
}

float GameManager::PointerWorldX() const {
  return Engine::Camera::ScreenToWorldPoint(Engine::Input::mousePosition()).x;
}

// The clamp keeps the piece over the board, so rounding its x in dropPiece gives an existing
// column.
Vec3 GameManager::AbovePosition(float x) const {
  float y = gameObjectField->transform.Position().y + SPAWN_HEIGHT;
  return {std::clamp(x, 0.0f, static_cast<float>(numColumns - 1)), y, 0};
}

// Turns off the graphics alone; the object stays until dropPiece destroys it after the fall.
void GameManager::HideWaitingPiece() {
  for (Engine::Graphic* g : gameObjectTurn->AllBelow<Engine::Graphic>(true)) g->SetEnabled(false);
}

// Taken off the screen and out of every ray cast now; freed at the end of
// the frame.
void GameManager::DestroyAtOnce(ScreenObject* object) {
  object->SetActive(false);
  Engine::Runtime::Get().Destroy(object);
}

void GameManager::PlayTapSound() {
  if (SoundManager::Instance) SoundManager::Instance->PlayTapSound();
}

}  // namespace DropFour
