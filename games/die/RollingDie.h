#pragma once

#include <cstdint>
#include <random>
#include <vector>

#include "engine/Component.h"
#include "engine/Routine.h"
#include "engine/ui/Graphic.h"

class Match;

namespace Die {

/// The die of the die games: rolls 1 to 6, plays the rolling pictures on the
/// die picture, shows the rolled face and hands the value to its game one
/// second after the roll began. The die picture moves to the place of
/// whoever is to roll. Each game's DiceManager says where a roll goes.
class RollingDie : public Engine::Component {
 public:

  // The animation picks among the first four rolling pictures.
  std::vector<Engine::Sprite> AnimationDice;
  // AllDice[v - 1] shows the value v.
  std::vector<Engine::Sprite> AllDice;
  Engine::Image* Dice = nullptr;
  /// The screen's match; no roll once it is over.
  Match* match = nullptr;

  void RollDice();
  void RollingDice(int value);
  /// A roll of the match's record: the die shows its face at once, as at
  /// the end of the rolling pictures, and the roll goes to the game.
  void LandRoll(int value);
  /// Moves the die to `diceParent`, the place of whoever rolls next. The
  /// face last rolled stays shown, smaller, at the place the die leaves,
  /// until the die comes back there.
  void SetMyDice(Engine::Transform* diceParent);

  // For tests: the same seed gives the same rolls and rolling pictures.
  void Seed(std::uint32_t seed) {
    rolls.seed(seed);
    pictures.seed(seed);
  }

 protected:
  // Where a roll goes: SendRoll with a fresh roll of this device, MoveRoll
  // once a roll (of either player) has been animated.
  virtual void SendRoll(int value) = 0;
  virtual void MoveRoll(int value) = 0;

 private:
  static constexpr int ROLLING_PICTURES = 4;
  static constexpr float PICTURE_SECONDS = 0.1f;
  static constexpr float FACE_SECONDS = 0.5f;

  static constexpr float LEFT_FACE_SCALE = 0.7f;

  Engine::Routine PlayDice(int value);
  void LeaveFace(Engine::Transform& place);

  int counter = 0;
  // The value the die shows, 0 before the first roll.
  int shownValue = 0;
  // Separate draws, so the rolled values do not depend on how many rolls
  // this device has animated.
  std::mt19937 rolls{std::random_device{}()};
  std::mt19937 pictures{std::random_device{}()};
};

}  // namespace Die
