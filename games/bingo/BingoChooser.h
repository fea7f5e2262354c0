#pragma once

#include <cstdint>
#include <random>
#include <span>

#include "games/bingo/BingoBoard.h"
#include "games/computer/Strength.h"

namespace Bingo {

using Computer::Strength;

/// The number the computer opponent calls from its own card.
///
/// Hard calls the number that completes the most of its card's lines; among
/// those, the one that brings the most lines to four marks, then to three,
/// and so on. The opponent's card is a random order of the same numbers,
/// and nothing the computer learns (the numbers called, the cells they took
/// on the opponent's card) says where an uncalled number lies there: every
/// uncalled number is as likely to help the opponent as any other, so the
/// numbers still tied are drawn at random. Normal completes a line when it
/// can and otherwise calls at random; Easy always calls at random.
class BingoChooser {
 public:
  BingoChooser(const BingoBoard::Grid& card, Strength strength, std::uint64_t seed);

  /// The number to call after `called` (the numbers called so far by both
  /// players, in any order; numbers not on the card are ignored), or 0 once
  /// every number on the card is called.
  int Choose(std::span<const int> called);

 private:
  const BingoBoard::Grid& card;
  Strength strength;
  std::mt19937_64 random;
};

}  // namespace Bingo
