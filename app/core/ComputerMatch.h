#pragma once

#include <optional>
#include <string>

#include "app/core/Games.h"

/// How hard the computer opponent plays, as the player picks it.
enum class Difficulty { Easy = 0, Normal = 1, Hard = 2 };

/// A practice match against the computer, arranged by the menu and taken
/// by the match frame of the screen it loads: no server, no stake, no
/// payout.
struct ComputerMatch {
  /// The computer's name and avatar in the match frame.
  static inline const std::string NAME = "Zento";
  static constexpr int AVATAR = 2;
  /// The preference key of the last difficulty picked.
  static inline const std::string DIFFICULTY_KEY = "ComputerDifficulty";

  Games game = Games::Bingo;
  Difficulty difficulty = Difficulty::Normal;
  /// The player moves first; practice matches take turns at it.
  bool playerMovesFirst = true;

  /// Arranges a match of `game` and loads its screen at the end of the
  /// frame. False, arranging nothing, for a game without a screen.
  static bool Start(Games game, Difficulty difficulty);
  /// The match the next game screen is for, taken once: the frame of that
  /// screen plays it; nothing when the screen is for a network match.
  static std::optional<ComputerMatch> Take();
  /// Forgets an arranged match and the turns at moving first (tests).
  static void Reset();

  /// The difficulty the player picked last, Normal before the first pick
  /// and for a stored value that names none.
  static Difficulty Remembered();
  static void Remember(Difficulty difficulty);
  /// "Easy", "Normal", "Hard".
  static std::string Name(Difficulty difficulty);
};
