// Whole matches against the computer, one app process and no server, played
// by taps to the game-over panel; and the computer offered to a player who
// has waited long for an opponent.
#include <gtest/gtest.h>

#include <signal.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <chrono>

#include "app/core/Games.h"
#include "tests/support/AppProcess.h"
#include "tests/support/MatchProcesses.h"
#include "tests/support/ScratchFolder.h"

namespace {

using nlohmann::json;

// Runs practice matches against the computer in one app process, from the menu to the game-over
// panel. A test calls Open to log in, StartPractice to pick game and difficulty, then
// PlayToTheEnd, which takes two callbacks: one says whether it is the player's turn, the other
// makes a move. That shared loop advances the game clock and checks the ending, so a test supplies
// just what differs between games. The last two tests cover the remembered difficulty and the
// offer made in the lobby, which needs a local server. Profile and process live in the fixture,
// and a second Open reuses the same profile.
std::string Indexed(const std::string& name, int index) { return name + "[" + std::to_string(index) + "]"; }

class ComputerMatch : public ::testing::Test {
 protected:
  void SetUp() override { profile = FreshScratchFolder("zentoro-computer"); }
  void TearDown() override {
    app.reset();
    std::filesystem::remove_all(profile);
  }

  // Logs in on whatever profile the fixture holds, so calling it twice in one test acts as a
  // second run of the app. The new process is built before the assignment destroys the old one, so
  // a test that reopens must end the first run itself.
  void Open(const std::vector<std::string>& more = {}) {
    app = std::make_unique<AppProcess>(AppProcess::AppPath(), AppProcess::ControlArgs(profile, more));
    app->Send("advance 3");
    app->Send("type UsernameInput Ann");
    app->Send("click SubmitButton");
    app->Send("frames 2");
    ASSERT_EQ(app->Send("screen")["screen"], "Menu");
  }

  json Find(const std::string& name) { return app->Send("find " + name)["object"]; }
  // The object check comes first because value() throws on anything but a JSON object, and Find
  // may give none for a name that is not on the screen. A missing object therefore counts as
  // inactive.
  bool IsActive(const std::string& name) {
    json found = Find(name);
    return found.is_object() && found.value("active", false);
  }
  bool Interactable(const std::string& name) {
    json found = Find(name);
    return found.is_object() && found.value("active", false) && found.value("interactable", false);
  }

  // Details, the computer's panel, a difficulty, start: the game's screen.
  void StartPractice(Games game, const std::string& difficulty, const std::string& screen) {
    // The enum value doubles as the index of the game's button. The difficulty string also serves
    // twice, in the button name and in the opponent's tag: "Hard" clicks DifficultyHard and
    // expects "Computer, Hard". The screen is passed separately because its name can differ from
    // the game's, as "Snakes" does for SnakesAndLadders.
    ASSERT_EQ(app->Send("click " + Indexed("GameButton", static_cast<int>(game)))["hit"],
              Indexed("GameButton", static_cast<int>(game)));
    ASSERT_EQ(app->Send("click PlayComputerButton")["hit"], "PlayComputerButton");
    ASSERT_TRUE(IsActive("ComputerPanel"));
    ASSERT_EQ(app->Send("click Difficulty" + difficulty)["hit"], "Difficulty" + difficulty);
    ASSERT_EQ(app->Send("click ComputerStartButton")["hit"], "ComputerStartButton");
    app->Send("frames 2");
    ASSERT_EQ(app->Send("screen")["screen"], screen);
    EXPECT_EQ(Find("OpponentPlayerName")["text"], "Zento");
    EXPECT_EQ(Find("OpponentAvatar")["sprite"], "avatar_2");
    EXPECT_EQ(Find("OpponentTag")["text"], "Computer, " + difficulty);
    EXPECT_FALSE(IsActive("NetworkPanel")) << "the computer needs no connection";
  }

  // Makes the player's move whenever `myTurn` says it is theirs, and lets
  // the game run otherwise, until the game-over panel shows. The computer
  // never moves for the player, so a match that ends was played by both.
  void PlayToTheEnd(double seconds, const std::function<bool()>& myTurn, const std::function<void()>& move) {
    int moves = 0;
    // The limit counts game time in steps of 0.1, so 300 seconds allows about 3000 passes; time
    // that a move advances by itself is not counted. Passes spent waiting also sleep 5 ms each, so
    // 3000 of them give the computer at least 15 real seconds.
    for (double done = 0; done < seconds && !IsActive("GameoverPanel"); done += 0.1) {
      if (myTurn()) {
        move();
        ++moves;
      } else {
        // The computer thinks in real time on the app's workers; the game's
        // clock is not let run far ahead of it on a busy machine.
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
      }
      app->Send("advance 0.1");
    }
    ASSERT_TRUE(IsActive("GameoverPanel")) << "after " << moves << " moves";
    EXPECT_GT(moves, 0);
    std::string reason = Find("GameoverReason")["text"];
    EXPECT_NE(reason.find("Practice match"), std::string::npos) << reason;
    EXPECT_EQ(reason.find("coins"), std::string::npos) << reason;
    EXPECT_EQ(MatchProcesses::Coins(*app), 1000) << "a practice match costs and pays nothing";
  }

