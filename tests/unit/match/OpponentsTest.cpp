// Every game's computer opponent against another of its kind, each hearing
// only the other's events: what one sends is what a player's device reads,
// so two of them must play a whole match to one end, their copies of the
// game agreeing on every cell.
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "app/network/MatchEvents.h"
#include "games/bingo/BingoOpponent.h"
#include "games/bingo/GameManager.h"
#include "games/die/DieOpponent.h"
#include "games/die/RollHandOver.h"
#include "games/dropfour/DropFourOpponent.h"
#include "games/dropfour/GameManager.h"
#include "games/tictactoe/GameManager.h"
#include "games/tictactoe/TicTacToeOpponent.h"

namespace {

// Two computer opponents play each other here without a link, a clock or a pool, and the tests
// judge the log of what they sent. PlayOut asks the sides for a move, runs its thinking in the
// calling thread and hands each event straight to the other side, whose answers come back the same
// way. Each test then walks the log for order and turns, and most of them also compare the state
// the two opponents are left in. The two sides get different seeds, so they are not copies of each
// other.
struct Sent {
  int from;
  ComputerOpponent::Event event;
};

// Plays out `sides[0]` against `sides[1]`: a move of whichever side has one
// due, its events heard by the other side, whose answers go back. Returns
// every event in the order sent; stops when neither side has a move due.
std::vector<Sent> PlayOut(ComputerOpponent* sides[2], int moves) {
  std::vector<Sent> log;
  // A std::function, so that the lambda can call itself. It goes depth first: if side 0 sends A
  // and B and side 1 answers A with C, the log reads A, C, B. The recursion ends once Hear returns
  // no events.
  std::function<void(int, ComputerOpponent::Events)> deliver = [&](int from, ComputerOpponent::Events events) {
    for (ComputerOpponent::Event& event : events) {
      log.push_back({from, event});
      deliver(1 - from, sides[1 - from]->Hear(event.code, event.payload));
    }
  };
  for (int m = 0; m < moves; ++m) {
    int mover = -1;
    std::optional<ComputerOpponent::Thinking> thinking;
    // Side 0 is asked first, and the loop stops at the first move found, so side 1 is not asked
    // for a move that would then be dropped.
    for (int s = 0; s < 2 && !thinking; ++s)
      if ((thinking = sides[s]->MoveDue())) mover = s;
    // Ends a finished match; `moves` bounds one that would go on without end.
    if (!thinking) break;
    for (auto& work : thinking->work) work();
    // The choice is asked for only after all the work has run, as it may read what the work left
    // behind.
    deliver(mover, sides[mover]->Play(thinking->choice()));
  }
  return log;
}

int Count(const std::vector<Sent>& log, int code) {
  int n = 0;
  for (const Sent& sent : log) n += sent.event.code == code;
  return n;
}

TEST(TicTacToeOpponent, TwoComputersPlayAMatchToOneEndOnTheSameBoard) {
  using namespace TicTacToe;
  for (std::uint64_t seed : {1u, 2u, 3u}) {
    TicTacToeOpponent first(Difficulty::Easy, true, seed), second(Difficulty::Normal, false, seed + 10);
    ComputerOpponent* sides[2] = {&first, &second};
    std::vector<Sent> log = PlayOut(sides, 100);
    // An assertion that stops the test, because log.back() below needs a log that is not empty.
    ASSERT_EQ(Count(log, GameManager::GAME_OVER), 1) << seed;
    const Sent& last = log.back();
    EXPECT_EQ(last.event.code, GameManager::GAME_OVER);
    EXPECT_EQ(log[log.size() - 2].event.code, GameManager::BOARD_RESULT) << "the deciding board is reported first";
    // The moves alternate X, O, X, ... and each side only ever plays its own.
    int turn = 0;
    for (const Sent& sent : log) {
      if (sent.event.code != GameManager::MOVE) continue;
      auto move = MatchEvents::ReadNumbers(sent.event.payload, 3);
      ASSERT_TRUE(move);
      // Only MOVE events advance `turn`, so board results logged in between do not upset the
      // count: moves 0, 2, 4 belong to side 0.
      EXPECT_EQ(sent.from, turn % 2);
      EXPECT_EQ((*move)[1], static_cast<int>(sides[sent.from] == &first ? first.Symbol() : second.Symbol()));
      ++turn;
    }
    // Both boards hold the same results; the winner's line or a full board.
    const UltimateBoard& winner = (last.from == 0 ? first : second).Board();
    // The side that sent GAME_OVER is taken as the winner. The other side knows its moves only
    // from events, so its board is the one tested for the line.
    const UltimateBoard& loser = (last.from == 0 ? second : first).Board();
    for (int place = 0; place < PLACES; ++place)
      EXPECT_EQ(winner.Result(static_cast<BlockPosition>(place)), loser.Result(static_cast<BlockPosition>(place)))
          << seed << " board " << place;
    BlockStatus symbol = (last.from == 0 ? first : second).Symbol();
    EXPECT_TRUE(loser.HasLargeLine(symbol) || loser.DecidedCount() == PLACES) << seed;
  }
}

TEST(DropFourOpponent, TwoComputersDropInTurnToALineOrAFullBoard) {
  using namespace DropFour;
  for (std::uint64_t seed : {4u, 5u, 6u}) {
    DropFourOpponent first(Difficulty::Easy, true, seed), second(Difficulty::Easy, false, seed + 10);
    ComputerOpponent* sides[2] = {&first, &second};
    std::vector<Sent> log = PlayOut(sides, 100);
    // With drops alternating, the first side's fourth piece is drop 4 + 3 = 7.
    ASSERT_GE(log.size(), 7u) << "no line before the seventh drop";
    for (size_t k = 0; k < log.size(); ++k) {
      EXPECT_EQ(log[k].event.code, GameManager::EVENT_DROP);
      EXPECT_EQ(log[k].from, static_cast<int>(k % 2)) << "drops alternate, the first side first";
    }
    // Each field holds the other's pieces as the opponent's side.
    const Field& a = first.Board();
    const Field& b = second.Board();
    for (int c = 0; c < a.NumColumns(); ++c)
      for (int r = 0; r < a.NumRows(); ++r) {
        // Blue + Red - cell swaps the two colours: Blue gives Red and Red gives Blue. Empty is
        // handled apart, since the sum would not give Empty back.
        int mirrored = b.Cell(c, r) == Field::Empty ? Field::Empty : Field::Blue + Field::Red - b.Cell(c, r);
        EXPECT_EQ(a.Cell(c, r), mirrored) << seed << " at " << c << "," << r;
      }
    EXPECT_TRUE(a.CheckForVictory() || !a.ContainsEmptyCell()) << seed;
    EXPECT_EQ(a.NumColumns(), CLASSIC_BOARD.columns);
    EXPECT_EQ(a.NumRows(), CLASSIC_BOARD.rows);
  }
}

TEST(BingoOpponent, TwoComputersCallInTurnMarkWhatIsCalledAndOneReachesTheFifthLine) {
  using namespace Bingo;
  for (std::uint64_t seed : {7u, 8u, 9u}) {
    BingoOpponent first(Difficulty::Hard, true, seed), second(Difficulty::Easy, false, seed + 10);
    BingoOpponent* cards[2] = {&first, &second};
    ComputerOpponent* sides[2] = {&first, &second};
    std::vector<Sent> log = PlayOut(sides, 100);
    EXPECT_EQ(Count(log, GameManager::FIFTH_LINE), 1) << seed;
    std::set<int> called;
    int lastCalled = 0;
    // Starts as side 1, so the check that calls alternate also requires side 0 to make the first
    // call.
    int caller = 1;
    for (const Sent& sent : log) {
      if (sent.event.code == GameManager::NUMBER_CALLED) {
        auto numbers = MatchEvents::ReadNumbers(sent.event.payload, 2);
        ASSERT_TRUE(numbers);
        EXPECT_TRUE(called.insert((*numbers)[0]).second) << "a number is called once";
        EXPECT_NE(sent.from, caller) << "calls alternate";
        caller = sent.from;
        lastCalled = (*numbers)[0];
        // The index counts along the rows of five: 13 is row 2, column 3. It refers to the
        // sender's own card, hence cards[sent.from].
        int index = (*numbers)[1];
        EXPECT_EQ(cards[sent.from]->Card()[index / 5][index % 5], lastCalled) << "the index is the caller's cell";
      } else if (sent.event.code == GameManager::NUMBER_MARKED) {
        auto index = MatchEvents::ReadInt(sent.event.payload);
        ASSERT_TRUE(index);
        // PlayOut logs a call before its answers, so lastCalled is still the number this mark
        // responds to.
        EXPECT_EQ(cards[sent.from]->Card()[*index / 5][*index % 5], lastCalled) << "the marked cell holds the call";
      }
    }
    EXPECT_TRUE(first.LinesCounted() == 5 || second.LinesCounted() == 5) << seed;
  }
}

TEST(DieOpponent, RollsWhenThePlayerHandsTheTurnOverAndHandsItBack) {
  Die::DieOpponent first(true, 11), second(false, 12);
  ComputerOpponent* sides[2] = {&first, &second};
  std::vector<Sent> log = PlayOut(sides, 40);
  // The limit of 40 moves ends this play, and each move gives two events. The exact size also
  // makes log[k + 1] valid in the loop.
  ASSERT_EQ(log.size(), 80u) << "every turn a roll and a hand-over";
  for (size_t k = 0; k < log.size(); k += 2) {
    EXPECT_EQ(log[k].event.code, Die::RollHandOver::ROLL);
    // Only the flag is checked; PlayOut ignores it and delivers to the other side alone.
    EXPECT_TRUE(log[k].event.toAll) << "a roll goes to every player";
    auto value = MatchEvents::ReadInt(log[k].event.payload);
    ASSERT_TRUE(value);
    EXPECT_GE(*value, 1);
    EXPECT_LE(*value, 6);
    EXPECT_EQ(log[k + 1].event.code, Die::RollHandOver::TURN);
    // k steps by two, so k / 2 is the turn: k = 0, 2, 4 gives sides 0, 1, 0.
    EXPECT_EQ(log[k].from, static_cast<int>(k / 2 % 2));
  }
}

}  // namespace
