// The rematch of the game-over panel against a scripted peer: the offer
// and its 30 s on the manual clock, the answers, and the next match that
// starts on a new screen with nothing of the first one left over.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>

#include "app/core/ComputerMatch.h"
#include "app/match/Match.h"
#include "app/match/MultiplayerController.h"
#include "app/match/Rematch.h"
#include "app/network/MatchEvents.h"
#include "app/network/Network.h"
#include "app/profile/User.h"
#include "engine/Runtime.h"
#include "tests/integration/match/MatchFixture.h"

namespace {

using Engine::Runtime;
using State = Rematch::State;

constexpr int OFFER = MatchEvents::REMATCH_OFFER;
constexpr int ACCEPT = MatchEvents::REMATCH_ACCEPT;
constexpr int DECLINE = MatchEvents::REMATCH_DECLINE;

class RematchTest : public MatchFixture {
 protected:
  // The practice match is kept in static state. It is reset here so that a test which started one
  // doesn't leave its mode to the next.
  void TearDown() override {
    ComputerMatch::Reset();
    MatchFixture::TearDown();
  }

  // Asks for the instance on every call, because a rematch loads a new screen with a new
  // controller. A reference kept from the first match would point at the old one; Panel, Label and
  // ButtonOn go through here for the same reason.
  MultiplayerController& Frame() { return *MultiplayerController::Instance; }
  Rematch& Panel() { return *Frame().GameoverRematch; }
  std::string Label() { return Panel().RematchLabel->text; }
  bool ButtonOn() { return Panel().RematchButton->interactable; }

