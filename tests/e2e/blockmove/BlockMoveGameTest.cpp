// Block move played to its end, twice, by taps on the real app's screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/AppProcess.h"
#include "tests/support/ScratchFolder.h"

namespace {

using nlohmann::json;
using Move = std::pair<int, int>;  // from place, to place

// Plays block move in a real app process by tapping places on the screen and reading the result
// back. A game is a list of place pairs: Play turns each pair into two taps through TapPlace,
// checks turn text, selection and position through Find, and leaves winner and illegal-move lines
// to be looked up with Log and Has. Each fixture test has its own process and fresh profile
// folder, started straight on the board. Taps build on the board left by earlier ones, so the
// order of moves matters. The last test enters from the menu instead and manages its own process
// and folder.
class BlockMoveGame : public ::testing::Test {
 protected:
  void SetUp() override {
    profile = FreshScratchFolder("zentoro-blockmove");
    app = std::make_unique<AppProcess>(AppProcess::AppPath(),
                                       AppProcess::ControlArgs(profile, {"--screen", "BlockMove"}));
    ASSERT_EQ(app->Send("screen")["screen"], "BlockMove");
  }
  void TearDown() override {
    app.reset();
    std::filesystem::remove_all(profile);
  }

  json Find(const std::string& name) { return app->Send("find " + name)["object"]; }

  // A tap where place `place` is shown; a token standing there takes it.
  std::string TapPlace(int place) {
    // The point lies 40% across and 60% down the place, so the tap need not be dead centre: a 50
    // by 50 place at (100, 200) is tapped at (120, 230). The hit must be a name, because
    // converting a null hit to a string throws.
    json rect = Find("Item[" + std::to_string(place) + "]")["screenRect"];
    int x = static_cast<int>(rect[0].get<double>() + rect[2].get<double>() * 0.4);
    int y = static_cast<int>(rect[1].get<double>() + rect[3].get<double>() * 0.6);
    return app->Send("tap " + std::to_string(x) + " " + std::to_string(y))["hit"].get<std::string>();
  }

  // The name returned by the first tap identifies the token, so the same token can be found again
  // after the second tap and its position compared with the target place. Sides alternate after
  // each pair, so the list must too.
  void Play(const std::vector<Move>& moves, bool redFirst = true) {
    bool red = redFirst;
    for (auto [from, to] : moves) {
      EXPECT_EQ(Find("TurnText")["text"], red ? "Red to move" : "Yellow to move");
      std::string token = TapPlace(from);
      // Searching backwards from position 0 can only match at the start, which makes this a prefix
      // test. Tapping an empty place would return an "Item[" name and fail here.
      EXPECT_EQ(token.rfind(red ? "RedToken[" : "YellowToken[", 0), 0u) << token;
      EXPECT_TRUE(Find("EmptyCollection")["active"]);
      EXPECT_EQ(TapPlace(to), "Item[" + std::to_string(to) + "]");
      EXPECT_EQ(Find(token)["position"], Find("Item[" + std::to_string(to) + "]")["position"]) << token;
      red = !red;
    }
  }

  std::vector<std::string> Log() { return app->Send("log")["lines"].get<std::vector<std::string>>(); }

  static bool Has(const std::vector<std::string>& lines, const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
  }

  std::filesystem::path profile;
  std::unique_ptr<AppProcess> app;
};

TEST_F(BlockMoveGame, RedWinsThenAFreshGameEndsWithYellowWinning) {
  Log();
  // The token on 7 cannot reach the empty centre.
  EXPECT_EQ(TapPlace(7).rfind("RedToken[", 0), 0u);
  // The refused move drops the selection but not the turn: Play below still expects "Red to move"
  // first.
  EXPECT_EQ(TapPlace(3), "Item[3]");
  EXPECT_TRUE(Has(Log(), "Illegal Move"));
  EXPECT_FALSE(Find("EmptyCollection")["active"]);

  // Each move enters the place the previous one left: 1 to 3 frees 1, 4 to 1 frees 4, and so on
  // until red's 7 to 1 wins.
  Play({{1, 3}, {4, 1}, {3, 4}, {1, 3}, {7, 1}});
  EXPECT_TRUE(Has(Log(), "Winner : Red" + std::string(23, '!')));
  EXPECT_TRUE(Find("ResultPanel")["active"]);
  EXPECT_EQ(Find("ResultText")["text"], "Red wins!");
  // Yellow's tokens can still be tapped, but nothing moves any more.
  json before = Find("Board");
  // Tapping all seven places in a row tries tokens and the empty place 7 alike; comparing the
  // whole Board object would show any change it reports.
  for (int place = 1; place <= 7; ++place) TapPlace(place);
  EXPECT_EQ(Find("Board"), before);

  EXPECT_EQ(app->Send("click PlayAgainButton")["hit"], "PlayAgainButton");
  app->Send("frames 1");
  EXPECT_FALSE(Find("ResultPanel")["active"]);
  // The first four moves repeat the earlier game, which only works if the tokens are back at their
  // starting places. Red then plays 4 to 1 instead of 7 to 1, which frees 4 for yellow's winning
  // move from 6.
  Play({{1, 3}, {4, 1}, {3, 4}, {1, 3}, {4, 1}, {6, 4}});
  EXPECT_TRUE(Has(Log(), "Winner : Yellow" + std::string(23, '!')));
  EXPECT_EQ(Find("ResultText")["text"], "Yellow wins!");
  EXPECT_EQ(Find("TurnText")["text"], "Game over");
}

TEST(BlockMoveDoor, TheMenuOpensTheLocalGameAndItsBackButtonReturns) {
  std::filesystem::path profile = FreshScratchFolder("zentoro-blockmove-door");
  {
    // The inner block destroys the app before its profile folder is removed.
    AppProcess app(AppProcess::AppPath(), AppProcess::ControlArgs(profile));
    app.Send("advance 4");
    app.Send("type UsernameInput Ann");
    app.Send("click SubmitButton");
    app.Send("advance 4");
    ASSERT_EQ(app.Send("screen")["screen"], "Menu");
    EXPECT_EQ(app.Send("find LocalGameButton/Label")["object"]["text"], "Two players, one device");
    EXPECT_EQ(app.Send("click LocalGameButton")["hit"], "LocalGameButton");
    app.Send("frames 2");
    ASSERT_EQ(app.Send("screen")["screen"], "BlockMove");
    EXPECT_EQ(app.Send("click BackButton")["hit"], "BackButton");
    app.Send("frames 2");
    EXPECT_EQ(app.Send("screen")["screen"], "Menu");
    // The balance is still 1000, so opening the local game took no stake.
    EXPECT_EQ(app.Send("find Coins")["object"]["text"], "1000");
  }
  std::filesystem::remove_all(profile);
}

}  // namespace