  // The colour of the waiting piece tells whose turn it is. No piece, an inactive one or one of
  // the other colour all mean that the player must not drop now.
  bool DropFourPieceIs(const std::string& sprite) {
    json piece = Find("gameObjectTurn");
    return piece.is_object() && piece.value("active", false) && piece.value("sprite", "") == sprite;
  }

  // A drop into the middle columns first, as long as they take a piece.
  void DropInTheMiddle() {
    // Row 0 is the top row, so a piece there means that the column is full and the next one is
    // tried: once column 3 is filled, drops go to column 2, then 4. The pointer is moved before
    // the tap because it aims the waiting piece. The half second afterwards gives the drop time to
    // play out before the turn is checked again.
    for (int column : {3, 2, 4, 1, 5, 0, 6}) {
      if (Find("Field/Piece[" + std::to_string(column) + ",0]").is_object()) continue;
      json rect = Find("Field/Cell[" + std::to_string(column) + ",1]")["screenRect"];
      int x = static_cast<int>(rect[0].get<double>() + rect[2].get<double>() / 2);
      int y = static_cast<int>(rect[1].get<double>() + rect[3].get<double>() / 2);
      app->Send("pointer " + std::to_string(x) + " " + std::to_string(y));
      app->Send("tap " + std::to_string(x) + " " + std::to_string(y));
      app->Send("advance 0.5");
      return;
    }
  }

  // A tap that lands on nothing named comes back as an empty string, so callers can compare the
  // result with a name without checking for null.
  std::string TapAt(const json& rect, double fx = 0.5, double fy = 0.5) {
    int x = static_cast<int>(rect[0].get<double>() + rect[2].get<double>() * fx);
    int y = static_cast<int>(rect[1].get<double>() + rect[3].get<double>() * fy);
    json hit = app->Send("tap " + std::to_string(x) + " " + std::to_string(y))["hit"];
    return hit.is_string() ? hit.get<std::string>() : "";
  }