  // Ann's match ends with the panel in sight.
  void EndFirstMatch(bool annWins = true) {
    // A match entered by EnterMatch leaves Ann with 1000 coins. A win brings her to 1100 and a
    // loss leaves her at 1000, the figures the tests below count from.
    Frame().CurrentMatch().End(annWins);
    // A failed ASSERT leaves only this helper, and the calling test goes on.
    ASSERT_TRUE(IsActive("GameoverPanel"));
  }
  // Tap answers with a name, and only the asked button's own name shows that the press arrived
  // there.
  void Press(const std::string& button) { ASSERT_EQ(Tap(*Runtime::Get().Find(button)), button); }
  // The next match's screen has replaced the old one: its match runs.
  bool Rebuilt() {
    // The instance can be null between two screens, so it is tested first. The old match is over
    // by now, hence a match that is not over has to be the new one.
    return Settle([&] { return MultiplayerController::Instance && !MultiplayerController::IsGameOver(); });
  }
};

TEST_F(RematchTest, AnOfferRunsOutAfterThirtySecondsAndALateAcceptanceStartsNothing) {
  EnterMatch(true, "TicTacToe");
  EndFirstMatch();
  EXPECT_EQ(Label(), "Rematch");
  Press("RematchButton");
  ASSERT_TRUE(Settle([&] { return PeerEvents(OFFER).size() == 1; }));
  // Ann moved first, so the offer has Bob move first next time.
  EXPECT_EQ(std::get<bool>(PeerEvents(OFFER)[0].Payload), false);
  EXPECT_EQ(Label(), "Waiting for Bob");
  EXPECT_FALSE(ButtonOn());

  // The two steps stand on either side of the limit: 29.9 seconds, where the offer still holds,
  // and 30.1, where it has run out.
  Advance(Rematch::OFFER_SECONDS - 0.1);
  EXPECT_EQ(Panel().Current(), State::Offered);
  Advance(0.2);
  EXPECT_EQ(Label(), "No answer");
  EXPECT_FALSE(ButtonOn());
  // The expiry is sent to the other side as well, with TooLate as its reason, so that Bob's panel
  // does not go on offering an answer.
  ASSERT_TRUE(Settle([&] { return PeerEvents(DECLINE).size() == 1; }));
  EXPECT_EQ(std::get<std::int32_t>(PeerEvents(DECLINE)[0].Payload), static_cast<int>(Rematch::Refusal::TooLate));

  PeerRaises(ACCEPT, true);
  EXPECT_TRUE(MultiplayerController::IsGameOver());
  EXPECT_EQ(Label(), "No answer");
  // An offering device confirms an acceptance with one of its own, and that starts the match on
  // the other side. Sending none here keeps Bob from starting alone, and the 1100 coins show that
  // no stake was taken.
  EXPECT_TRUE(PeerEvents(ACCEPT).empty());
  EXPECT_EQ(User::Coins(), 1100);
}

TEST_F(RematchTest, AnOfferNotAnsweredRunsOutOnTheInvitedDeviceToo) {
  EnterMatch(false, "TicTacToe");
  EndFirstMatch(false);
  // The payload says whether the offering side moves first next time. Bob opened the first match,
  // so his offer carries false and gives the opening to Ann.
  PeerRaises(OFFER, false);
  EXPECT_EQ(TextOf("RematchText"), "Bob wants a rematch");
  EXPECT_EQ(Label(), "Accept");
  EXPECT_TRUE(ButtonOn());
  EXPECT_TRUE(IsActive("DeclineRematchButton"));
  // The invited device times the offer by itself. No DECLINE arrives from Bob in this test, and
  // the offer still ends.
  Advance(Rematch::OFFER_SECONDS - 0.1);
  EXPECT_EQ(Label(), "Accept");
  Advance(0.2);
  EXPECT_EQ(Label(), "Offer expired");
  EXPECT_FALSE(ButtonOn());
  EXPECT_EQ(TextOf("RematchText"), "");
  EXPECT_FALSE(IsActive("DeclineRematchButton"));
}

TEST_F(RematchTest, AnAcceptedOfferStartsTheSameGameAgainWithTheOtherSideFirst) {
  EnterMatch(true, "TicTacToe");
  EndFirstMatch();
  EXPECT_EQ(User::Coins(), 1100);
  Press("RematchButton");
  // Bob's first chat of the next match travels right behind his acceptance
  // and may arrive before that match's screen is there.
  peer->Client.SendEvent(ACCEPT, true);
  peer->Client.SendEvent(MatchEvents::CHAT, std::int32_t{3});
  // Both reach the app before its next frame, so they come in one batch.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  ASSERT_TRUE(Rebuilt());
  // Ann's device answers the acceptance with its own ACCEPT, which is what the accepting side
  // waits for before it starts.
  ASSERT_TRUE(Settle([&] { return PeerEvents(ACCEPT).size() == 1; }));

  EXPECT_EQ(Runtime::Get().ActiveScreen(), "TicTacToe");
  // 1000 after the first stake, plus 100 for the win, less 100 for the new stake.
  EXPECT_EQ(User::Coins(), 1000) << "the stake of the next match";
  Match& next = Frame().CurrentMatch();
  EXPECT_EQ(Match::Current(), &next);
  EXPECT_FALSE(next.MovesFirst());
  EXPECT_FALSE(next.IsMyTurn());
  EXPECT_FALSE(next.IsOver());
  EXPECT_FALSE(IsActive("GameoverPanel"));
  EXPECT_EQ(Label(), "Rematch");
  // The bubble is the proof that a chat received before the new screen existed was kept for it and
  // not lost with the old one.
  ASSERT_TRUE(Settle([&] { return IsActive("OpponentChatBubble"); }));

  // The second match times out and pays like the first.
  Advance(MultiplayerController::TURN_SECONDS + 0.2);
  EXPECT_TRUE(IsActive("GameoverPanel"));
  EXPECT_EQ(TextOf("GameoverReason"), "Time's up\n+100 coins");
  EXPECT_EQ(User::Coins(), 1100);
}

TEST_F(RematchTest, AnOpponentWhoLeavesAsTheRematchStartsLosesIt) {
  EnterMatch(true, "TicTacToe");
  EndFirstMatch();
  Press("RematchButton");
  peer->Client.SendEvent(ACCEPT, true);
  peer->Client.LeaveRoom(false);
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  ASSERT_TRUE(Settle([&] { return Panel().Current() == State::Off; }));
  // The game-over panel waits for BOARD_SECONDS after a match ends, so that the board stays in
  // view. Without this step the panel would not be up yet.
  Advance(MultiplayerController::BOARD_SECONDS);
  // The leaving was heard on the old screen and is the new match's ending.
  EXPECT_TRUE(IsActive("GameoverPanel"));
  EXPECT_EQ(TextOf("GameoverReason"), "Opponent left\n+100 coins");
  EXPECT_EQ(Label(), "Bob left");
  // From 1100 the new match takes 100 and the win by leaving pays 100 back. A stake charged but
  // never paid out would show as 1000.
  EXPECT_EQ(User::Coins(), 1100);
}

TEST_F(RematchTest, AcceptingWaitsForTheOfferingDeviceToStart) {
  EnterMatch(false, "TicTacToe");
  EndFirstMatch(false);
  PeerRaises(OFFER, false);
  Press("RematchButton");
  ASSERT_TRUE(Settle([&] { return PeerEvents(ACCEPT).size() == 1; }));
  EXPECT_EQ(Label(), "Starting…");
  EXPECT_FALSE(ButtonOn());
  EXPECT_EQ(User::Coins(), 1000) << "nothing is charged before the start";

  // This second ACCEPT, from the device that made the offer, is the signal to start. Ann's own
  // acceptance has only put her panel on hold.
  peer->Client.SendEvent(ACCEPT, true);
  ASSERT_TRUE(Rebuilt());
  EXPECT_TRUE(Frame().CurrentMatch().MovesFirst()) << "Bob moved first in the first match";
  EXPECT_TRUE(MultiplayerController::IsMyTurn());
  // Ann lost the first match and got nothing, so the second stake takes her from 1000 to 900.
  EXPECT_EQ(User::Coins(), 900);
}

TEST_F(RematchTest, OffersThatCrossStartOnBothDevices) {
  EnterMatch(true, "TicTacToe");
  EndFirstMatch();
  Press("RematchButton");
  // Bob offers instead of answering. As both have now asked, his offer counts as consent: Ann's
  // device starts and sends the ACCEPT that an offering side owes.
  peer->Client.SendEvent(OFFER, true);
  ASSERT_TRUE(Rebuilt());
  ASSERT_TRUE(Settle([&] { return PeerEvents(ACCEPT).size() == 1; }));
  EXPECT_FALSE(Frame().CurrentMatch().MovesFirst());
  // Bob's own confirmation arrives on the new screen and changes nothing.
  PeerRaises(ACCEPT, true);
  // By now the message concerns a match that has already begun. Acting on it would restart the
  // game and charge the stake twice.
  EXPECT_EQ(Panel().Current(), State::Open);
  EXPECT_FALSE(MultiplayerController::IsGameOver());
}

TEST_F(RematchTest, APlayerShortOfTheStakeSeesTheDialogAndDeclinesForBoth) {
  EnterMatch(false, "TicTacToe");
  // Set after EnterMatch, so that the first match is entered normally and only the next stake of
  // 100 is out of reach with 60 coins.
  User::SaveUserData("Ann", 2, 60);
  EndFirstMatch(false);
  PeerRaises(OFFER, false);
  Press("RematchButton");
  EXPECT_TRUE(IsActive("InsufficientPanel"));
  EXPECT_EQ(Label(), "Out of coins");
  EXPECT_FALSE(ButtonOn());
  // Accepting without the coins sends a refusal at once, so Bob doesn't have to wait for his offer
  // to run out.
  ASSERT_TRUE(Settle([&] { return PeerEvents(DECLINE).size() == 1; }));
  EXPECT_EQ(std::get<std::int32_t>(PeerEvents(DECLINE)[0].Payload), static_cast<int>(Rematch::Refusal::OutOfCoins));
  EXPECT_TRUE(PeerEvents(ACCEPT).empty());
  EXPECT_EQ(User::Coins(), 60);
  Press("InsufficientOkButton");
  EXPECT_FALSE(IsActive("InsufficientPanel"));
}

TEST_F(RematchTest, APlayerShortOfTheStakeOffersNothingAndRefusesALaterOffer) {
  EnterMatch(true, "TicTacToe");
  User::SaveUserData("Ann", 2, 0);
  // Ann has to lose here. A win would pay 100 coins, exactly the stake, and she could afford the
  // rematch after all.
  EndFirstMatch(false);
  Press("RematchButton");
  EXPECT_TRUE(IsActive("InsufficientPanel"));
  EXPECT_EQ(Label(), "Out of coins");
  PeerRaises(OFFER, true);
  // No button is pressed after Bob's offer. The panel already knows that the coins are missing and
  // refuses for her.
  ASSERT_TRUE(Settle([&] { return PeerEvents(DECLINE).size() == 1; }));
  EXPECT_TRUE(PeerEvents(OFFER).empty());
  EXPECT_EQ(std::get<std::int32_t>(PeerEvents(DECLINE)[0].Payload), static_cast<int>(Rematch::Refusal::OutOfCoins));
  EXPECT_EQ(Label(), "Out of coins");
}

TEST_F(RematchTest, TheButtonTurnsOffAndSaysWhyTheOfferIsOff) {
  // Each answer runs after Ann's offer and must turn the button off with its own label. A refusal
  // number the panel does not know, such as 77, reads as a plain decline, so an unexpected value
  // still ends the offer.
  struct Case {
    const char* name;
    std::function<void()> answer;
    std::string label;
  } cases[] = {
      {"declined", [this] { PeerRaises(DECLINE, std::int32_t{0}); }, "Bob declined"},
      {"out of coins", [this] { PeerRaises(DECLINE, std::int32_t{1}); }, "Bob is out of coins"},
      {"a refusal of no known kind", [this] { PeerRaises(DECLINE, std::int32_t{77}); }, "Bob declined"},
      {"left the room",
       [this] {
         peer->Client.LeaveRoom(false);
         // The leaving reaches the app by way of the server, so the case waits until the panel has
         // heard of it before the label is read.
         ASSERT_TRUE(Settle([&] { return Panel().Current() == State::Off; }));
       },
       "Bob left"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EnterMatch(true, "TicTacToe");
    EndFirstMatch();
    Press("RematchButton");
    c.answer();
    EXPECT_EQ(Label(), c.label);
    EXPECT_FALSE(ButtonOn());
    EXPECT_EQ(User::Coins(), 1100);
    // Gives each case a new fixture within one test. The SetUp after the last case is needed as
    // well, because the framework calls TearDown once more when the body ends.
    TearDown();
    SetUp();
  }
}

TEST_F(RematchTest, DecliningTellsTheOfferingDevice) {
  EnterMatch(false, "TicTacToe");
  EndFirstMatch(false);
  PeerRaises(OFFER, false);
  Press("DeclineRematchButton");
  EXPECT_EQ(Label(), "Declined");
  EXPECT_FALSE(ButtonOn());
  ASSERT_TRUE(Settle([&] { return PeerEvents(DECLINE).size() == 1; }));
  EXPECT_EQ(std::get<std::int32_t>(PeerEvents(DECLINE)[0].Payload), static_cast<int>(Rematch::Refusal::Declined));
}

TEST_F(RematchTest, PlayAgainStartsTheSamePracticeMatchAtOnce) {
  ASSERT_TRUE(ComputerMatch::Start(Games::TicTacToe, Difficulty::Hard));
  // A frame of zero seconds lets the requested screen load without moving the clock, so no turn
  // time is used up.
  Runtime::Get().Frame(0);
  ASSERT_TRUE(Frame().IsPractice());
  // Who opens a practice match is read, not assumed; the test needs only that the second match
  // turns it round.
  bool firstMover = Frame().CurrentMatch().MovesFirst();
  EndFirstMatch();
  EXPECT_EQ(Label(), "Play again");
  EXPECT_FALSE(IsActive("DeclineRematchButton"));
  Press("RematchButton");
  // No settling is needed after the press: there is no opponent to ask, so the new match is there
  // as soon as the button returns.
  EXPECT_TRUE(Frame().IsPractice());
  EXPECT_EQ(TextOf("OpponentTag"), "Computer, Hard");
  EXPECT_EQ(Frame().CurrentMatch().MovesFirst(), !firstMover);
  EXPECT_FALSE(MultiplayerController::IsGameOver());
  // Ann won the first practice match and started a second, and the balance has not moved: practice
  // neither pays nor charges.
  EXPECT_EQ(User::Coins(), 1000);
}

}  // namespace
