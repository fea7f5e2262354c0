// The menu's matchmaking front against a scripted peer on a real server.
#include <gtest/gtest.h>

#include <random>
#include <regex>

#include "app/core/Games.h"
#include "app/menu/MainMenuManager.h"
#include "app/menu/MultiplayerConnection.h"
#include "app/network/Network.h"
#include "app/profile/User.h"
#include "engine/Application.h"
#include "engine/Log.h"
#include "engine/PreferenceStore.h"
#include "engine/Runtime.h"
#include "engine/ScreenObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/InputField.h"
#include "tests/integration/match/MatchmakingFixture.h"

namespace {

using Engine::Runtime;
using NetTest::Kind;

TEST_F(MatchmakingTest, PlayOnTheThirdGamesDetailsLooksForADiceRace) {
  Runtime::Get().Find("GameButton[2]")->Get<Engine::Button>()->Click();
  EXPECT_TRUE(IsActive("GameDetailsPanel"));
  Runtime::Get().Find("PlayButton")->Get<Engine::Button>()->Click();
  // The click only starts the search; the room exists once the server has answered, so the test
  // has to settle before it reads the room's properties.
  ASSERT_TRUE(Settle([&] { return AppRoom() != nullptr; }));
  EXPECT_EQ(std::get<std::string>(AppRoom()->Properties.at("Gametype")), "Dice");
}

TEST_F(MatchmakingTest, NinetyNineCoinsAreNotEnough) {
  // AddCoins takes a difference, so 99 minus the present balance lands on exactly 99 whatever the
  // player held: from 1000 coins it adds -901. That is one coin below the stake of 100.
  User::AddCoins(99 - User::Coins());
  front->OnPlay(Games::Bingo);
  EXPECT_EQ(TextOf("Toast"), "Insufficient Coins");
  EXPECT_TRUE(IsActive("InsufficientPanel"));
  EXPECT_FALSE(IsActive("LoadingPanel"));
  // The balance is checked before any connection is opened, so the client has not even begun to
  // connect.
  EXPECT_EQ(Network::Client().State(), Net::ClientState::Disconnected);
  EXPECT_EQ(User::Coins(), 99);
}

TEST_F(MatchmakingTest, JoinsTheWaitingRoomOfTheSameGameAndStartsAfterTheCountdown) {
  User::AddCoins(100 - User::Coins());  // exactly the stake is enough
  PeerOnline();
  // The peer's room has to be there before OnPlay. If the front found no match it would create a
  // room of its own, and the name check below would fail.
  NetTest::Create(*peer, "ZentoroPeer", RoomOf("TicTacToe"));
  front->OnPlay(Games::TicTacToe);
  EXPECT_TRUE(IsActive("LoadingPanel"));
  // Both conditions are needed: the second player's arrival fills the room, and the label shows
  // that the front has noticed and begun to count.
  ASSERT_TRUE(Settle([&] { return AppInFullRoom() && Waiting() == "Game will start in 3 Seconds"; }));
  EXPECT_FALSE(IsActive("LoadingPanel"));
  EXPECT_TRUE(IsActive("LobbyPanel"));
  EXPECT_EQ(AppRoom()->Name, "ZentoroPeer");
  EXPECT_EQ(TextOf("OpponentName"), "Bob");
  EXPECT_FALSE(IsActive("SearchingInfo"));
  EXPECT_EQ(Runtime::Get().Find("OpponentAvatar")->Get<Engine::Image>()->sprite.name, "avatar_5");
  EXPECT_TRUE(std::regex_match(Network::Client().Nickname(), std::regex("Ann[1-9][0-9][0-9]")));
  // The pattern alone would also accept 100 or 999. Skipping the three letters of "Ann" leaves the
  // number, which is held to the range the front draws from, 111 to 998.
  int suffix = std::stoi(Network::Client().Nickname().substr(3));
  EXPECT_GE(suffix, 111);
  EXPECT_LE(suffix, 998);

  Advance(1);
  EXPECT_EQ(Waiting(), "Game will start in 2 Seconds");
  Advance(1);
  EXPECT_EQ(Waiting(), "Game will start in 1 Second");
  // Two of the three seconds have passed and the stake is still untouched. It is taken only with
  // the last tick, together with the change of screen.
  EXPECT_EQ(User::Coins(), 100);
  Advance(1);
  EXPECT_EQ(Runtime::Get().ActiveScreen(), "TicTacToe");
  EXPECT_EQ(User::Coins(), 0);
  // The charge has to reach the stored profile too, not only the balance in memory, or a restart
  // would give the coins back.
  EXPECT_EQ(Engine::PreferenceStore::GetString("Login"), R"({"username":"Ann","avatarId":2,"coins":0})");
}

TEST_F(MatchmakingTest, AloneItCreatesARoomOfItsGameAndWaits) {
  AppWaitsAlone();
  EXPECT_TRUE(std::regex_match(AppRoom()->Name, std::regex("Zentoro[1-9][0-9][0-9]")));
  EXPECT_EQ(std::get<std::string>(AppRoom()->Properties.at("Gametype")), "TicTacToe");
  EXPECT_EQ(AppRoom()->MaxPlayers, 2);
  EXPECT_TRUE(AppRoom()->IsOpen);
  EXPECT_TRUE(AppRoom()->IsVisible);
  // The lobby shows that it is still looking.
  EXPECT_TRUE(IsActive("SearchingInfo"));
  // 65.5 seconds read as 1:05: the half second is dropped, the minutes are not padded and the
  // seconds are.
  Advance(65.5);
  EXPECT_EQ(TextOf("SearchTimeText"), "Waited 1:05");
  EXPECT_EQ(Waiting(), "Waiting for other player to join");
  EXPECT_EQ(TextOf("OpponentName"), "Searching...");

  PeerOnline();
  peer->Client.JoinRandomRoom({{"Gametype", std::string("TicTacToe")}}, 2);
  peer->WaitFor(Kind::RoomJoined);
  ASSERT_TRUE(Settle([&] { return Waiting() == "Game will start in 3 Seconds"; }));
  EXPECT_EQ(TextOf("OpponentName"), "Bob");
  // The master hides the full room at once.
  ASSERT_TRUE(Settle([&] { return !AppRoom()->IsOpen && !AppRoom()->IsVisible; }));
  // and keeps a dropped player's place for a minute once the game starts.
  Advance(3);
  EXPECT_EQ(Runtime::Get().ActiveScreen(), "TicTacToe");
  // The value is read from the peer's copy of the room, which shows that the app's change went
  // through the server instead of staying local.
  ASSERT_TRUE(Settle([&] { return peer->Client.CurrentRoom()->PlayerTimeToLive == MultiplayerConnection::PLAYER_TTL_MS; }));
}

TEST_F(MatchmakingTest, TheLobbyShowsThePlayerAsTheProfileLastSavedThem) {
  // Finds the image anew on each call, so the second reading shows the sprite of the lobby as it
  // is then.
  auto myAvatar = [] { return Runtime::Get().Find("MyAvatar")->Get<Engine::Image>()->sprite.name; };
  AppWaitsAlone();
  EXPECT_EQ(TextOf("MyName"), "Ann");
  EXPECT_EQ(myAvatar(), "avatar_2");

  // The second search has to start from the menu, so the lobby is left first. The new name and
  // avatar count only once they are saved, which comes before the next search.
  Runtime::Get().Find("LeaveLobbyButton")->Get<Engine::Button>()->Click();
  MainMenuManager::Instance->OnEditProfile();
  // A name with markup in it shows whether the label prints names as typed. With rich text on, the
  // tags would be taken as formatting and vanish from view.
  Runtime::Get().Find("UsernameInput")->Get<Engine::InputField>()->SetTextAsTyped("<b>Bo</b>");
  Runtime::Get().Find("EditAvatar[5]")->Get<Engine::Button>()->Click();
  Runtime::Get().Find("SaveProfileButton")->Get<Engine::Button>()->Click();
  AppWaitsAlone();
  EXPECT_EQ(TextOf("MyName"), "<b>Bo</b>");
  EXPECT_FALSE(Runtime::Get().Find("MyName")->Get<Engine::Text>()->richText);
  EXPECT_EQ(myAvatar(), "avatar_5");
}

TEST_F(MatchmakingTest, AnOpponentLeavingDuringTheCountdownSendsItBackToWaitingAndCostsNothing) {
  AppWaitsAlone();
  PeerOnline();
  peer->Client.JoinRandomRoom({{"Gametype", std::string("TicTacToe")}}, 2);
  peer->WaitFor(Kind::RoomJoined);
  ASSERT_TRUE(Settle([&] { return Waiting() == "Game will start in 3 Seconds"; }));
  // One second in, the countdown is truly running when the opponent goes, so the test covers
  // stopping it and not merely never starting it.
  Advance(1);
  peer->Client.SendEvent(1, std::string("Leave"));
  peer->Client.LeaveRoom(true);
  ASSERT_TRUE(Settle([&] { return Waiting() == "Waiting for other player to join"; }));
  EXPECT_EQ(TextOf("OpponentName"), "Searching...");
  // Four seconds are longer than the whole countdown. Had it gone on unseen behind the waiting
  // text, it would have loaded the game and taken 100 coins by now.
  Advance(4);
  EXPECT_EQ(Runtime::Get().ActiveScreen(), "Menu");
  EXPECT_EQ(User::Coins(), 1000);
}

TEST_F(MatchmakingTest, PlayersOfDifferentGamesAreNeverPaired) {
  PeerOnline();
  NetTest::Create(*peer, "ZentoroBingo", RoomOf("Bingo"));
  // The Bingo room is already waiting with one player when this search begins, so the game is what
  // keeps the two apart. Each ends up as the single player of a room.
  AppWaitsAlone(Games::TicTacToe);
  EXPECT_NE(AppRoom()->Name, "ZentoroBingo");
  EXPECT_EQ(AppRoom()->PlayerCount(), 1);
  EXPECT_EQ(peer->Client.CurrentRoom()->PlayerCount(), 1);
}

TEST_F(MatchmakingTest, ATakenRoomNameIsDrawnAgainInsteadOfJoined) {
  // The seed is set before the menu is loaded again, so that the new front draws from it. The load
  // replaces the screen's objects, hence the fixture's pointer to the front is fetched again.
  MultiplayerConnection::RandomSeed = 1234;
  Runtime::Get().LoadScreenNow("Menu");
  front = Runtime::Get().Find("Canvas")->Get<MultiplayerConnection>();
  // The same draws as the front: the nickname's number first, then the room's.
  std::mt19937 twin(1234);
  // Generator, seed, range and number of draws must all equal the front's. One difference would
  // predict another name, and the clash under test would not happen.
  std::uniform_int_distribution<int> draw(111, 998);
  draw(twin);
  std::string taken = "Zentoro" + std::to_string(draw(twin));

  PeerOnline();
  // The peer holds the predicted name with a Bingo room. A TicTacToe search cannot match it, so
  // the front goes on to create a room and meets the taken name there.
  NetTest::Create(*peer, taken, RoomOf("Bingo", false));
  AppWaitsAlone(Games::TicTacToe);
  EXPECT_NE(AppRoom()->Name, taken);
  EXPECT_EQ(std::get<std::string>(AppRoom()->Properties.at("Gametype")), "TicTacToe");
  EXPECT_EQ(peer->Client.CurrentRoom()->PlayerCount(), 1);
}

TEST_F(MatchmakingTest, PlayersWithTheSameNameAndSuffixStillMeet) {
  AppWaitsAlone();
  // The peer takes the app's whole nickname, number included, so the two players can't be told
  // apart by name.
  PeerOnline(Network::Client().Nickname());
  peer->Client.JoinRandomRoom({{"Gametype", std::string("TicTacToe")}}, 2);
  peer->WaitFor(Kind::RoomJoined);
  ASSERT_TRUE(Settle([&] { return Waiting() == "Game will start in 3 Seconds"; }));
  // The lobby shows the name without the number behind it.
  EXPECT_EQ(TextOf("OpponentName"), "Ann");
}

TEST_F(MatchmakingTest, LeavingTheLobbyTellsTheOpponentAndTheCountdownChargesNothing) {
  AppWaitsAlone();
  PeerOnline();
  peer->Client.JoinRandomRoom({{"Gametype", std::string("TicTacToe")}}, 2);
  peer->WaitFor(Kind::RoomJoined);
  ASSERT_TRUE(Settle([&] { return Waiting() == "Game will start in 3 Seconds"; }));
  Runtime::Get().Find("LeaveLobbyButton")->Get<Engine::Button>()->Click();
  EXPECT_FALSE(IsActive("LobbyPanel"));
  EXPECT_FALSE(Network::Client().IsConnected());
  // The app is already disconnected here, yet its goodbye must still arrive: the event has to be
  // sent before the connection is closed.
  ASSERT_TRUE(Settle([&] { return !PeerEvents(1).empty(); }));
  EXPECT_EQ(std::get<std::string>(PeerEvents(1)[0].Payload), "Leave");
  // Half a second past the countdown's end. The label still runs through to START after the lobby
  // is left, so what matters is that its end then loads no game and takes no stake.
  Advance(3.5);
  EXPECT_EQ(Waiting(), "START");
  EXPECT_EQ(Runtime::Get().ActiveScreen(), "Menu");
  EXPECT_EQ(User::Coins(), 1000);
}

TEST_F(MatchmakingTest, AGameNumberOutsideTheFiveLoadsNothingAndChargesNothing) {
  const Games unknown = static_cast<Games>(7);
  PeerOnline();
  // The front searches for the unknown game under its bare number, so a room of type "7" pairs
  // with it and the countdown can run to its end.
  NetTest::Create(*peer, "ZentoroSeven", RoomOf("7"));
  front->OnPlay(unknown);
  ASSERT_TRUE(Settle([&] { return AppInFullRoom() && Waiting() == "Game will start in 3 Seconds"; }));
  Advance(3.5);
  EXPECT_EQ(Waiting(), "START");
  EXPECT_EQ(Runtime::Get().ActiveScreen(), "Menu");
  EXPECT_EQ(User::Coins(), 1000);
}

TEST_F(MatchmakingTest, TheNetworkPanelFollowsTheDevice) {
  Engine::Application::SetNetworkReachable(false);
  Advance(0.2);
  EXPECT_TRUE(IsActive("NetworkPanel"));
  Engine::Application::SetNetworkReachable(true);
  Advance(1);
  EXPECT_FALSE(IsActive("NetworkPanel"));
}

TEST_F(MatchmakingTest, LosingTheServerInTheLobbyTellsThePlayerAndClosesTheLobby) {
  AppWaitsAlone();
  // The port is read while the server object still exists; after the reset there is nothing left
  // to ask.
  std::string address = "127.0.0.1:" + std::to_string(server->Port);
  server.reset();
  ASSERT_TRUE(Settle([&] { return !IsActive("LobbyPanel"); }));
  EXPECT_EQ(TextOf("Toast"), "Cannot reach the game server at " + address);
  EXPECT_FALSE(IsActive("LoadingPanel"));
}

TEST_F(MatchmakingTest, AnUnreachableServerEndsTheSearchInsteadOfHoldingThePlayer) {
  std::string address = "127.0.0.1:" + std::to_string(server->Port);
  server.reset();  // nothing listens on the configured port any more
  front->OnPlay(Games::Dice);
  // The loading panel covers the search, so its closing is the sign that the attempt has been
  // given up. Until then the toast may not have its text.
  ASSERT_TRUE(Settle([&] { return !IsActive("LoadingPanel"); }));
  EXPECT_EQ(TextOf("Toast"), "Cannot reach the game server at " + address);
  EXPECT_EQ(User::Coins(), 1000);
  EXPECT_FALSE(IsActive("LobbyPanel"));
}

}  // namespace
