// Playing a friend by code, through the real server and two or three app
// processes: the code made, typed by the friend, the match played to its
// end with the coins settled; wrong, full and other-game codes refused on
// the panel with nothing charged; a random player never in a friend's room.
#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/core/Games.h"
#include "tests/support/AppProcess.h"
#include "tests/support/MatchProcesses.h"
#include "tests/support/ScratchFolder.h"

namespace {

using nlohmann::json;

class FriendMatch : public ::testing::Test {
 protected:
  void SetUp() override {
    folder = FreshScratchFolder("zentoro-friend");
    server = std::make_unique<AppProcess>(AppProcess::ServerPath(), std::vector<std::string>{"--port", "0"});
    port = server->ListeningPort();
    ASSERT_NE(port, 0) << server->ErrorOutput();
  }
  void TearDown() override {
    players.clear();
    if (server) server->Signal(SIGTERM);
    server.reset();
    std::filesystem::remove_all(folder);
  }

  AppProcess& Player(const std::string& name) {
    players.push_back(std::make_unique<AppProcess>(
        AppProcess::AppPath(),
        AppProcess::ControlArgs(folder / name, {"--server", "127.0.0.1:" + std::to_string(port)})));
    EXPECT_TRUE(MatchProcesses::LogIn(*players.back(), name));
    return *players.back();
  }

