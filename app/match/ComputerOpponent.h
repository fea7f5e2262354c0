#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "app/core/ComputerMatch.h"
#include "app/core/Games.h"
#include "net/Value.h"

/// The computer's side of one game. It hears the match events the local
/// player's device sends, exactly as the other device would, keeps its own
/// copy of the game from them, and makes its moves as the events that
/// device would send. It never sees the screen.
///
/// A move is chosen in two steps: `MoveDue` says how to choose it (work
/// that may run on other threads, over copies the opponent made for it),
/// and `Play` takes the choice on the frame's thread and returns its events.
class ComputerOpponent {
 public:
  struct Event {
    int code = 0;
    Net::Value payload;
    /// The device sends it to every player, so it comes back to itself
    /// too (a die roll); the computer keeps its own copy and skips it.
    bool toAll = false;
  };
  using Events = std::vector<Event>;

  /// How to choose the next move.
  struct Thinking {
    /// Independent pieces of work, for any thread and in any order; each
    /// touches only what it captured.
    std::vector<std::function<void()>> work;
    /// Once every piece is done: the choice, as Play reads it.
    std::function<int()> choice;
    /// There was nothing to choose: one legal move.
    bool forced = false;
  };

  virtual ~ComputerOpponent() = default;

  /// An event of the local player's device. Returns the events the other
  /// device answers with at once, on receipt (bingo marks the called
  /// number on its card).
  virtual Events Hear(int code, const Net::Value& payload) = 0;
  /// The computer's move, when one is due now and none is under way: how
  /// to choose it. Asked after the match begins and after every event.
  virtual std::optional<Thinking> MoveDue() = 0;
  /// Plays the chosen move on the computer's copy; its events, in order.
  virtual Events Play(int choice) = 0;
};

/// Makes a game's computer opponent for one match.
using ComputerOpponentMaker =
    std::function<std::unique_ptr<ComputerOpponent>(Difficulty difficulty, bool computerMovesFirst, std::uint64_t seed)>;

/// Registers the computer opponent of `game`; a later call replaces it.
void RegisterComputerOpponent(Games game, ComputerOpponentMaker make);
/// A new opponent for `game`, or null when the game has none.
std::unique_ptr<ComputerOpponent> MakeComputerOpponent(Games game, Difficulty difficulty, bool computerMovesFirst,
                                                       std::uint64_t seed);
