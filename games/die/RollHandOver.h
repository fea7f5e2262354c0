#pragma once

#include <functional>

#include "net/Value.h"

namespace Die {

class RollingDie;

/// The turn events of a die game, shared by snakes and ladders and the dice
/// race: code 10 brings a roll (1 to 6) to every player, code 11 hands the
/// turn over. A hand-over that arrives while this device still animates or
/// walks a roll waits for the end of that walk, so the rest of the roll
/// never runs in the other direction or as the other player's move.
class RollHandOver {
 public:
  static constexpr int ROLL = 10;
  static constexpr int TURN = 11;

  /// Reads one event: a roll is animated on `die` with the die-roll sound,
  /// a hand-over goes to `onTurn` at once or when the walk ends. Unreadable
  /// payloads change nothing.
  void OnEvent(int code, const Net::Value& payload, RollingDie* die, const std::function<void()>& onTurn);
  /// The local walk of the last roll has ended; a held hand-over happens now.
  void WalkEnded(const std::function<void()>& onTurn);

 private:
  bool rollInPlay = false;
  bool turnHeld = false;
};

}  // namespace Die
