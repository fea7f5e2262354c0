// The match frame on a game screen of the app against a scripted peer.
#include <limits>

#include <gtest/gtest.h>

#include "app/core/StringConstants.h"
#include "app/match/MultiplayerController.h"
#include "app/network/Network.h"
#include "app/profile/User.h"
#include "engine/Application.h"
#include "engine/Log.h"
#include "engine/Runtime.h"
#include "engine/ScreenObject.h"
#include "engine/ui/Button.h"
#include "tests/integration/match/MatchFixture.h"

namespace {

using Engine::Color;
using Engine::Runtime;
using NetTest::Kind;

constexpr Color RED{1, 0, 0, 1};
// Colours are compared with ==, so the parts must be exact: 235/255 and 4/255.
constexpr Color YELLOW{1, 0.92156863f, 0.015686275f, 1};
constexpr Color GREEN{0, 1, 0, 1};
constexpr Color WHITE{1, 1, 1, 1};

class MatchFrameTest : public MatchFixture {
 protected:
  MultiplayerController& Frame() { return *MultiplayerController::Instance; }

  // Takes the lines out of the log as it looks, found or not, so a second call sees only what was
  // logged in between. The whole line must match.
  bool LogHas(const std::string& line) {
    for (const auto& l : Engine::Log::TakeLines())
      if (l == line) return true;
    return false;
  }
};

TEST_F(MatchFrameTest, MasterMovesFirstAsRedAndTheOtherDeviceIsMirrored) {
  struct Case {
    bool master;
    Color mine, theirs, myTimer, theirTimer;
  } cases[] = {{true, RED, YELLOW, GREEN, WHITE}, {false, YELLOW, RED, WHITE, GREEN}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.master ? "master" : "second player");
    EnterMatch(c.master, "TicTacToe");
    ASSERT_NE(MultiplayerController::Instance, nullptr);
    EXPECT_EQ(MultiplayerController::IsMyTurn(), c.master);
    EXPECT_FALSE(MultiplayerController::IsGameOver());
    EXPECT_EQ(Frame().MyAvatarBG->color, c.mine);
    EXPECT_EQ(Frame().OpponentAvatarBG->color, c.theirs);
    EXPECT_EQ(Frame().MyTimer->color, c.myTimer);
    EXPECT_EQ(Frame().OpponentTimer->color, c.theirTimer);
    EXPECT_EQ(Frame().MyPlayerName->text, "Ann");
    EXPECT_EQ(Frame().OpponentPlayerName->text, "Bob");
    EXPECT_EQ(Frame().MyAvatar->sprite.name, "avatar_2");
    EXPECT_EQ(Frame().OpponentAvatar->sprite.name, "avatar_5");
    EXPECT_TRUE(Frame().OpponentAvatar->object().IsActive());
    TearDown();
    SetUp();
  }
}

TEST_F(MatchFrameTest, TheMasterClosesAndHidesTheRoom) {
  EnterMatch(true, "TicTacToe");
  ASSERT_TRUE(Settle([&] {
    const Net::RoomInfo* room = peer->Client.CurrentRoom();
    return room && !room->IsOpen && !room->IsVisible;
  }));
}

// The timer ticks first at 0.1 s and then once a second, so tick n falls at n - 0.9 s. The 31st
// comes at 30.1 s, the 46th at 45.1 s and the 60th, which ends the turn, at 59.1 s. At 59.0 s only
// 59 ticks have run.
TEST_F(MatchFrameTest, TimeRunsOutAt59Point1SecondsForTheSideToMove) {
  struct Case {
    bool master;
    bool winner;
  } cases[] = {{true, false}, {false, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.master ? "own turn" : "opponent's turn");
    EnterMatch(c.master, "TicTacToe");
    Advance(0.1);
    Engine::Image* running = c.master ? Frame().MyTimer : Frame().OpponentTimer;
    EXPECT_FLOAT_EQ(running->fillAmount, 1.0f);
    Advance(30);  // 31st tick: 29 s left, yellow
    EXPECT_EQ(running->color, YELLOW);
    Advance(15);  // 46th tick: 14 s left, red
    EXPECT_EQ(running->color, RED);
    Advance(13.9);  // 59.0 s: not over yet
    EXPECT_FALSE(MultiplayerController::IsGameOver());
    EXPECT_FALSE(IsActive("GameoverPanel"));
    Advance(0.1);
    EXPECT_TRUE(MultiplayerController::IsGameOver());
    EXPECT_TRUE(IsActive("GameoverPanel"));
    EXPECT_EQ(Frame().GameoverTitle->sprite, c.winner ? Frame().WinnerSprite : Frame().LoserSprite);
    EXPECT_EQ(User::Coins(), c.winner ? 1100 : 1000);
    TearDown();
    SetUp();
  }
}

