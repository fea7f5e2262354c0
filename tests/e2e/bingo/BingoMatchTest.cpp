// A whole bingo match between two app processes through the real server,
// called by taps on the cards until one player completes five lines.
#include <gtest/gtest.h>

#include <array>
#include <set>
#include <string>
#include <vector>

#include "app/core/Games.h"
#include "tests/support/MatchProcesses.h"

namespace {

using nlohmann::json;

const json GREEN = json::array({0.0, 1.0, 0.0, 1.0});

std::string Block(int index) { return "Block[" + std::to_string(index) + "]"; }

// A card as the screen shows it, and how many of its lines a set of called
// numbers completes.
struct Card {
  std::array<int, 25> numbers{};

  static Card Read(AppProcess& player) {
    Card card;
    json cells = MatchProcesses::Find(player, "MySideBoard")["children"];
    EXPECT_EQ(cells.size(), 25u);
    for (size_t i = 0; i < cells.size() && i < 25; ++i)
      for (const json& part : cells[i]["children"])
        if (part["name"] == "NumberText") card.numbers[i] = std::stoi(part["text"].get<std::string>());
    return card;
  }

  int IndexOf(int number) const {
    for (int i = 0; i < 25; ++i)
      if (numbers[i] == number) return i;
    return -1;
  }

  int CompleteLines(const std::set<int>& called) const {
    auto on = [&](int row, int column) { return called.count(numbers[row * 5 + column]) > 0; };
    int lines = 0;
    for (int i = 0; i < 5; ++i) {
      bool row = true, column = true;
      for (int j = 0; j < 5; ++j) {
        row = row && on(i, j);
        column = column && on(j, i);
      }
      lines += row + column;
    }
    bool main = true, anti = true;
    for (int i = 0; i < 5; ++i) {
      main = main && on(i, i);
      anti = anti && on(i, 4 - i);
    }
    return lines + main + anti;
  }
};

// Lines counted as the card counts them: at most one more per called number.
int CountAfter(int counted, int complete) { return complete > counted ? counted + 1 : counted; }

// The calls of a match between two cards, players 0 and 1 taking turns from
// player 0: player 0 calls what fills its lines fastest, player 1 what fills
// its own least. Each call is counted on the caller's card first, so a
// caller reaching five lines wins even if the same number gives the other
// card its fifth.
struct Plan {
  struct Call {
    int number;
    std::array<int, 2> counted;  // after the call, on both cards
  };
  std::vector<Call> calls;
  int winner = -1;

  static Plan For(const Card (&cards)[2]) {
    Plan plan;
    std::set<int> called;
    std::array<int, 2> counted{0, 0};
    for (int turn = 0; plan.winner < 0 && turn < 25; ++turn) {
      int mover = turn % 2, other = 1 - mover;
      int best = 0, bestScore = -1000;
      for (int n = 1; n <= 25; ++n) {
        if (called.count(n)) continue;
        std::set<int> next = called;
        next.insert(n);
        int first = cards[0].CompleteLines(next), second = cards[1].CompleteLines(next);
        int score = mover == 0 ? first * 10 - second : first - second * 10;
        if (score > bestScore) best = n, bestScore = score;
      }
      called.insert(best);
      for (int side : {mover, other}) {
        counted[side] = CountAfter(counted[side], cards[side].CompleteLines(called));
        if (counted[side] == 5 && plan.winner < 0) plan.winner = side;
      }
      plan.calls.push_back({best, counted});
    }
    return plan;
  }
};

class BingoMatch : public GameMatchTest {
 protected:
  BingoMatch() : GameMatchTest(Games::Bingo, "Bingo") {}

  // A finger inside the cell but off its centre: the tap must land on it.
  static void TapCell(AppProcess& player, int index, double fx, double fy) {
    json rect = MatchProcesses::Find(player, Block(index))["screenRect"];
    ASSERT_TRUE(rect.is_array());
    int x = static_cast<int>(rect[0].get<double>() + rect[2].get<double>() * fx);
    int y = static_cast<int>(rect[1].get<double>() + rect[3].get<double>() * fy);
    EXPECT_EQ(player.Send("tap " + std::to_string(x) + " " + std::to_string(y))["hit"], Block(index));
  }

