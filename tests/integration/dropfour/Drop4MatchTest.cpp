// The drop game's match on one device against a scripted peer: the board and
// camera, taps and the events they send, the fall, full columns, the search's
// hover, the end of the match, and the opponent's drops that cannot be used
// at once or at all.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "app/profile/User.h"
#include "app/services/SoundManager.h"
#include "engine/Log.h"
#include "engine/audio/AudioSource.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "tests/integration/dropfour/Drop4Match.h"

namespace DropFourTests {
namespace {

using Engine::Vec3;

TEST_F(Drop4Match, StartUpCapsTheLineLengthAndCentresTheCameraOnTheBoard) {
  // A line of five cannot fit on a board of four by four, so start-up has to lower the number to
  // 4.
  RegisterWith([](DropFour::GameManager& game) { game.numPiecesToWin = 5; });
  Enter(true);
  EXPECT_EQ(Game().numPiecesToWin, 4);
  EXPECT_FALSE(MultiplayerController::IsGameOver());
  Vec3 camera = Engine::Camera::main()->transform().Position();
  // Cells sit at x = column and y = -row, so four columns centre on (0 + 3) / 2 = 1.5 and four
  // rows on -1.5.
  EXPECT_EQ(camera, (Vec3{1.5f, -1.5f, -10}));
  for (int c = 0; c < 4; ++c)
    for (int r = 0; r < 4; ++r) {
      Engine::ScreenObject* cell = Find("Field/Cell[" + std::to_string(c) + "," + std::to_string(r) + "]");
      ASSERT_NE(cell, nullptr);
      EXPECT_EQ(cell->transform.Position(), (Vec3{static_cast<float>(c), static_cast<float>(-r), -1}));
    }
  EXPECT_EQ(Find("Field")->transform.ChildCount(), 16);
}

TEST_F(Drop4Match, TheScreensBoardIsSevenColumnsBySixRowsOnAStandWithASearchSizedForIt) {
  // Replaces the small test board registered in SetUp, and so has to run before the match is
  // entered.
  RegisterDrop4Screen();
  Enter(true);
  EXPECT_EQ(Game().numRows, 6);
  EXPECT_EQ(Game().numColumns, 7);
  EXPECT_EQ(Game().parallelProcesses, DropFour::CLASSIC_BOARD.trees);
  EXPECT_EQ(Game().MCTS_Iterations, DropFour::CLASSIC_BOARD.iterations);
  EXPECT_EQ(Find("Field")->transform.ChildCount(), 42);
  EXPECT_EQ(Find("Field/Cell[6,5]")->transform.Position(), (Vec3{6, -5, -1}));
  // Seven columns centre on x = 3, six rows on y = -2.5.
  EXPECT_EQ(Engine::Camera::main()->transform().Position(), (Vec3{3, -2.5f, -10}));
  ASSERT_NE(Find("BoardFrame"), nullptr);
  EXPECT_NE(Find("BoardFrame/Leg[1]"), nullptr);
  // The first drop lands in the bottom row, six down.
  MyMove(6);
  EXPECT_TRUE(Landed(6, 5));
}

TEST_F(Drop4Match, ATapDropsIntoTheRoundedClampedColumnAndSendsTheRawX) {
  // 2.5 goes down to column 2. 3.5 ends in column 3, the last one, whichever way it is rounded,
  // because 4 would be clamped. -7 is clamped to 0. The peer still gets the x as tapped, 2.5 and
  // not 2.
  struct Case {
    float x;
    int column;
  } cases[] = {{2.5f, 2}, {3.5f, 3}, {-7, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.x);
    Enter(true);
    ASSERT_NE(Waiting(), nullptr);
    TapAt(c.x);
    ASSERT_TRUE(Settle([&] { return !DropsSent().empty(); }));
    EXPECT_EQ(DropsSent(), std::vector<float>{c.x});
    Advance(1);
    // Rows count from the top, so row 3 is the bottom of this board.
    EXPECT_TRUE(Landed(c.column, 3));
    EXPECT_EQ(PlacedPieces(), 1);
    EXPECT_FALSE(MultiplayerController::IsMyTurn());
    TearDown();
    SetUp();
  }
}

TEST_F(Drop4Match, APieceFallsFasterTheHigherItLands) {
  struct Case {
    const char* name;
    std::vector<float> before;  // moves that fill column 0 up to the landing row
    int row;
    float perSecond;  // dropTime × (numRows − distance + 1)
  } cases[] = {{"bottom row", {}, 3, 2}, {"top row", {0, 0, 0, 1}, 0, 14}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Enter(true);
    // The three drops into column 0 leave its top cell free; the fourth goes to column 1 and gives
    // the turn back to the local player.
    Play(true, c.before);
    TapAt(0);
    // Pieces start at height 1.5, so the distance is 4.5 to row 3 and 1.5 to row 0. With a
    // dropTime of 4 the speeds are 4 × (4 - 4.5 + 1) = 2 and 4 × (4 - 1.5 + 1) = 14, as fractions
    // of the whole fall per second.
    float distance = 1.5f + static_cast<float>(c.row);
    Engine::ScreenObject* piece = Find(PieceName(0, c.row));
    ASSERT_NE(piece, nullptr);
    // The tap has already run one frame. For the bottom row that is 1.5 - 4.5 × 2 / 60 = 1.35.
    EXPECT_NEAR(piece->transform.Position().y, 1.5f - distance * c.perSecond / 60, 1e-4);
    Advance(FRAME);
    EXPECT_NEAR(piece->transform.Position().y, 1.5f - distance * 2 * c.perSecond / 60, 1e-4);
    // 30 frames to the bottom row, 5 to the top one. Two have run by now, so advancing by three
    // fewer stops one frame short of landing; two more frames then leave one to spare for
    // rounding.
    int framesToLand = static_cast<int>(std::ceil(60 / c.perSecond));
    Advance((framesToLand - 3) * FRAME);
    EXPECT_FALSE(Landed(0, c.row)) << "after " << framesToLand - 1 << " frames";
    Advance(2 * FRAME);
    EXPECT_TRUE(Landed(0, c.row)) << "after " << framesToLand + 1 << " frames";
    EXPECT_EQ(Find("Field/" + PieceName(0, c.row))->transform.Position(), (Vec3{0, static_cast<float>(-c.row), 0}));
    TearDown();
    SetUp();
  }
}

TEST_F(Drop4Match, AFullColumnPlacesNothingAndKeepsTheTurnWithAFullTurnTime) {
  Enter(true);
  // The sides alternate, so the column fills without a line and the turn comes back to the local
  // player.
  Play(true, {0, 0, 0, 0});
  ASSERT_TRUE(MultiplayerController::IsMyTurn());
  // Uses up part of the turn, so that a full remaining time after the tap can come only from a
  // restarted clock.
  Advance(10);
  TapAt(0);
  EXPECT_EQ(MultiplayerController::Instance->RemainingTime(), MultiplayerController::TURN_SECONDS);
  // Two of the four filling drops were local; the third event is the drop that found no room,
  // which is sent all the same.
  ASSERT_TRUE(Settle([&] { return DropsSent().size() == 3; }));
  Advance(1);
  EXPECT_TRUE(MultiplayerController::IsMyTurn());
  EXPECT_EQ(PlacedPieces(), 4);
  ASSERT_NE(Waiting(), nullptr);
  EXPECT_TRUE(Waiting()->Get<Engine::Image>()->IsEnabled());
  MyMove(1);
  EXPECT_TRUE(Landed(1, 3));

  // The opponent's drop into the full column leaves the turn with them.
  Advance(10);
  PeerMove(0);
  EXPECT_FALSE(MultiplayerController::IsMyTurn());
  EXPECT_EQ(PlacedPieces(), 5);
  // The move itself takes a second, so a restarted clock is slightly more than one second down.
  // One that had not restarted would be over ten seconds down.
  EXPECT_GT(MultiplayerController::Instance->RemainingTime(), MultiplayerController::TURN_SECONDS - 1.5f);
  PeerMove(2);
  EXPECT_TRUE(Landed(2, 3));
  EXPECT_TRUE(MultiplayerController::IsMyTurn());
}

TEST_F(Drop4Match, TheOpponentsFirstPieceHoversOverARandomColumnWithoutASearch) {
  // The log line is how the test can tell a searched column from a random one.
  RegisterWith([](DropFour::GameManager& game) { game.log_column = true; });
  // Clears out earlier lines, so that a match found later was logged during this test.
  Engine::Log::TakeLines();
  Enter(false);
  ASSERT_NE(Waiting(), nullptr);
  Vec3 at = Waiting()->transform.Position();
  EXPECT_EQ(at.x, std::round(at.x));
  EXPECT_GE(at.x, 0);
  EXPECT_LE(at.x, 3);
  EXPECT_EQ(at.y, 1.5f);
  auto searched = [] {
    for (const std::string& line : Engine::Log::TakeLines())
      if (line.rfind("Drop4: the search expects the opponent in column ", 0) == 0) return true;
    return false;
  };
  EXPECT_FALSE(searched());
  PeerMove(1);
  // With one piece from either side on the board it is the opponent's turn again, and this time
  // the hover has to come from a search.
  MyMove(1);
  EXPECT_TRUE(searched()) << "with pieces on the board the hover comes from a search";
  ASSERT_NE(Waiting(), nullptr);
  EXPECT_EQ(Waiting()->transform.Position().y, 1.5f);
}

TEST_F(Drop4Match, TheOpponentsDropSoundsAtOnceAndTheLocalPieceComesTheFrameAfterItLands) {
  Enter(false);
  // The event is delivered without time passing, so the turn sound has to start before the piece
  // has fallen at all.
  PeerDrops(3.0f);
  EXPECT_TRUE(SoundManager::Instance->MyTurnAudio->IsPlaying());
  EXPECT_FALSE(SoundManager::Instance->TapAudio->IsPlaying());
  // Goes frame by frame to stop at the very frame of the landing. A longer step would run past the
  // moment when the turn is already local but no waiting piece is there yet.
  for (int frame = 0; frame < 120 && !Landed(3, 3); ++frame) Advance(FRAME);
  ASSERT_TRUE(Landed(3, 3));
  EXPECT_TRUE(SoundManager::Instance->TapAudio->IsPlaying());
  EXPECT_TRUE(MultiplayerController::IsMyTurn());
  EXPECT_EQ(Waiting(), nullptr);
  Advance(FRAME);
  ASSERT_NE(Waiting(), nullptr);
  EXPECT_TRUE(Waiting()->Get<Engine::Image>()->IsEnabled());
}

TEST_F(Drop4Match, ALineOrAFullBoardEndsTheMatchForWhoeverMadeTheLastDrop) {
  // The first mover stacks column 0 and the other side column 1; the seventh drop is the fourth in
  // a row.
  const std::vector<float> column = {0, 1, 0, 1, 0, 1, 0};
  // Sixteen drops on the default board without a line of four at any point.
  const std::vector<float> full = {0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 3, 3, 3, 2, 3};
  struct Case {
    const char* name;
    bool appIsMaster;
    std::vector<float> moves;
    // Whether the local player wins. A full board without a line is no draw: it goes to whoever
    // filled the last cell.
    bool winner;
  } cases[] = {
      {"the local player's line", true, column, true},
      {"the opponent's line", false, column, false},
      {"the local player fills the last cell", false, full, true},
      {"the opponent fills the last cell", true, full, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Enter(c.appIsMaster);
    // The last drop is held back to show that the match is still running until it is made.
    std::vector<float> allButLast(c.moves.begin(), c.moves.end() - 1);
    Play(c.appIsMaster, allButLast);
    ASSERT_FALSE(MultiplayerController::IsGameOver());
    // Drops at even indices are the master's. The line's last index is 6, so the master ends it;
    // the full board's is 15, so the other side does.
    bool localMovesLast = ((c.moves.size() - 1) % 2 == 0) == c.appIsMaster;
    if (localMovesLast) MyMove(c.moves.back());
    else PeerMove(c.moves.back());
    EXPECT_TRUE(MultiplayerController::IsGameOver());
    // The board stays in sight, a line marked, before the panel covers it.
    EXPECT_FALSE(IsActive("GameoverPanel"));
    // The marks belong to a line alone; a full board must end without them.
    bool line = c.moves == column;
    for (int r = 0; r < 4; ++r) EXPECT_EQ(Find("Field/WinRing[0," + std::to_string(r) + "]") != nullptr, line) << r;
    EXPECT_EQ(Find("Field/WinStroke") != nullptr, line);
    Advance(MultiplayerController::BOARD_SECONDS);
    EXPECT_TRUE(IsActive("GameoverPanel"));
    MultiplayerController& frame = *MultiplayerController::Instance;
    EXPECT_EQ(frame.GameoverTitle->sprite, c.winner ? frame.WinnerSprite : frame.LoserSprite);
    EXPECT_EQ(User::Coins(), c.winner ? 1100 : 1000);
    Advance(1);
    EXPECT_EQ(Waiting(), nullptr) << "no waiting piece after the end";
    TearDown();
    SetUp();
  }
}

TEST_F(Drop4Match, AnOpponentsDropDuringTheLocalFallIsAppliedOnceThePieceIsInPlace) {
  Enter(true);
  TapAt(0);
  // Arrives one frame into a fall of half a second, so it has to be kept until the local piece
  // lands. The two seconds below cover both falls.
  PeerDrops(1.0f);
  EXPECT_FALSE(Landed(0, 3)) << "zero-length frames keep the local piece falling";
  Advance(2);
  EXPECT_TRUE(Landed(0, 3));
  EXPECT_TRUE(Landed(1, 3));
  EXPECT_TRUE(MultiplayerController::IsMyTurn());
}

TEST_F(Drop4Match, ALandingAfterTheFrameEndedTheMatchLeavesItEnded) {
  Enter(true);
  TapAt(0);
  // The opponent quits while the local piece is in the air, so the match is over before the
  // landing.
  peer->Client.SendEvent(3, std::string("IQuit"));
  Drain();
  ASSERT_TRUE(MultiplayerController::IsGameOver());
  Advance(1);
  EXPECT_TRUE(Landed(0, 3));
  EXPECT_TRUE(MultiplayerController::IsGameOver());
  EXPECT_TRUE(IsActive("GameoverPanel"));
  // The win was already paid when the opponent quit; the landing must neither pay it again nor
  // change the result.
  EXPECT_EQ(User::Coins(), 1100);
  EXPECT_EQ(Waiting(), nullptr);
}

TEST_F(Drop4Match, AnUnreadableDropChangesNothing) {
  Enter(false);
  ASSERT_NE(Waiting(), nullptr);
  Vec3 hover = Waiting()->transform.Position();
  // The first three are not floats, and even the whole number 2 is refused as an int32. The last
  // two are floats, but no column can be worked out from them.
  const Net::Value unreadable[] = {std::int32_t{2}, std::string("2"), true, std::numeric_limits<float>::quiet_NaN(),
                                   std::numeric_limits<float>::infinity()};
  for (const Net::Value& payload : unreadable) PeerDrops(payload);
  Advance(1);
  EXPECT_EQ(PlacedPieces(), 0);
  EXPECT_FALSE(MultiplayerController::IsMyTurn());
  EXPECT_EQ(Waiting()->transform.Position(), hover);
  // A readable drop still works, so the turn was left with the opponent.
  PeerMove(2.0f);
  EXPECT_TRUE(Landed(2, 3));
}

TEST_F(Drop4Match, TapsOnTheMatchFramesControlsDropNothing) {
  Enter(true);
  Engine::ScreenObject* chat = Find("ChatButton");
  // Taps the middle of the button on the screen. The tap has to stop at the control and not reach
  // the board beneath as a drop.
  Engine::Vec2 centre = Engine::PlaceOnScreen(chat->transform).rect.Center();
  Engine::Input::PointerMove(centre);
  Engine::Input::PointerDown(centre);
  Engine::Input::PointerUp(centre);
  Advance(FRAME);
  EXPECT_TRUE(IsActive("ChatPanel"));
  Engine::Vec2 phrase = Engine::PlaceOnScreen(Find("Chat[0]")->transform).rect.Center();
  Engine::Input::PointerMove(phrase);
  Engine::Input::PointerDown(phrase);
  Engine::Input::PointerUp(phrase);
  Advance(1);
  Drain();
  // The phrase reached the peer, so the taps did hit the controls and were not simply lost.
  EXPECT_EQ(PeerEvents(2).size(), 1u);
  EXPECT_TRUE(DropsSent().empty());
  EXPECT_EQ(PlacedPieces(), 0);
  // The chat must not have used up the turn: a tap over the board still drops.
  TapAt(1);
  Advance(1);
  EXPECT_TRUE(Landed(1, 3));
}

}  // namespace
}  // namespace DropFourTests
