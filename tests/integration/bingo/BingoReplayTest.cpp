// A bingo match played on one screen against a scripted peer and recorded
// as the room keeps it, then replayed onto a fresh screen with a card drawn
// anew: the called numbers back in their cells, the marks, lines, letters
// and turn as they were, and nothing sent.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "app/match/KeptPlace.h"
#include "app/match/Match.h"
#include "app/network/Network.h"
#include "engine/Log.h"
#include "tests/integration/bingo/BingoMatch.h"

namespace {

using Bingo::GameManager;

class BingoReplay : public BingoMatch {
 protected:
  void SetUp() override {
    BingoMatch::SetUp();
    record.clear();
    recordedUpTo = 0;
  }

  // Everything the board shows, and whose turn it is, as one line. A cell
  // shows its number once called; the numbers not called are nowhere in
  // the record, so only which they are counts, not where they lie.
  static std::string Board() {
    std::string cells, uncalled, mini, lines;
    std::vector<int> left;
    for (int i = 0; i < 25; ++i) {
      Bingo::ItemBlock* block = At(i / 5, i % 5);
      EXPECT_EQ(block->NumberText->text, std::to_string(block->ItemValue)) << i;
      EXPECT_EQ(Interactable(block), !Marked(block)) << i;
      cells += Marked(block) ? block->NumberText->text + " " : ". ";
      if (!Marked(block)) left.push_back(block->ItemValue);
      mini += Engine::Runtime::Get().Find("BlankItem[" + std::to_string(i) + "]/Mark")->IsActive() ? "x" : ".";
    }
    std::sort(left.begin(), left.end());
    for (int number : left) uncalled += std::to_string(number) + " ";
    for (Engine::ScreenObject* stroke : Manager().LineMarks) {
      bool winning = stroke->Get<Engine::Image>()->color == GameManager::WINNING_STROKE;
      lines += !stroke->IsActiveSelf() ? "." : winning ? "W" : "x";
    }
    auto letters = [](const std::string& prefix) {
      std::string lit;
      for (int i = 0; i < 5; ++i) lit += LetterColor(prefix + "[" + std::to_string(i) + "]") == GREEN ? "x" : ".";
      return lit;
    };
    return "cells " + cells + "| uncalled " + uncalled + "| mini " + mini + " | lines " + lines + " | letters " +
           letters("BingoUI") + "/" + letters("OppBingoUI") + " | cover " +
           (Manager().HideUI->IsActiveSelf() ? "on" : "off") + ", shade " +
           (Manager().Shade->IsActiveSelf() ? "on" : "off") + ", " + Manager().BannerText->text + " | my turn " +
           (MultiplayerController::IsMyTurn() ? "yes" : "no") + ", over " +
           (MultiplayerController::IsGameOver() ? "yes" : "no");
  }

  // Every event the peer received is this device's.
  void RecordMine() {
    std::vector<NetTest::Report> events = peer->All(NetTest::Kind::Event);
    for (; recordedUpTo < events.size(); ++recordedUpTo)
      record.push_back({events[recordedUpTo].EventCode, events[recordedUpTo].Payload, true});
  }

  void PeerRaisesRecorded(int code, const Net::Value& payload) {
    record.push_back({code, payload, false});
    PeerRaises(code, payload);
  }

  // Calls `count` numbers of the card in turn, rows first, the first mover
  // first; the peer marks each of this device's calls on its own card, lights
  // its first letter at its third call and, when `peerWins`, announces its
  // fifth line before its last.
  void Play(bool master, int count, bool peerWins) {
    std::vector<int> order;
    for (int i = 0; i < 25; ++i) order.push_back(NumberAt(i / 5, i % 5));
    int peerCalls = 0, peerMarks = 0;
    for (int i = 0; i < count; ++i) {
      int number = order[i];
      if ((i % 2 == 0) == master) {
        size_t calls = PeerEvents(GameManager::NUMBER_CALLED).size();
        ASSERT_EQ(Tap(CellOf(number)->object()), "Block[" + std::to_string(CellOf(number)->Index) + "]");
        ASSERT_TRUE(PeerGets(GameManager::NUMBER_CALLED, calls + 1));
        RecordMine();
        PeerRaisesRecorded(GameManager::NUMBER_MARKED, std::int32_t{24 - peerMarks++});
        continue;
      }
      if (peerWins && i + 1 == count) {
        for (int line = 0; line < 5; ++line) PeerRaisesRecorded(GameManager::LINE_COUNTED, std::int32_t{line});
        PeerRaisesRecorded(GameManager::FIFTH_LINE, true);
      }
      size_t marks = PeerEvents(GameManager::NUMBER_MARKED).size();
      std::string call = std::to_string(number) + "-" + std::to_string(peerCalls++);
      record.push_back({GameManager::NUMBER_CALLED, call, false});
      PeerCalls(number, peerCalls - 1);
      ASSERT_TRUE(PeerGets(GameManager::NUMBER_MARKED, marks + 1));
      Drain();
      RecordMine();
      if (peerCalls == 3 && !peerWins) PeerRaisesRecorded(GameManager::LINE_COUNTED, std::int32_t{0});
    }
  }

  // Loads the screen afresh, as the app started again does, with the match
  // begun as before: a new card; then replays the record onto it.
  void ReplayOnAFreshScreen() {
    Engine::Runtime::Get().LoadScreenNow("Bingo");
    Engine::Runtime::Get().Frame(0);
    Match::Current()->Replay(record);
  }

