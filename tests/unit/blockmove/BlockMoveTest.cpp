// Block move on its own screen, driven by presses of its tokens and places.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/Log.h"
#include "engine/Runtime.h"
#include "engine/ScreenObject.h"
#include "engine/ui/Button.h"
#include "games/blockmove/BlockMoveScreen.h"
#include "games/blockmove/GameManager.h"
#include "games/blockmove/ItemToken.h"
#include "games/blockmove/PlayerController.h"
#include "games/blockmove/TokenController.h"

namespace {

using BlockMove::GameManager;
using BlockMove::TokenController;
using Move = std::pair<int, int>;  // from place, to place

// The tests compare whole log lines, so the number of exclamation marks matters.
const std::string RED_WINS = "Winner : Red" + std::string(23, '!');
const std::string YELLOW_WINS = "Winner : Yellow" + std::string(23, '!');

class BlockMoveTest : public ::testing::Test {
 protected:
  // Some tests call TearDown and SetUp themselves between the cases of a table, so this must give
  // a complete fresh board each time. The log is emptied last, so that a test sees only the lines
  // its own presses caused.
  void SetUp() override {
    Engine::Runtime::Reset();
    RegisterBlockMoveScreen();
    Engine::Runtime::Get().LoadScreenNow("BlockMove");
    Engine::Log::TakeLines();
  }
  void TearDown() override { Engine::Runtime::Reset(); }

  // Looked up on every call, so that after the screen is loaded again no test goes on using the
  // manager of an earlier board.
  static GameManager& Manager() { return *GameManager::Instance; }

  // Searches both sides and gives null for a place without a token. At the start red stands on 1,
  // 2 and 7, yellow on 4, 5 and 6, and place 3 is empty.
  static TokenController* TokenOn(int place) {
    for (auto* list : {&Manager().RedTokens, &Manager().YellowTokens})
      for (TokenController* token : *list)
        if (token->TokenIndex == place) return token;
    return nullptr;
  }

  static BlockMove::ItemToken* Place(int place) {
    for (BlockMove::ItemToken* item : Manager().Items)
      if (item->ItemIndex == place) return item;
    return nullptr;
  }

  // Clicks the button directly, without pointer input, so the place of a token on the screen plays
  // no part.
  static void Press(Engine::Component* c) { c->object().Get<Engine::Button>()->Click(); }
  static bool Clickable(const TokenController* t) { return t->object().Get<Engine::Button>()->interactable; }

  // Makes the moves in turn, each as a press of the token and then of the place. The list must
  // alternate between the sides, starting with the one to move. A failed ASSERT leaves only this
  // helper, and the calling test goes on.
  static void Play(const std::vector<Move>& moves) {
    for (auto [from, to] : moves) {
      TokenController* token = TokenOn(from);
      ASSERT_NE(token, nullptr) << "no token on " << from;
      Press(token);
      Press(Place(to));
      ASSERT_EQ(token->TokenIndex, to) << from << " to " << to;
    }
  }

  // Each token's place and shown position, to tell that nothing moved.
  static std::vector<std::pair<int, Engine::Vec3>> Tokens() {
    std::vector<std::pair<int, Engine::Vec3>> out;
    for (auto* list : {&Manager().RedTokens, &Manager().YellowTokens})
      for (TokenController* token : *list) out.push_back({token->TokenIndex, token->transform().localPosition});
    return out;
  }

