// Selecting a game, the details and how-to-play panels, and a catalogue that
// is broken or missing, on the scratch catalogue screen.
#include <nlohmann/json.hpp>

#include "CatalogueFixture.h"
#include "engine/ui/ScrollRect.h"

namespace CatalogueTests {
namespace {

using Engine::Runtime;

// Five entries whose every text names its game's number.
std::string NumberedCatalogue() {
  nlohmann::json games = nlohmann::json::array();
  for (int g = 0; g < 5; ++g) {
    std::string n = std::to_string(g);
    // The braces build one JSON object per game: each pair whose first part is a string becomes a
    // key and its value, while the two rule strings alone become an array.
    games.push_back({{"gameTitle", "Title " + n}, {"gameType", "Type " + n}, {"videoId", "video-" + n},
                     {"content", "Content " + n}, {"overview", "Overview " + n},
                     {"rules", {"Rule " + n + ".1", "Rule " + n + ".2"}}});
  }
  return nlohmann::json{{"games", games}}.dump();
}

std::string Sprite(const Engine::Image* image) { return image->sprite.name; }

TEST_F(CatalogueScreenTest, SelectingAGameFillsTheDetailsFromItsEntryAndOpensThem) {
  Load(NumberedCatalogue());
  EXPECT_FALSE(Shown(menu->GameDetailsPanel));
  // Scrolled elsewhere by an earlier visit.
  details->DetailsScroll->SetNormalizedPosition({0.5f, 0});
  // Both views start away from the places checked below, so those checks can only pass if
  // SelectGame moves them.
  details->ScreenshotsScroll->SetNormalizedPosition({1, 1});

  details->SelectGame(2);
  EXPECT_TRUE(Shown(menu->GameDetailsPanel));
  EXPECT_FALSE(Shown(menu->HowToPlayPanel));
  EXPECT_EQ(details->GameTitleText->text, "Title 2");
  EXPECT_EQ(details->GameTypeText->text, "Type 2");
  EXPECT_EQ(details->GameContentText->text, "Content 2");
  // The entry names no picture; the icon, feature image and screenshots are chosen by the game's
  // index, and index 2 is dice.
  EXPECT_EQ(Sprite(details->GameIcon), "dice_icon");
  EXPECT_EQ(Sprite(details->GameFeatureIcon), "dice_feature");
  // A wrong count must stop the test here, since the loop below indexes the first three.
  // Screenshot names count from one: j = 0 expects "dice_shot1".
  ASSERT_EQ(details->GameScreenshots.size(), 3u);
  for (int j = 0; j < 3; ++j) EXPECT_EQ(Sprite(details->GameScreenshots[j]), "dice_shot" + std::to_string(j + 1));
  // In normalized positions y = 1 is the top of the page and x = 0 the left end of the strip, so
  // the page opens at its first line and the strip at its first picture.
  EXPECT_EQ(details->DetailsScroll->NormalizedPosition(), (Engine::Vec2{1, 1}));
  EXPECT_EQ(details->ScreenshotsScroll->NormalizedPosition(), (Engine::Vec2{0, 0}));
  // No operation starts the feature video.
  EXPECT_FALSE(details->GameFeatureVideo->object().IsActive());
  EXPECT_EQ(details->VideoPlayer.videoId, "");
}

TEST_F(CatalogueScreenTest, TheMenuButtonsOpenTheirGameAndThePanelsCloseAgain) {
  Load(NumberedCatalogue());
  // The first carousel page is the one on show until the carousel moves.
  struct Case {
    std::string button;
    int game;
  } cases[] = {{"DetailsButton", 0}, {"GameButton[4]", 4}, {"GameButton[2]", 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.button);
    std::string n = std::to_string(c.game);
    Tap(c.button);
    ASSERT_TRUE(Shown(menu->GameDetailsPanel));
    EXPECT_EQ(details->GameTitleText->text, "Title " + n);
    // The open panel covers the menu: a tap where the game buttons are changes nothing.
    Tap("GameButton[1]");
    // No case uses game 1, so a tap that got through to the covered button would show up as "Title
    // 1".
    EXPECT_EQ(details->GameTitleText->text, "Title " + n);

    Tap("HowToPlayButton");
    EXPECT_TRUE(Shown(menu->HowToPlayPanel));
    EXPECT_NE(details->GameRulesText->text.find("Rule " + n + ".2"), std::string::npos);
    // The panels close from the top down: how-to-play first, which must leave the details open,
    // then the details, which uncovers the menu for the next case's tap.
    Tap("HowToPlayCloseButton");
    EXPECT_FALSE(Shown(menu->HowToPlayPanel));
    EXPECT_TRUE(Shown(menu->GameDetailsPanel));
    Tap("DetailsBackButton");
    EXPECT_FALSE(Shown(menu->GameDetailsPanel));
  }
}

TEST_F(CatalogueScreenTest, HowToPlayTextIsTheHeadingTheOverviewAndOneLinePerRule) {
  Load(R"({"games":[
      {"overview":"Race to the end.","rules":["Roll.","Move."]},
      {"overview":"No rules here."},
      {"rules":["Only a rule."]},
      {"overview":"Gaps.","rules":["A",null,"B"]}
    ]})");
  const std::string heading = "<color=white><b>Overview</b></color>\n";
  // Every text is the heading, the overview, "\n \n", then each rule with its own line end. A
  // missing overview or a null rule counts as empty text but keeps its line end, which is why game
  // 3 has a blank line between A and B.
  struct Case {
    int game;
    std::string text;
  } cases[] = {
      {0, heading + "Race to the end.\n \nRoll.\nMove.\n"},
      {1, heading + "No rules here.\n \n"},
      {2, heading + "\n \nOnly a rule.\n"},
      {3, heading + "Gaps.\n \nA\n\nB\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.game);
    details->SelectGame(c.game);
    // Left at the bottom on purpose, so that the position (1, 1) found later is the work of
    // OnClickHowToPlay.
    details->HowToPlayScroll->SetNormalizedPosition({0, 0});
    details->OnClickHowToPlay();
    EXPECT_EQ(details->GameRulesText->text, c.text);
    EXPECT_EQ(Sprite(details->HowToPlayThumbnails),
              std::string(c.game == 0 ? "bingo" : c.game == 1 ? "snakes" : c.game == 2 ? "dice" : "tictactoe") +
                  "_howto");
    EXPECT_EQ(details->HowToPlayScroll->NormalizedPosition(), (Engine::Vec2{1, 1}));
    EXPECT_TRUE(Shown(menu->HowToPlayPanel));
    // Hidden by hand, so the next case sees the panel opened by its own click and not left over
    // from this one.
    menu->HowToPlayPanel->SetActive(false);
  }
}

TEST_F(CatalogueScreenTest, ABrokenOrMissingCatalogueIsLoggedAndLeavesThePanelsEmpty) {
  // The first three cases pass the catalogue as text: one cut off in mid-record, one with an array
  // at its top level, and one that parses but has an object where the list of games belongs, which
  // counts as 0 games. The last passes none and points the asset folder to a place that does not
  // exist.
  struct Case {
    std::string name;
    std::optional<std::string> text;
    std::string assets;
    std::string logged;
  } cases[] = {
      {"not JSON", "{\"games\":[{\"gameTitle\":", ZENTORO_TEST_ASSETS, "games catalogue cannot be read"},
      {"not a record", "[1,2,3]", ZENTORO_TEST_ASSETS, "games catalogue cannot be read"},
      {"no games", "{\"games\":{}}", ZENTORO_TEST_ASSETS, "holds 0 games instead of 5"},
      {"file missing", std::nullopt, "/nonexistent/zentoro-assets", "cannot be opened"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Runtime::Reset();
    Engine::Application::SetAssetFolder(c.assets);
    Load(c.text);
    EXPECT_TRUE(Logged(Engine::Log::TakeLines(), c.logged));
    for (int g = 0; g < 5; ++g) {
      details->SelectGame(g);
      details->OnClickHowToPlay();
      Frames(1);
      EXPECT_TRUE(Shown(menu->GameDetailsPanel));
      EXPECT_TRUE(Shown(menu->HowToPlayPanel));
      EXPECT_EQ(details->GameTitleText->text, "");
      EXPECT_EQ(details->GameContentText->text, "");
      EXPECT_EQ(details->GameRulesText->text, "");
      // The pictures come from the screen, not the catalogue.
      EXPECT_FALSE(Sprite(details->GameIcon).empty());
    }
  }
}

TEST_F(CatalogueScreenTest, AGameWithoutAnEntryShowsEmptyTexts) {
  Load(R"({"games":[{"gameTitle":"Bingo","overview":"Call numbers."}]})");
  EXPECT_TRUE(Logged(Engine::Log::TakeLines(), "holds 1 games instead of 5"));
  // Game 0 fills the title first, so the empty title after game 4 proves that old text is cleared
  // and not merely never set.
  details->SelectGame(0);
  EXPECT_EQ(details->GameTitleText->text, "Bingo");
  details->SelectGame(4);
  EXPECT_TRUE(Logged(Engine::Log::TakeLines(), "no catalogue entry for game 4"));
  EXPECT_EQ(details->GameTitleText->text, "");
  EXPECT_EQ(Sprite(details->GameIcon), "drop4_icon");
  details->OnClickHowToPlay();
  EXPECT_EQ(details->GameRulesText->text, "");
  EXPECT_EQ(Sprite(details->HowToPlayThumbnails), "drop4_howto");
}

TEST_F(CatalogueScreenTest, PlayTempOpensDropFourAtTheEndOfTheFrame) {
  Load();
  Runtime::Get().RegisterScreen("Drop4", [] {});
  details->PlayTemp();
  // PlayTemp only asks for the change of screen; the running screen stays active until a frame has
  // been run.
  EXPECT_EQ(Runtime::Get().ActiveScreen(), "Catalogue");
  Frames(1);
  EXPECT_EQ(Runtime::Get().ActiveScreen(), "Drop4");
}

}  // namespace
}  // namespace CatalogueTests
