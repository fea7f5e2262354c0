// Rematches between two app processes through the real server, from the
// game-over panel of a drop-four match won with a column of four: one
// accepted and played to its own game over, one declined, and one offered
// to a player who cannot pay the stake.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "app/core/Games.h"
#include "tests/support/DropFourTaps.h"
#include "tests/support/MatchProcesses.h"

namespace {

using DropFourTaps::WaitingPieceIs;
using nlohmann::json;

using DropFourTaps::RED;
using DropFourTaps::YELLOW;

// Plays drop-four matches to their end and then follows a rematch offer through its possible
// answers: accepted, left, declined, or refused for lack of coins. The fixture owns a fresh pair
// of players for each test, so coins do not carry over between tests. A test first brings both
// players to the game-over panel with PlayColumnOfFour, then calls AnnOffers, which needs that
// panel, and then lets Bob answer. Both helpers use fatal assertions, which return only from the
// helper, so callers check HasFatalFailure before going on. What the acting player's own screen
// shows is checked at once, while the other's is polled, since the news travels through the
// server.
class RematchMatch : public ::testing::Test {
 protected:
  explicit RematchMatch(std::optional<int> bobCoins = std::nullopt) : match(Games::Drop4, "Ann", "Bob", bobCoins) {}

  void SetUp() override { ASSERT_TRUE(match.Ready()) << match.Problem(); }

  AppProcess& ann() { return match.First(); }
  AppProcess& bob() { return match.Second(); }

  static std::string Text(AppProcess& player, const std::string& object) {
    json found = MatchProcesses::Find(player, object);
    // An object that is missing reads as empty text, so a label can be polled before its panel
    // exists.
    return found.is_object() ? found.value("text", "") : "";
  }

  static bool Interactable(AppProcess& player, const std::string& object) {
    json found = MatchProcesses::Find(player, object);
    // A missing or hidden button counts as not interactable too, so a false result alone does not
    // prove that the button is shown greyed out.
    return found.is_object() && found.value("active", false) && found.value("interactable", false);
  }

  void Click(AppProcess& player, const std::string& object) {
    // The reply names what took the click, so one that lands on something else fails here, though
    // the test goes on.
    EXPECT_EQ(player.Send("click " + object)["hit"], object);
  }

  void Drop(AppProcess& mover, AppProcess& other, int column, int row) {
    DropFourTaps::Drop(match, mover, other, column, row);
  }

  // The first mover, in red, drops four into column 0 while the other
  // answers in column 1; both panels show the first mover as the winner.
  void PlayColumnOfFour(AppProcess& first, AppProcess& second, const std::string& winner) {
    // Both screens must show the red piece waiting before the first tap; after a rematch this also
    // waits for the new turn to reach both.
    ASSERT_TRUE(match.AdvanceUntil(10, [&] { return WaitingPieceIs(first, RED) && WaitingPieceIs(second, RED); }));
    // Row 5 is the bottom. Three rounds fill rows 5, 4 and 3 of columns 0 and 1, and the drop
    // after the loop puts the fourth piece in row 2, while the second player still has only three.
    for (int row = 5; row >= 3; --row) {
      Drop(first, second, 0, row);
      // Without this check a failed drop would be followed by more taps on a board that is out of
      // step.
      if (HasFatalFailure()) return;
      ASSERT_TRUE(match.AdvanceUntil(10, [&] { return WaitingPieceIs(second, YELLOW) && WaitingPieceIs(first, YELLOW); }));
      Drop(second, first, 1, row);
      if (HasFatalFailure()) return;
      ASSERT_TRUE(match.AdvanceUntil(10, [&] { return WaitingPieceIs(first, RED) && WaitingPieceIs(second, RED); }));
    }
    Drop(first, second, 0, 2);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(match.AdvanceUntil(5, [&] {
      return MatchProcesses::IsActive(first, "GameoverPanel") && MatchProcesses::IsActive(second, "GameoverPanel");
    }));
    for (AppProcess* player : {&first, &second}) EXPECT_EQ(Text(*player, "WinnerName"), winner);
    EXPECT_EQ(Text(first, "GameoverReason"), "Line complete\n+100 coins");
    // The 100 shown as lost is the stake paid when the match began; the loser's coins do not fall
    // again at the end.
    EXPECT_EQ(Text(second, "GameoverReason"), "Line complete\n-100 coins");
  }

