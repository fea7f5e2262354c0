#pragma once

// One device playing the drop game against a scripted peer on the real
// server, on the manual clock: taps over the board in world coordinates, the
// peer's drops as match events, and the pieces on the screen.
#include <functional>
#include <string>
#include <vector>

#include "app/match/MatchScreenData.h"
#include "app/match/MultiplayerController.h"
#include "app/profile/SettingController.h"
#include "engine/Application.h"
#include "engine/Camera.h"
#include "engine/Input.h"
#include "engine/Runtime.h"
#include "games/dropfour/Drop4Screen.h"
#include "games/dropfour/GameManager.h"
#include "tests/integration/match/MatchFixture.h"

namespace DropFourTests {

constexpr double FRAME = 1.0 / 60;

class Drop4Match : public MatchFixture {
 protected:
  void SetUp() override {
    MatchFixture::SetUp();
    Engine::Application::SetAssetFolder(ZENTORO_TEST_ASSETS);
    SettingController::soundValue = 1;
    RegisterWith([](DropFour::GameManager&) {});
  }

  // The manager's own defaults: the board most of these tests play on.
  static constexpr DropFour::BoardSetup DEFAULT_BOARD{4, 4, 2, 1000};

  // The screen on `board`, with some of the manager's fields set otherwise
  // before its start-up reads them.
  static void RegisterWith(const std::function<void(DropFour::GameManager&)>& change,
                           DropFour::BoardSetup board = DEFAULT_BOARD) {
    RegisterMatchScreen(Games::Drop4,
                        [change, board](Engine::Transform*, Match& match) { change(*BuildDrop4Board(match, board)); });
  }

  // Into a match on the "Drop4" screen, through its first frame.
  void Enter(bool appIsMaster) {
    EnterMatch(appIsMaster, "Drop4");
    Drain();
  }

  static DropFour::GameManager& Game() { return *DropFour::GameManager::Instance; }

  // The screen pixel at world x, level with the middle of the board.
  static Engine::Vec2 ScreenAt(float worldX) { return Engine::Camera::WorldToScreenPoint({worldX, -1.5f, 0}); }

  // A tap at world x: the pointer moves there, presses and lifts in one frame.
  void TapAt(float worldX) {
    Engine::Vec2 p = ScreenAt(worldX);
    Engine::Input::PointerMove(p);
    Engine::Input::PointerDown(p);
    Engine::Input::PointerUp(p);
    Advance(FRAME);
  }
  void PeerDrops(const Net::Value& x) {
    peer->Client.SendEvent(DropFour::GameManager::EVENT_DROP, x);
    Drain();
  }
  // A whole move of either side, its piece landed and its event delivered.
  void MyMove(float x) {
    TapAt(x);
    Advance(1);
    Drain();
  }
  void PeerMove(float x) {
    PeerDrops(x);
    Advance(1);
  }
  // The moves of a match in order, the master's first.
  void Play(bool appIsMaster, const std::vector<float>& moves) {
    for (size_t i = 0; i < moves.size(); ++i) {
      if ((i % 2 == 0) == appIsMaster) MyMove(moves[i]);
      else PeerMove(moves[i]);
    }
  }

  static Engine::ScreenObject* Find(const std::string& name) { return Engine::Runtime::Get().Find(name); }
  static std::string PieceName(int column, int row) {
    return "Piece[" + std::to_string(column) + "," + std::to_string(row) + "]";
  }
  // A piece that has landed lies under the board's root.
  static bool Landed(int column, int row) { return Find("Field/" + PieceName(column, row)) != nullptr; }
  static int PlacedPieces() {
    int count = 0;
    for (const Engine::Transform* t : Find("Field")->transform.Children())
      count += t->object.name.rfind("Piece[", 0) == 0;
    return count;
  }
  static Engine::ScreenObject* Waiting() { return Find("gameObjectTurn"); }

  // The x values of the drops the peer received, oldest first.
  std::vector<float> DropsSent() const {
    std::vector<float> out;
    for (const NetTest::Report& r : PeerEvents(DropFour::GameManager::EVENT_DROP))
      if (const auto* x = std::get_if<float>(&r.Payload)) out.push_back(*x);
    return out;
  }
};

}  // namespace DropFourTests
