#pragma once

#include <cstdint>
#include <optional>
#include <random>
#include <vector>

#include "app/match/ComputerOpponent.h"
#include "games/bingo/BingoBoard.h"
#include "games/bingo/BingoChooser.h"

namespace Bingo {

/// The computer across a bingo match: a card of its own, drawn at random,
/// marked and counted as the other device marks and counts it, and the
/// number it calls chosen by BingoChooser.
class BingoOpponent : public ComputerOpponent {
 public:
  BingoOpponent(Difficulty difficulty, bool computerMovesFirst, std::uint64_t seed);
  BingoOpponent(const BingoOpponent&) = delete;
  BingoOpponent& operator=(const BingoOpponent&) = delete;

  Events Hear(int code, const Net::Value& payload) override;
  std::optional<Thinking> MoveDue() override;
  Events Play(int choice) override;

  const BingoBoard::Grid& Card() const { return card; }
  int LinesCounted() const { return linesCounted; }

 private:
  /// Marks `number` and counts a new line as the device does: a letter for
  /// each, the fifth ending the match.
  void Mark(int number, Events& events);
  /// The index of `number`'s cell, or −1 when the card has none.
  int IndexOf(int number) const;

  BingoBoard::Grid card{};
  BingoBoard board;
  BingoChooser chooser;
  std::vector<int> called;
  int linesCounted = 0;
  bool moveDue;
  bool over = false;
};

void RegisterBingoComputer();

}  // namespace Bingo
