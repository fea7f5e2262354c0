#pragma once

// One device on the bingo screen against a scripted peer: reading the card,
// tapping its cells through hit-testing, and calling numbers as the peer.
#include <string>
#include <vector>

#include "app/match/MultiplayerController.h"
#include "engine/Runtime.h"
#include "engine/ScreenObject.h"
#include "engine/ui/Button.h"
#include "games/bingo/BingoScreen.h"
#include "games/bingo/GameManager.h"
#include "games/bingo/ItemBlock.h"
#include "tests/integration/match/MatchFixture.h"

class BingoMatch : public MatchFixture {
 protected:
  static constexpr Engine::Color GREEN{0, 1, 0, 1};

  void SetUp() override {
    MatchFixture::SetUp();
    RegisterBingoScreen();
  }

  void EnterBingo(bool appIsMaster) {
    EnterMatch(appIsMaster, "Bingo");
    Engine::Runtime::Get().Frame(0);  // start-up: the card is drawn
  }

  static Bingo::GameManager& Manager() { return *Bingo::GameManager::Instance; }
  static Bingo::ItemBlock* At(int row, int column) { return Manager().Blocks[row][column]; }
  static int NumberAt(int row, int column) { return At(row, column)->ItemValue; }

  static Bingo::ItemBlock* CellOf(int number) {
    for (const auto& row : Manager().Blocks)
      for (Bingo::ItemBlock* block : row)
        if (block->ItemValue == number) return block;
    return nullptr;
  }

  static bool Marked(const Bingo::ItemBlock* block) { return block->ShowOccupied->IsActiveSelf(); }
  static bool Interactable(const Bingo::ItemBlock* block) {
    return block->object().Get<Engine::Button>()->interactable;
  }

  bool MiniMarked(int index) const { return IsActive("BlankItem[" + std::to_string(index) + "]/Mark"); }

  static Engine::Color LetterColor(const std::string& name) {
    return Engine::Runtime::Get().Find(name)->Get<Engine::Image>()->color;
  }

  /// The peer calls `number` from its cell `index`; waits until this card shows it.
  void PeerCalls(int number, int index) {
    peer->Client.SendEvent(Bingo::GameManager::NUMBER_CALLED, std::to_string(number) + "-" + std::to_string(index));
    ASSERT_TRUE(Settle([&] { return Marked(CellOf(number)); }));
  }

  /// Waits until the peer has received `count` events of `code`.
  bool PeerGets(int code, size_t count) {
    return peer->WaitUntil([&] { return PeerEvents(code).size() >= count; });
  }

  /// Codes of the events the peer received, oldest first.
  std::vector<int> PeerCodes() const {
    std::vector<int> codes;
    for (const NetTest::Report& r : peer->All(NetTest::Kind::Event)) codes.push_back(r.EventCode);
    return codes;
  }
};