  static std::vector<std::string> Lines() { return Engine::Log::TakeLines(); }
};

TEST_F(BlockMoveTest, TheNeighbourTableHasTheTwelveLinesBothWays) {
  const std::set<std::pair<int, int>> lines = {{1, 2}, {1, 3}, {1, 4}, {1, 7}, {2, 3}, {2, 5},
                                               {2, 7}, {3, 4}, {3, 5}, {4, 5}, {4, 6}, {5, 6}};
  // The range goes beyond the board on both ends and includes pairs of equal numbers; none of
  // these may count as neighbours. The set holds each line with the smaller place first, so taking
  // the minimum and maximum tests both directions against one entry.
  for (int a = -1; a <= 9; ++a)
    for (int b = -1; b <= 9; ++b) {
      bool joined = lines.count({std::min(a, b), std::max(a, b)}) > 0;
      EXPECT_EQ(GameManager::IsNeighbour(a, b), joined) << a << "-" << b;
    }
}

TEST_F(BlockMoveTest, RedMovesFirstAndTheWaitingSideCannotSelect) {
  EXPECT_TRUE(Manager().RedPlayer->IsMyTurn);
  EXPECT_FALSE(Manager().YellowPlayer->IsMyTurn);
  EXPECT_EQ(Manager().TurnText->text, "Red to move");
  for (TokenController* t : Manager().RedTokens) EXPECT_TRUE(Clickable(t));
  for (TokenController* t : Manager().YellowTokens) EXPECT_FALSE(Clickable(t));
  // Every side can move at the start.
  EXPECT_TRUE(std::any_of(Manager().RedTokens.begin(), Manager().RedTokens.end(), [](auto* t) { return t->HasMove(); }));
  EXPECT_TRUE(
      std::any_of(Manager().YellowTokens.begin(), Manager().YellowTokens.end(), [](auto* t) { return t->HasMove(); }));

  // The token on 4 is yellow and stands next to the empty place 3, so it is the turn alone that
  // keeps it from being selected.
  Press(TokenOn(4));
  EXPECT_EQ(Manager().CurrentToken, nullptr);
  EXPECT_FALSE(Manager().EmptyCollection->IsActiveSelf());
  // A place pressed with no token selected does nothing.
  Press(Place(Manager().VacantPosition));
  // An occupied place is tried as well. Without a selected token neither press even logs an
  // illegal move.
  Press(Place(1));
  EXPECT_TRUE(Lines().empty());
  EXPECT_EQ(Manager().VacantPosition, 3);
  EXPECT_TRUE(Manager().RedPlayer->IsMyTurn);
}

TEST_F(BlockMoveTest, AnIllegalMoveIsLoggedAndKeepsEverythingAsItWas) {
  struct Case {
    const char* name;
    std::vector<Move> before;
    int token, place;
  } cases[] = {
      {"empty place not next to the token", {}, 7, 3},
      {"occupied place next to the token", {}, 1, 2},
      {"token on 6 while place 1 is empty", {{1, 3}}, 6, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Play(c.before);
    TokenController* token = TokenOn(c.token);
    bool redToMove = Manager().RedPlayer->IsMyTurn;
    int vacant = Manager().VacantPosition;
    auto tokens = Tokens();
    // Drops the lines logged so far, so the comparison below sees just those of the illegal move.
    Lines();
    Press(token);
    EXPECT_TRUE(Manager().EmptyCollection->IsActiveSelf());
    Press(Place(c.place));
    EXPECT_EQ(Lines(), std::vector<std::string>{"Illegal Move"});
    EXPECT_FALSE(Manager().EmptyCollection->IsActiveSelf());
    EXPECT_EQ(Manager().VacantPosition, vacant);
    EXPECT_EQ(Tokens(), tokens);
    // The refused token stays selected although the collection is hidden again.
    EXPECT_EQ(Manager().CurrentToken, token);
    EXPECT_EQ(Manager().RedPlayer->IsMyTurn, redToMove);
    TearDown();
    SetUp();
  }
}

TEST_F(BlockMoveTest, AMoveLeavesItsPlaceEmptyAndPassesTheTurn) {
  TokenController* token = TokenOn(2);
  // Both 1 and 2 are joined to the empty place 3, so either token could make the move.
  Press(TokenOn(1));  // another token first: the last one tapped is the one that moves
  Press(token);
  Press(Place(3));
  EXPECT_EQ(Manager().VacantPosition, 2);
  EXPECT_EQ(token->TokenIndex, 3);
  EXPECT_EQ(token->transform().localPosition, Place(3)->transform().localPosition);
  // The moved token remains the current one even though the turn has passed to the other side.
  EXPECT_EQ(Manager().CurrentToken, token);
  EXPECT_FALSE(Manager().EmptyCollection->IsActiveSelf());
  EXPECT_FALSE(Manager().RedPlayer->IsMyTurn);
  EXPECT_TRUE(Manager().YellowPlayer->IsMyTurn);
  EXPECT_EQ(Manager().TurnText->text, "Yellow to move");
  for (TokenController* t : Manager().RedTokens) EXPECT_FALSE(Clickable(t));
  for (TokenController* t : Manager().YellowTokens) EXPECT_TRUE(Clickable(t));
  EXPECT_TRUE(Lines().empty());

  // Yellow answers into the place red has just left, which shows that the empty place travels with
  // the moves.
  Play({{5, 2}});
  EXPECT_EQ(Manager().VacantPosition, 5);
  EXPECT_TRUE(Manager().RedPlayer->IsMyTurn);
}

TEST_F(BlockMoveTest, ASideLeftWithoutAMoveLosesAndNothingMovesAfterwards) {
  struct Case {
    const char* winner;
    std::vector<Move> moves;
    std::string log;
  } cases[] = {
      {"Red", {{1, 3}, {4, 1}, {3, 4}, {1, 3}, {7, 1}}, RED_WINS},
      {"Yellow", {{1, 3}, {4, 1}, {3, 4}, {1, 3}, {4, 1}, {6, 4}}, YELLOW_WINS},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.winner);
    // Plays all but the last move first, to show that the game is still open until then and that
    // the last move alone ends it.
    Play({c.moves.begin(), c.moves.end() - 1});
    EXPECT_TRUE(Lines().empty());
    EXPECT_FALSE(Manager().IsGameOver);
    EXPECT_FALSE(Manager().ResultPanel->IsActiveSelf());
    Play({c.moves.back()});
    EXPECT_EQ(Lines(), std::vector<std::string>{c.log});
    EXPECT_TRUE(Manager().IsGameOver);
    EXPECT_TRUE(Manager().ResultPanel->IsActiveSelf());
    EXPECT_EQ(Manager().ResultText->text, std::string(c.winner) + " wins!");

    int vacant = Manager().VacantPosition;
    auto tokens = Tokens();
    for (auto* list : {&Manager().RedTokens, &Manager().YellowTokens})
      for (TokenController* token : *list) {
        // Goes to the token's onClick itself instead of through Press, then tries every place for
        // each token of both sides.
        token->object().Get<Engine::Button>()->onClick.CallLater();
        for (int place = 1; place <= GameManager::PLACES; ++place) Press(Place(place));
      }
    EXPECT_EQ(Tokens(), tokens);
    EXPECT_EQ(Manager().VacantPosition, vacant);
    // Refusals may or may not be logged here, but no other line may appear, so the winner is not
    // announced a second time.
    for (const std::string& line : Lines()) EXPECT_EQ(line, "Illegal Move");
    TearDown();
    SetUp();
  }
}

TEST_F(BlockMoveTest, PlayAgainStartsAFreshBoard) {
  // The game that red wins in the test above, used here to reach the result panel.
  Play({{1, 3}, {4, 1}, {3, 4}, {1, 3}, {7, 1}});
  ASSERT_TRUE(Manager().IsGameOver);
  Press(Engine::Runtime::Get().Find("PlayAgainButton")->Get<Engine::Button>());
  // A frame of zero length lets the press of the button take effect without moving time.
  Engine::Runtime::Get().Frame(0);
  EXPECT_FALSE(Manager().IsGameOver);
  EXPECT_FALSE(Manager().ResultPanel->IsActiveSelf());
  EXPECT_EQ(Manager().VacantPosition, 3);
  EXPECT_TRUE(Manager().RedPlayer->IsMyTurn);
  // Red must be back on its starting places. An empty place would give null, which is not in the
  // list, and fail as well.
  for (int place : {1, 2, 7})
    EXPECT_NE(std::find(Manager().RedTokens.begin(), Manager().RedTokens.end(), TokenOn(place)),
              Manager().RedTokens.end());
}

}  // namespace
