#pragma once

#include <string>

#include "app/core/Games.h"
#include "app/menu/MultiplayerConnection.h"
#include "app/network/Network.h"
#include "engine/Runtime.h"
#include "tests/integration/match/MatchFixture.h"

/// The menu screen of the app with its matchmaking front, a real server and
/// a scripted peer that goes online when a test asks.
class MatchmakingTest : public MatchFixture {
 protected:
  void SetUp() override {
    MatchFixture::SetUp();
    Engine::Runtime::Get().LoadScreenNow("Menu");
    front = Engine::Runtime::Get().Find("Canvas")->Get<MultiplayerConnection>();
    ASSERT_NE(front, nullptr);
  }
  void TearDown() override {
    MultiplayerConnection::RandomSeed.reset();
    MatchFixture::TearDown();
  }

  void PeerOnline(const std::string& nickname = "Bob321") {
    peer->Client.Connect(NetTest::Settings(server->Port));
    peer->WaitFor(NetTest::Kind::Connected);
    peer->Client.SetNickname(nickname);
    peer->Client.SetPlayerProperties({{"avatar", std::int32_t{5}}});
  }

  static Net::RoomOptions RoomOf(const std::string& game, bool visible = true) {
    Net::RoomOptions options;
    options.MaxPlayers = 2;
    options.IsVisible = visible;
    options.Properties = {{"Gametype", game}};
    options.LobbyProperties = {"Gametype"};
    return options;
  }

  const Net::RoomInfo* AppRoom() const { return Network::Client().CurrentRoom(); }
  bool AppInFullRoom() const { return AppRoom() && AppRoom()->PlayerCount() == 2; }
  std::string Waiting() const { return TextOf("WaitingInfoText"); }

  // The app alone in a room it created, waiting.
  void AppWaitsAlone(Games game = Games::TicTacToe) {
    front->OnPlay(game);
    ASSERT_TRUE(Settle([&] { return AppRoom() && IsActive("LobbyPanel"); }));
  }

  MultiplayerConnection* front = nullptr;
};