  // Ann offers; Bob's panel shows the offer.
  void AnnOffers() {
    // The label must be back to its first state, which after a second match also shows that the
    // earlier offer has been cleared.
    ASSERT_EQ(Text(ann(), "RematchButton/Label"), "Rematch");
    Click(ann(), "RematchButton");
    EXPECT_EQ(Text(ann(), "RematchButton/Label"), "Waiting for Bob");
    EXPECT_FALSE(Interactable(ann(), "RematchButton"));
    ASSERT_TRUE(match.AdvanceUntil(5, [&] { return Text(bob(), "RematchText") == "Ann wants a rematch"; }));
    EXPECT_EQ(Text(bob(), "RematchButton/Label"), "Accept");
    EXPECT_TRUE(Interactable(bob(), "RematchButton"));
    EXPECT_TRUE(MatchProcesses::IsActive(bob(), "DeclineRematchButton"));
  }

  // A picture of the player's screen in the build's screenshots folder.
  static void Screenshot(AppProcess& player, const std::string& file) {
    std::filesystem::path shots = std::filesystem::path(ZENTORO_BINARY_DIR) / "screenshots";
    std::filesystem::create_directories(shots);
    // A picture that fails is reported without ending the test.
    EXPECT_TRUE(player.Send("screenshot " + (shots / file).string()).value("ok", false)) << file;
  }

