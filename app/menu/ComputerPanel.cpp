/*
 * Lets the player set the strength of the computer opponent before a practice match. Opening the
 * panel stores the game and loads the remembered difficulty; a choice replaces that difficulty,
 * saves it and repaints the buttons and note; starting hands both to ComputerMatch. The builder
 * creates the widgets and wires their clicks to these steps.
 */
#include "app/menu/ComputerPanel.h"

#include "app/ui/Ui.h"
#include "engine/ui/Button.h"

using namespace Engine;
using namespace Ui;

namespace {

// Position here is the index into Faces, Labels and the builder's button names, so a reorder must
// change those names too.
constexpr std::array<Difficulty, 3> DIFFICULTIES = {Difficulty::Easy, Difficulty::Normal, Difficulty::Hard};

bool RollsOnly(Games game) { return game == Games::SnakesAndLadders || game == Games::Dice; }

}  // namespace

// The game is checked before the difficulty, so Dice on Hard gives the text about the die, not the
// one for Hard.
std::string ComputerPanel::Note(Games game, Difficulty difficulty) {
  if (RollsOnly(game)) return "The die decides this one: every difficulty rolls the same.";
  switch (difficulty) {
    case Difficulty::Easy: return "Zento takes it easy and misses a lot. Good for learning.";
    case Difficulty::Normal: return "Zento plays a fair game and punishes mistakes.";
    case Difficulty::Hard: return "Zento thinks hard about every move. Good luck!";
  }
  return {};
}

// Show comes after game and chosen are set, since the note and the highlighted button are worked
// out from them.
void ComputerPanel::Open(Games selected, const std::string& title) {
  game = selected;
  chosen = ComputerMatch::Remembered();
  if (GameText) GameText->text = title;
  Show();
  if (Panel) Panel->SetActive(true);
}

// Saved at the click rather than at the start, so closing the panel keeps the new choice for the
// next Open.
void ComputerPanel::Choose(Difficulty difficulty) {
  chosen = difficulty;
  ComputerMatch::Remember(difficulty);
  Show();
}

void ComputerPanel::Start() {
  if (Panel) Panel->SetActive(false);
  ComputerMatch::Start(game, chosen);
}

void ComputerPanel::Show() {
  for (size_t i = 0; i < DIFFICULTIES.size(); ++i) {
    bool picked = DIFFICULTIES[i] == chosen;
    if (Faces[i]) Faces[i]->color = picked ? Palette::GOLD : Palette::CARD_LIGHT;
    if (Labels[i]) Labels[i]->color = picked ? Palette::INK : Color::White();
  }
  if (DifficultyNote) DifficultyNote->text = Note(game, chosen);
}

ComputerPanel* BuildComputerPanel(Transform* canvas) {
  auto [panel, card] = Dialog(canvas, "ComputerPanel", {480, 500}, "Play the computer");
  auto* choice = panel->Add<ComputerPanel>();
  choice->Panel = panel;
  Picture(card, "ComputerAvatar", {-150, 140}, {96, 96}, AvatarSprites()[ComputerMatch::AVATAR]);
  Label(card, "ComputerName", {40, 158}, {280, 40}, ComputerMatch::NAME, 30, Color::White(), true,
        Text::Align::MiddleLeft);
  choice->GameText = Label(card, "ComputerGame", {40, 120}, {280, 30}, "", 20, Palette::GOLD, false,
                           Text::Align::MiddleLeft);
  const char* names[] = {"DifficultyEasy", "DifficultyNormal", "DifficultyHard"};
  for (size_t i = 0; i < DIFFICULTIES.size(); ++i) {
    Difficulty difficulty = DIFFICULTIES[i];
    // Centres the row on the card: i = 0, 1, 2 gives x = -144, 0, 144, and a width of 132 leaves
    // gaps of 12.
    float x = (static_cast<float>(i) - 1) * 144;
    Button* button = TextButton(card, names[i], {x, 40}, {132, 64}, ComputerMatch::Name(difficulty),
                                Palette::CARD_LIGHT, Color::White(), 24);
    // The difficulty is captured by value because the loop's variable is gone by the time of a
    // click.
    button->onClick.AddListener([choice, difficulty] { choice->Choose(difficulty); });
    choice->Faces[i] = button->object().Get<Image>();
    if (Transform* label = button->transform().Find("Label")) choice->Labels[i] = label->object.Get<Text>();
  }
  choice->DifficultyNote = Label(card, "DifficultyNote", {0, -46}, {420, 60}, "", 20, Palette::MUTED, true);
  Label(card, "PracticeNote", {0, -96}, {420, 30}, "Practice match: no stake, no coins.", 18, Palette::MUTED);
  TextButton(card, "ComputerStartButton", {0, -176}, {260, 70}, "Start", Palette::GOLD, Palette::INK, 28)
      ->onClick.AddListener([choice] { choice->Start(); });
  IconButton(card, "ComputerCloseButton", {210, 230}, 52, {"icon_close"}, Palette::CORAL)->onClick.AddListener(Hides(panel));
  return choice;
}
