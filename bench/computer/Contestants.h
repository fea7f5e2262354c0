#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The players of the bench's games: the computer's three strengths and two
// plain ones to measure them against.
enum class Contestant { Random, OnePly, Easy, Normal, Hard };

std::string NameOf(Contestant contestant);

// How the computer's trees are grown: one after the other on the game's
// thread (the choice is the same), or each on its own std::thread, as the
// timing of Hard wants.
enum class Growing { Sequential, Threaded };

// One whole game between two contestants, `first` moving first.
struct GameResult {
  // 0 when the first mover won, 1 the second, −1 a draw.
  int winner = -1;
  // The thinking time of each computer move of the side given to time, in
  // milliseconds.
  std::vector<double> milliseconds;
  // False when a player gave a move the game refused.
  bool valid = true;
};

// `timed` (0 or 1) names the side whose moves are timed, −1 none.
GameResult PlayTicTacToe(Contestant first, Contestant second, std::uint64_t seed, Growing growing, int timed);
GameResult PlayDropFour(Contestant first, Contestant second, std::uint64_t seed, Growing growing, int timed);
