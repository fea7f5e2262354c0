#pragma once

#include <array>
#include <string>

/// The five online games; the value is the catalogue position, the name the
/// room's game type.
enum class Games { Bingo = 0, SnakesAndLadders = 1, Dice = 2, TicTacToe = 3, Drop4 = 4 };

/// What the app knows of one online game. Every list of the games (the
/// catalogue's order, the room's game type, the screens, the match titles)
/// is read from GAMES, so a new game is its folder plus one row here and the
/// registration of its board.
struct GameEntry {
  Games Id;
  /// The room's "Gametype" property: the member's name as spelled in Games.
  const char* Type;
  /// The screen the game is played on.
  const std::string* Screen;
  /// The title the match frame shows.
  const char* Title;
};

constexpr int GAMES_COUNT = 5;
extern const std::array<GameEntry, GAMES_COUNT> GAMES;

/// The row of a game, or null for a number outside the table.
const GameEntry* FindGame(Games game);

/// The member's name exactly as spelled in the enumeration.
std::string ToString(Games game);