  // Runs small steps on every player until `condition` holds.
  bool Until(double seconds, const std::function<bool()>& condition) {
    for (double done = 0; done < seconds; done += 0.05) {
      if (condition()) return true;
      for (auto& player : players) player->Send("advance 0.05");
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return condition();
  }

  static std::string Text(AppProcess& player, const std::string& object) {
    json found = MatchProcesses::Find(player, object);
    return found.is_object() ? found.value("text", "") : "";
  }

  static void OpenFriendPanel(AppProcess& player, Games game) {
    // From another game's details, back to the menu first.
    if (MatchProcesses::IsActive(player, "GameDetailsPanel")) player.Send("click DetailsBackButton");
    ASSERT_EQ(player.Send("click GameButton[" + std::to_string(static_cast<int>(game)) + "]")["hit"],
              "GameButton[" + std::to_string(static_cast<int>(game)) + "]");
    ASSERT_EQ(player.Send("click PlayFriendButton")["hit"], "PlayFriendButton");
    ASSERT_TRUE(MatchProcesses::IsActive(player, "FriendPanel"));
  }

  // Makes a code on the panel and returns it as shown, "ABC 234".
  std::string MakeCode(AppProcess& host, Games game) {
    OpenFriendPanel(host, game);
    if (HasFatalFailure()) return "";
    EXPECT_EQ(host.Send("click CreateCodeButton")["hit"], "CreateCodeButton");
    EXPECT_TRUE(Until(10, [&] { return Text(host, "RoomCodeText").size() == 7; })) << Text(host, "FriendStatusText");
    EXPECT_EQ(Text(host, "FriendStatusText"), "Waiting for your friend…");
    return Text(host, "RoomCodeText");
  }

  void TypeCode(AppProcess& player, Games game, const std::string& typed) {
    OpenFriendPanel(player, game);
    if (HasFatalFailure()) return;
    player.Send("type JoinCodeInput " + typed);
    EXPECT_EQ(player.Send("click JoinCodeButton")["hit"], "JoinCodeButton");
  }

  std::filesystem::path folder;
  std::unique_ptr<AppProcess> server;
  int port = 0;
  std::vector<std::unique_ptr<AppProcess>> players;
};

std::string Lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

TEST_F(FriendMatch, AFriendTypesTheCodeAndTheMatchIsPlayedToItsEnd) {
  AppProcess& ann = Player("Ann");
  AppProcess& bob = Player("Bob");
  std::string code = MakeCode(ann, Games::Drop4);
  ASSERT_EQ(code.size(), 7u);
  EXPECT_EQ(ann.Send("click CopyCodeButton")["hit"], "CopyCodeButton");
  std::string copied = ann.Send("clipboard")["text"];
  EXPECT_EQ(copied, code.substr(0, 3) + code.substr(4)) << "the clipboard gets the code without its space";

  // Bob types it as a friend might: in small letters, with a space.
  TypeCode(bob, Games::Drop4, Lower(code));
  auto onGame = [](AppProcess& p) { return p.Send("screen").value("screen", "") == "Drop4"; };
  ASSERT_TRUE(Until(20, [&] { return onGame(ann) && onGame(bob); }));
  EXPECT_EQ(MatchProcesses::Coins(ann), 900);
  EXPECT_EQ(MatchProcesses::Coins(bob), 900);
  EXPECT_EQ(Text(ann, "OpponentPlayerName"), "Bob");

  // Bob gives up: Ann wins and gets the stake back and Bob's.
  ASSERT_EQ(bob.Send("click QuitButton")["hit"], "QuitButton");
  ASSERT_EQ(bob.Send("click QuitMatchButton")["hit"], "QuitMatchButton");
  ASSERT_TRUE(Until(10, [&] { return MatchProcesses::IsActive(ann, "GameoverPanel"); }));
  EXPECT_EQ(MatchProcesses::Coins(ann), 1000);
  EXPECT_EQ(MatchProcesses::Coins(bob), 900);
}

TEST_F(FriendMatch, WrongFullAndOtherGameCodesAreRefusedOnThePanel) {
  AppProcess& ann = Player("Ann");
  AppProcess& bob = Player("Bob");
  AppProcess& cid = Player("Cid");
  std::string code = MakeCode(ann, Games::Drop4);
  ASSERT_EQ(code.size(), 7u);

  struct Case {
    const char* what;
    Games game;
    std::string typed;
    std::string says;
  };
  std::string wrong = code;
  wrong[0] = wrong[0] == 'A' ? 'B' : 'A';
  const Case cases[] = {
      {"a code no game has", Games::Drop4, wrong, "No game has that code. Check it with your friend."},
      {"the code of another game", Games::Bingo, code, "That code is for another game."},
      {"not a code at all", Games::Drop4, "12", "A code has 6 letters and digits, like ABC 234."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TypeCode(cid, c.game, c.typed);
    EXPECT_TRUE(Until(10, [&] { return Text(cid, "FriendStatusText") == c.says; })) << Text(cid, "FriendStatusText");
    EXPECT_EQ(cid.Send("screen")["screen"], "Menu");
    json cancel = cid.Send("click FriendCancelButton");
    EXPECT_EQ(cancel["hit"], "FriendCancelButton") << cancel.dump();
  }

  // Bob takes the second seat; the room is full for Cid. (Once the countdown
  // has closed the room, the refusal says that it has started.)
  TypeCode(bob, Games::Drop4, code);
  ASSERT_TRUE(Until(10, [&] { return MatchProcesses::IsActive(bob, "LobbyPanel"); }));
  TypeCode(cid, Games::Drop4, code);
  EXPECT_TRUE(Until(10, [&] {
    std::string says = Text(cid, "FriendStatusText");
    return says == "That game is full." || says == "That game has already started.";
  })) << Text(cid, "FriendStatusText");
  EXPECT_EQ(MatchProcesses::Coins(cid), 1000) << "a refused code costs nothing";
}

TEST_F(FriendMatch, ARandomPlayerNeverLandsInAFriendsRoom) {
  AppProcess& ann = Player("Ann");
  AppProcess& eve = Player("Eve");
  ASSERT_EQ(MakeCode(ann, Games::TicTacToe).size(), 7u);
  ASSERT_TRUE(MatchProcesses::PressPlay(eve, Games::TicTacToe));
  ASSERT_TRUE(Until(10, [&] { return MatchProcesses::IsActive(eve, "LobbyPanel"); }));
  Until(5, [] { return false; });  // five seconds in which nothing may pair them
  EXPECT_EQ(Text(eve, "OpponentName"), "Searching...") << "Eve waits in a room of her own";
  EXPECT_EQ(Text(ann, "FriendStatusText"), "Waiting for your friend…");
  EXPECT_EQ(ann.Send("screen")["screen"], "Menu");
  EXPECT_EQ(eve.Send("screen")["screen"], "Menu");
}

}  // namespace
