// A match of ultimate tic-tac-toe played on one screen against a scripted
// peer, with both sides' events recorded as the room keeps them, then
// replayed onto a fresh screen: the same board, marks, turn and ending, with
// nothing sent and nothing moving.
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/match/Match.h"
#include "app/match/MultiplayerController.h"
#include "engine/ui/Button.h"
#include "games/tictactoe/UltimateBoard.h"
#include "tests/integration/tictactoe/TicTacToeMatch.h"

namespace TicTacToeTests {
namespace {

using TicTacToe::BlockPosition;
using TicTacToe::Move;
using TicTacToe::Outcome;
using TicTacToe::Played;

constexpr const char* PLACE_NAMES[TicTacToe::PLACES] = {"TopLeft",    "Top",    "TopRight", "Left",       "Center",
                                                         "Right", "BottomLeft", "Bottom",   "BottomRight"};

// A move of a scripted match: a small board's place (0 to 8) and a cell
// (1 to 9). X, the room's master, makes the first.
using Spot = std::pair<int, int>;

// Left is drawn by X's last move; the opponent of X wins the top left;
// X wins the centre; then one more move.
const std::vector<Spot> DRAW_AND_WINS = {{3, 1}, {3, 3}, {3, 2}, {3, 4}, {3, 6}, {3, 5}, {3, 7}, {3, 8},
                                         {3, 9}, {0, 1}, {4, 1}, {0, 2}, {4, 5}, {0, 3}, {4, 9}, {5, 5}};
// O wins the centre, X the top, then O moves.
const std::vector<Spot> TWO_WINS = {{4, 5}, {4, 1}, {1, 1}, {4, 2}, {1, 2}, {4, 3}, {1, 3}, {7, 7}};
// X wins the top left, the centre and then the bottom right: a diagonal.
const std::vector<Spot> X_DIAGONAL = {{0, 1}, {3, 1}, {0, 2}, {3, 2}, {0, 3}, {3, 6}, {4, 1}, {3, 7}, {4, 2},
                                      {5, 1}, {4, 3}, {5, 2}, {8, 1}, {5, 6}, {8, 2}, {5, 7}, {8, 3}};

class TicTacToeReplayTest : public TicTacToeMatchTest {
 protected:
  // Plays `spots` in order, the local player's by taps and the peer's as
  // its device would send them, keeping the room's record of the match.
  void PlayMatch(bool appIsMaster, const std::vector<Spot>& spots) {
    TicTacToe::UltimateBoard referee;
    for (size_t i = 0; i < spots.size(); ++i) {
      Move move{BlockPosition(spots[i].first), spots[i].second, i % 2 == 0 ? BlockStatus::X : BlockStatus::O};
      Played played = referee.Play(move);
      ASSERT_NE(played.outcome, Outcome::Refused) << i;
      if ((i % 2 == 0) == appIsMaster) {
        size_t before = peer->All(NetTest::Kind::Event).size();
        ASSERT_EQ(Tap(Cell(PLACE_NAMES[spots[i].first], spots[i].second)),
                  "Cell[" + std::to_string(spots[i].second) + "]");
        ASSERT_TRUE(Settle([&] { return peer->All(NetTest::Kind::Event).size() > before; }));
        Drain();
        std::vector<NetTest::Report> got = peer->All(NetTest::Kind::Event);
        for (size_t k = before; k < got.size(); ++k) record.push_back({got[k].EventCode, got[k].Payload, true});
      } else {
        PeerPlays(move, played);
      }
    }
  }

  void PeerPlays(const Move& move, const Played& played) {
    auto text = [](std::vector<int> numbers) {
      std::string out;
      for (int n : numbers) out += (out.empty() ? "" : "-") + std::to_string(n);
      return out;
    };
    std::string moveText = text({static_cast<int>(move.board), static_cast<int>(move.symbol), move.cell});
    std::string resultText = text({static_cast<int>(move.board), static_cast<int>(played.result)});
    std::vector<std::pair<int, Net::Value>> events;
    if (played.outcome == Outcome::Taken) events = {{GameManager::MOVE, moveText}};
    else if (played.outcome == Outcome::BoardDecided)
      events = {{GameManager::BOARD_RESULT, resultText}, {GameManager::MOVE, moveText}};
    else
      events = {{GameManager::BOARD_RESULT, resultText}, {GameManager::GAME_OVER, true}};
    for (const auto& [code, payload] : events) {
      PeerRaises(code, payload);
      record.push_back({code, payload, false});
    }
  }