  std::vector<Match::Recorded> record;
  size_t recordedUpTo = 0;
};

TEST_F(BingoReplay, ARecordedMatchReplayedOntoAFreshCardGivesTheSameBoard) {
  struct Case {
    const char* name;
    bool master;
    int calls;
    bool peerWins;
  } cases[] = {
      {"partway, my turn next", true, 10, false},
      {"partway, their turn next", false, 12, false},
      // Rows 0 to 3 and then column 0: the fifth line comes with the 21st call.
      {"my call makes my fifth line", true, 21, false},
      {"their call makes my fifth line", false, 21, false},
      {"their fifth line", true, 8, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EnterBingo(c.master);
    Play(c.master, c.calls, c.peerWins);
    if (HasFatalFailure()) return;
    std::string played = Board();
    size_t sent = peer->All(NetTest::Kind::Event).size();

    ReplayOnAFreshScreen();
    EXPECT_EQ(Board(), played);
    Drain();
    EXPECT_EQ(Board(), played);
    EXPECT_EQ(peer->All(NetTest::Kind::Event).size(), sent) << "a replayed move went out again";
    bool ended = c.calls == 21 || c.peerWins;
    if (ended) {
      Advance(MultiplayerController::BOARD_SECONDS);
      EXPECT_TRUE(IsActive("GameoverPanel"));
      EXPECT_EQ(MultiplayerController::Instance->GameoverTitle->sprite,
                c.peerWins ? MultiplayerController::Instance->LoserSprite
                           : MultiplayerController::Instance->WinnerSprite);
    }
    TearDown();
    SetUp();
  }
}

TEST_F(BingoReplay, AMatchTakenBackAfterARestartHasItsCardBackCellForCell) {
  EnterBingo(false);
  Play(false, 9, false);
  if (HasFatalFailure()) return;
  std::string played = Board();
  std::vector<int> card;
  for (int i = 0; i < 25; ++i) card.push_back(NumberAt(i / 5, i % 5));
  Match& before = *Match::Current();
  std::string room = Network::Client().CurrentRoom()->Name;

  // As the menu of an app started anew arranges it: the frame of the next
  // screen takes the kept card and the record.
  KeptPlace place;
  place.room = room;
  place.screen = "Bingo";
  place.movesFirst = before.MovesFirst();
  place.state = before.KeptState();
  KeptPlace::Arrange({place, record});
  Engine::Runtime::Get().LoadScreenNow("Bingo");
  Engine::Runtime::Get().Frame(0);
  Engine::Runtime::Get().Frame(0);
  EXPECT_EQ(Board(), played);
  for (int i = 0; i < 25; ++i) EXPECT_EQ(NumberAt(i / 5, i % 5), card[static_cast<size_t>(i)]) << "cell " << i;
}

TEST_F(BingoReplay, ACallTheAppNeverAnsweredIsAnsweredOnceTheReplayIsOver) {
  EnterBingo(true);
  Play(true, 3, false);
  // The opponent called while the app was gone: the record has the call
  // and no mark of this device for it.
  std::set<int> called;
  for (int i = 0; i < 3; ++i) called.insert(NumberAt(i / 5, i % 5));
  int number = NumberAt(4, 4);
  record.push_back({GameManager::NUMBER_CALLED, std::to_string(number) + "-7", false});
  size_t marks = PeerEvents(GameManager::NUMBER_MARKED).size();

  ReplayOnAFreshScreen();
  Drain();
  ASSERT_EQ(PeerEvents(GameManager::NUMBER_MARKED).size(), marks + 1);
  Bingo::ItemBlock* cell = CellOf(number);
  EXPECT_EQ(PeerEvents(GameManager::NUMBER_MARKED).back().Payload, Net::Value(std::int32_t(cell->Index)));
  EXPECT_TRUE(Marked(cell));
  EXPECT_TRUE(MiniMarked(7));
  EXPECT_TRUE(MultiplayerController::IsMyTurn());
  EXPECT_FALSE(IsActive("HideUI"));
  int markedCells = 0;
  for (int i = 0; i < 25; ++i) markedCells += Marked(At(i / 5, i % 5));
  EXPECT_EQ(markedCells, 4);
  for (int earlier : called) EXPECT_TRUE(Marked(CellOf(earlier))) << earlier;
}

TEST_F(BingoReplay, OwnEventsThatDoNotFitTheCardAreSkippedWithAnErrorAndMoveNothing) {
  EnterBingo(true);
  Play(true, 3, false);
  std::string played = Board();
  // Rows first: the first call was the cell at index 0, the third at index 2.
  int first = NumberAt(0, 0), uncalled = NumberAt(4, 4);
  const std::pair<int, Net::Value> bad[] = {
      {GameManager::NUMBER_CALLED, std::to_string(uncalled) + "-25"},  // no such cell
      {GameManager::NUMBER_CALLED, "26-5"},                             // no such number
      {GameManager::NUMBER_CALLED, std::to_string(uncalled) + "-2"},   // into a called cell
      {GameManager::NUMBER_CALLED, std::to_string(first) + "-9"},      // a called number moved
      {GameManager::NUMBER_CALLED, std::string("7")},
      {GameManager::NUMBER_MARKED, std::int32_t{9}},                    // no call to answer
  };
  for (const auto& [code, payload] : bad) record.push_back({code, payload, true});
  Engine::Log::TakeLines();

  ReplayOnAFreshScreen();
  Drain();
  EXPECT_EQ(Board(), played);
  std::vector<std::string> log = Engine::Log::TakeLines();
  EXPECT_EQ(std::count_if(log.begin(), log.end(),
                          [](const std::string& line) { return line.rfind("Bingo record: ", 0) == 0; }),
            4);
}

}  // namespace
