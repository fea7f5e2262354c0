// The tree search: the selection value and its ties, the move by win ratio,
// the merge of several trees, and whole trees against the rules written out
// plainly.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "games/dropfour/tree/MonteCarloSearchTree.h"
#include "tests/unit/dropfour/Boards.h"

namespace DropFourTests {
namespace {

using DropFour::Field;
using DropFour::MonteCarloSearchTree;
using DropFour::Node;
using DropFour::NodePool;
using DropFour::Random;

struct Stats {
  int column;
  int wins;
  int plays;
};

// Adds children with these counts to `parent`, in this order.
void AddChildren(Node* parent, const std::vector<Stats>& children) {
  for (const Stats& s : children) {
    Node* child = parent->addChild(s.column, true, static_cast<int>(children.size()));
    child->SetWins(s.wins);
    child->SetPlays(s.plays);
  }
}

TEST(SearchTest, SelectionTakesTheFirstChildWithTheGreatestValue) {
  struct Case {
    const char* name;
    int nbSimulation;
    std::vector<Stats> children;
    int chosen;
  } cases[] = {
      // 0.5 + √(2 ln 10 / 2) against 0.5 + √(2 ln 10 / 4).
      {"fewer plays explore more", 10, {{0, 2, 4}, {1, 1, 2}}, 1},
      {"more wins with as many plays", 10, {{0, 1, 5}, {1, 4, 5}}, 1},
      {"equal values go to the child added first", 10, {{3, 1, 2}, {0, 1, 2}}, 3},
      // With one simulation the logarithm is 0 and only the ratio counts.
      {"one simulation", 1, {{2, 1, 1}, {0, 5, 9}}, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    NodePool pool;
    Node* root = pool.New(true);
    AddChildren(root, c.children);
    EXPECT_EQ(root->getChildAction(root->selectBestChild(c.nbSimulation)), c.chosen);
  }
  NodePool pool;
  EXPECT_EQ(pool.New(true)->selectBestChild(10), nullptr) << "no children, no choice";
}

TEST(SearchTest, SelectionDecidesNearTiesAsTheDoubleValuesDo) {
  // Children whose values lie closer together than single precision can
  // tell apart, found among all counts up to 300 plays: the choice must be
  // the one the double values make, in either order.
  for (int nbSimulation : {2, 50, 1000, 123456}) {
    SCOPED_TRACE("N = " + std::to_string(nbSimulation));
    double logN = std::log(static_cast<double>(nbSimulation));
    struct Counts {
      int wins;
      int plays;
      double value;
    };
    std::vector<Counts> all;
    for (int plays = 1; plays <= 300; ++plays)
      for (int wins = 0; wins <= plays; ++wins)
        all.push_back({wins, plays, static_cast<double>(wins) / plays + std::sqrt(2 * logN / plays)});
    std::sort(all.begin(), all.end(), [](const Counts& a, const Counts& b) { return a.value < b.value; });
    int pairs = 0;
    for (size_t i = 0; i + 1 < all.size(); ++i) {
      const Counts& a = all[i];
      const Counts& b = all[i + 1];
      if (b.value - a.value > 1e-6) continue;
      ++pairs;
      for (bool swapped : {false, true}) {
        const Counts& first = swapped ? b : a;
        const Counts& second = swapped ? a : b;
        NodePool pool;
        Node* root = pool.New(true);
        // Another child first, so the close pair does not simply start the list.
        std::vector<Stats> children = {{0, 0, 60}, {1, first.wins, first.plays}, {2, second.wins, second.plays}};
        AddChildren(root, children);
        int expected = -1;
        double bestValue = -1;
        for (const Stats& c : children) {
          double value = static_cast<double>(c.wins) / c.plays + std::sqrt(2 * logN / c.plays);
          if (value > bestValue) {
            bestValue = value;
            expected = c.column;
          }
        }
        EXPECT_EQ(root->getChildAction(root->selectBestChild(nbSimulation)), expected)
            << first.wins << "/" << first.plays << " then " << second.wins << "/" << second.plays;
      }
    }
    EXPECT_GT(pairs, 0) << "no near ties to try";
  }
}

TEST(SearchTest, TheMoveIsTheFirstChildWithTheBestWinRatio) {
  struct Case {
    const char* name;
    std::vector<Stats> children;
    int move;
  } cases[] = {
      {"the ratio, not the play count", {{0, 50, 100}, {1, 1, 1}}, 1},
      {"equal ratios go to the child added first", {{2, 1, 2}, {0, 3, 6}}, 2},
      {"no children", {}, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    NodePool pool;
    Node* root = pool.New(true);
    AddChildren(root, c.children);
    EXPECT_EQ(root->MostSelectedMove(), c.move);
  }
}

TEST(SearchTest, TheMergeSumsEachColumnAndOrdersByTreeThenColumn) {
  struct Case {
    const char* name;
    std::vector<std::vector<Stats>> trees;
    int move;
  } cases[] = {
      // Summed: column 0 has 1 of 4, column 1 has 2 of 4; averaged ratios
      // would tie and pick column 0.
      {"counts are summed, not ratios", {{{0, 1, 1}, {1, 1, 2}}, {{0, 0, 3}, {1, 1, 2}}}, 1},
      {"a tie goes to the lower column of the first tree", {{{3, 1, 2}, {1, 1, 2}}, {{3, 2, 4}, {1, 2, 4}}}, 1},
      {"a column only a later tree has comes after the first tree's", {{{3, 1, 2}}, {{0, 1, 2}}}, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Field field(4, 4, 4, true, true, 0, {});
    std::vector<std::unique_ptr<MonteCarloSearchTree>> trees;
    std::vector<MonteCarloSearchTree*> all;
    for (const auto& children : c.trees) {
      trees.push_back(std::make_unique<MonteCarloSearchTree>(field, 0));
      MonteCarloSearchTree& tree = *trees.back();
      tree.rootNode = tree.nodes.New(false);
      AddChildren(tree.rootNode, children);
      all.push_back(&tree);
    }
    EXPECT_EQ(MonteCarloSearchTree::MergedMove(all), c.move);
  }
}

// The search written out plainly, one rule at a time, for comparing whole
// trees: the fast search must grow exactly this tree from the same seed.
struct PlainNode {
  bool isPlayersTurn;
  PlainNode* parent;
  int wins = 0;
  int plays = 0;
  std::vector<std::pair<int, std::unique_ptr<PlainNode>>> children;
};

void PlainIteration(PlainNode& root, const Field& position, Random& r) {
  Field f = position.Clone();
  // Selection: down while every possible drop has a child, by the first
  // child with the greatest ratio + √(2 ln N / n), N the root's plays.
  PlainNode* node = &root;
  while (f.ContainsEmptyCell() && !f.CheckForVictory() && node->children.size() == f.GetPossibleDrops().size()) {
    PlainNode* best = nullptr;
    int bestColumn = -1;
    double bestValue = -1;
    for (auto& [column, child] : node->children) {
      double value = static_cast<double>(child->wins) / child->plays +
                     std::sqrt(2 * std::log(static_cast<double>(root.plays)) / child->plays);
      if (value > bestValue) {
        bestValue = value;
        best = child.get();
        bestColumn = column;
      }
    }
    f.DropInColumn(bestColumn);
    f.SwitchSide();
    node = best;
  }
  // Expansion: the index-th untried possible drop, in ascending columns.
  if (f.ContainsEmptyCell() && !f.CheckForVictory()) {
    std::vector<int> untried;
    for (int column : f.GetPossibleDrops()) {
      bool tried = false;
      for (auto& child : node->children) tried |= child.first == column;
      if (!tried) untried.push_back(column);
    }
    if (!untried.empty()) {
      int column = untried[r.Below(static_cast<int>(untried.size()))];
      node->children.emplace_back(column, std::make_unique<PlainNode>(PlainNode{f.IsPlayersTurn(), node}));
      node = node->children.back().second.get();
      f.DropInColumn(column);
      f.SwitchSide();
    }
  }
  // Simulation: random drops one by one.
  bool playersVictory = f.CheckForVictory() ? !f.IsPlayersTurn() : PlayOutOneByOne(f, r);
  for (PlainNode* up = node; up; up = up->parent) {
    ++up->plays;
    if (up->isPlayersTurn == playersVictory) ++up->wins;
  }
}

// The first difference between the two trees, children in the order added,
// as a path of columns; empty if they are the same.
std::string FirstDifference(const Node& fast, const PlainNode& plain, const std::string& path = "root") {
  if (fast.Wins() != plain.wins || fast.Plays() != plain.plays ||
      fast.getChildrenNumber() != static_cast<int>(plain.children.size()))
    return path + ": " + std::to_string(fast.Wins()) + "/" + std::to_string(fast.Plays()) + " with " +
           std::to_string(fast.getChildrenNumber()) + " children, plainly " + std::to_string(plain.wins) + "/" +
           std::to_string(plain.plays) + " with " + std::to_string(plain.children.size());
  auto child = plain.children.begin();
  for (auto [node, column] : fast.children) {
    std::string at = path + " " + std::to_string(column);
    if (column != child->first) return at + ": plainly column " + std::to_string(child->first);
    std::string difference = FirstDifference(*node, *child->second, at);
    if (!difference.empty()) return difference;
    ++child;
  }
  return "";
}

TEST(SearchTest, ASeededTreeIsTheTreeThePlainRulesGrow) {
  struct Case {
    const char* name;
    Picture picture;
    bool playersSide;
    bool allowDiagonally;
    int iterations;
  } cases[] = {
      {"4x4 opening", Picture(4, "...."), true, true, 3000},
      {"4x4 without diagonals", {"....", "....", "..O.", ".XXO"}, false, false, 3000},
      {"4x4 near the end", {"X.O.", "OXOX", "XOXO", "OXOX"}, true, true, 500},
      {"6x7 opening", Picture(6, "......."), false, true, 4000},
      {"6x7 middle game", {".......", ".......", "...O...", "..XX...", "..OXO..", ".XOOXX."}, true, true, 4000},
      // Families of fewer children than the board's columns, in its lanes.
      {"6x7 with three open columns",
       {"X...OXO", "X...XOO", "XO..XOX", "OO..OOX", "OX.XXXO", "OO.XOXX"},
       true,
       true,
       1500},
      {"5x5, a size without its own play-out", Picture(5, "....."), true, true, 2000},
      {"9x9, more than one word", Picture(9, "........."), false, true, 1500},
      {"70 columns, more than a word of tried columns", Picture(2, std::string(70, '.')), true, true, 400},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (std::uint64_t seed : {7u, 2026u}) {
      Field field = FromPicture(c.picture, c.playersSide, 4, c.allowDiagonally);
      MonteCarloSearchTree tree(field, c.iterations);
      tree.seed = seed;
      tree.Grow();
      ASSERT_NE(tree.rootNode, nullptr);
      PlainNode plain{field.IsPlayersTurn(), nullptr};
      Random r(seed);
      for (int i = 0; i < c.iterations; ++i) PlainIteration(plain, field, r);
      EXPECT_EQ(FirstDifference(*tree.rootNode, plain), "") << "seed " << seed;
    }
  }
}

// The column the plain rules select among `plain`'s children with N plays
// at the root: the first with the greatest ratio + √(2 ln N / n).
int PlainSelection(const PlainNode& plain, int nbSimulation) {
  int column = -1;
  double bestValue = -1;
  for (const auto& [c, child] : plain.children) {
    double value = static_cast<double>(child->wins) / child->plays +
                   std::sqrt(2 * std::log(static_cast<double>(nbSimulation)) / child->plays);
    if (value > bestValue) {
      bestValue = value;
      column = c;
    }
  }
  return column;
}

// Walks both trees together; at every node with children, the packed
// counts of its family must choose as the plain node's children do, by
// selection at several root play counts and by win ratio. Returns the
// number of nodes compared.
int CompareChoices(Node& fast, const PlainNode& plain, const std::string& path) {
  int compared = 1;
  if (plain.children.empty()) return compared;
  SCOPED_TRACE(path);
  for (int nbSimulation : {1, 2, 10, plain.plays, 5000, 123456}) {
    Node* chosen = fast.selectBestChild(nbSimulation);
    if (!chosen) {
      ADD_FAILURE() << "no child chosen with N = " << nbSimulation;
      continue;
    }
    EXPECT_EQ(fast.getChildAction(chosen), PlainSelection(plain, nbSimulation)) << "N = " << nbSimulation;
  }
  int move = -1;
  double bestRatio = -1;
  for (const auto& [c, child] : plain.children) {
    double ratio = static_cast<double>(child->wins) / child->plays;
    if (ratio > bestRatio) {
      bestRatio = ratio;
      move = c;
    }
  }
  EXPECT_EQ(fast.MostSelectedMove(), move);
  auto child = plain.children.begin();
  for (auto [node, column] : fast.children) {
    EXPECT_EQ(node->Plays(), child->second->plays);
    EXPECT_EQ(node->Wins(), child->second->wins);
    compared += CompareChoices(*node, *child->second, path + " " + std::to_string(column));
    ++child;
  }
  return compared;
}

TEST(SearchTest, PackedChildCountsChooseAsThePlainNodesDo) {
  // Families of four and of seven children (one and two registers), five
  // on the general field, and ten, past what the registers take.
  struct Case {
    const char* name;
    Picture picture;
    bool playersSide;
    int iterations;
  } cases[] = {
      {"4x4", Picture(4, "...."), true, 1500},
      {"6x7", Picture(6, "......."), false, 2500},
      {"5x5", Picture(5, "....."), true, 1000},
      {"3x10", Picture(3, ".........."), false, 800},
  };
  std::random_device device;
  for (const Case& c : cases) {
    for (int search = 0; search < 3; ++search) {
      std::uint64_t seed = (static_cast<std::uint64_t>(device()) << 32) | device();
      SCOPED_TRACE(std::string(c.name) + ", seed " + std::to_string(seed));
      Field field = FromPicture(c.picture, c.playersSide);
      MonteCarloSearchTree tree(field, c.iterations);
      tree.seed = seed;
      tree.Grow();
      ASSERT_NE(tree.rootNode, nullptr);
      PlainNode plain{field.IsPlayersTurn(), nullptr};
      Random r(seed);
      for (int i = 0; i < c.iterations; ++i) PlainIteration(plain, field, r);
      ASSERT_EQ(FirstDifference(*tree.rootNode, plain), "");
      EXPECT_GT(CompareChoices(*tree.rootNode, plain, "root"), c.iterations / 2);
    }
  }
}

TEST(SearchTest, AnImmediateWinGetsAWinRatioOfOneForEitherSide) {
  struct Case {
    const char* name;
    Picture picture;
    bool playersSide;
    int winningColumn;
  } cases[] = {
      // The winning column is the lowest, so no other column that happens to
      // have won all its few playouts can take it by the tie rule.
      {"the local player", {"....", "...O", "..OO", ".XXX"}, true, 0},
      {"the opponent", {"....", "O...", "O..X", "O.XX"}, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Field field = FromPicture(c.picture, c.playersSide);
    MonteCarloSearchTree tree(field, 200);
    tree.Grow();
    ASSERT_NE(tree.rootNode, nullptr);
    EXPECT_EQ(tree.rootNode->getChildrenNumber(), 4);
    Node* win = tree.rootNode->children.Find(c.winningColumn);
    ASSERT_NE(win, nullptr);
    EXPECT_GT(win->Plays(), 0);
    EXPECT_EQ(win->Wins(), win->Plays());
    EXPECT_EQ(tree.rootNode->Plays(), 200);
    MonteCarloSearchTree other(field, 1000);
    other.Grow();
    EXPECT_EQ(MonteCarloSearchTree::MergedMove({&tree, &other}), c.winningColumn);
  }
}

}  // namespace
}  // namespace DropFourTests
