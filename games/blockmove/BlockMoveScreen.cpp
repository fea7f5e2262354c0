/*
 * Builds the Block Move screen and wires its objects to a GameManager, which then runs the game.
 * The places, tokens and connecting lines share the coordinates in PLACES, while the neighbour
 * table decides which lines are drawn. Board parts are created from back to front: lines,
 * selection marks, places, then tokens. The manager's pointers and lists have to be filled before
 * its OnStartUp gives red the first turn.
 */
#include "games/blockmove/BlockMoveScreen.h"

#include <cmath>
#include <string>
#include <tuple>

#include "app/core/StringConstants.h"
#include "app/ui/Ui.h"
#include "engine/Runtime.h"
#include "engine/ui/Button.h"
#include "games/blockmove/GameManager.h"
#include "games/blockmove/ItemToken.h"
#include "games/blockmove/PlayerController.h"
#include "games/blockmove/TokenController.h"
#include "games/blockmove/Tokens.h"

using namespace Engine;
using namespace Ui;

namespace {

using BlockMove::GameManager;

// Where each place lies on the board: two triangles on either side of a
// square with the centre place 3.
const TokenPositions PLACES[GameManager::PLACES] = {
    {1, {-150, 130}}, {2, {150, 130}}, {3, {0, 0}}, {4, {-150, -130}},
    {5, {150, -130}}, {6, {0, -260}},  {7, {0, 260}},
};
// Red holds the top, yellow the bottom, the centre is empty: both can move.
const int RED_START[] = {7, 1, 2};
const int YELLOW_START[] = {4, 5, 6};
// Has to be the one place missing from both start lists: 7, 1, 2 and 4, 5, 6 leave 3.
constexpr int VACANT_START = 3;

constexpr float PLACE_SIZE = 110;
constexpr float TOKEN_SIZE = 92;

// A number that is not in PLACES gives a default Vec2 rather than an error.
Vec2 PlaceAt(int place) {
  for (const TokenPositions& p : PLACES)
    if (p.TokenPosition == place) return p.Position;
  return {};
}

// Drawn from the neighbour table, so the board shows exactly the moves the
// rules allow.
void BuildLines(Transform* board) {
  // Starting b after a tests each pair once, 21 pairs for seven places, so no line is drawn twice.
  for (int a = 1; a <= GameManager::PLACES; ++a)
    for (int b = a + 1; b <= GameManager::PLACES; ++b) {
      if (!GameManager::IsNeighbour(a, b)) continue;
      Vec2 from = PlaceAt(a), to = PlaceAt(b);
      // A panel is placed by its centre, so a line sits at the midpoint and is turned around it.
      // Between places 1 and 3, dx is 150 and dy is -130, which gives a midpoint of (-75, 65), a
      // length of about 198 and an angle of about -41 degrees.
      Vec2 mid{(from.x + to.x) / 2, (from.y + to.y) / 2};
      float dx = to.x - from.x, dy = to.y - from.y;
      float length = std::hypot(dx, dy);
      float angle = std::atan2(dy, dx) / DEG2RAD;
      std::string name = "Line" + std::to_string(a) + "-" + std::to_string(b);
      // The wide dark strip comes first and the narrow light one lies over it, leaving an edge of
      // (22 - 12) / 2 = 5 on either side.
      for (auto [suffix, width, color] : {std::tuple{"Edge", 22.0f, Color::Hex(0x2A1454)},
                                          std::tuple{"", 12.0f, Color::Hex(0x9D84F0)}}) {
        Image* line = Panel(board, name + suffix, mid, {length, width}, color, width / 2);
        // Lines cross the board near the places, so they must not catch taps meant for them.
        line->raycastTarget = false;
        line->transform().localEulerAngles.z = angle;
      }
    }
}

// PlayerType decides the name and colour GameManager shows for this side; whose turn it is gets
// set later by GiveTurn.
BlockMove::PlayerController* Side(ScreenObject* manager, const std::string& name, Players type) {
  ScreenObject* side = Runtime::Get().CreateObject(name, &manager->transform);
  auto* player = side->Add<BlockMove::PlayerController>();
  player->PlayerType = type;
  return player;
}

// The picture is a child of the button, so the side that waits is shown at
// full colour rather than dimmed.
BlockMove::TokenController* Token(Transform* board, const std::string& name, const std::string& sprite, int place) {
  // Fully transparent: this panel gives the button its tap area, and the picture below it is what
  // the player sees.
  Image* hit = Panel(board, name, PlaceAt(place), {TOKEN_SIZE, TOKEN_SIZE}, Color::Hex(0x000000, 0), TOKEN_SIZE / 2);
  hit->object().Add<Button>();
  Picture(&hit->transform(), "Picture", {0, 0}, {TOKEN_SIZE, TOKEN_SIZE}, {sprite});
  auto* token = hit->object().Add<BlockMove::TokenController>();
  token->TokenIndex = place;
  return token;
}

ScreenObject* Halo(Transform* parent, const std::string& name, float size, Color color) {
  Image* halo = Panel(parent, name, {0, 0}, {size, size}, color, size / 2);
  halo->raycastTarget = false;
  return &halo->object();
}

// Built hidden and filled in by GameManager::ShowWinner. The detail text can be fixed because a
// game ends in just one way, with the side to move unable to move.
void BuildResultPanel(Transform* canvas, GameManager* manager) {
  Image* panel = Panel(canvas, "ResultPanel", {0, -406}, {480, 120}, Palette::CARD, 32);
  manager->ResultText =
      Label(&panel->transform(), "ResultText", {-90, 20}, {260, 48}, "", 36, Color::White(), true);
  Label(&panel->transform(), "ResultDetail", {-90, -26}, {260, 44}, "The other side has no token next to the empty place",
        16, Palette::MUTED);
  TextButton(&panel->transform(), "PlayAgainButton", {140, 0}, {170, 66}, "Play again", Palette::GOLD, Palette::INK, 24)
      ->onClick.AddListener([manager] { manager->OnPlayAgain(); });
  manager->ResultPanel = &panel->object();
  manager->ResultPanel->SetActive(false);
}

void BuildBlockMoveScreen() {
  Transform* canvas = MakeScreenRoot(Palette::NIGHT);
  Picture(canvas, "Background", {0, 0}, {540, 960}, {"bg_menu"});
  Label(canvas, "Title", {0, 420}, {440, 52}, "Block Move", 40, Palette::GOLD, true);
  IconButton(canvas, "BackButton", {-222, 420}, 60, {"icon_back"}, Palette::SKY)
      ->onClick.AddListener([] { Runtime::Get().LoadScreen(StringConstants::SCENE_MENU); });

  auto* manager = canvas->object.Add<GameManager>();
  manager->RedPlayer = Side(&canvas->object, "RedPlayer", Players::Red);
  manager->YellowPlayer = Side(&canvas->object, "YellowPlayer", Players::Yellow);
  manager->TurnText = Label(canvas, "TurnText", {0, 364}, {440, 44}, "", 32, Color::White(), true);
  Label(canvas, "Hint", {0, 326}, {460, 30}, "Tap one of your tokens, then the empty place next to it", 18,
        Palette::MUTED);

  Panel(canvas, "BoardBackground", {0, -16}, {470, 644}, Color::Hex(0x140B2B, 0.6f), 40)->raycastTarget = false;
  Transform* board = &Node(canvas, "Board", {0, -20}, {470, 660})->transform;
  BuildLines(board);
  // Behind the places, so its marks show as rings around the sockets.
  ScreenObject* empty = Node(board, "EmptyCollection", {0, 0}, {470, 660});
  manager->EmptyCollection = empty;
  manager->VacantMark = Halo(&empty->transform, "VacantMark", 128, Palette::TEAL);
  manager->SelectionMark = Halo(&empty->transform, "SelectionMark", 128, Palette::GOLD);
  // Hiding the parent hides both marks together; they appear once ActivateEmptyPosition switches
  // it on.
  empty->SetActive(false);
  for (const TokenPositions& p : PLACES) {
    Image* image = Picture(board, "Item[" + std::to_string(p.TokenPosition) + "]", p.Position,
                           {PLACE_SIZE, PLACE_SIZE}, {"blockmove_place"});
    // The empty place has to receive the tap that completes a move.
    image->raycastTarget = true;
    image->object().Add<Button>();
    // Added after the picture has its position, because ItemToken::OnCreate copies that position
    // as the destination for tokens.
    auto* item = image->object().Add<BlockMove::ItemToken>();
    item->ItemIndex = p.TokenPosition;
    manager->Items.push_back(item);
  }

  // Created after the places, so a token lies over the one it stands on. At 92 against 110 it
  // leaves a rim of 9 showing.
  for (int i = 0; i < 3; ++i) {
    manager->RedTokens.push_back(
        Token(board, "RedToken[" + std::to_string(i) + "]", "blockmove_token_red", RED_START[i]));
    manager->YellowTokens.push_back(
        Token(board, "YellowToken[" + std::to_string(i) + "]", "blockmove_token_yellow", YELLOW_START[i]));
  }
  manager->VacantPosition = VACANT_START;
  BuildResultPanel(canvas, manager);
}

}  // namespace

void RegisterBlockMoveScreen() { Runtime::Get().RegisterScreen(StringConstants::SCENE_BLOCK_MOVE, BuildBlockMoveScreen); }
