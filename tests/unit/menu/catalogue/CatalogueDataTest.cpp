// The shipped catalogue and how a catalogue text is read.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <set>

#include "app/menu/GameDetailsUI.h"

namespace {

// Feeds ParseCatalogue the shipped games.json and small texts written in place, and checks its
// return value, the games it fills in and the problems it lists. A text that is no catalogue is
// refused, while a mistyped member inside one is read as empty and reported. If the shipped file
// cannot be opened, the text is empty, which the parser refuses, so the first test stops at its
// first assertion.
std::string ShippedCatalogue() {
  std::ifstream in(std::string(ZENTORO_TEST_ASSETS) + "/games.json", std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(ShippedCatalogue, HoldsTheFiveGamesInTheirOrderWithEveryText) {
  AllGames catalogue;
  std::vector<std::string> problems;
  ASSERT_TRUE(ParseCatalogue(ShippedCatalogue(), catalogue, problems));
  // The message is built only when the check fails, so front() is called only on a list that holds
  // something.
  EXPECT_TRUE(problems.empty()) << problems.front();
  ASSERT_EQ(catalogue.games.size(), 5u);

  // Position g is the game of Games value g.
  const char* titles[] = {"Bingo", "Snakes & Ladders", "Dice Race", "Ultimate Tic-Tac-Toe", "Drop Four"};
  // A set drops duplicates, so five entries at the end mean that no two games share a video.
  std::set<std::string> videoIds;
  for (size_t g = 0; g < 5; ++g) {
    const GameDataStrings& game = catalogue.games[g];
    SCOPED_TRACE(titles[g]);
    EXPECT_EQ(game.gameTitle, titles[g]);
    for (const std::string* text : {&game.gameType, &game.videoId, &game.content, &game.overview})
      EXPECT_FALSE(text->empty());
    videoIds.insert(game.videoId);
    EXPECT_GE(game.rules.size(), 4u);
    EXPECT_LE(game.rules.size(), 8u);
    std::string rules;
    for (const std::string& rule : game.rules) {
      EXPECT_FALSE(rule.empty());
      // Joined by line breaks, so each phrase below may stand in any rule but must lie whole
      // within one.
      rules += rule + "\n";
    }
    // What every match shares: the stake, the payout and the turn timer.
    EXPECT_NE(rules.find("stake of 100 coins"), std::string::npos);
    EXPECT_NE(rules.find("winner gets the 100 coins back"), std::string::npos);
    EXPECT_NE(rules.find("59 seconds"), std::string::npos);
  }
  EXPECT_EQ(videoIds.size(), 5u);
}

TEST(CatalogueText, MissingOrMistypedMembersReadAsEmptyAndKeepTheirPlace) {
  // The five problems are the number as title, the list as overview, the text as rules, the record
  // that is a string, and the 3 among the last rules. The unknown members "unknown" and "extra"
  // are not counted.
  const std::string text = R"({"games":[
      {"gameTitle":"Only a title","unknown":7},
      {"gameTitle":5,"overview":["x"],"rules":"not a list","content":null},
      "not a record",
      {"rules":["first",null,3,"last"]}
    ],"extra":{}})";
  AllGames catalogue;
  std::vector<std::string> problems;
  ASSERT_TRUE(ParseCatalogue(text, catalogue, problems));
  ASSERT_EQ(catalogue.games.size(), 4u);

  const GameDataStrings& first = catalogue.games[0];
  EXPECT_EQ(first.gameTitle, "Only a title");
  for (const std::string* t : {&first.gameType, &first.videoId, &first.content, &first.overview})
    EXPECT_EQ(*t, "");
  EXPECT_TRUE(first.rules.empty());

  EXPECT_EQ(catalogue.games[1].gameTitle, "");
  EXPECT_EQ(catalogue.games[1].overview, "");
  EXPECT_TRUE(catalogue.games[1].rules.empty());
  // The string still takes up position 2, so the record after it stays at 3.
  EXPECT_EQ(catalogue.games[2].gameTitle, "");
  EXPECT_EQ(catalogue.games[3].rules, (std::vector<std::string>{"first", "", "", "last"}));

  // Each mistyped member is reported; missing and null ones are not.
  EXPECT_EQ(problems.size(), 5u);
}

TEST(CatalogueText, TextsThatAreNoCatalogueAreRefusedWithAReason) {
  for (const char* text : {"", "{", "[{\"gameTitle\":\"Bingo\"}]", "\"games\"", "{\"games\":[", "null"}) {
    AllGames catalogue;
    // Filled beforehand, so the check for an empty list shows that a refused text also clears what
    // the caller's catalogue held.
    catalogue.games.resize(2);
    std::vector<std::string> problems;
    EXPECT_FALSE(ParseCatalogue(text, catalogue, problems)) << text;
    EXPECT_TRUE(catalogue.games.empty()) << text;
    EXPECT_EQ(problems.size(), 1u) << text;
  }
  // A record without a list of games is read, with no games.
  for (const char* text : {"{}", "{\"games\":5}", "{\"games\":null}"}) {
    AllGames catalogue;
    std::vector<std::string> problems;
    // True even for a mistyped "games"; whether that is listed as a problem is not checked here.
    EXPECT_TRUE(ParseCatalogue(text, catalogue, problems)) << text;
    EXPECT_TRUE(catalogue.games.empty()) << text;
  }
}

}  // namespace
