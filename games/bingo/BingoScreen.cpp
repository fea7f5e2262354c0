/*
 * Builds the bingo match screen and registers it together with the computer opponent. BuildBoard
 * creates the opponent's strip first, because the GameManager takes its controller, then the
 * player's card, the line strokes, the cover and the letters. As it goes it stores pointers to
 * these parts in the GameManager and the OppController. Cells are not created here: the two
 * controllers receive the functions that build them. Inside a canvas the tree order decides what
 * is drawn on top, so the order of creation matters.
 */
#include "games/bingo/BingoScreen.h"

#include <array>
#include <string>

#include "app/core/StringConstants.h"
#include "app/match/MatchScreenData.h"
#include "app/ui/Ui.h"
#include "engine/ui/Button.h"
#include "games/bingo/BingoOpponent.h"
#include "games/bingo/GameManager.h"
#include "games/bingo/ItemBlock.h"
#include "games/bingo/OppController.h"

using namespace Engine;
using namespace Ui;

namespace {

using Bingo::BingoBoard;

// The board area, top to bottom: the opponent's strip, the turn band, the
// player's card, the player's letters.
constexpr float OPPONENT_Y = 262;
constexpr float BAND_Y = 180;
// Taken as centres, the positions stack without overlap: the card, 410 high, spans -255 to 155,
// the band 160 to 200, the opponent's strip 206 to 318 and the letters -320 to -264. Changing one
// size means checking its neighbours.
constexpr Vec2 CARD_AT{0, -50};
constexpr float LETTERS_Y = -292;

constexpr float CELL = 74;
constexpr float PITCH = 80;  // cell and gap
// Five pitches and a rim: 5 * 80 + 10 = 410.
constexpr float CARD = 5 * PITCH + 10;
constexpr float MINI_CELL = 18;
constexpr float MINI_PITCH = 20;
// The tint that both rows of letters start with.
constexpr Color UNLIT{0.45f, 0.38f, 0.66f, 1};
constexpr Color STROKE{0.3f, 1, 0.45f, 0.75f};
constexpr Color CARD_FACE = Color::Hex(0x241548);
// Picture names in word order; a letter's index here is also its index in the vectors that Letters
// returns.
const std::array<std::string, 5> LETTERS = {"bingo_B", "bingo_I", "bingo_N", "bingo_G", "bingo_O"};

// Five to a row, in the order the cells are created.
Vec2 GridPlace(int index, float pitch) {
  int row = index / BingoBoard::SIZE, column = index % BingoBoard::SIZE;
  // Centred on the middle cell, with y growing upwards: at a pitch of 80, index 0 is at (-160,
  // 160), index 7 at (0, 80) and index 12 at (0, 0).
  return {(static_cast<float>(column) - 2) * pitch, (2 - static_cast<float>(row)) * pitch};
}

// Lays the letters out around the parent's centre and returns them in word order. At size 50 and
// pitch 62 the row is 298 wide, which fits the opponent's 320 wide node.
std::vector<Image*> Letters(Transform* parent, const std::string& prefix, float size, float pitch) {
  std::vector<Image*> letters;
  for (int i = 0; i < static_cast<int>(LETTERS.size()); ++i) {
    Image* letter = Picture(parent, prefix + "[" + std::to_string(i) + "]",
                            {(static_cast<float>(i) - 2) * pitch, 0}, {size, size}, {LETTERS[i]}, UNLIT);
    letter->preserveAspect = true;
    letters.push_back(letter);
  }
  return letters;
}

// The tile is a child of the button, so a called cell keeps its full colour
// under its mark instead of being drawn dimmed.
ScreenObject* BuildCell(Transform* card) {
  // The cell takes its place from the number of children already there, so the parent must hold
  // nothing but cells, created row by row.
  int index = card->ChildCount();
  // Alpha 0 makes the button's own panel invisible; what the player sees are the children, added
  // in drawing order: face, number, mark.
  Image* hit = Panel(card, "Block[" + std::to_string(index) + "]", GridPlace(index, PITCH), {CELL, CELL},
                     Color::Hex(0x000000, 0), 12);
  ScreenObject& cell = hit->object();
  cell.Add<Button>();
  auto* block = cell.Add<Bingo::ItemBlock>();
  block->Face = Picture(&cell.transform, "Face", {0, 0}, {CELL, CELL}, {"bingo_cell"});
  block->NumberText = Label(&cell.transform, "NumberText", {0, 3}, {CELL - 16, CELL - 22}, "", 32, Palette::INK, true);
  block->ShowOccupied = &Picture(&cell.transform, "ShowOccupied", {0, 0}, {CELL, CELL}, {"bingo_mark"})->object();
  // A cell starts unmarked; the object is built now and only needs to be activated.
  block->ShowOccupied->SetActive(false);
  return &cell;
}

// The small counterpart of BuildCell: placed by child count in the same way, but with no button
// and no number, so it shows only whether a cell is marked.
ScreenObject* BuildMiniCell(Transform* card) {
  int index = card->ChildCount();
  Image* face = Picture(card, "BlankItem[" + std::to_string(index) + "]", GridPlace(index, MINI_PITCH),
                        {MINI_CELL, MINI_CELL}, {"bingo_cell"});
  Picture(&face->transform(), "Mark", {0, 0}, {MINI_CELL, MINI_CELL}, {"bingo_mark"})->object().SetActive(false);
  return &face->object();
}

// Strokes over the card's twelve lines, in counting order.
void BuildLineMarks(Transform* board, Bingo::GameManager* manager) {
  // Shares the card's position and size, so the strokes can use the same offsets from the centre
  // as GridPlace.
  Transform* marks = &Node(board, "LineMarks", CARD_AT, {CARD, CARD})->transform;
  // From the first cell's centre to the last is 4 * 80 = 320; with 64 more the stroke is 384 long
  // and ends 5 units inside the outer cell edges.
  float length = 4 * PITCH + CELL - 10;
  // The centres of opposite corner cells lie the square root of 2 times farther apart, about
  // 452.5, which makes the stroke about 516.5 long.
  float diagonal = 4 * PITCH * 1.41421356f + CELL - 10;
  for (int line = 0; line < BingoBoard::LINES; ++line) {
    Vec2 at{0, 0}, size{length, 12};
    float angle = 0;
    if (line < BingoBoard::SIZE) {
      // Row 0 is at y = 160 and row 4 at -160.
      at.y = (2 - static_cast<float>(line)) * PITCH;
    } else if (line < 2 * BingoBoard::SIZE) {
      at.x = (static_cast<float>(line - BingoBoard::SIZE) - 2) * PITCH;
      size = {12, length};
    } else {
      size.x = diagonal;
      angle = line == 2 * BingoBoard::SIZE ? -45.0f : 45.0f;
    }
    Image* stroke = Panel(marks, "LineMark[" + std::to_string(line) + "]", at, size, STROKE, 6);
    // The strokes lie over the card and would otherwise catch taps meant for the cells.
    stroke->raycastTarget = false;
    stroke->transform().localEulerAngles.z = angle;
    stroke->object().SetActive(false);
    // The index follows BingoBoard's counting order, so it can be matched with IsCounted;
    // reordering the lines there means changing the branches above too.
    manager->LineMarks[line] = &stroke->object();
  }
}

Bingo::OppController* BuildOpponentSide(Transform* board) {
  Image* strip = Panel(board, "OpponentSide", {0, OPPONENT_Y}, {500, 112}, Palette::CARD, 26);
  auto* opponent = strip->object().Add<Bingo::OppController>();
  // Five small pitches and a rim make 106, which fits the strip's height of 112.
  float side = 5 * MINI_PITCH + 6;
  // A sibling of the frame, not its child: a child would shift the small cells, which number
  // themselves by child count.
  Panel(&strip->transform(), "OpponentCardFace", {-182, 0}, {side, side}, CARD_FACE, 8)->raycastTarget = false;
  Image* mini = Picture(&strip->transform(), "OpponentSideBoard", {-182, 0}, {side, side}, {"bingo_card_frame"});
  opponent->Parent = &mini->transform();
  // Handed over as a function, to be called with the transform that is to hold the cell.
  opponent->BlankItem = BuildMiniCell;
  Label(&strip->transform(), "OpponentCaption", {60, 32}, {320, 26}, "Opponent's card", 18, Palette::MUTED, true);
  Transform* letters = &Node(&strip->transform(), "OpponentLetters", {60, -14}, {320, 56})->transform;
  opponent->BingoUI = Letters(letters, "OppBingoUI", 50, 62);
  return opponent;
}

// The cover is the shade over the card and, over the turn band, the
// opponent's-turn banner; the player's-turn line lies under it.
void BuildCover(Transform* board, Bingo::GameManager* manager) {
  Label(board, "YourTurn", {0, BAND_Y}, {500, 40}, "Your turn: tap a number to call it", 24, Palette::GOLD, true);
  // Created after the turn line, so the banner, at the same place and of the same size, covers
  // that line while the cover is active. Hiding this one object removes both shade and banner.
  ScreenObject* cover = Node(board, "HideUI", {0, 0}, board->size);
  manager->Shade = &Panel(&cover->transform, "Shade", CARD_AT, {CARD, CARD}, Color::Hex(0x120A26, 0.45f), 22)->object();
  Transform* banner = &Panel(&cover->transform, "Banner", {0, BAND_Y}, {500, 40}, Palette::NIGHT, 20)->transform();
  manager->BannerText =
      Label(banner, "Text", {0, 0}, {480, 36}, "Opponent's turn: wait for their number", 22, Palette::MUTED, true);
  manager->HideUI = cover;
}

void BuildBoard(Transform* board, Match& match) {
  Bingo::OppController* opponent = BuildOpponentSide(board);
  auto* manager = board->object.Add<Bingo::GameManager>(opponent, match);
  // The controller keeps only the frame's transform, so the image is fetched back from its object.
  manager->OpponentSideBoard = opponent->Parent->object.Get<Image>();

  // The card's dark face under its rim, which wears the side's colour.
  Panel(board, "MyCardFace", CARD_AT, {CARD - 6, CARD - 6}, CARD_FACE, 20)->raycastTarget = false;
  manager->MySideBoard = Picture(board, "MySideBoard", CARD_AT, {CARD, CARD}, {"bingo_card_frame"});
  manager->BlockPrefab = BuildCell;
  // Strokes and cover come after the card so that they are drawn over it, the shade above the
  // strokes.
  BuildLineMarks(board, manager);
  BuildCover(board, manager);

  Transform* strip = &Panel(board, "MyLetters", {0, LETTERS_Y}, {500, 56}, Palette::CARD, 24)->transform();
  // Uses the cells' pitch, so each letter stands under one column of the card.
  manager->BingoUI = Letters(strip, "BingoUI", 52, PITCH);
}

}  // namespace

// Registers both halves of the game under Games::Bingo: the function that builds the board and the
// factory for the computer opponent.
void RegisterBingoScreen() {
  RegisterMatchScreen(Games::Bingo, BuildBoard);
  Bingo::RegisterBingoComputer();
}
