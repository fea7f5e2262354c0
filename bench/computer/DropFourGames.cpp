/*
 * Plays one whole drop-four game between two contestants on a field of 6 rows and 7 columns. Each
 * turn picks a column by a random draw, a one-move lookahead or a tree search, drops into it,
 * tests for a victory and only then switches sides. A single generator, started from the game's
 * seed, feeds both the random draws and the seeds of the searches.
 */
#include <chrono>
#include <random>
#include <thread>

#include "bench/computer/Contestants.h"
#include "games/dropfour/Field.h"
#include "games/dropfour/computer/ComputerPlayer.h"

using namespace DropFour;

namespace {

constexpr int ROWS = 6;
constexpr int COLUMNS = 7;

// Tries the drop on a clone, so the field is left as it was. The test comes before any switch of
// sides and so concerns the side that dropped.
bool Wins(const Field& field, int column) {
  Field after = field.Clone();
  after.DropInColumn(column);
  return after.CheckForVictory();
}

// Wins if it can; else draws among the columns after which the other side
// cannot win at once, if there are any, else among all.
int OnePly(const Field& field, std::mt19937_64& random) {
  std::vector<int> columns = field.GetPossibleDrops(), safe;
  for (int column : columns)
    if (Wins(field, column)) return column;
  for (int column : columns) {
    Field after = field.Clone();
    after.DropInColumn(column);
    after.SwitchSide();
    bool loses = false;
    // After the switch these are the other side's drops. If the column took the last empty cell
    // there are none, and it counts as safe.
    for (int reply : after.GetPossibleDrops()) loses = loses || Wins(after, reply);
    if (!loses) safe.push_back(column);
  }
  const std::vector<int>& pool = safe.empty() ? columns : safe;
  // Needs at least one possible drop, as size() - 1 would wrap round on an empty pool; the game
  // loop asks only while there is an empty cell.
  return pool[std::uniform_int_distribution<size_t>(0, pool.size() - 1)(random)];
}

// Whatever is not Easy or Normal becomes Hard, so the plain players must be dealt with before this
// is called.
Strength StrengthOf(Contestant contestant) {
  return contestant == Contestant::Easy ? Strength::Easy
                                        : contestant == Contestant::Normal ? Strength::Normal : Strength::Hard;
}

int Think(const Field& field, Contestant contestant, std::uint64_t seed, Growing growing) {
  ComputerPlayer::Search search(field, ComputerPlayer::BudgetFor(StrengthOf(contestant)), seed);
  if (growing == Growing::Threaded) {
    std::vector<std::thread> threads;
    for (const auto& tree : search.Trees()) threads.emplace_back([&tree] { tree->Grow(); });
    for (std::thread& thread : threads) thread.join();
  } else {
    for (const auto& tree : search.Trees()) tree->Grow();
  }
  // Asked only after every tree has grown, with any threads joined.
  return search.Column();
}

}  // namespace

GameResult PlayDropFour(Contestant first, Contestant second, std::uint64_t seed, Growing growing, int timed) {
  std::mt19937_64 random(seed);
  // The first mover is the field's local player.
  Field field(ROWS, COLUMNS, 4, true, true, 0, {});
  GameResult result;
  for (int turn = 0; field.ContainsEmptyCell(); ++turn) {
    int side = turn % 2;
    Contestant mover = side == 0 ? first : second;
    int column;
    if (mover == Contestant::Random) {
      column = field.GetPossibleDrops()[std::uniform_int_distribution<int>(0, field.PossibleDropCount() - 1)(random)];
    } else if (mover == Contestant::OnePly) {
      column = OnePly(field, random);
    } else {
      auto start = std::chrono::steady_clock::now();
      column = Think(field, mover, random(), growing);
      auto took = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
      if (side == timed) result.milliseconds.push_back(took);
    }
    // A negative result is a refused drop: the game ends there and goes to the other side, as side
    // ^ 1 turns 0 into 1 and 1 into 0.
    if (field.DropInColumn(column) < 0) {
      result.valid = false;
      result.winner = side ^ 1;
      return result;
    }
    if (field.CheckForVictory()) {
      result.winner = side;
      return result;
    }
    field.SwitchSide();
  }
  // Reached when the field is full without a victory; winner still has its initial −1, a draw.
  return result;
}
