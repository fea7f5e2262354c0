#pragma once

// One device playing ultimate tic-tac-toe against a scripted peer on the
// real server: taps on the cells, the peer's events, and the board on the
// screen.
#include <string>
#include <vector>

#include "engine/Runtime.h"
#include "engine/ui/Graphic.h"
#include "games/tictactoe/GameManager.h"
#include "games/tictactoe/TicTacToeScreen.h"
#include "tests/integration/match/MatchFixture.h"

namespace TicTacToeTests {

using Engine::Runtime;
using TicTacToe::BlockStatus;
using TicTacToe::GameManager;

// An event as the peer received it: its code and its payload as text.
struct Sent {
  int code;
  std::string text;
  bool operator==(const Sent&) const = default;
  friend void PrintTo(const Sent& s, std::ostream* os) { *os << s.code << " " << s.text; }
};

class TicTacToeMatchTest : public MatchFixture {
 protected:
  void SetUp() override {
    MatchFixture::SetUp();
    RegisterTicTacToeScreen();
  }

  void Enter(bool appIsMaster) {
    EnterMatch(appIsMaster, "TicTacToe");
    Drain();
  }

  static GameManager& Game() { return *GameManager::Instance; }
  static std::string Cell(const std::string& board, int number) {
    return board + "/Cell[" + std::to_string(number) + "]";
  }

  /// A tap at the centre of an object, through hit-testing; returns what
  /// the tap reached.
  std::string Tap(const std::string& object) {
    Engine::ScreenObject* target = Runtime::Get().Find(object);
    EXPECT_NE(target, nullptr) << object;
    if (!target) return "";
    std::string hit = MatchFixture::Tap(*target);
    Drain();
    return hit;
  }

  /// The game's events the peer received, oldest first.
  std::vector<Sent> PeerGot() const {
    std::vector<Sent> out;
    for (const NetTest::Report& r : peer->All(NetTest::Kind::Event)) {
      if (r.EventCode < GameManager::MOVE || r.EventCode > GameManager::GAME_OVER) continue;
      if (const auto* text = std::get_if<std::string>(&r.Payload))
        out.push_back({r.EventCode, *text});
      else if (const auto* flag = std::get_if<bool>(&r.Payload))
        out.push_back({r.EventCode, *flag ? "true" : "false"});
    }
    return out;
  }

  std::string SpriteOf(const std::string& board, int number) {
    return Runtime::Get().Find(Cell(board, number) + "/IconImage")->Get<Engine::Image>()->sprite.name;
  }
};

}  // namespace TicTacToeTests
