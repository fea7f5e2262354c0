// Private rooms: a code from the server, the one way in; never found by a
// random join or by name; wrong, full and other-game codes refused; the
// code free again once the room is gone; codes not to be tried through.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "NetTest.h"
#include "net/server/RoomCodes.h"

namespace NetTest {
namespace {

using Net::ErrorCode;
using Net::RoomOptions;

RoomOptions FriendRoom(const std::string& gameType) {
  RoomOptions options;
  options.IsPrivate = true;
  options.MaxPlayers = 2;
  options.Properties = {{"Gametype", gameType}};
  options.LobbyProperties = {"Gametype"};
  return options;
}

// Creates a private room of `gameType` and returns its code.
std::string CreatePrivate(TestClient& client, const std::string& gameType) {
  EXPECT_TRUE(client.Client.CreateRoom("", FriendRoom(gameType)));
  client.WaitFor(Kind::RoomJoined);
  const Net::RoomInfo* room = client.Client.CurrentRoom();
  EXPECT_NE(room, nullptr);
  return room ? room->Code : "";
}

// "ab c23 4" for "ABC234": lower case with spaces, as a friend might type it.
std::string Typed(const std::string& code) {
  std::string typed;
  for (size_t i = 0; i < code.size(); ++i) {
    typed += static_cast<char>(std::tolower(static_cast<unsigned char>(code[i])));
    if (i % 2 == 1) typed += ' ';
  }
  return typed;
}

TEST(PrivateRoomTest, AFriendJoinsByTheCodeAndNoOneElseFindsTheRoom) {
  TestServer server;
  auto host = Connected(Settings(server.Port), "Ann123");
  std::string code = CreatePrivate(*host, "Drop4");
  ASSERT_EQ(code.size(), Net::RoomCode::LENGTH);
  for (char c : code) EXPECT_NE(Net::RoomCode::ALPHABET.find(c), std::string_view::npos) << code;
  EXPECT_TRUE(host->Client.CurrentRoom()->IsPrivate);

  // A stranger's random join of the same game does not land in it, even
  // with the room made visible, and neither does a join by its name.
  auto stranger = Connected(Settings(server.Port), "Eve123");
  host->Client.SetRoomVisible(true);
  host->WaitUntil([&] { return host->Client.CurrentRoom()->IsVisible; });
  ASSERT_TRUE(stranger->Client.JoinRandomRoom({{"Gametype", "Drop4"}}, 2));
  EXPECT_EQ(stranger->WaitFor(Kind::RandomJoinFailed).Code, ErrorCode::NoMatchingRoom);
  ASSERT_TRUE(stranger->Client.JoinRoom(host->Client.CurrentRoom()->Name));
  EXPECT_EQ(stranger->WaitFor(Kind::RoomJoinFailed).Code, ErrorCode::RoomNotFound);

  auto friendly = Connected(Settings(server.Port), "Bob123");
  ASSERT_TRUE(friendly->Client.JoinRoomByCode(Typed(code), {{"Gametype", "Drop4"}}));
  friendly->WaitFor(Kind::RoomJoined);
  EXPECT_EQ(friendly->Client.CurrentRoom()->Code, code);
  host->WaitFor(Kind::PlayerEntered);

  // The room is full now.
  ASSERT_TRUE(stranger->Client.JoinRoomByCode(code, {{"Gametype", "Drop4"}}));
  EXPECT_EQ(stranger->WaitFor(Kind::RoomJoinFailed).Code, ErrorCode::RoomFull);
}

TEST(PrivateRoomTest, WrongCodesAndCodesOfAnotherGameAreRefused) {
  TestServer server;
  auto host = Connected(Settings(server.Port));
  std::string code = CreatePrivate(*host, "Bingo");
  auto other = Connected(Settings(server.Port));
  struct Case {
    const char* name;
    std::string typed;
    std::string game;
    ErrorCode refusal;
  };
  std::string wrong = code;
  wrong[0] = wrong[0] == 'A' ? 'B' : 'A';
  const Case cases[] = {
      {"another code", wrong, "Bingo", ErrorCode::RoomNotFound},
      {"too short", code.substr(0, 5), "Bingo", ErrorCode::RoomNotFound},
      {"a look-alike letter", code.substr(0, 5) + "O", "Bingo", ErrorCode::RoomNotFound},
      {"the code of another game", code, "Dice", ErrorCode::RoomMismatch},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(other->Client.JoinRoomByCode(c.typed, {{"Gametype", c.game}}));
    EXPECT_EQ(other->WaitFor(Kind::RoomJoinFailed).Code, c.refusal);
    EXPECT_EQ(other->Client.CurrentRoom(), nullptr);
  }
  // Another world does not see the room either.
  auto elsewhere = Connected(Settings(server.Port, "2.0"));
  ASSERT_TRUE(elsewhere->Client.JoinRoomByCode(code, {{"Gametype", "Bingo"}}));
  EXPECT_EQ(elsewhere->WaitFor(Kind::RoomJoinFailed).Code, ErrorCode::RoomNotFound);
}

TEST(PrivateRoomTest, TheCodeOfARoomThatWentOpensNothing) {
  TestServer server;
  auto host = Connected(Settings(server.Port));
  std::string code = CreatePrivate(*host, "Dice");
  ASSERT_TRUE(host->Client.LeaveRoom(false));
  host->WaitFor(Kind::RoomLeft);
  auto late = Connected(Settings(server.Port));
  ASSERT_TRUE(late->Client.JoinRoomByCode(code, {}));
  EXPECT_EQ(late->WaitFor(Kind::RoomJoinFailed).Code, ErrorCode::RoomNotFound);
  // The next private room may be given the code again.
  EXPECT_EQ(CreatePrivate(*host, "Dice").size(), Net::RoomCode::LENGTH);
}

TEST(PrivateRoomTest, CodesCannotBeTriedThrough) {
  TestServer server;
  auto guesser = Connected(Settings(server.Port));
  int refusedAsTooMany = 0;
  for (int i = 0; i < 30; ++i) {
    ASSERT_TRUE(guesser->Client.JoinRoomByCode("ZZZZZ" + std::string(1, "23456789"[i % 8]), {}));
    refusedAsTooMany += guesser->WaitFor(Kind::RoomJoinFailed).Code == ErrorCode::TooManyTries;
  }
  EXPECT_GE(refusedAsTooMany, 15) << "after a few misses, codes are refused without a look";
}

TEST(RoomCodesTest, ReadsWhatAFriendTypesAndDrawsUniqueCodes) {
  struct Case {
    const char* typed;
    std::optional<std::string> code;
  };
  const Case cases[] = {
      {"ABC234", "ABC234"},  {"abc234", "ABC234"},  {" ab c2 34 ", "ABC234"}, {"ABC-234", "ABC234"},
      {"ABC23", std::nullopt}, {"ABC2345", std::nullopt}, {"ABCO23", std::nullopt}, {"ABC123", std::nullopt},
      {"ABCL23", std::nullopt}, {"ABCI23", std::nullopt}, {"", std::nullopt}, {"ABC\xC3\x9C" "2", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(Net::RoomCode::Normalize(c.typed), c.code) << c.typed;

  Net::RoomCodes codes;
  std::set<std::string> drawn;
  for (int i = 0; i < 2000; ++i) {
    std::string code = codes.Assign(nullptr);
    EXPECT_EQ(Net::RoomCode::Normalize(code), code);
    EXPECT_TRUE(drawn.insert(code).second) << "a code taken by a living room is never given again";
  }
  EXPECT_EQ(codes.Count(), 2000u);
  EXPECT_TRUE(codes.IsTaken(*drawn.begin()));
  codes.Release(*drawn.begin());
  EXPECT_FALSE(codes.IsTaken(*drawn.begin()));
  EXPECT_EQ(codes.Count(), 1999u);
}

}  // namespace
}  // namespace NetTest
