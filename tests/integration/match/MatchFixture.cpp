/*
 * Drives the app through Runtime frames and a second client by direct calls, both talking to one
 * test server. SetUp builds that world; EnterMatch then puts the two players in a room and loads
 * the game screen, so it has to come before any step that needs a match. Settle and Drain let real
 * time pass with frames of zero length, while Advance is what moves the game clock.
 */
#include "tests/integration/match/MatchFixture.h"

#include <chrono>
#include <thread>

#include "app/match/MatchScreenData.h"
#include "app/menu/MenuScreen.h"
#include "app/network/Network.h"
#include "app/profile/User.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/PreferenceStore.h"
#include "engine/Runtime.h"
#include "engine/ScreenObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "tests/support/ScratchFolder.h"

using Engine::Runtime;

// The server comes before the settings because they need its port, and the store is opened before
// Ann's 1000 coins are saved.
void MatchFixture::SetUp() {
  profile = FreshScratchFolder("zentoro-match");
  Engine::PreferenceStore::Open(profile);
  server = std::make_unique<NetTest::TestServer>();
  peer = std::make_unique<NetTest::TestClient>();
  Net::ConnectionSettings settings = NetTest::Settings(server->Port);
  Network::Configure(settings);
  Network::ServiceEveryFrame();
  RegisterMenuScreen();
  RegisterMatchScreens();
  Runtime::Get().RegisterScreen("Splash", [] {});
  User::SaveUserData("Ann", 2, 1000);
  // Drops what set-up logged, so a test sees only later lines.
  Engine::Log::TakeLines();
}

void MatchFixture::TearDown() {
  Runtime::Reset();
  Network::Shutdown();
  peer.reset();
  server.reset();
  Engine::PreferenceStore::Close();
  std::filesystem::remove_all(profile);
}

bool MatchFixture::Settle(const std::function<bool()>& condition) {
  return peer->WaitUntil([&] {
    Runtime::Get().Frame(0);
    return condition();
  });
}

void MatchFixture::Advance(double seconds) {
  // Rounded, not cut: 0.1 s gives 6 frames, and a product that lands just under a whole number
  // doesn't lose one.
  long frames = std::lround(seconds * 60);
  for (long i = 0; i < frames; ++i) {
    Runtime::Get().Frame(1.0 / 60.0);
    peer->Client.Service();
  }
}

void MatchFixture::Drain() {
  // At least 60 ms of real time, for cases where nothing visible may happen and there is no
  // condition to settle on.
  for (int i = 0; i < 30; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    Runtime::Get().Frame(0);
    peer->Client.Service();
  }
}

void MatchFixture::EnterMatch(bool appIsMaster, const std::string& screen, std::uint16_t appPort) {
  Net::ServiceClient& app = Network::Client();
  Net::ConnectionSettings settings = NetTest::Settings(server->Port);
  // Port 0 means no relay. The peer connects to the server directly either way, so cutting a relay
  // drops only the app.
  ASSERT_TRUE(app.Connect(appPort ? NetTest::Settings(appPort) : settings));
  ASSERT_TRUE(Settle([&] { return app.IsConnected(); }));
  app.SetNickname("Ann123");
  app.SetPlayerProperties({{"avatar", std::int32_t{2}}});
  peer->Client.Connect(settings);
  peer->WaitFor(NetTest::Kind::Connected);
  peer->Client.SetNickname("Bob456");
  peer->Client.SetPlayerProperties({{"avatar", std::int32_t{5}}});

  Net::RoomOptions options;
  options.MaxPlayers = 2;
  options.Properties = {{"Gametype", "TicTacToe"}};
  options.LobbyProperties = {"Gametype"};
  if (appIsMaster) {
    app.CreateRoom("Zentoro500", options);
    ASSERT_TRUE(Settle([&] { return app.CurrentRoom() != nullptr; }));
    peer->Client.JoinRoom("Zentoro500");
    peer->WaitFor(NetTest::Kind::RoomJoined);
  } else {
    NetTest::Create(*peer, "Zentoro500", options);
    app.JoinRoom("Zentoro500");
  }
  // Both sides must see two players, and the app's last listed player must have properties, before
  // the screen that shows them is loaded.
  ASSERT_TRUE(Settle([&] {
    const Net::RoomInfo* room = app.CurrentRoom();
    const Net::RoomInfo* theirs = peer->Client.CurrentRoom();
    return room && room->PlayerCount() == 2 && theirs && theirs->PlayerCount() == 2 &&
           !room->Players.back().Properties.empty();
  }));
  Runtime::Get().LoadScreenNow(screen);
}

std::string MatchFixture::Tap(const Engine::ScreenObject& target) {
  Engine::Vec2 p = Engine::PlaceOnScreen(target.transform).rect.Center();
  // Looked up before the tap, which may change what lies there.
  Engine::ScreenObject* hit = Engine::EventSystem::HitTest(p);
  std::string name = hit ? hit->name : "";
  Engine::Input::PointerMove(p);
  Engine::Input::PointerDown(p);
  Engine::Input::PointerUp(p);
  Runtime::Get().Frame(0);
  return name;
}

void MatchFixture::PeerRaises(int code, const Net::Value& payload) {
  peer->Client.SendEvent(code, payload);
  Drain();
}

std::vector<NetTest::Report> MatchFixture::PeerEvents(int code) const {
  std::vector<NetTest::Report> out;
  for (const NetTest::Report& r : peer->All(NetTest::Kind::Event))
    if (r.EventCode == code) out.push_back(r);
  return out;
}

bool MatchFixture::IsActive(const std::string& object) const {
  Engine::ScreenObject* o = Runtime::Get().Find(object);
  // An unknown name fails the test, so a misspelt one can't pass as inactive.
  EXPECT_NE(o, nullptr) << object;
  return o && o->IsActive();
}

std::string MatchFixture::TextOf(const std::string& object) const {
  Engine::ScreenObject* o = Runtime::Get().Find(object);
  EXPECT_NE(o, nullptr) << object;
  auto* text = o ? o->Get<Engine::Text>() : nullptr;
  return text ? text->text : std::string();
}
