/*
 * Builds the three advertising overlays from plain shapes, captions and pictures, and poses the
 * mock video for a given moment. BuildAdsView creates them under one canvas, hides each root and
 * hands back an AdsView with the pointers the caller needs to show, close and animate them. Both
 * full-screen overlays draw the same board from the same list of moves, finished in the
 * interstitial and dropped disc by disc in the video. ShowVideoAt works everything out from the
 * elapsed time, so it keeps no state between calls and can jump to any moment, back to the start
 * included.
 */
#include "engine/ads/AdsView.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "engine/ads/Ads.h"
#include "engine/ui/Build.h"
#include "engine/ui/Canvas.h"

namespace Engine {
namespace {

// Hex takes red, green and blue from high to low byte; where a second argument is given, it is the
// opacity.
constexpr Color INK = Color::Hex(0x1E1433);
constexpr Color GOLD = Color::Hex(0xFFC83D);
constexpr Color MUTED = Color::Hex(0xB9A8E6);
constexpr Color RED = Color::Hex(0xFF0000);
constexpr Color YELLOW = Color::Hex(0xFFEB04);
constexpr Color BOARD = Color::Hex(0x3A56D4);
constexpr Color HOLE = Color::Hex(0x160C30);

// Side of one board cell; holes, discs, the frame and the height of the fall all derive from it,
// so changing it rescales the board but not the card around it.
constexpr float CELL = 44;
constexpr int COLUMNS = 7;
constexpr int ROWS = 6;

// The promoted game in one short match: red lines up four on the bottom row.
struct Move {
  int column;
  int row;
  bool red;
};
// Listed in playing order, colours alternating. Each row must equal the number of discs already
// dropped in that column, or a disc would hang in the air: {3, 1} is right because {3, 0} came
// before it. Red ends up with columns 1 to 4 of row 0, the cells that Board marks with fixed
// numbers, so a different match needs a different highlight there.
constexpr std::array<Move, 7> MATCH = {{{3, 0, true}, {3, 1, false}, {2, 0, true}, {2, 1, false},
                                        {4, 0, true}, {5, 0, false}, {1, 0, true}}};
// A fall is shorter than the gap between drops, so one disc has landed before the next starts.
constexpr float DROP_EVERY = 0.5f;
constexpr float DROP_SECONDS = 0.32f;

// Of the ad's own shapes only the backings and the close buttons catch taps.
Image* Box(Transform* parent, const std::string& name, Vec2 position, Vec2 size, Color color, float radius,
           bool catchesTaps = false) {
  Image* image = Panel(parent, name, position, size, color, radius);
  image->raycastTarget = catchesTaps;
  return image;
}

// The ad's wording is its own, shown as written.
Text* Caption(Transform* parent, const std::string& name, Vec2 position, Vec2 size, const std::string& text,
              float fontSize, Color color, bool bold = false, Text::Align align = Text::Align::MiddleCenter) {
  Text* caption = Label(parent, name, position, size, text, fontSize, color, bold, align);
  caption->richText = false;
  return caption;
}

void AdBadge(Transform* parent, Vec2 position, float scale = 1) {
  Image* badge = Box(parent, "AdBadge", position, Vec2{34, 20} * scale, GOLD, 6 * scale);
  Caption(&badge->transform(), "Label", {0, 0}, Vec2{30, 18} * scale, "Ad", 14 * scale, INK, true);
}

Button* CloseButton(Transform* parent, const std::string& name, Vec2 position) {
  // A radius of half the side makes the 56 unit box a circle. It has to catch taps, since the icon
  // laid over it is only a picture and the button sits on this object.
  Image* back = Box(parent, name, position, {56, 56}, Color::Hex(0xFFFFFF, 0.16f), 28, true);
  Picture(&back->transform(), "Icon", {0, 0}, {34, 34}, {"icon_close"})->preserveAspect = true;
  return back->object().Add<Button>();
}

// Centre of a cell relative to the middle of the board, y pointing up. Column 3 is the middle one
// and gives x = 0, column 0 gives -132, and row 0 gives y = -110.
Vec3 CellPosition(int column, int row) {
  return {(column - (COLUMNS - 1) / 2.0f) * CELL, (row - (ROWS - 1) / 2.0f) * CELL, 0};
}

// A counter of the board: a hole, or a red or yellow disc.
Image* Counter(Transform* board, const std::string& name, Vec3 position, float size, Color tint) {
  Image* counter = Picture(board, name, {position.x, position.y}, {size, size}, {"promo_disc"}, tint);
  counter->preserveAspect = true;
  return counter;
}

// The board with its holes and the highlight of the winning four (hidden).
// Discs go on top; the board clips them, so a falling disc enters from its
// top edge.
Transform* Board(Transform* parent, Vec2 position, ScreenObject** winLine) {
  // The cells plus a margin of 10 on every side, 328 by 284.
  Vec2 size{COLUMNS * CELL + 20, ROWS * CELL + 20};
  Box(parent, "BoardShadow", {position.x, position.y - 8}, size, Color::Hex(0x000000, 0.35f), 22);
  Transform* board = &Node(parent, "Board", position, size)->transform;
  board->object.Add<RectMask>();
  Box(board, "Frame", {0, 0}, size, BOARD, 22);
  for (int c = 0; c < COLUMNS; ++c)
    for (int r = 0; r < ROWS; ++r) Counter(board, "Hole", CellPosition(c, r), CELL - 8, HOLE);
  // The strip runs from the centre of column 1 (x = -88) to that of column 4 (x = 44). Its middle
  // is therefore -22, and one extra cell of width, 176 in all, makes it cover both end cells
  // whole.
  Vec3 left = CellPosition(1, 0), right = CellPosition(4, 0);
  Image* line = Box(board, "WinLine", {(left.x + right.x) / 2, left.y}, {right.x - left.x + CELL, CELL},
                    Color::Hex(0xFFF4C2, 0.9f), CELL / 2);
  line->object().SetActive(false);
  *winLine = &line->object();
  return board;
}

// At 40 units a disc is wider than the 36 unit hole beneath it, so it covers the hole completely.
ScreenObject* Disc(Transform* board, bool red, Vec3 position) {
  return &Counter(board, red ? "RedDisc" : "YellowDisc", position, CELL - 4, red ? RED : YELLOW)->object();
}

ScreenObject* Banner(Transform* canvas) {
  // Positions count from the middle of the canvas, so half the banner's height is taken off to set
  // its upper edge flush with the top.
  float top = Canvas::REFERENCE_HEIGHT / 2 - Ads::BANNER_HEIGHT / 2.0f;
  Image* back = Box(canvas, "AdBanner", {0, top}, {Ads::BANNER_WIDTH, Ads::BANNER_HEIGHT},
                    Color::Hex(0xF4F0FF), 10, true);
  Transform* b = &back->transform();
  // Half its own width in from the left edge, so the stripe lies against the border.
  Box(b, "Stripe", {-Ads::BANNER_WIDTH / 2.0f + 3, 0}, {6, Ads::BANNER_HEIGHT - 14}, GOLD, 3);
  Picture(b, "Icon", {-130, 0}, {40, 40}, {"promo_dropfour"})->preserveAspect = true;
  Caption(b, "Message", {16, -2}, {228, 40}, "Try Drop Four \u2014 4 in a row!", 18, INK, true,
          Text::Align::MiddleLeft);
  AdBadge(b, {143, 12}, 0.8f);
  back->object().SetActive(false);
  return &back->object();
}

ScreenObject* Interstitial(Transform* canvas, AdsView& view) {
  ScreenObject* root = Node(canvas, "AdInterstitial", {0, 0}, {Canvas::REFERENCE_WIDTH, Canvas::REFERENCE_HEIGHT});
  Transform* r = &root->transform;
  // Covers the whole canvas and catches taps, so those beside the card do not reach the screen
  // underneath.
  Box(r, "Shade", {0, 0}, root->transform.size, Color::Hex(0x0B0618, 0.88f), 0, true);
  Transform* card = &Box(r, "Card", {0, 0}, {464, 720}, Color::Hex(0x2A1656), 32, true)->transform();
  Box(card, "Glow", {0, 238}, {170, 170}, Color::Hex(0x5B2A9E, 0.6f), 85);
  AdBadge(card, {-196, 326});
  view.interstitialClose = CloseButton(card, "AdInterstitialClose", {192, 320});
  Picture(card, "Icon", {0, 238}, {120, 120}, {"promo_dropfour"})->preserveAspect = true;
  Caption(card, "Title", {0, 146}, {400, 52}, "Drop Four", 42, GOLD, true);
  Caption(card, "Tagline", {0, 102}, {400, 34}, "Four in a row wins. Can you beat a real rival?", 20, MUTED);
  ScreenObject* winLine = nullptr;
  Transform* board = Board(card, {0, -70}, &winLine);
  winLine->SetActive(true);
  // The discs are added after the highlight and therefore lie over it.
  for (const Move& m : MATCH) Disc(board, m.red, CellPosition(m.column, m.row));
  Caption(card, "Footer", {0, -272}, {400, 34}, "Free to play in Zentoro", 22, Color::White(), true);
  Caption(card, "Hint", {0, -308}, {400, 28}, "Pick it from the games in the menu", 18, MUTED);
  root->SetActive(false);
  return root;
}

ScreenObject* Rewarded(Transform* canvas, AdsView& view) {
  ScreenObject* root = Node(canvas, "AdRewardedVideo", {0, 0}, {Canvas::REFERENCE_WIDTH, Canvas::REFERENCE_HEIGHT});
  Transform* r = &root->transform;
  Box(r, "Shade", {0, 0}, root->transform.size, Color::Hex(0x07040F), 0, true);
  AdBadge(r, {-230, 440});
  // Left empty here; ShowVideoAt writes the remaining seconds.
  view.countdown = Caption(r, "Countdown", {-96, 440}, {220, 36}, "", 20, Color::White(), true,
                           Text::Align::MiddleLeft);
  view.rewardedClose = CloseButton(r, "AdRewardedClose", {222, 440});

  Transform* screen = &Box(r, "Screen", {0, 40}, {500, 560}, Color::Hex(0x241046), 24)->transform();
  Box(screen, "Glow", {0, 208}, {440, 100}, Color::Hex(0x5B2A9E, 0.35f), 50);
  Caption(screen, "Title", {0, 228}, {440, 56}, "DROP FOUR", 44, GOLD, true);
  Caption(screen, "Tagline", {0, 184}, {440, 30}, "Two players. One column at a time.", 20, MUTED);
  Transform* board = Board(screen, {0, -10}, &view.winLine);
  // Both lists grow together, so the same index gives a disc and its resting place, and the index
  // also sets when the disc drops.
  for (const Move& m : MATCH) {
    view.discs.push_back(Disc(board, m.red, CellPosition(m.column, m.row)));
    view.discRest.push_back(CellPosition(m.column, m.row));
  }
  Text* burst = Caption(screen, "WinBurst", {0, -214}, {440, 48}, "FOUR IN A ROW!", 34, GOLD, true);
  view.winBurst = &burst->object();

  Box(r, "ProgressTrack", {0, -276}, {460, 12}, Color::Hex(0xFFFFFF, 0.18f), 6);
  // Built at full width over the track; the horizontal fill then shows only the part already
  // played.
  view.progress = Box(r, "Progress", {0, -276}, {460, 12}, GOLD, 6);
  view.progress->fillMethod = Image::FillMethod::Horizontal;
  Caption(r, "Hint", {0, -318}, {460, 30}, "Watch to the end to earn your reward", 20, MUTED);
  root->SetActive(false);
  return root;
}

}  // namespace

// `length` must be above zero, because the progress is a division by it.
void AdsView::ShowVideoAt(float elapsed, float length) {
  progress->fillAmount = std::clamp(elapsed / length, 0.0f, 1.0f);
  // Rounded up, so a started second still counts: with 0.8 s left it reads 1, and 0 comes only at
  // the end.
  int left = static_cast<int>(std::ceil(length - elapsed));
  countdown->text = "Reward in " + std::to_string(std::max(left, 0)) + " s";
  // Each disc falls from above the board, faster as it goes.
  float above = (ROWS / 2.0f + 0.8f) * CELL;
  for (size_t i = 0; i < discs.size(); ++i) {
    // Time since this disc was let go, negative while it still waits. At 1.2 s disc 2 has been
    // falling for 0.2 s and disc 3 is still hidden.
    float t = elapsed - static_cast<float>(i) * DROP_EVERY;
    discs[i]->SetActive(t >= 0);
    // Share of the fall's time that has passed, held at 1 after landing. Squaring it below gives
    // the acceleration: halfway through the time a disc has covered a quarter of the way.
    float k = std::min(1.0f, std::max(t, 0.0f) / DROP_SECONDS);
    Vec3 rest = discRest[i];
    discs[i]->transform.localPosition = {rest.x, above + (rest.y - above) * k * k, 0};
  }
  // True once the last disc has landed: with seven discs, 6 * 0.5 + 0.32 = 3.32 s.
  bool won = elapsed >= (static_cast<float>(discs.size()) - 1) * DROP_EVERY + DROP_SECONDS;
  winLine->SetActive(won);
  winBurst->SetActive(won);
}

// Interstitial and Rewarded also write their buttons and moving parts into `view`, besides
// returning their root. The pointers refer to objects under `canvas` and are good only while those
// exist.
AdsView BuildAdsView(Transform* canvas) {
  AdsView view;
  view.banner = Banner(canvas);
  view.interstitial = Interstitial(canvas, view);
  view.rewarded = Rewarded(canvas, view);
  return view;
}

}  // namespace Engine
