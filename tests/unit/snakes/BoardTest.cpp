// The board: snake and ladder look-ups, and the screen's board whose
// picture draws the snakes and ladders of its data on squares in
// serpentine order.
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <set>
#include <sstream>

#include "tests/unit/snakes/SnakesFixture.h"

namespace SnakesTests {
namespace {

using SnakeAndLadders::BoardManager;
using SnakeAndLadders::Ladder;
using SnakeAndLadders::Snake;

TEST(BoardLookups, FindTheFirstSnakeOrLadderOnASquareAndLogIt) {
  Engine::Runtime::Reset();
  auto* board = Engine::Runtime::Get().CreateObject("Board")->Add<BoardManager>();
  // Square 17 heads two snakes and is also a ladder's foot, and square 5 is the foot of two
  // ladders. The entry listed first must win, so 17 gives tail 4 and not 9, and 5 gives end 40 and
  // not 70.
  board->AllSnakes = {{17, 4}, {30, 2}, {17, 9}};
  board->AllLadders = {{5, 40}, {17, 60}, {5, 70}};
  struct Case {
    bool snake;
    int square;
    int end;  // 0: nothing found
    const char* log;
  } cases[] = {
      {true, 17, 4, "Found Snake at position17"},   {true, 30, 2, "Found Snake at position30"},
      {true, 5, 0, nullptr},                        {false, 5, 40, "Found Ladder at position5"},
      {false, 17, 60, "Found Ladder at position17"}, {false, 30, 0, nullptr},
      {false, 0, 0, nullptr},
  };
  // Lines logged before this point would otherwise be counted against the first case.
  Engine::Log::TakeLines();
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << (c.snake ? "snake at " : "ladder at ") << c.square);
    int end = 0;
    if (c.snake) {
      if (const Snake* s = board->CheckSnake(c.square)) end = s->TailIndex;
    } else if (const Ladder* l = board->CheckLadder(c.square)) {
      end = l->FinalIndex;
    }
    // A look-up that finds nothing returns null, which leaves `end` at 0, the value the table uses
    // for a miss.
    EXPECT_EQ(end, c.end);
    std::vector<std::string> expected;
    if (c.log) expected.push_back(c.log);
    // The whole list is compared, so a miss must log nothing and a hit exactly one line. Taking
    // the lines also empties the log for the next case.
    EXPECT_EQ(Engine::Log::TakeLines(), expected);
  }
  Engine::Runtime::Reset();
}

class ScreenBoard : public SnakesFixture {};

TEST_F(ScreenBoard, HundredSquaresInSerpentineOrder) {
  const auto& places = Board().AllPositions;
  ASSERT_EQ(places.size(), 100u);
  // Squares count from 1 and the list from 0, so square n is entry n - 1.
  auto at = [&](int n) { return places[n - 1]->Position(); };
  for (int n = 1; n < 100; ++n) {
    SCOPED_TRACE(n);
    // Each square is checked against its successor. From 9 to 10 the step is 48 to the right, from
    // 10 to 11 it is 48 up, and from 11 to 12 it is 48 to the left, because (12 - 2) / 10 is row
    // 1, an odd row.
    Engine::Vec3 step = at(n + 1) - at(n);
    bool rowEnd = n % 10 == 0;
    bool leftToRight = ((n - 1) / 10) % 2 == 0;
    if (rowEnd) EXPECT_EQ((Engine::Vec3{0, 48, 0}), step);
    else EXPECT_EQ((Engine::Vec3{leftToRight ? 48.0f : -48.0f, 0, 0}), step);
    EXPECT_EQ(places[n - 1]->object.name, "Square[" + std::to_string(n) + "]");
  }
  EXPECT_LT(at(1).x, at(10).x);
  // The tenth row has index 9 and so runs right to left, which puts square 100 in the same column
  // as square 1.
  EXPECT_EQ(at(100).x, at(1).x);
}

TEST_F(ScreenBoard, ThePictureDrawsExactlyTheSnakesAndLaddersOfTheData) {
  std::ifstream file(std::string(ZENTORO_TEST_ASSETS) + "/images/snakes_board.svg");
  ASSERT_TRUE(file) << "board picture missing";
  std::stringstream svg;
  svg << file.rdbuf();
  std::string text = svg.str();
  auto drawn = [&](const std::string& kind) {
    std::set<std::pair<int, int>> out;
    // Matches ids such as "snake-17-4" and captures the start and the end square, in the same
    // order as the pairs built from the data below.
    std::regex id("id=\"" + kind + "-(\\d+)-(\\d+)\"");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), id); it != std::sregex_iterator(); ++it)
      out.insert({std::stoi((*it)[1]), std::stoi((*it)[2])});
    return out;
  };
  // `starts` is shared by snakes and ladders and its second number stays 0, so an insert fails
  // when any two shortcuts begin on the same square, even a head on a ladder's foot.
  std::set<std::pair<int, int>> snakes, ladders, starts;
  for (const Snake& s : Board().AllSnakes) {
    snakes.insert({s.FaceIndex, s.TailIndex});
    EXPECT_GT(s.FaceIndex, s.TailIndex);
    EXPECT_TRUE(starts.insert({s.FaceIndex, 0}).second) << "two shortcuts start on " << s.FaceIndex;
  }
  for (const Ladder& l : Board().AllLadders) {
    ladders.insert({l.InitialIndex, l.FinalIndex});
    EXPECT_LT(l.InitialIndex, l.FinalIndex);
    EXPECT_TRUE(starts.insert({l.InitialIndex, 0}).second) << "two shortcuts start on " << l.InitialIndex;
  }
  // Without a minimum, an empty board and a picture with no matching ids would agree and pass.
  EXPECT_GE(snakes.size(), 6u);
  EXPECT_GE(ladders.size(), 6u);
  EXPECT_EQ(drawn("snake"), snakes);
  EXPECT_EQ(drawn("ladder"), ladders);
}

}  // namespace
}  // namespace SnakesTests
