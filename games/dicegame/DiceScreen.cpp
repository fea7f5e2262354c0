#include "games/dicegame/DiceScreen.h"

#include <string>

#include "app/core/SideColors.h"
#include "app/core/StringConstants.h"
#include "app/match/MatchScreenData.h"
#include "games/die/DieOpponent.h"
#include "app/ui/Ui.h"
#include "engine/Camera.h"
#include "engine/Runtime.h"
#include "engine/ui/Canvas.h"
#include "games/dicegame/DiceManager.h"
#include "games/dicegame/GameManager.h"

using namespace Engine;
using namespace Ui;

namespace DiceGame {
namespace {

// World units are the track's places: one step of the token is one unit,
// shown as this many reference pixels.
constexpr float PIXELS_PER_UNIT = 22;
// The track picture is 540 × 120 with its 23 places 468 / 22 pixels apart.
constexpr float TRACK_PLACE_PIXELS = 468.0f / 22.0f;
constexpr float BOARD_CENTRE_Y = -30;
// The lane round the track, the direction arrows in it, and the die places
// beside it, in track units and reference pixels.
constexpr float LANE_WIDTH = 10.4f;
constexpr float ARROW_X = 3.4f;
constexpr float DIE_X = 186;

Image* WorldPicture(const std::string& name, Vec2 at, Vec2 size, const Sprite& sprite, int order) {
  Image* image = Picture(nullptr, name, at, size, sprite);
  image->sortingOrder = order;
  return image;
}

// The race runs in world units, so the camera shows PIXELS_PER_UNIT
// reference pixels per unit with the track's middle on the board's.
void FitCamera() {
  auto* camera = Runtime::Get().Find("Main Camera")->Get<Camera>();
  camera->orthographicSize = Canvas::REFERENCE_HEIGHT / 2 / PIXELS_PER_UNIT;
  camera->transform().localPosition.y = -BOARD_CENTRE_Y / PIXELS_PER_UNIT;
}

Transform* DicePlace(Transform* area, const std::string& name, Vec2 at, const std::string& caption) {
  Image* place = Panel(area, name, at, {104, 104}, Palette::INK, 52);
  Picture(&place->transform(), "Ring", {0, 0}, {104, 104}, {"timer_ring"}, Palette::MUTED);
  Label(area, name + "Caption", {at.x, at.y - 66}, {160, 26}, caption, 18, Palette::MUTED, true);
  return &place->transform();
}

void BuildRace(Transform* area, Match& match) {
  FitCamera();
  Image* lane = WorldPicture("Lane", {0, 0}, {LANE_WIDTH, 27}, {}, 0);
  lane->color = Color::Hex(0x140B2B, 0.5f);
  lane->cornerRadius = LANE_WIDTH / 2;
  // Which way each side runs, in its colour: the local player down to the
  // bottom goal, the opponent up to the top one.
  bool master = match.MovesFirst();
  Image* down = WorldPicture("MyDirection", {-ARROW_X, -4}, {1.6f, 4}, {"dice_arrow"}, 1);
  down->color = master ? SideColors::RED : SideColors::YELLOW;
  down->transform().localEulerAngles.z = 180;
  Image* up = WorldPicture("OpponentDirection", {ARROW_X, 4}, {1.6f, 4}, {"dice_arrow"}, 1);
  up->color = master ? SideColors::YELLOW : SideColors::RED;
  Image* track = WorldPicture("Track", {0, 0}, {540 / TRACK_PLACE_PIXELS, 120 / TRACK_PLACE_PIXELS}, {"dice_track"}, 1);
  track->transform().localEulerAngles.z = 90;

  auto* game = Runtime::Get().CreateObject("GameManager")->Add<GameManager>();
  game->match = &match;
  game->MyEndPoint = WorldPicture("MyEndPoint", {0, -GameManager::GOAL}, {2.7f, 2.7f}, {"timer_ring"}, 2);
  game->OpponentEndPoint = WorldPicture("OpponentEndPoint", {0, GameManager::GOAL}, {2.7f, 2.7f}, {"timer_ring"}, 2);
  game->Token = &WorldPicture("Token", {0, 0}, {2.3f, 2.3f}, {"dice_token"}, 3)->transform();

  float goalY = GameManager::GOAL * PIXELS_PER_UNIT;
  // Clear of the goal rings (2.7 units across), inside the lane.
  float captionX = 1.9f * PIXELS_PER_UNIT + 60;
  Label(area, "MyGoalCaption", {captionX, -goalY}, {120, 26}, "Your goal", 18, Palette::MUTED, true);
  Label(area, "OpponentGoalCaption", {-captionX, goalY}, {120, 26}, "Their goal", 18, Palette::MUTED, true);

  game->DiceButton = DicePlace(area, "DiceButton", {-DIE_X, -215}, "You")->object.Add<Button>();
  game->OpponentDiceButton = DicePlace(area, "OpponentDiceButton", {DIE_X, 215}, "Opponent");
  game->TurnText = Label(area, "TurnText", {-DIE_X + 6, 200}, {176, 60}, "", 20, Palette::GOLD, true);

  auto* dice = Node(area, "DiceManager", {0, 0}, {0, 0})->Add<DiceManager>();
  dice->match = &match;
  for (int v = 1; v <= 6; ++v) dice->AllDice.push_back({"die_" + std::to_string(v)});
  for (int r = 1; r <= 4; ++r) dice->AnimationDice.push_back({"die_roll_" + std::to_string(r)});
  dice->Dice = Picture(&game->DiceButton->transform(), "Dice", {0, 0}, {80, 80}, dice->AllDice[0]);
  dice->Dice->transform().localScale = {1, 1, 0};
  game->DiceButton->onClick.AddListener([dice] { dice->RollDice(); });
}

}  // namespace
}  // namespace DiceGame

void RegisterDiceScreen() {
  RegisterMatchScreen(Games::Dice, DiceGame::BuildRace);
  Die::RegisterDieComputer();
}
