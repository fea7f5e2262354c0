#include "games/dropfour/Drop4Screen.h"

#include <algorithm>
#include <string>

#include "app/core/StringConstants.h"
#include "app/match/Match.h"
#include "app/match/MatchScreenData.h"
#include "app/ui/Ui.h"
#include "games/dropfour/DropFourOpponent.h"
#include "engine/Camera.h"
#include "engine/Physics.h"
#include "engine/Runtime.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "games/dropfour/GameManager.h"

using namespace Engine;

namespace DropFour {
namespace {

// Drawing order of the world objects: the stand (legs, then the frame's rim
// and face, which show only round the cells), the dark well behind each
// hole, the pieces, then the cells in front of them, so a piece shows
// through the hole and its edge hides behind the cell; the winning line's
// marks on top.
constexpr int LEG_ORDER = -4;
constexpr int RIM_ORDER = -3;
constexpr int FACE_ORDER = -2;
constexpr int WELL_ORDER = -1;
constexpr int PIECE_ORDER = 0;
constexpr int FRAME_ORDER = 1;
constexpr int MARK_ORDER = 2;
// The frame's border around the cells, and the legs under it, in board units.
constexpr float BORDER = 0.3f;
constexpr float LEG_HEIGHT = 0.6f;
constexpr Color RIM = Color::Hex(0x2A1454);
constexpr Color FACE = Color::Hex(0x3C4ED2);
constexpr Color GLOW = Color::Hex(0x9BFF8A, 0.3f);
constexpr Color STROKE = Color::Hex(0x9BFF8A, 0.9f);
// Narrower than one cell, so a diagonal cast meets only the pieces on its
// diagonal, never a neighbour's corner.
constexpr float COLLIDER_SIZE = 0.8f;
// Reference pixels between the camera's centre and the match frame's title
// above the board, and the board area's half width.
constexpr float ROOM_ABOVE = 290;
constexpr float ROOM_BELOW = 360;
constexpr float ROOM_HALF_WIDTH = 250;
constexpr const char* RED_DISC = "drop4_piece_red";
constexpr const char* YELLOW_DISC = "drop4_piece_yellow";

Template PieceTemplate(const std::string& sprite, int layer) {
  return [sprite, layer](Transform* parent) {
    Image* picture = Ui::Picture(parent, "Piece", {0, 0}, {1, 1}, {sprite});
    picture->sortingOrder = PIECE_ORDER;
    ScreenObject* piece = &picture->object();
    piece->layer = layer;
    piece->Add<Collider>()->size = {COLLIDER_SIZE, COLLIDER_SIZE};
    return piece;
  };
}

ScreenObject* CellTemplate(Transform* parent) {
  Image* frame = Ui::Picture(parent, "Cell", {0, 0}, {1, 1}, {"drop4_cell"});
  frame->sortingOrder = FRAME_ORDER;
  Image* shade = Ui::Panel(&frame->transform(), "Well", {0, 0}, {0.9f, 0.9f}, Color::Hex(0x140B2B), 0.45f);
  shade->sortingOrder = WELL_ORDER;
  shade->raycastTarget = false;
  return &frame->object();
}

// The winning line's marks: a ring around each of its pieces and a stroke
// one unit long through them, which the manager stretches and turns.
ScreenObject* RingTemplate(Transform* parent) {
  Image* ring = Ui::Picture(parent, "WinRing", {0, 0}, {1, 1}, {"drop4_win_ring"});
  ring->sortingOrder = MARK_ORDER;
  ring->raycastTarget = false;
  return &ring->object();
}

ScreenObject* StrokeTemplate(Transform* parent) {
  Image* glow = Ui::Panel(parent, "WinStroke", {0, 0}, {1, 0.32f}, GLOW, 0.16f);
  glow->sortingOrder = MARK_ORDER;
  glow->raycastTarget = false;
  Image* core = Ui::Panel(&glow->transform(), "Core", {0, 0}, {1, 0.14f}, STROKE, 0.07f);
  core->sortingOrder = MARK_ORDER;
  core->raycastTarget = false;
  return &glow->object();
}

// The board's frame behind the cells, as the game's pictures draw it: a
// blue face with a dark rim showing round the tiled cells, on two legs.
void BuildStand(int rows, int columns) {
  Vec2 centre{(columns - 1) * 0.5f, -(rows - 1) * 0.5f};
  Vec2 size{columns + 2 * BORDER, rows + 2 * BORDER};
  Image* rim = Ui::Panel(nullptr, "BoardFrame", centre, {size.x + 0.08f, size.y + 0.08f}, RIM, 0.34f);
  rim->sortingOrder = RIM_ORDER;
  rim->raycastTarget = false;
  Image* face = Ui::Panel(&rim->transform(), "Face", {0, 0}, size, FACE, 0.3f);
  face->sortingOrder = FACE_ORDER;
  face->raycastTarget = false;
  float legY = -size.y * 0.5f - LEG_HEIGHT * 0.5f + 0.05f;
  for (int side = 0; side < 2; ++side) {
    float x = (side == 0 ? -1 : 1) * (size.x * 0.5f - 0.55f);
    Image* leg = Ui::Picture(&rim->transform(), "Leg[" + std::to_string(side) + "]", {x, legY},
                             {LEG_HEIGHT, LEG_HEIGHT}, {"drop4_leg"});
    leg->sortingOrder = LEG_ORDER;
    leg->raycastTarget = false;
  }
}

// An orthographic size that shows the board, with the waiting piece above
// it, between the frame's title and its bottom bar, the camera on the
// board's centre as the manager puts it. The pixels per unit divide half the
// reference height, so a cell spans whole pixels (the tiled frame shows no
// seams) and screen and world positions convert exactly.
float FittingSize(int rows, int columns) {
  float halfBoard = (rows - 1) * 0.5f;
  float above = halfBoard + GameManager::SPAWN_HEIGHT + 0.5f;
  float below = halfBoard + 0.5f + BORDER + LEG_HEIGHT;
  float fitting =
      std::min({ROOM_ABOVE / above, ROOM_BELOW / below, ROOM_HALF_WIDTH * 2 / (columns + 2 * BORDER + 0.1f)});
  int halfHeight = static_cast<int>(Canvas::REFERENCE_HEIGHT) / 2;
  int pixelsPerUnit = std::max(1, static_cast<int>(fitting));
  while (pixelsPerUnit > 1 && halfHeight % pixelsPerUnit != 0) --pixelsPerUnit;
  return static_cast<float>(halfHeight) / static_cast<float>(pixelsPerUnit);
}

}  // namespace
}  // namespace DropFour

