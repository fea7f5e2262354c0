#pragma once

#include <functional>

#include "net/Value.h"

class Match;

namespace Engine {
class Component;
}

namespace Die {

class RollingDie;

/// The turn events of a die game, shared by snakes and ladders and the dice
/// race: code 10 brings a roll (1 to 6) to every player, code 11 hands the
/// turn over. A hand-over that arrives while this device still animates or
/// walks a roll waits for the end of that walk, so the rest of the roll
/// never runs in the other direction or as the other player's move.
///
/// While the match is replayed from its record, a roll lands at once: the
/// die shows its face and the game walks the token to its end without
/// animation.
class RollHandOver {
 public:
  static constexpr int ROLL = 10;
  static constexpr int TURN = 11;

  /// Reads one event: a roll is animated on `die` with the die-roll sound,
  /// a hand-over goes to `onTurn` at once or when the walk ends. Unreadable
  /// payloads change nothing.
  void OnEvent(int code, const Net::Value& payload, RollingDie* die, const std::function<void()>& onTurn);
  /// Reads one of this device's own events from the record: its roll is
  /// walked as any roll; its hand-over is the one the walk of that roll has
  /// already made, and says that it went out.
  void OnOwnEvent(int code, const Net::Value& payload, RollingDie* die, const std::function<void()>& onTurn);
  /// Hands the turn to the opponent. During a replay nothing goes out; when
  /// the record holds no hand-over after the roll (the app stopped before
  /// it could send one), it goes out once the replay is over, from a call
  /// of `owner`.
  void SendTurn(Match& match, Engine::Component& owner);
  /// The local walk of the last roll has ended; a held hand-over happens now.
  void WalkEnded(const std::function<void()>& onTurn);

 private:
  bool rollInPlay = false;
  bool turnHeld = false;
  // A replayed walk handed the turn over and the record has not yet shown
  // that hand-over.
  bool turnOwed = false;
};

}  // namespace Die