  static int LitLetters(AppProcess& player, const std::string& prefix) {
    int lit = 0;
    for (int i = 0; i < 5; ++i)
      lit += MatchProcesses::Find(player, prefix + "[" + std::to_string(i) + "]")["color"] == GREEN;
    return lit;
  }
};

TEST_F(BingoMatch, TheFirstToFiveLinesWinsTheStakeBackAndTheOtherLosesIt) {
  // Ann created the room: she calls first, Bob waits under the cover.
  EXPECT_FALSE(MatchProcesses::IsActive(ann(), "HideUI"));
  EXPECT_TRUE(MatchProcesses::IsActive(bob(), "HideUI"));
  EXPECT_EQ(MatchProcesses::Coins(ann()), 900);
  EXPECT_EQ(MatchProcesses::Coins(bob()), 900);
  Card cards[2] = {Card::Read(ann()), Card::Read(bob())};
  AppProcess* players[2] = {&ann(), &bob()};
  Plan plan = Plan::For(cards);
  ASSERT_GE(plan.winner, 0);

  for (size_t turn = 0; turn < plan.calls.size(); ++turn) {
    const Plan::Call& call = plan.calls[turn];
    int mover = static_cast<int>(turn % 2), other = 1 - mover;
    AppProcess& caller = *players[mover];
    AppProcess& receiver = *players[other];
    double offset = 0.03 * static_cast<double>(turn % 20);
    TapCell(caller, cards[mover].IndexOf(call.number), 0.2 + offset, 0.8 - offset);
    if (turn + 1 == plan.calls.size()) break;
    std::string mark = Block(cards[other].IndexOf(call.number)) + "/ShowOccupied";
    ASSERT_TRUE(match.AdvanceUntil(10, [&] {
      return MatchProcesses::IsActive(receiver, mark) && !MatchProcesses::IsActive(receiver, "HideUI");
    })) << "number " << call.number;
    EXPECT_TRUE(MatchProcesses::IsActive(caller, "HideUI"));
    std::string mini = "BlankItem[" + std::to_string(cards[other].IndexOf(call.number)) + "]/Mark";
    ASSERT_TRUE(match.AdvanceUntil(10, [&] {
      return MatchProcesses::IsActive(caller, mini) && LitLetters(bob(), "OppBingoUI") == call.counted[0] &&
             LitLetters(ann(), "OppBingoUI") == call.counted[1];
    })) << "number " << call.number;
    EXPECT_EQ(LitLetters(ann(), "BingoUI"), call.counted[0]);
    EXPECT_EQ(LitLetters(bob(), "BingoUI"), call.counted[1]);
  }

  ASSERT_TRUE(match.AdvanceUntil(10, [&] {
    return MatchProcesses::IsActive(ann(), "GameoverPanel") && MatchProcesses::IsActive(bob(), "GameoverPanel");
  }));
  AppProcess& winner = *players[plan.winner];
  AppProcess& loser = *players[1 - plan.winner];
  std::string winnerName = plan.winner == 0 ? "Ann" : "Bob";
  EXPECT_EQ(LitLetters(winner, "BingoUI"), 5);
  EXPECT_EQ(MatchProcesses::Find(winner, "GameoverTitle")["sprite"], "trophy");
  EXPECT_EQ(MatchProcesses::Find(loser, "GameoverTitle")["sprite"], "sad_face");
  EXPECT_EQ(MatchProcesses::Find(winner, "WinnerName")["text"], winnerName);
  EXPECT_EQ(MatchProcesses::Find(loser, "WinnerName")["text"], winnerName);
  // Both began with 1000 coins and paid 100 to play.
  EXPECT_EQ(MatchProcesses::Coins(winner), 1000);
  EXPECT_EQ(MatchProcesses::Coins(loser), 900);

  // The cards no longer take taps.
  for (int side : {0, 1}) {
    int free = -1;
    for (int i = 0; i < 25 && free < 0; ++i) {
      bool called = false;
      for (const Plan::Call& call : plan.calls) called = called || call.number == cards[side].numbers[i];
      if (!called) free = i;
    }
    ASSERT_GE(free, 0);
    EXPECT_NE(players[side]->Send("click " + Block(free))["hit"], Block(free));
    EXPECT_FALSE(MatchProcesses::IsActive(*players[side], Block(free) + "/ShowOccupied"));
  }
}

}  // namespace