TEST_F(MatchFrameTest, ResetTimerRestartsForTheSideThatIsMyTurnNames) {
  EnterMatch(true, "TicTacToe");
  Advance(20);
  // The turn has to change first, because ResetTimer takes the side from it.
  Frame().CurrentMatch().SetMyTurn(false);
  Frame().ResetTimer();
  EXPECT_EQ(Frame().MyTimer->fillAmount, 0);
  EXPECT_EQ(Frame().OpponentTimer->fillAmount, 1);
  // The emptied bar is green here, not white as the idle bar is at the start of a match.
  EXPECT_EQ(Frame().MyTimer->color, GREEN);
  // A full turn runs from the reset. Had the 20 s already played counted, the time would be up
  // after 39.1 s.
  Advance(59);
  EXPECT_FALSE(MultiplayerController::IsGameOver());
  Advance(0.1);
  EXPECT_TRUE(MultiplayerController::IsGameOver());
  EXPECT_EQ(User::Coins(), 1100);  // the opponent ran out of time
}

TEST_F(MatchFrameTest, OpponentQuittingWinsTheMatchOnce) {
  EnterMatch(false, "TicTacToe");
  // Code 3 decides, not the text: this string ends the match just as IQuit does.
  PeerRaises(3, std::string("anything"));
  EXPECT_TRUE(LogHas("Opponent Left"));
  EXPECT_TRUE(IsActive("GameoverPanel"));
  EXPECT_EQ(TextOf("WinnerName"), "Ann");
  EXPECT_EQ(TextOf("LoserName"), "Bob");
  EXPECT_EQ(User::Coins(), 1100);
  // A second quit event leaves neither a log line nor another 100 coins.
  PeerRaises(3, std::string("IQuit"));
  EXPECT_FALSE(LogHas("Opponent Left"));
  EXPECT_EQ(User::Coins(), 1100);
}

TEST_F(MatchFrameTest, AMatchEndsOnceWhateverEndingsFollow) {
  EnterMatch(true, "TicTacToe");
  Frame().ShowGameOverPanel(true, false);
  Frame().ShowGameOverPanel(true, false);
  Frame().ShowGameOverPanel(false, false);
  EXPECT_EQ(User::Coins(), 1100);
  EXPECT_EQ(Frame().GameoverTitle->sprite, Frame().WinnerSprite);
  EXPECT_EQ(TextOf("WinnerName"), "Ann");
}

TEST_F(MatchFrameTest, AnOpponentWhoDropsOffLosesTheMatch) {
  EnterMatch(false, "TicTacToe");
  peer->Client.Disconnect();
  // Settle moves no game time, so neither the turn timer nor a countdown can have ended the match.
  ASSERT_TRUE(Settle([] { return MultiplayerController::IsGameOver(); }));
  EXPECT_EQ(Frame().GameoverTitle->sprite, Frame().WinnerSprite);
  EXPECT_EQ(User::Coins(), 1100);
}

TEST_F(MatchFrameTest, OpponentLeavingTheRoomEndsTheMatchUnlessItIsOver) {
  EnterMatch(true, "TicTacToe");
  peer->Client.LeaveRoom(false);
  ASSERT_TRUE(Settle([] { return MultiplayerController::IsGameOver(); }));
  EXPECT_TRUE(LogHas("Player Left1"));
  EXPECT_EQ(User::Coins(), 1100);
}

