/*
 * Plays the computer's side of a match by exchanging events. Hear takes in a number called by the
 * player, marks it and makes a move due; MoveDue hands out that move once, as a choice to be run
 * later; Play carries the choice out and returns the events to send. Both players' numbers go into
 * the called list, which the chooser reads, and once the match is over no further move is offered
 * or played.
 */
#include "games/bingo/BingoOpponent.h"

#include <algorithm>
#include <memory>
#include <numeric>

#include "app/network/MatchEvents.h"
#include "games/computer/Difficulty.h"
#include "games/bingo/GameManager.h"

namespace Bingo {
namespace {

constexpr int SIZE = BingoBoard::SIZE;

// The numbers 1 to 25 in a random order, five to a row.
BingoBoard::Grid DrawCard(std::uint64_t seed) {
  std::array<int, SIZE * SIZE> numbers{};
  std::iota(numbers.begin(), numbers.end(), 1);
  std::mt19937_64 random(seed);
  std::shuffle(numbers.begin(), numbers.end(), random);
  BingoBoard::Grid card{};
  // Index 7 lands in row 1, column 2, the reverse of IndexOf.
  for (int i = 0; i < SIZE * SIZE; ++i) card[i / SIZE][i % SIZE] = numbers[i];
  return card;
}

}  // namespace

// The board and the chooser keep references to the card member, so it must stay declared before
// them, and copying is disabled. The altered seed gives the chooser a different random sequence
// from the one that shuffled the card.
BingoOpponent::BingoOpponent(Difficulty difficulty, bool computerMovesFirst, std::uint64_t seed)
    : card(DrawCard(seed)), board(card), chooser(card, Computer::StrengthOf(difficulty), seed ^ 0x2545F4914F6CDD1Dull),
      moveDue(computerMovesFirst) {}

int BingoOpponent::IndexOf(int number) const {
  for (int row = 0; row < SIZE; ++row)
    for (int column = 0; column < SIZE; ++column)
      if (card[row][column] == number) return row * SIZE + column;
  return -1;
}

void BingoOpponent::Mark(int number, Events& events) {
  board.MarkNumber(number);
  // Counts at most one line per marked number; a second line completed by the same number is
  // counted with the next number marked.
  if (!board.IsBingo() || !board.CheckNewBingo()) return;
  if (linesCounted >= GameManager::WINNING_LINES) return;
  // Carries the count before it rises, so the first line sends 0.
  events.push_back({GameManager::LINE_COUNTED, static_cast<std::int32_t>(linesCounted)});
  ++linesCounted;
  if (linesCounted < GameManager::WINNING_LINES || over) return;
  events.push_back({GameManager::FIFTH_LINE, true});
  over = true;
}

ComputerOpponent::Events BingoOpponent::Hear(int code, const Net::Value& payload) {
  Events answers;
  if (code == GameManager::FIFTH_LINE && MatchEvents::ReadBool(payload)) over = true;
  if (code != GameManager::NUMBER_CALLED || over) return answers;
  auto numbers = MatchEvents::ReadNumbers(payload, 2);
  // An unreadable payload and a number missing from the card both give -1 and are ignored, leaving
  // the turn as it was.
  int index = numbers ? IndexOf((*numbers)[0]) : -1;
  if (index < 0) return answers;
  int number = (*numbers)[0];
  called.push_back(number);
  // Sends the number's cell on the computer's card, ahead of any line event that Mark adds.
  answers.push_back({GameManager::NUMBER_MARKED, static_cast<std::int32_t>(index)});
  Mark(number, answers);
  moveDue = true;
  return answers;
}

std::optional<ComputerOpponent::Thinking> BingoOpponent::MoveDue() {
  if (!moveDue || over) return std::nullopt;
  // Cleared here so that one call heard leads to one move only.
  moveDue = false;
  int left = SIZE * SIZE - static_cast<int>(called.size());
  if (left <= 0) return std::nullopt;
  // A choice takes microseconds: it is made on the frame when the pause ends.
  Thinking thinking;
  // Reads the called list when it runs, not now, so this object must still exist then.
  thinking.choice = [this] { return chooser.Choose(called); };
  // With 24 numbers called only one is left, so there is nothing to choose.
  thinking.forced = left == 1;
  return thinking;
}

ComputerOpponent::Events BingoOpponent::Play(int choice) {
  int index = IndexOf(choice);
  // Also turns away the chooser's 0 for a finished card, since the card holds only 1 to 25.
  if (over || index < 0 || std::find(called.begin(), called.end(), choice) != called.end()) return {};
  called.push_back(choice);
  // Lines are counted before the number goes out, as the device does.
  Events events;
  Mark(choice, events);
  events.push_back({GameManager::NUMBER_CALLED, MatchEvents::Join({choice, index})});
  return events;
}

void RegisterBingoComputer() {
  RegisterComputerOpponent(Games::Bingo, [](Difficulty difficulty, bool computerFirst, std::uint64_t seed) {
    return std::make_unique<BingoOpponent>(difficulty, computerFirst, seed);
  });
}

}  // namespace Bingo