  std::filesystem::path profile;
  std::unique_ptr<AppProcess> app;
};

TEST_F(ComputerMatch, DropFourAgainstHardIsPlayedToALine) {
  Open();
  StartPractice(Games::Drop4, "Hard", "Drop4");
  PlayToTheEnd(300, [&] { return DropFourPieceIs("drop4_piece_red"); }, [&] { DropInTheMiddle(); });
  // A draw would end the match too, so the reason is checked to begin with the text for a finished
  // line.
  EXPECT_EQ(Find("GameoverReason")["text"].get<std::string>().rfind("Line complete", 0), 0u);
}

TEST_F(ComputerMatch, PlayAgainStartsTheSameGameAndDifficultyWithTheComputerFirst) {
  Open();
  StartPractice(Games::Drop4, "Easy", "Drop4");
  // This colour marks whoever moves first, here the player. After the rematch it must be behind
  // the computer's avatar, which shows that the order was swapped.
  json firstMoverColour = Find("MyAvatarBG")["color"];
  PlayToTheEnd(300, [&] { return DropFourPieceIs("drop4_piece_red"); }, [&] { DropInTheMiddle(); });
  EXPECT_EQ(Find("RematchButton/Label")["text"], "Play again");
  ASSERT_EQ(app->Send("click RematchButton")["hit"], "RematchButton");
  app->Send("frames 2");
  ASSERT_EQ(app->Send("screen")["screen"], "Drop4");
  EXPECT_FALSE(IsActive("GameoverPanel"));
  EXPECT_EQ(Find("OpponentTag")["text"], "Computer, Easy");
  EXPECT_EQ(Find("OpponentAvatarBG")["color"], firstMoverColour);
  EXPECT_EQ(MatchProcesses::Coins(*app), 1000);
  // The computer moves first this time, in red, and the player answers in
  // yellow until this match too is over.
  PlayToTheEnd(300, [&] { return DropFourPieceIs("drop4_piece_yellow"); }, [&] { DropInTheMiddle(); });
}

TEST_F(ComputerMatch, TicTacToeAgainstNormalIsPlayedToTheEnd) {
  Open();
  StartPractice(Games::TicTacToe, "Normal", "TicTacToe");
  const char* boards[] = {"TopLeft", "Top", "TopRight", "Left", "Center", "Right", "BottomLeft", "Bottom", "BottomRight"};
  PlayToTheEnd(
      600, [&] { return !IsActive("HideUI"); },
      [&] {
        // The first free cell of the first open board, as a finger taps it.
        for (const char* board : boards)
          for (int cell = 1; cell <= 9; ++cell) {
            // The path picks the cell within one small board, while a hit reports the bare name,
            // hence the comparison with "Cell[1]" and not "TopLeft/Cell[1]". A cell that is not
            // interactable, or whose tap lands on something else, is passed over. The search stops
            // once the cover returns or the match ends; otherwise the next cell is tried.
            std::string name = std::string(board) + "/" + Indexed("Cell", cell);
            if (!Interactable(name)) continue;
            if (TapAt(Find(name)["screenRect"]) != Indexed("Cell", cell)) continue;
            app->Send("advance 0.1");
            if (IsActive("HideUI") || IsActive("GameoverPanel")) return;
          }
      });
}

TEST_F(ComputerMatch, BingoAgainstHardIsPlayedToTheFifthLineWithTheNetworkOff) {
  Open();
  // The network goes off after login and before the match is set up, so both the start and the
  // whole game have to work without it.
  app->Send("network off");
  StartPractice(Games::Bingo, "Hard", "Bingo");
  PlayToTheEnd(
      600, [&] { return !IsActive("HideUI"); },
      [&] {
        // Calling the lowest free cell each time needs no plan: the match must end at someone's
        // fifth line, whoever gets it.
        for (int index = 0; index < 25; ++index)
          if (Interactable(Indexed("Block", index))) {
            EXPECT_EQ(app->Send("click " + Indexed("Block", index))["hit"], Indexed("Block", index));
            return;
          }
      });
}

TEST_F(ComputerMatch, SnakesAndLaddersAgainstEasyIsRolledToTheGoal) {
  Open();
  StartPractice(Games::SnakesAndLadders, "Easy", "Snakes");
  // Rolls decide how long this takes, so the limit is the largest of all the matches here.
  PlayToTheEnd(
      1800, [&] { return Interactable("MyPlayer/DiceButton"); },
      [&] { EXPECT_EQ(app->Send("click MyPlayer/DiceButton")["hit"], "DiceButton"); });
}

TEST_F(ComputerMatch, TheDiceRaceAgainstEasyIsRolledToAGoal) {
  Open();
  StartPractice(Games::Dice, "Easy", "Dice");
  PlayToTheEnd(
      900, [&] { return Interactable("DiceButton"); },
      [&] { EXPECT_EQ(app->Send("click DiceButton")["hit"], "DiceButton"); });
}

TEST_F(ComputerMatch, TheDifficultyPickedLastIsRememberedAcrossRuns) {
  Open();
  app->Send("click " + Indexed("GameButton", static_cast<int>(Games::TicTacToe)));
  app->Send("click PlayComputerButton");
  // The selected difficulty is recognised by sharing its colour with the start button. The profile
  // is fresh, so this shows the default.
  EXPECT_EQ(Find("DifficultyNormal")["color"], Find("ComputerStartButton")["color"]) << "Normal before any pick";
  app->Send("click DifficultyHard");
  EXPECT_EQ(app->Send("prefs")["prefs"]["ComputerDifficulty"], 2);
  app->Send("quit");
  // The first run must be over before the second opens the same profile, or the two processes
  // would overlap on it.
  app->Wait();
  Open();
  // A different game is opened this time, which shows that the choice is shared between games and
  // not kept for each one.
  app->Send("click " + Indexed("GameButton", static_cast<int>(Games::Bingo)));
  app->Send("click PlayComputerButton");
  EXPECT_EQ(Find("DifficultyHard")["color"], Find("ComputerStartButton")["color"]);
  EXPECT_NE(Find("DifficultyNormal")["color"], Find("ComputerStartButton")["color"]);
}

TEST_F(ComputerMatch, APlayerAloneInTheLobbyIsOfferedTheComputerAfterTwentySeconds) {
  // Port 0 lets the system choose a free port, which is then read back and passed to the app.
  AppProcess server(AppProcess::ServerPath(), {"--port", "0"});
  int port = server.ListeningPort();
  ASSERT_NE(port, 0) << server.ErrorOutput();
  Open({"--server", "127.0.0.1:" + std::to_string(port)});
  app->Send("click " + Indexed("GameButton", static_cast<int>(Games::Drop4)));
  ASSERT_EQ(app->Send("click PlayButton")["hit"], "PlayButton");
  bool inLobby = false;
  // Steps of 0.05 seconds keep the moment of entering the lobby known to within one step. The
  // checks below then fall at about 19 and 20.2 seconds of waiting, one on each side of the
  // 20-second mark.
  for (int i = 0; i < 200 && !inLobby; ++i) {
    app->Send("advance 0.05");
    inLobby = IsActive("LobbyPanel");
  }
  ASSERT_TRUE(inLobby);
  app->Send("advance 19");
  EXPECT_FALSE(IsActive("OfferComputerButton")) << "not before 20 s";
  app->Send("advance 1.2");
  ASSERT_TRUE(IsActive("OfferComputerButton"));
  EXPECT_EQ(Find("OfferComputerButton/Label")["text"], "No one around? Play the computer");
  EXPECT_EQ(app->Send("click OfferComputerButton")["hit"], "OfferComputerButton");
  app->Send("frames 2");
  ASSERT_EQ(app->Send("screen")["screen"], "Drop4");
  EXPECT_EQ(Find("OpponentPlayerName")["text"], "Zento");
  // No difficulty was picked in this profile, so the offer starts the default one.
  EXPECT_EQ(Find("OpponentTag")["text"], "Computer, Normal");
  EXPECT_EQ(MatchProcesses::Coins(*app), 1000) << "no stake was taken for the search";
  server.Signal(SIGTERM);
}

}  // namespace
