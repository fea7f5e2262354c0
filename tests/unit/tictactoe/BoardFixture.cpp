/*
 * Drives the tic-tac-toe screen for its tests by turning short move texts into button clicks and
 * match events. A test calls Start after SetUp, which loads the screen and fixes who plays which
 * symbol, and then plays through Tap, OpponentPlays, OpponentDecides or Play. The opponent's
 * events carry the symbol that Start chose, so Start has to come first.
 */
#include "tests/unit/tictactoe/BoardFixture.h"


#include <sstream>

#include "app/network/MatchEvents.h"
#include "app/network/Network.h"
#include "app/profile/User.h"
#include "engine/Log.h"
#include "engine/PreferenceStore.h"
#include "engine/Runtime.h"
#include "engine/ui/Button.h"
#include "games/tictactoe/TicTacToeScreen.h"
#include "tests/support/ScratchFolder.h"

namespace TicTacToeTests {

using Engine::Runtime;

void BoardFixture::SetUp() {
  Runtime::Reset();
  profile = FreshScratchFolder("zentoro-tictactoe");
  Engine::PreferenceStore::Open(profile);
  User::SaveUserData("Ann", 2, 1000);
  RegisterTicTacToeScreen();
}

void BoardFixture::TearDown() {
  // The screen is dropped before the network and the store are shut, and the profile folder is
  // removed once the store is closed.
  Runtime::Reset();
  Network::Shutdown();
  Engine::PreferenceStore::Close();
  std::filesystem::remove_all(profile);
}

void BoardFixture::Start(bool localMovesFirst) {
  Runtime::Get().LoadScreenNow("TicTacToe");
  // With no room nobody is the master, so the game started as O; the first
  // mover takes the turn and X as the master's start-up gives them.
  if (localMovesFirst) {
    Game().blockStatus = BlockStatus::X;
    Game().SetMyTurn();
  }
  // The opponent has whichever symbol the local player does not, and OpponentPlays sends it with
  // each move.
  opponent = localMovesFirst ? BlockStatus::O : BlockStatus::X;
  Runtime::Get().Frame(1.0 / 60);
  // Loading and the first frame may log, and TakeLog should return just what the test caused.
  Engine::Log::TakeLines();
}

TicTacToe::GridController& BoardFixture::Grid(int board) { return *Game().GridAt(static_cast<BlockPosition>(board)); }

// Cells are numbered 1 to 9 but stored from 0, while boards count from 0 in both.
TicTacToe::BlockController& BoardFixture::Cell(int board, int number) { return *Grid(board).Blocks[number - 1]; }

void BoardFixture::Tap(int board, int number) {
  Cell(board, number).object().Get<Engine::Button>()->Click();
}

void BoardFixture::OpponentPlays(int board, int number) {
  // The fields are board, symbol and cell, in that order. For an opponent playing O, "t5" on board
  // 4 sends 4, the number of O, and 5.
  Game().match->Receive(TicTacToe::GameManager::MOVE, MatchEvents::Join({board, static_cast<int>(opponent), number}));
}

void BoardFixture::OpponentDecides(int board, BlockStatus result) {
  Game().match->Receive(TicTacToe::GameManager::BOARD_RESULT, MatchEvents::Join({board, static_cast<int>(result)}));
}

void BoardFixture::Play(int board, const std::string& moves) {
  std::istringstream in(moves);
  std::string move;
  // Each move is a letter and one character: "m5" taps cell 5, since '5' - '0' is 5, and "rD"
  // reports a draw because anything but X or O becomes None. No frame runs between the moves, and
  // an unknown first letter is passed over.
  while (in >> move) {
    char who = move[0];
    char what = move[1];
    if (who == 'm') Tap(board, what - '0');
    if (who == 't') OpponentPlays(board, what - '0');
    if (who == 'r')
      OpponentDecides(board, what == 'X' ? BlockStatus::X : what == 'O' ? BlockStatus::O : BlockStatus::None);
  }
}

std::vector<std::string> BoardFixture::TakeLog() { return Engine::Log::TakeLines(); }

}  // namespace TicTacToeTests
