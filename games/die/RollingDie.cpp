/*
 * Shows a roll and then passes it to the game. RollDice only draws a number and sends it; the
 * pictures start with RollingDice, while LandRoll skips them. The one die picture moves between
 * the players' places and leaves a smaller copy of its last face behind.
 */
#include "games/die/RollingDie.h"

#include "app/match/Match.h"
#include "engine/ScreenObject.h"
#include "engine/ui/Build.h"

namespace Die {
namespace {

// The die grows and shrinks back over the four rolling pictures.
constexpr float SCALES[] = {1.5f, 2.0f, 1.5f, 1.0f};
constexpr const char* LEFT_FACE = "LastRoll";

}  // namespace

void RollingDie::RollDice() {
  if (!match || match->IsOver()) return;
  SendRoll(std::uniform_int_distribution<int>(1, 6)(rolls));
}

void RollingDie::RollingDice(int value) { StartRoutine(PlayDice(value)); }

void RollingDie::LandRoll(int value) {
  Dice->sprite = AllDice[value - 1];
  shownValue = value;
  Dice->transform().localScale = {1, 1, 0};
  MoveRoll(value);
}

// Each run waits 0.1 s, shows one picture and starts the next; the fifth shows the face, so a roll
// takes 5 × 0.1 + 0.5 = 1 s. The runs share counter, so two rolls must not overlap.
Engine::Routine RollingDie::PlayDice(int value) {
  co_await Engine::WaitGameSeconds(PICTURE_SECONDS);
  if (counter == ROLLING_PICTURES) {
    counter = 0;
    Dice->sprite = AllDice[value - 1];
    shownValue = value;
    co_await Engine::WaitGameSeconds(FACE_SECONDS);
    MoveRoll(value);
    co_return;
  }
  Dice->sprite = AnimationDice[std::uniform_int_distribution<int>(0, ROLLING_PICTURES - 1)(pictures)];
  float s = SCALES[counter++];
  Dice->transform().localScale = {s, s, 0};
  StartRoutine(PlayDice(value));
}

void RollingDie::SetMyDice(Engine::Transform* diceParent) {
  Engine::Transform& die = Dice->transform();
  // No face is left when the die stays where it is or has not rolled yet.
  if (die.Parent() && die.Parent() != diceParent && shownValue > 0) LeaveFace(*die.Parent());
  if (Engine::Transform* left = diceParent ? diceParent->Find(LEFT_FACE) : nullptr) left->object.SetActive(false);
  die.SetParent(diceParent);
  die.localPosition = {0, 0, 0};
  die.localScale = {1, 1, 0};
}

void RollingDie::LeaveFace(Engine::Transform& place) {
  Engine::Transform* left = place.Find(LEFT_FACE);
  Engine::Vec2 size = Dice->transform().size * LEFT_FACE_SCALE;
  // A place's picture is created when first needed and reused afterwards.
  Engine::Image* face = left ? left->object.Get<Engine::Image>() : Engine::Picture(&place, LEFT_FACE, {0, 0}, size, {});
  face->raycastTarget = false;
  face->sprite = AllDice[shownValue - 1];
  face->object().SetActive(true);
}

}  // namespace Die