  MatchProcesses match;
};

TEST_F(RematchMatch, AnAcceptedRematchIsPlayedToItsOwnGameOverWithTheOtherPlayerFirst) {
  EXPECT_EQ(MatchProcesses::Coins(ann()), 900);
  EXPECT_EQ(MatchProcesses::Coins(bob()), 900);
  PlayColumnOfFour(ann(), bob(), "Ann");
  if (HasFatalFailure()) return;
  EXPECT_EQ(MatchProcesses::Coins(ann()), 1000);
  EXPECT_EQ(MatchProcesses::Coins(bob()), 900);

  AnnOffers();
  if (HasFatalFailure()) return;
  Screenshot(bob(), "rematch-offer.png");
  Screenshot(ann(), "rematch-waiting.png");

  Click(bob(), "RematchButton");
  ASSERT_TRUE(match.AdvanceUntil(10, [&] {
    return !MatchProcesses::IsActive(ann(), "GameoverPanel") && !MatchProcesses::IsActive(bob(), "GameoverPanel");
  }));
  EXPECT_EQ(ann().Send("screen")["screen"], "Drop4");
  EXPECT_EQ(bob().Send("screen")["screen"], "Drop4");
  // This was Ann's first piece, column 0 in the bottom row. The object itself must be gone, not
  // just hidden.
  EXPECT_FALSE(MatchProcesses::Find(ann(), "Field/Piece[0,5]").is_object()) << "the board starts empty";
  // Ann goes from 1000 to 900 and Bob from 900 to 800, so a stake of 100 is taken from each on
  // acceptance, not when the offer is made.
  EXPECT_EQ(MatchProcesses::Coins(ann()), 900) << "each pays the stake again";
  EXPECT_EQ(MatchProcesses::Coins(bob()), 800);

  // Bob moves first this time, in red; the same line wins it for him.
  PlayColumnOfFour(bob(), ann(), "Bob");
  if (HasFatalFailure()) return;
  // Bob's win adds 100 to his 800, while Ann, who has already paid, stays at 900.
  EXPECT_EQ(MatchProcesses::Coins(ann()), 900);
  EXPECT_EQ(MatchProcesses::Coins(bob()), 900);

  // A third match is offered, and Bob leaves instead of answering.
  AnnOffers();
  if (HasFatalFailure()) return;
  Click(bob(), "HomeButton");
  ASSERT_TRUE(match.AdvanceUntil(10, [&] { return Text(ann(), "RematchButton/Label") == "Bob left"; }));
  EXPECT_FALSE(Interactable(ann(), "RematchButton"));
  Screenshot(ann(), "rematch-opponent-left.png");
  // An offer that nobody accepts costs nothing, so both keep what they had after the second match.
  EXPECT_EQ(MatchProcesses::Coins(ann()), 900);
  EXPECT_EQ(MatchProcesses::Coins(bob()), 900);
}

TEST_F(RematchMatch, ADeclinedRematchTurnsOffBothButtons) {
  PlayColumnOfFour(ann(), bob(), "Ann");
  if (HasFatalFailure()) return;
  AnnOffers();
  if (HasFatalFailure()) return;
  Click(bob(), "DeclineRematchButton");
  EXPECT_EQ(Text(bob(), "RematchButton/Label"), "Declined");
  ASSERT_TRUE(match.AdvanceUntil(5, [&] { return Text(ann(), "RematchButton/Label") == "Bob declined"; }));
  EXPECT_FALSE(Interactable(ann(), "RematchButton"));
  EXPECT_FALSE(Interactable(bob(), "RematchButton"));
  // The offer line is cleared on Bob's side; a missing text object would read the same.
  EXPECT_EQ(Text(bob(), "RematchText"), "");
  // Running on for a second shows that the declined state holds and that no match starts late.
  match.Advance(1);
  EXPECT_EQ(ann().Send("screen")["screen"], "Drop4");
  EXPECT_TRUE(MatchProcesses::IsActive(ann(), "GameoverPanel"));
  EXPECT_EQ(MatchProcesses::Coins(ann()), 1000);
  EXPECT_EQ(MatchProcesses::Coins(bob()), 900);
}

// The stake is 100, so the 50 left after the first match cannot pay for a second.
class RematchShortOfCoins : public RematchMatch {
 protected:
  // Bob starts with 150: the first stake leaves him 50.
  RematchShortOfCoins() : RematchMatch(150) {}
};

TEST_F(RematchShortOfCoins, APlayerBelowTheStakeSeesTheDialogAndTheOfferIsDeclinedForBoth) {
  EXPECT_EQ(MatchProcesses::Coins(bob()), 50);
  PlayColumnOfFour(ann(), bob(), "Ann");
  if (HasFatalFailure()) return;
  AnnOffers();
  if (HasFatalFailure()) return;
  // Bob's click on Accept is answered on his own device with the dialog, before any time is
  // advanced.
  Click(bob(), "RematchButton");
  EXPECT_TRUE(MatchProcesses::IsActive(bob(), "InsufficientPanel"));
  EXPECT_EQ(Text(bob(), "RematchButton/Label"), "Out of coins");
  // Ann gets the reason as well, worded differently from a plain refusal.
  ASSERT_TRUE(match.AdvanceUntil(5, [&] { return Text(ann(), "RematchButton/Label") == "Bob is out of coins"; }));
  EXPECT_FALSE(Interactable(ann(), "RematchButton"));
  EXPECT_FALSE(Interactable(bob(), "RematchButton"));
  Screenshot(bob(), "rematch-out-of-coins.png");
  Screenshot(ann(), "rematch-declined-for-coins.png");
  Click(bob(), "InsufficientOkButton");
  EXPECT_FALSE(MatchProcesses::IsActive(bob(), "InsufficientPanel"));
  match.Advance(1);
  EXPECT_TRUE(MatchProcesses::IsActive(ann(), "GameoverPanel"));
  EXPECT_EQ(MatchProcesses::Coins(ann()), 1000);
  // Still 50: neither the lost match nor the refused rematch has taken anything more.
  EXPECT_EQ(MatchProcesses::Coins(bob()), 50);
}

}  // namespace