TEST_F(MatchFrameTest, LeavingAfterTheEndChangesNothing) {
  EnterMatch(true, "TicTacToe");
  Frame().ShowGameOverPanel(false, false);
  peer->Client.LeaveRoom(false);
  // Nothing is expected to change, so there is no condition to wait for; a win counted here would
  // raise the coins to 1100.
  Drain();
  EXPECT_EQ(User::Coins(), 1000);
  EXPECT_EQ(Frame().GameoverTitle->sprite, Frame().LoserSprite);
}

TEST_F(MatchFrameTest, QuittingTellsTheOpponentAndGoesHome) {
  EnterMatch(true, "TicTacToe");
  Frame().OnQuitGame();
  Runtime::Get().Frame(0);
  EXPECT_EQ(Runtime::Get().ActiveScreen(), "Menu");
  // The quit event goes out before the leave, so once the leave is reported the event has arrived
  // and can be counted.
  peer->WaitFor(Kind::PlayerLeft);
  auto quits = PeerEvents(3);
  ASSERT_EQ(quits.size(), 1u);
  EXPECT_EQ(std::get<std::string>(quits[0].Payload), "IQuit");
  EXPECT_FALSE(Network::Client().IsConnected());
  EXPECT_EQ(User::Coins(), 1000);
}

TEST_F(MatchFrameTest, FocusRegainedAsksForTimeOnlyWhileTheMatchRuns) {
  EnterMatch(true, "TicTacToe");
  Advance(10.1);
  Runtime::Get().SetFocus(false);
  Runtime::Get().SetFocus(true);
  ASSERT_TRUE(Settle([&] { return PeerEvents(4).size() == 1; }));
  EXPECT_FLOAT_EQ(std::get<float>(PeerEvents(4)[0].Payload), Frame().RemainingTime());
  Frame().ShowGameOverPanel(true, false);
  Runtime::Get().SetFocus(false);
  Runtime::Get().SetFocus(true);
  Drain();
  // The count runs from the start of the peer, so 1 means the second return of focus sent nothing.
  EXPECT_EQ(PeerEvents(4).size(), 1u);
}

TEST_F(MatchFrameTest, ATimeOutsideATurnIsIgnoredByBothTimeEvents) {
  EnterMatch(true, "TicTacToe");
  Advance(10.1);
  const float mine = Frame().RemainingTime();
  // 59.5 and -1 lie just outside a turn. NaN is among the values because every ordering comparison
  // with it is false, so a check for too small or too large alone would let it through.
  const float outside[] = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                           -std::numeric_limits<float>::infinity(), -1.0f, 59.5f, 1e30f};
  for (float t : outside) {
    PeerRaises(4, t);
    PeerRaises(5, t);
    EXPECT_FLOAT_EQ(Frame().RemainingTime(), mine) << t;
  }
  EXPECT_TRUE(PeerEvents(5).empty()) << "an unusable question gets no answer";
  Advance(1);
  EXPECT_FALSE(MultiplayerController::IsGameOver());
}

TEST_F(MatchFrameTest, TimeExchangeKeepsTheSmallerTime) {
  EnterMatch(true, "TicTacToe");
  Advance(10.1);  // 48 s left
  const float mine = Frame().RemainingTime();
  // Code 4 asks and carries the sender's time; the app keeps the smaller and answers with code 5.
  // With about 48 s left, 55 changes nothing and the answer is 48; 20 is taken over and sent back.
  PeerRaises(4, 55.0f);
  EXPECT_FLOAT_EQ(Frame().RemainingTime(), mine);
  PeerRaises(4, 20.0f);
  EXPECT_FLOAT_EQ(Frame().RemainingTime(), 20.0f);
  ASSERT_TRUE(Settle([&] { return PeerEvents(5).size() == 2; }));
  EXPECT_FLOAT_EQ(std::get<float>(PeerEvents(5)[0].Payload), mine);
  EXPECT_FLOAT_EQ(std::get<float>(PeerEvents(5)[1].Payload), 20.0f);
  // An answer is taken as it comes, even when larger: 33 replaces 20.
  PeerRaises(5, 33.0f);
  EXPECT_FLOAT_EQ(Frame().RemainingTime(), 33.0f);
}

