/*
 * Holds the one table of online games and finds rows by their Id, not by their position.
 */
#include "app/core/Games.h"

#include "app/core/StringConstants.h"

const std::array<GameEntry, GAMES_COUNT> GAMES = {{
    {Games::Bingo, "Bingo", &StringConstants::SCENE_GAME_BINGO, "Bingo"},
    {Games::SnakesAndLadders, "SnakesAndLadders", &StringConstants::SCENE_GAME_SNAKE, "Snakes & Ladders"},
    {Games::Dice, "Dice", &StringConstants::SCENE_GAME_DICE, "Dice Race"},
    {Games::TicTacToe, "TicTacToe", &StringConstants::SCENE_GAME_TICTACTOE, "Ultimate Tic-Tac-Toe"},
    {Games::Drop4, "Drop4", &StringConstants::SCENE_GAME_DROP4, "Drop Four"},
}};

const GameEntry* FindGame(Games game) {
  for (const GameEntry& entry : GAMES)
    if (entry.Id == game) return &entry;
  return nullptr;
}

// A number without a row still gives a text fit for a log line: static_cast<Games>(7) comes out as
// "7".
std::string ToString(Games game) {
  if (const GameEntry* entry = FindGame(game)) return entry->Type;
  return std::to_string(static_cast<int>(game));
}
