// Names as long as the service takes them: the field's limit, a stored name
// cut to it, and a refused nickname.
#include <gtest/gtest.h>

#include <string>

#include "app/core/Games.h"
#include "app/menu/MainMenuManager.h"
#include "app/menu/MultiplayerConnection.h"
#include "app/network/Network.h"
#include "app/network/RoomPlayers.h"
#include "app/profile/User.h"
#include "engine/Log.h"
#include "engine/PreferenceStore.h"
#include "engine/Runtime.h"
#include "engine/ui/Button.h"
#include "engine/ui/InputField.h"
#include "net/server/ServerSettings.h"
#include "tests/integration/match/MatchmakingFixture.h"

namespace {

using Engine::Runtime;
using NetTest::Kind;

// Repeats whole pieces, so a letter of several bytes is never split. Zero or fewer times gives an
// empty string.
std::string Repeat(const std::string& piece, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += piece;
  return out;
}

TEST_F(MatchmakingTest, TheNameFieldHoldsANameToWhatTheServiceTakesAndTheOpponentSeesItWhole) {
  // The three spare bytes are for the number that the front appends to a name, 111 to 998. With 61
  // bytes for the name, the sum is the service's 64.
  EXPECT_EQ(User::NAME_BYTES + 3, Net::ServerLimits{}.MaxNameBytes);
  auto* field = [] {
    MainMenuManager::Instance->OnEditProfile();
    return Runtime::Get().Find("UsernameInput")->Get<Engine::InputField>();
  }();
  // Two limits apply, 30 characters and 61 bytes, and the one reached first decides. 40 Latin
  // letters stop at 30 characters. Emoji stop at 15, which is 60 bytes, as a sixteenth would end
  // at 64. One Latin letter and 20 CJK letters come to 1 + 60 = 61 and just fit.
  struct Case {
    const char* what;
    std::string typed;
    std::string kept;
  } cases[] = {
      {"40 Latin letters: the 30 characters the field takes", Repeat("a", 40), Repeat("a", 30)},
      // Two bytes a letter: 30 letters fit in 61 bytes.
      {"43 Cyrillic letters", Repeat("Ж", 43), Repeat("Ж", 30)},
      // Four bytes an emoji: fifteen fit.
      {"20 emoji", Repeat("\xF0\x9F\x98\x80", 20), Repeat("\xF0\x9F\x98\x80", 15)},
      // A three-byte letter that would end past the limit is left out whole.
      {"a Latin letter then 30 CJK letters", "a" + Repeat("李", 30), "a" + Repeat("李", 20)},
  };
  for (const Case& c : cases) {
    // Emptied first, so that nothing kept from the case before can use up room in this one.
    field->SetTextAsTyped("");
    field->SetTextAsTyped(c.typed);
    EXPECT_EQ(field->text, c.kept) << c.what;
  }

  field->SetTextAsTyped(Repeat("Ж", 43));
  Runtime::Get().Find("SaveProfileButton")->Get<Engine::Button>()->Click();
  EXPECT_EQ(User::Username(), Repeat("Ж", 30));
  PeerOnline();
  NetTest::Create(*peer, "ZentoroPeer", RoomOf("Bingo"));
  front->OnPlay(Games::Bingo);
  ASSERT_TRUE(Settle([&] { return AppInFullRoom(); }));
  // The app and the peer each hold their own copy of the room, updated as messages arrive, so the
  // peer's copy needs a wait of its own.
  ASSERT_TRUE(Settle([&] { return peer->Client.CurrentRoom()->PlayerCount() == 2; }));
  auto others = RoomPlayers::Others(peer->Client.CurrentRoom(), peer->Client.OwnPlayer());
  ASSERT_EQ(others.size(), 1u);
  EXPECT_EQ(RoomPlayers::TypedName(others[0]->Nickname), Repeat("Ж", 30));
}

TEST_F(MatchmakingTest, ANameStoredLongerThanTheLimitIsSentCutToIt) {
  // Saving directly goes around the input field and its limit, and puts 86 bytes in the profile.
  User::UpdateUserData(Repeat("Ж", 43), 2);
  AppWaitsAlone();
  // 30 letters of two bytes are 60, and the three digits make 63. A thirty-first letter would end
  // at byte 62, past the 61 allowed for the name.
  EXPECT_EQ(Network::Client().Nickname().size(), 63u);
  EXPECT_EQ(RoomPlayers::TypedName(Network::Client().Nickname()), Repeat("Ж", 30));
}

TEST_F(MatchmakingTest, ARefusedNicknameEndsTheSearchAndTellsThePlayerWhy) {
  Net::ServerSettings settings;
  settings.Limits.MaxNameBytes = 8;
  // The replacement server has its own port, so the network is configured again before the search;
  // otherwise the app would call the old one.
  server = std::make_unique<NetTest::TestServer>(settings);
  Network::Configure(NetTest::Settings(server->Port));
  // Nine letters are over the limit of 8 even before the number is added, though well within what
  // the app itself allows.
  User::UpdateUserData("Annabelle", 2);
  front->OnPlay(Games::Bingo);
  // The toast may not exist until something is shown, so Find is tested before IsActive.
  ASSERT_TRUE(Settle([&] { return Runtime::Get().Find("Toast") && IsActive("Toast"); }));
  // Searching backwards from position 0 can match only at the start, which makes this a test of
  // the prefix.
  EXPECT_EQ(TextOf("Toast").rfind("The game server refused: ", 0), 0u) << TextOf("Toast");
  EXPECT_NE(TextOf("Toast").find("the limit is 8"), std::string::npos) << TextOf("Toast");
  EXPECT_FALSE(IsActive("LoadingPanel"));
  EXPECT_FALSE(IsActive("LobbyPanel"));
  EXPECT_EQ(AppRoom(), nullptr);
  bool logged = false;
  for (const std::string& line : Engine::Log::TakeLines())
    logged |= line.find("the game server refused a request") != std::string::npos;
  EXPECT_TRUE(logged);
}

}  // namespace
