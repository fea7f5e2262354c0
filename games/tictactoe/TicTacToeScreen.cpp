#include "games/tictactoe/TicTacToeScreen.h"

#include <string>

#include "app/core/StringConstants.h"
#include "app/match/MatchScreenData.h"
#include "app/ui/Ui.h"
#include "games/tictactoe/GameManager.h"
#include "games/tictactoe/StatusBar.h"
#include "games/tictactoe/TicTacToeOpponent.h"

using namespace Ui;
using Engine::Image;
using Engine::Text;

namespace TicTacToe {
namespace {

// The large board fills the width of the board area (520 × 640 reference
// pixels), so a cell stays as large as a portrait screen allows. Its picture
// is drawn at 540 px with nine wells of 156 px; the small boards sit on them.
constexpr float LARGE = 516;
constexpr float LARGE_Y = -6;
constexpr float ART = LARGE / 540;
constexpr float SMALL = 156 * ART;
constexpr float CELL = SMALL / 3;
constexpr float WELL_X[3] = {-168 * ART, 0, 168 * ART};
constexpr float WELL_Y[3] = {170 * ART, 2 * ART, -166 * ART};

constexpr const char* PLACE_NAMES[PLACES] = {"TopLeft", "Top",        "TopRight", "Left",       "Center",
                                             "Right",   "BottomLeft", "Bottom",   "BottomRight"};

constexpr Color RESULT_COLOR = Color::Hex(0x140B2B, 0.88f);
// Gold over the result of each board of the winning line.
constexpr Color LINE_COLOR = Color::Hex(0xFFC83D, 0.42f);

// Reading order, y up: place 0 is the top left.
Vec2 CellSpot(int index) {
  return {static_cast<float>(index % 3 - 1) * CELL, static_cast<float>(1 - index / 3) * CELL};
}

BlockController* BuildCell(Transform* board, BlockPosition place, int index) {
  Image* backing =
      Picture(board, "Cell[" + std::to_string(index + 1) + "]", CellSpot(index), {CELL, CELL}, {"tictactoe_cell"});
  // The whole square catches the tap, the gap around the tile included.
  backing->raycastTarget = true;
  backing->object().Add<Engine::Button>();
  auto* cell = backing->object().Add<BlockController>();
  cell->CurrentPosition = place;
  cell->BlockNumber = index + 1;
  cell->IconImage = Picture(&backing->transform(), "IconImage", {0, 1}, {CELL * 0.8f, CELL * 0.8f}, {});
  cell->IconImage->preserveAspect = true;
  return cell;
}

GridController* BuildSmallBoard(Transform* large, int place) {
  ScreenObject* well = Node(large, PLACE_NAMES[place], {WELL_X[place % 3], WELL_Y[place / 3]}, {SMALL, SMALL});
  auto* grid = well->Add<GridController>();
  grid->CurrentPosition = BlockPosition(place);
  for (int i = 0; i < PLACES; ++i) grid->Blocks[i] = BuildCell(&well->transform, BlockPosition(place), i);
  // Drawn after the cells and catching taps, so a decided board takes no move.
  Image* result = Panel(&well->transform, "WinningBlock", {0, 0}, {SMALL, SMALL}, RESULT_COLOR, 18);
  grid->WinningBlock = &result->object();
  grid->WinningBlockIcon = Picture(&result->transform(), "WinningBlockIcon", {0, 0}, {SMALL * 0.8f, SMALL * 0.8f}, {});
  grid->WinningBlockIcon->preserveAspect = true;
  Image* mark = Panel(&well->transform, "LineMark", {0, 0}, {SMALL, SMALL}, LINE_COLOR, 18);
  mark->raycastTarget = false;
  grid->LineMark = &mark->object();
  grid->LineMark->SetActive(false);
  return grid;
}

void BuildStatusBar(Transform* board, GameManager* game) {
  auto* status = Node(board, "StatusBar", {0, 0}, {0, 0})->Add<StatusBar>();
  Transform* top = &Panel(board, "TurnBar", {0, 288}, {520, 56}, Palette::CARD, 28)->transform();
  status->MySymbol = Picture(top, "MySymbol", {-226, 0}, {38, 38}, game->X_sprite);
  status->MySymbol->preserveAspect = true;
  status->TurnText = Label(top, "TurnText", {20, 0}, {430, 44}, "", 24, Color::White(), true);
  status->TurnText->richText = false;

  Transform* bottom = &Panel(board, "ScoreBar", {0, -292}, {520, 48}, Palette::CARD, 24)->transform();
  Label(bottom, "ScoreCaption", {-130, 0}, {220, 36}, "Boards won", 20, Palette::MUTED, true, Text::Align::MiddleLeft);
  Picture(bottom, "XScoreIcon", {70, 0}, {30, 30}, game->X_sprite)->preserveAspect = true;
  status->XScore = Label(bottom, "XScore", {110, 0}, {40, 36}, "0", 24, Color::White(), true);
  Picture(bottom, "OScoreIcon", {170, 0}, {30, 30}, game->O_sprite)->preserveAspect = true;
  status->OScore = Label(bottom, "OScore", {210, 0}, {40, 36}, "0", 24, Color::White(), true);
}

void BuildBoard(Transform* board, Match& match) {
  auto* game = Node(board, "GameManager", {0, 0}, {0, 0})->Add<GameManager>();
  game->match = &match;
  game->X_sprite = {"tictactoe_x"};
  game->O_sprite = {"tictactoe_o"};
  game->Draw_sprite = {"tictactoe_draw"};
  BuildStatusBar(board, game);

  Image* large = Picture(board, "LargeBoard", {0, LARGE_Y}, {LARGE, LARGE}, {"tictactoe_board"});
  GridController** grids[PLACES] = {&game->TopLeft,    &game->Top,    &game->TopRight,
                                    &game->Left,       &game->Center, &game->Right,
                                    &game->BottomLeft, &game->Bottom, &game->BottomRight};
  for (int place = 0; place < PLACES; ++place) *grids[place] = BuildSmallBoard(&large->transform(), place);

  Image* lastMove = Panel(board, "LastMove", {0, 0}, {CELL * 0.88f, CELL * 0.88f}, Color::Hex(0xFFC83D, 0.6f), 8);
  lastMove->raycastTarget = false;
  game->LastMove = &lastMove->object();
  game->LastMove->SetActive(false);

  // Above the whole large board and catching taps: no cell under it can be played.
  game->HideUI = &Panel(board, "HideUI", {0, LARGE_Y}, {LARGE, LARGE}, Color::Hex(0x0B0618, 0.5f), 24)->object();
}

}  // namespace
}  // namespace TicTacToe

void RegisterTicTacToeScreen() {
  RegisterMatchScreen(Games::TicTacToe, TicTacToe::BuildBoard);
  TicTacToe::RegisterTicTacToeComputer();
}
