/*
 * Builds the snakes-and-ladders screen and registers its builder. The board comes first, then the
 * two players' corners, then the die and the GameManager, because the later parts are given
 * pointers to the earlier ones. A press on the button in the local player's corner rolls the die,
 * and from there the components reach each other through these pointers and their static Instance
 * fields.
 */
#include "games/snakes/SnakesScreen.h"

#include <string>

#include "app/core/StringConstants.h"
#include "app/match/MatchScreenData.h"
#include "games/die/DieOpponent.h"
#include "app/ui/Ui.h"
#include "engine/Runtime.h"
#include "games/snakes/BoardManager.h"
#include "games/snakes/DiceManager.h"
#include "games/snakes/GameManager.h"
#include "games/snakes/PlayerController.h"

using namespace Engine;
using namespace Ui;

namespace SnakeAndLadders {
namespace {

// The squares of assets/images/snakes_board.svg: its picture draws exactly
// these ladders and snakes, each in a group named after its two squares.
const std::vector<Ladder> LADDERS = {{4, 25}, {13, 46}, {33, 49}, {42, 63}, {50, 69}, {62, 81}, {74, 92}};
// Each pair is head, then tail. No square starts both a ladder and a snake, and no ladder or snake
// ends where another starts, so the single lookup after a walk is enough.
const std::vector<Snake> SNAKES = {{27, 5}, {40, 3}, {43, 18}, {54, 31}, {66, 45}, {76, 58}, {89, 53}, {99, 41}};

constexpr float BOARD_SIZE = 500;
constexpr float BOARD_Y = 70;
// Ten cells of 48 fill 480 of the board's 500, which leaves a border of 10 on each side.
constexpr float CELL = 48;
constexpr float STRIP_Y = -252;

// Square n in serpentine order: rows of ten from the bottom, the odd rows
// running right to left; relative to the board picture's centre.
Vec2 SquareCentre(int n) {
  // Square 14 gives row 1 and column 3, which the odd row turns into column 6, so its centre is at
  // (72, -168). Without that turn 11 would lie above 1 instead of above 10.
  int row = (n - 1) / 10;
  int column = (n - 1) % 10;
  if (row % 2 == 1) column = 9 - column;
  return {-4.5f * CELL + CELL * static_cast<float>(column), -4.5f * CELL + CELL * static_cast<float>(row)};
}

BoardManager* BuildBoard(Transform* area) {
  Image* picture = Picture(area, "BoardManager", {0, BOARD_Y}, {BOARD_SIZE, BOARD_SIZE}, {"snakes_board"});
  auto* board = picture->object().Add<BoardManager>();
  for (int n = 1; n <= BoardManager::SQUARES; ++n) {
    ScreenObject* square = Node(&picture->transform(), "Square[" + std::to_string(n) + "]", SquareCentre(n),
                              {CELL, CELL});
    Text* number = Label(&square->transform, "Number", {0, 0}, {CELL - 6, CELL - 4}, std::to_string(n), 13,
                         Color::Hex(0x2A1454, 0.7f), true, Text::Align::UpperLeft);
    number->autoShrink = false;
    // Must be filled in ascending order, since the pawns look up square n at index n - 1.
    board->AllPositions.push_back(&square->transform);
  }
  board->AllLadders = LADDERS;
  board->AllSnakes = SNAKES;
  return board;
}

// A player's corner under the board: the die's place and the pad where the
// pawn waits until it enters the board.
PlayerController* BuildPlayer(Transform* area, const std::string& name, float side, const std::string& caption,
                              float pawnOffset) {
  // The root sits at the area's origin, so everything below it is placed in the area's
  // coordinates, and a side of -1 or 1 mirrors the corner to the left or right.
  ScreenObject* root = Node(area, name, {0, 0}, {0, 0});
  auto* player = root->Add<PlayerController>();
  Image* place = Panel(&root->transform, "DiceButton", {side * 170, STRIP_Y}, {104, 104}, Palette::INK, 52);
  Picture(&place->transform(), "Ring", {0, 0}, {104, 104}, {"timer_ring"}, Palette::MUTED);
  Label(&root->transform, "Caption", {side * 170, STRIP_Y - 66}, {160, 26}, caption, 18, Palette::MUTED, true);
  Panel(&root->transform, "Home", {side * 62, STRIP_Y}, {60, 60}, Color::Hex(0x140B2B, 0.55f), 30)->raycastTarget =
      false;
  ScreenObject* pawn = Node(&root->transform, "Pawn", {side * 62, STRIP_Y}, {CELL, CELL});
  // The picture is shifted within the pawn's node, by -8 for one player and 8 for the other, so
  // two pawns on the same square stay apart. Moving the node keeps the shift. The red picture is a
  // start value that GameManager repaints.
  Picture(&pawn->transform, "PawnImage", {pawnOffset, 3}, {30, 38}, {"pawn_red"});
  player->Pawn = &pawn->transform;
  player->DiceButton = &place->transform();
  return player;
}

void BuildSnakesBoard(Transform* area, Match& match) {
  BuildBoard(area);
  PlayerController* mine = BuildPlayer(area, "MyPlayer", -1, "You", -8);
  PlayerController* theirs = BuildPlayer(area, "OpponentPlayer", 1, "Opponent", 8);

  auto* dice = Node(area, "DiceManager", {0, 0}, {0, 0})->Add<DiceManager>();
  dice->match = &match;
  // Added from 1 to 6, so face v is at index v - 1.
  for (int v = 1; v <= 6; ++v) dice->AllDice.push_back({"die_" + std::to_string(v)});
  for (int r = 1; r <= 4; ++r) dice->AnimationDice.push_back({"die_roll_" + std::to_string(r)});
  dice->Dice = Picture(mine->DiceButton, "Dice", {0, 0}, {80, 80}, dice->AllDice[0]);
  dice->Dice->transform().localScale = {1, 1, 0};

  auto* game = Node(area, "GameManager", {0, 0}, {0, 0})->Add<GameManager>();
  game->MyPlayer = mine;
  game->OpponentPlayer = theirs;
  game->match = &match;
  game->RedPawn = {"pawn_red"};
  game->YellowPawn = {"pawn_yellow"};
  // Only the local player's corner gets a button; the opponent's place just shows the die.
  game->DiceButton = mine->DiceButton->object.Add<Button>();
  game->TurnText = Label(area, "TurnText", {0, STRIP_Y - 60}, {200, 46}, "", 18, Palette::GOLD, true);
  // The listener keeps a plain pointer, so the die must live as long as the button; both hang
  // below the same area.
  game->DiceButton->onClick.AddListener([dice] { dice->RollDice(); });
}

}  // namespace
}  // namespace SnakeAndLadders

void RegisterSnakesScreen() {
  RegisterMatchScreen(Games::SnakesAndLadders, SnakeAndLadders::BuildSnakesBoard);
  Die::RegisterDieComputer();
}
