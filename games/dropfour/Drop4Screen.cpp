#include "games/dropfour/Drop4Screen.h"

#include <algorithm>
#include <string>

#include "app/core/StringConstants.h"
#include "app/match/Match.h"
#include "app/match/MatchScreenData.h"
#include "app/ui/Ui.h"
#include "engine/Camera.h"
#include "engine/Physics.h"
#include "engine/Runtime.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "games/dropfour/GameManager.h"

using namespace Engine;

namespace DropFour {
namespace {

// Drawing order of the world objects: the dark well behind each hole, the
// pieces, then the frame in front of them, so a piece shows through the
// hole and its edge hides behind the frame.
constexpr int WELL_ORDER = -1;
constexpr int PIECE_ORDER = 0;
constexpr int FRAME_ORDER = 1;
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

// An orthographic size that shows the board, with the waiting piece above
// it, between the frame's title and its bottom bar, the camera on the
// board's centre as the manager puts it. The pixels per unit divide half the
// reference height, so a cell spans whole pixels (the tiled frame shows no
// seams) and screen and world positions convert exactly.
float FittingSize(int rows, int columns) {
  float halfBoard = (rows - 1) * 0.5f;
  float above = halfBoard + GameManager::SPAWN_HEIGHT + 0.5f;
  float below = halfBoard + 0.5f;
  float fitting = std::min({ROOM_ABOVE / above, ROOM_BELOW / below, ROOM_HALF_WIDTH * 2 / (columns + 0.2f)});
  int halfHeight = static_cast<int>(Canvas::REFERENCE_HEIGHT) / 2;
  int pixelsPerUnit = std::max(1, static_cast<int>(fitting));
  while (pixelsPerUnit > 1 && halfHeight % pixelsPerUnit != 0) --pixelsPerUnit;
  return static_cast<float>(halfHeight) / static_cast<float>(pixelsPerUnit);
}

}  // namespace
}  // namespace DropFour

DropFour::GameManager* BuildDrop4Board(Match& match) {
  using namespace DropFour;
  ScreenObject* managerObject = Runtime::Get().CreateObject("GameManager");
  auto* manager = managerObject->Add<GameManager>();
  // Each side's discs wear its colour in the match frame: red for the
  // room's master, who moves first, and yellow for the other player.
  bool master = match.MovesFirst();
  manager->pieceRed = PieceTemplate(master ? RED_DISC : YELLOW_DISC, GameManager::PLAYER_LAYER);
  manager->pieceBlue = PieceTemplate(master ? YELLOW_DISC : RED_DISC, GameManager::OPPONENT_LAYER);
  manager->pieceField = CellTemplate;
  manager->match = &match;
  if (ScreenObject* cameraObject = Runtime::Get().Find("Main Camera"))
    if (auto* camera = cameraObject->Get<Camera>())
      camera->orthographicSize = FittingSize(manager->numRows, manager->numColumns);
  return manager;
}

void RegisterDrop4Screen() {
  RegisterMatchScreen(Games::Drop4, [](Transform*, Match& match) { BuildDrop4Board(match); });
}