  // Everything the screen shows of the match, by name: each cell's symbol,
  // picture and button, each small board's result and line mark, the cover,
  // the latest move's mark, the turn with its timers, and the ending.
  static std::map<std::string, std::string> Shown() {
    std::map<std::string, std::string> shown;
    const GameManager& game = Game();
    for (int place = 0; place < TicTacToe::PLACES; ++place) {
      const TicTacToe::GridController& grid = *game.GridAt(BlockPosition(place));
      auto* result = grid.WinningBlock->Get<Engine::Image>();
      shown[std::string(PLACE_NAMES[place]) + " result"] =
          (grid.WinningBlock->IsActive() ? "shown " : "hidden ") + grid.WinningBlockIcon->sprite.name + " " +
          std::to_string(result->color.r) + (grid.LineMark->IsActive() ? " line" : "");
      for (int number = 1; number <= TicTacToe::PLACES; ++number) {
        const TicTacToe::BlockController& cell = *grid.Blocks[number - 1];
        shown[Cell(PLACE_NAMES[place], number)] = CellState(cell);
      }
    }
    shown["HideUI"] = game.HideUI->IsActive() ? "shown" : "hidden";
    const Engine::Transform* marked = game.LastMove->transform.Parent();
    shown["LastMove"] = game.LastMove->IsActive() ? marked->Parent()->object.name + "/" + marked->object.name : "none";
    shown["boards won"] = std::to_string(game.WinnerXCounter()) + "-" + std::to_string(game.WinnerOCounter());
    MultiplayerController& frame = *MultiplayerController::Instance;
    shown["turn"] = MultiplayerController::IsMyTurn() ? "mine" : "theirs";
    shown["timers"] = std::to_string(frame.MyTimer->fillAmount) + " " + std::to_string(frame.OpponentTimer->fillAmount);
    shown["over"] = MultiplayerController::IsGameOver() ? frame.GameoverTitle->sprite.name : "no";
    return shown;
  }

  static std::string CellState(const TicTacToe::BlockController& cell) {
    BlockStatus symbol = Game().Board().Cell(cell.CurrentPosition, cell.BlockNumber);
    return std::string(symbol == BlockStatus::X ? "X " : symbol == BlockStatus::O ? "O " : "- ") +
           (cell.IconImage->object().IsActive() ? "shown " : "hidden ") + cell.IconImage->sprite.name +
           (cell.object().Get<Engine::Button>()->interactable ? " open" : " closed");
  }

  // A fresh screen of the game, its match begun with the same first mover
  // and its start-up done, takes the record at once.
  void ReplayOnFreshScreen() {
    Runtime::Get().LoadScreenNow("TicTacToe");
    Drain();
    ASSERT_EQ(Game().Board().DecidedCount(), 0);
    sentBeforeReplay = peer->All(NetTest::Kind::Event).size();
    MultiplayerController::Instance->CurrentMatch().Replay(record);
  }

  std::vector<Match::Recorded> record;
  size_t sentBeforeReplay = 0;
};

TEST_F(TicTacToeReplayTest, ARecordedMatchReplayedOntoAFreshBoardShowsTheSameBoardAndTurn) {
  struct Case {
    const char* name;
    bool appIsMaster;
    const std::vector<Spot>& spots;
  } cases[] = {{"X, the opponent moved last", true, DRAW_AND_WINS},
               {"O, the local player moved last", false, DRAW_AND_WINS},
               {"X, the local player moved last", true, TWO_WINS},
               {"O, the opponent moved last", false, TWO_WINS},
               {"X, who wins with the last move", true, X_DIAGONAL},
               {"O, whose opponent wins with the last move", false, X_DIAGONAL}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Enter(c.appIsMaster);
    PlayMatch(c.appIsMaster, c.spots);
    std::map<std::string, std::string> played = Shown();
    ReplayOnFreshScreen();
    // Read right after the replay, before any frame: every mark is in place at once.
    std::map<std::string, std::string> replayed = Shown();

    bool localWon = c.spots == X_DIAGONAL && c.appIsMaster;
    if (localWon) {
      // The move that ends the match never travels, so the record lacks
      // that one cell under the decided board's result.
      EXPECT_EQ(played["BottomRight/Cell[3]"], "X shown tictactoe_x closed");
      played["BottomRight/Cell[3]"] = "- hidden  open";
    }
    ASSERT_EQ(replayed.size(), played.size());
    for (const auto& [name, shown] : played) EXPECT_EQ(replayed[name], shown) << name;
    EXPECT_EQ(MultiplayerController::IsGameOver(), c.spots == X_DIAGONAL);
    Drain();
    EXPECT_EQ(peer->All(NetTest::Kind::Event).size(), sentBeforeReplay) << "the replay sent nothing";
    TearDown();
    SetUp();
    record.clear();
  }
}

}  // namespace
}  // namespace TicTacToeTests