DropFour::GameManager* BuildDrop4Board(Match& match, const DropFour::BoardSetup& board) {
  using namespace DropFour;
  ScreenObject* managerObject = Runtime::Get().CreateObject("GameManager");
  auto* manager = managerObject->Add<GameManager>();
  // Each side's discs wear its colour in the match frame: red for the
  // room's master, who moves first, and yellow for the other player.
  bool master = match.MovesFirst();
  manager->pieceRed = PieceTemplate(master ? RED_DISC : YELLOW_DISC, GameManager::PLAYER_LAYER);
  manager->pieceBlue = PieceTemplate(master ? YELLOW_DISC : RED_DISC, GameManager::OPPONENT_LAYER);
  manager->pieceField = CellTemplate;
  manager->winRing = RingTemplate;
  manager->winStroke = StrokeTemplate;
  manager->match = &match;
  manager->numRows = board.rows;
  manager->numColumns = board.columns;
  manager->parallelProcesses = board.trees;
  manager->MCTS_Iterations = board.iterations;
  BuildStand(board.rows, board.columns);
  if (ScreenObject* cameraObject = Runtime::Get().Find("Main Camera"))
    if (auto* camera = cameraObject->Get<Camera>())
      camera->orthographicSize = FittingSize(manager->numRows, manager->numColumns);
  return manager;
}

void RegisterDrop4Screen() {
  RegisterMatchScreen(Games::Drop4, [](Transform*, Match& match) { BuildDrop4Board(match); });
  DropFour::RegisterDropFourComputer();
}
