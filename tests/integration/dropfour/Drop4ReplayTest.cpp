// A match of the drop game played on one screen against a scripted peer,
// with both sides' drops recorded as the room keeps them, then replayed onto
// a fresh screen: the same pieces in the same cells, the same line marks,
// turn and ending, every piece at rest at once and nothing sent.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "app/match/Match.h"
#include "engine/ui/Graphic.h"
#include "tests/integration/dropfour/Drop4Match.h"

namespace DropFourTests {
namespace {

// A drop of a scripted match: by the side that moves first, or the other,
// at world x.
struct Drop {
  bool byFirst;
  float x;
};

// Column 0 filled, a drop into it that takes nothing, then rounded and
// clamped drops; no line.
const std::vector<Drop> PARTWAY = {{true, 0},    {false, 0},    {true, 0},    {false, 0}, {true, 0},
                                   {true, 1.4f}, {false, 2.6f}, {true, 2.5f}, {false, 9}, {true, 1}};
// The first mover's diagonal from the bottom left, made by the last drop.
const std::vector<Drop> DIAGONAL = {{true, 0},  {false, 1}, {true, 1}, {false, 2}, {true, 2}, {false, 3},
                                    {true, 2},  {false, 3}, {true, 3}, {false, 0}, {true, 3}};

std::string Describe(Engine::Vec3 v) {
  return std::to_string(v.x) + "," + std::to_string(v.y) + "," + std::to_string(v.z);
}

class Drop4ReplayTest : public Drop4Match {
 protected:
  // Plays the drops in order, the local player's by taps and the peer's as
  // events, keeping the room's record of the match.
  void PlayMatch(bool appIsMaster, const std::vector<Drop>& drops) {
    for (const Drop& drop : drops) {
      if (drop.byFirst == appIsMaster) {
        size_t before = peer->All(NetTest::Kind::Event).size();
        MyMove(drop.x);
        ASSERT_TRUE(Settle([&] { return peer->All(NetTest::Kind::Event).size() > before; }));
        std::vector<NetTest::Report> got = peer->All(NetTest::Kind::Event);
        for (size_t k = before; k < got.size(); ++k) record.push_back({got[k].EventCode, got[k].Payload, true});
      } else {
        PeerMove(drop.x);
        Match::Recorded& raised = record.emplace_back();
        raised.code = DropFour::GameManager::EVENT_DROP;
        raised.payload = drop.x;
      }
    }
  }

  // Everything on the board by name: each piece and mark with its place,
  // size, turn, picture and layer; the pieces still falling; the turn and
  // the ending.
  static std::map<std::string, std::string> Shown() {
    std::map<std::string, std::string> shown;
    for (const Engine::Transform* t : Find("Field")->transform.Children()) {
      const Engine::ScreenObject& o = t->object;
      if (o.name.rfind("Cell[", 0) == 0) continue;
      const auto* image = o.Get<Engine::Image>();
      shown["Field/" + o.name] = Describe(t->Position()) + " " + Describe(t->localScale) + " " +
                                 std::to_string(t->localEulerAngles.z) + " " + (image ? image->sprite.name : "") +
                                 " layer " + std::to_string(o.layer) + (o.IsActive() ? "" : " hidden");
    }
    for (int c = 0; c < Game().numColumns; ++c)
      for (int r = 0; r < Game().numRows; ++r)
        if (Find(PieceName(c, r)) && !Landed(c, r)) shown["falling " + PieceName(c, r)] = "";
    MultiplayerController& frame = *MultiplayerController::Instance;
    shown["turn"] = MultiplayerController::IsMyTurn() ? "mine" : "theirs";
    shown["over"] = MultiplayerController::IsGameOver() ? frame.GameoverTitle->sprite.name : "no";
    return shown;
  }

  static std::string WaitingPiece() {
    Engine::ScreenObject* waiting = Waiting();
    if (!waiting) return "none";
    return waiting->Get<Engine::Image>()->sprite.name + " at height " + std::to_string(waiting->transform.Position().y);
  }

  static void ExpectSame(std::map<std::string, std::string> replayed, const std::map<std::string, std::string>& played) {
    EXPECT_EQ(replayed.size(), played.size());
    for (const auto& [name, shown] : played) EXPECT_EQ(replayed[name], shown) << name;
  }

  std::vector<Match::Recorded> record;
};

TEST_F(Drop4ReplayTest, ARecordedMatchReplayedOntoAFreshBoardShowsTheSameBoardAndTurn) {
  struct Case {
    const char* name;
    bool appIsMaster;
    const std::vector<Drop>& drops;
  } cases[] = {{"partway, the local player dropped last", true, PARTWAY},
               {"partway, the opponent dropped last", false, PARTWAY},
               {"the local player's line ends it", true, DIAGONAL},
               {"the opponent's line ends it", false, DIAGONAL}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    record.clear();
    Enter(c.appIsMaster);
    PlayMatch(c.appIsMaster, c.drops);
    std::map<std::string, std::string> played = Shown();
    std::string waiting = WaitingPiece();
    EXPECT_EQ(MultiplayerController::IsGameOver(), &c.drops == &DIAGONAL);

    Engine::Runtime::Get().LoadScreenNow("Drop4");
    Drain();
    ASSERT_EQ(PlacedPieces(), 0);
    size_t sent = peer->All(NetTest::Kind::Event).size();
    MultiplayerController::Instance->CurrentMatch().Replay(record);
    // Read before any frame runs: every piece has landed at once.
    ExpectSame(Shown(), played);
    // Frames of no duration change nothing but bring the waiting piece of
    // the side to move; nor does time, so nothing is left falling.
    Engine::Runtime::Get().Frame(0);
    EXPECT_EQ(WaitingPiece(), waiting);
    Advance(1);
    ExpectSame(Shown(), played);
    Drain();
    EXPECT_EQ(peer->All(NetTest::Kind::Event).size(), sent) << "the replay sent nothing";
    TearDown();
    SetUp();
  }
}

}  // namespace
}  // namespace DropFourTests