TEST_F(MatchFrameTest, ChatPhrasesTravelByIndexAndBubblesHideAfterTwoSeconds) {
  EnterMatch(true, "TicTacToe");
  PeerRaises(2, std::int32_t{17});
  EXPECT_TRUE(IsActive("OpponentChatBubble"));
  EXPECT_EQ(TextOf("OpponentChatBubble/Text"), "GG, noob");
  Advance(1.5);
  // The local player answers with the fourth phrase through its button.
  EXPECT_FALSE(IsActive("Chat[3]"));
  // The button is inactive while the panel is closed, so the panel is opened before the click.
  Frame().ChatPanel->SetActive(true);
  Engine::ScreenObject* item = Runtime::Get().Find("Chat[3]");
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(item->FindBelow<Engine::Text>()->text, "Wow!!!");
  item->Get<Engine::Button>()->Click();
  EXPECT_FALSE(Frame().ChatPanel->IsActiveSelf());
  EXPECT_TRUE(IsActive("MyChatBubble"));
  // No game time passes while this waits, so the app's bubble has 0.5 s left of the 2 s that began
  // with the opponent's.
  ASSERT_TRUE(Settle([&] { return PeerEvents(2).size() == 1; }));
  EXPECT_EQ(std::get<std::int32_t>(PeerEvents(2)[0].Payload), 3);
  // Both hidden 2 s after the first bubble.
  Advance(0.5);
  EXPECT_FALSE(IsActive("MyChatBubble"));
  EXPECT_FALSE(IsActive("OpponentChatBubble"));
}

TEST_F(MatchFrameTest, EveryPhraseHasItsButton) {
  EnterMatch(true, "TicTacToe");
  // Button i carries phrase i, which is the number sent; 0 to 19 are the valid indexes, and 20 is
  // dropped.
  for (int i = 0; i < 20; ++i) {
    Engine::ScreenObject* item = Runtime::Get().Find("Chat[" + std::to_string(i) + "]");
    ASSERT_NE(item, nullptr) << i;
    EXPECT_EQ(item->FindBelow<Engine::Text>(true)->text, StringConstants::CHAT[i]);
  }
}

TEST_F(MatchFrameTest, ABubbleShownWhenTheMatchEndsStays) {
  EnterMatch(true, "TicTacToe");
  PeerRaises(2, std::int32_t{0});
  EXPECT_EQ(TextOf("OpponentChatBubble/Text"), "Hello!");
  Frame().ShowGameOverPanel(false, false);
  Advance(3);
  EXPECT_TRUE(IsActive("OpponentChatBubble"));
}

TEST_F(MatchFrameTest, PayloadsOfTheWrongTypeAreDropped) {
  EnterMatch(true, "TicTacToe");
  Advance(5.1);
  const float before = Frame().RemainingTime();
  PeerRaises(2, std::string("17"));
  // The type is right here, but the index is one past the last phrase.
  PeerRaises(2, std::int32_t{20});
  // Codes 4 and 5 take a float only; a converted 3 would be smaller than the time left and show up
  // in RemainingTime.
  PeerRaises(4, std::int32_t{3});
  PeerRaises(5, std::string("3"));
  PeerRaises(1, std::string("Leave"));
  EXPECT_FALSE(IsActive("OpponentChatBubble"));
  EXPECT_FLOAT_EQ(Frame().RemainingTime(), before);
  EXPECT_FALSE(MultiplayerController::IsGameOver());
}

TEST_F(MatchFrameTest, NetworkPanelFollowsReachability) {
  EnterMatch(true, "TicTacToe");
  // Only the reported reachability changes; server and peer stay up, so the panel answers to the
  // report and not to a lost connection.
  Engine::Application::SetNetworkReachable(false);
  Advance(1.1);
  EXPECT_TRUE(IsActive("NetworkPanel"));
  Engine::Application::SetNetworkReachable(true);
  Advance(1);
  EXPECT_FALSE(IsActive("NetworkPanel"));
}

}  // namespace
