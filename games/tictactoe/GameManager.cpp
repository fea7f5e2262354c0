/*
 * Runs the match on one UltimateBoard, which the grids and cells on the screen read. A local press
 * enters at UpdateGridResult, is played on the board, then shown and sent: a MOVE alone while its
 * small board stays open, a BOARD_RESULT and then the MOVE when it decides that board, and a
 * BOARD_RESULT and then GAME_OVER when it ends the match. The opponent's events come in through
 * OnEvent and this device's recorded ones through OnOwnEvent.
 */
#include "games/tictactoe/GameManager.h"

#include "app/network/MatchEvents.h"
#include "app/services/SoundManager.h"
#include "engine/Log.h"

namespace TicTacToe {

using Engine::Log;

void GameManager::OnCreate() {
  Instance = this;
  if (!match) return;
  match->SetInbox([this](int code, const Net::Value& payload) { OnEvent(code, payload); });
  match->SetOwnMoves([this](int code, const Net::Value& payload) { OnOwnEvent(code, payload); });
}

void GameManager::OnDestroyed() {
  if (Instance == this) Instance = nullptr;
}

void GameManager::OnStartUp() {
  // The player with the first turn gets X and the other O, and each device derives its symbol from
  // the turn without an event for it.
  if (match && match->IsMyTurn()) {
    Log::Info("X");
    SetMyTurn();
    blockStatus = BlockStatus::X;
  } else {
    blockStatus = BlockStatus::O;
    Log::Info("O");
  }
  if (HideUI) HideUI->SetActive(!(match && match->IsMyTurn()));
}

void GameManager::SetMyTurn() {
  if (HideUI) HideUI->SetActive(false);
  if (match) match->BeginMyTurn();
  if (SoundManager::Instance) SoundManager::Instance->PlayMyTurnSound();
}

void GameManager::ChangeTurn(const Move& move) {
  if (match && match->IsMyTurn()) {
    // Sent as board, symbol, cell, the order ReadMove expects: X in cell 5 of the centre board
    // goes out as 4, 1, 5.
    match->SendNumbers(MOVE, {static_cast<int>(move.board), static_cast<int>(move.symbol), move.cell});
    if (HideUI) HideUI->SetActive(true);
    match->PassTurn();
  } else if (match) {
    match->RestartTimer();
  }
  if (SoundManager::Instance) SoundManager::Instance->PlayTapSound();
}

void GameManager::UpdateGridResult(BlockPosition bp, int number) {
  const Move move{bp, number, blockStatus};
  const Played played = board.Play(move);
  // A refused move leaves the screen, the opponent's mark and the turn as they were.
  if (played.outcome == Outcome::Refused) return;
  MarkLastMove(nullptr);
  GridController* grid = GridAt(bp);
  if (grid) grid->UpdateBlockOfThisGrid(number);
  // The small board is still open, so there is no result to report and the move alone ends the
  // turn.
  if (played.outcome == Outcome::Taken) {
    ChangeTurn(move);
    return;
  }
  if (grid) grid->UpdateGrid();
  CheckGameOver(move, played);
}

void GameManager::UpdateGrid(BlockPosition bp, BlockStatus value) {
  if (match) match->SendNumbers(BOARD_RESULT, {static_cast<int>(bp), static_cast<int>(value)});
}

void GameManager::UpdateBlockFromOpponent(const Move& move) {
  // A move in this device's own symbol comes from a confused peer: taking it
  // would hand the local player a cell it never played.
  if (move.symbol == blockStatus || !board.Apply(move)) return;
  GridController* grid = GridAt(move.board);
  if (!grid) return;
  grid->UpdateBlockOfThisGrid(move.cell);
  // Cells count from 1 and Blocks from 0, so cell 9 is Blocks[8].
  MarkLastMove(grid->Blocks[move.cell - 1]);
}

void GameManager::UpdateGridFromOpponent(const BoardResult& result) {
  if (!board.Apply(result)) return;
  if (GridController* grid = GridAt(result.board)) grid->UpdateGrid();
}

void GameManager::CheckGameOver(const Move& move, const Played& played) {
  // The result goes out first in all three cases. If the match goes on, ChangeTurn sends the move
  // after it; if the match ends, GAME_OVER follows instead of the move.
  UpdateGrid(move.board, played.result);
  if (played.outcome == Outcome::LineWon)
    CheckGameStatus(played.result);
  else if (played.outcome == Outcome::AllDecided)
    CheckGameStatus(BlockStatus::None);
  else
    ChangeTurn(move);
}

void GameManager::CheckGameStatus(BlockStatus winningPlayer) {
  switch (winningPlayer) {
    case BlockStatus::O:
      Log::Info("O Winner");
      ShowGameOver();
      break;
    case BlockStatus::X:
      Log::Info("X Winner");
      ShowGameOver();
      break;
    case BlockStatus::None:
      // None means that no large line was made, which ends the match only once all nine small
      // boards are decided.
      if (board.DecidedCount() < PLACES) return;
      ShowGameOver();
      if (WinnerXCounter() > WinnerOCounter())
        Log::Info("Winner : X by Count");
      else if (WinnerOCounter() > WinnerXCounter())
        Log::Info("Winner : O by Count");
      else
        Log::Info("Draw");
      break;
  }
}

void GameManager::ShowGameOver() {
  if (!match) return;
  match->Send(GAME_OVER, true);
  // This is reached through a local move or the replay of one, so the line to mark is looked up
  // for the local symbol.
  match->End(match->IsMyTurn(), ShowEnding(blockStatus));
}

Match::EndReason GameManager::ShowEnding(BlockStatus winner) {
  std::optional<std::array<int, 3>> line = board.LargeLine(winner);
  if (line) {
    for (int place : *line)
      if (GridController* grid = Grids()[place]; grid && grid->LineMark) grid->LineMark->SetActive(true);
    return Match::EndReason::Line;
  }
  // The line was tested first, so a ninth small board that also completes a line ends the match as
  // Line and not as FullBoard.
  return board.DecidedCount() == PLACES ? Match::EndReason::FullBoard : Match::EndReason::Played;
}

GridController* GameManager::GridAt(BlockPosition bp) const {
  int index = static_cast<int>(bp);
  // ReadMove and ReadResult cast numbers from an event straight to a place, so the value is tested
  // before it is used as an index.
  if (index < 0 || index >= PLACES) return nullptr;
  return Grids()[index];
}

std::array<GridController*, PLACES> GameManager::Grids() const {
  // The order must follow BlockPosition, whose values serve as indexes here and in ShowEnding:
  // Center is 4, the fifth entry.
  return {TopLeft, Top, TopRight, Left, Center, Right, BottomLeft, Bottom, BottomRight};
}

void GameManager::MarkLastMove(BlockController* cell) {
  if (!LastMove) return;
  LastMove->SetActive(cell != nullptr);
  if (!cell) return;
  // Drawn just above the cell's own picture and below its symbol.
  LastMove->transform.SetParent(&cell->transform());
  LastMove->transform.SetAsFirstSibling();
  // Set after the new parent, because the position is relative to it; the mark would otherwise
  // keep an offset from its former place.
  LastMove->transform.localPosition = {0, 0, 0};
}

std::optional<Move> GameManager::ReadMove(const Net::Value& payload) {
  auto move = MatchEvents::ReadNumbers(payload, 3);
  if (!move) return std::nullopt;
  // The event holds board, symbol, cell while Move takes board, cell, symbol, hence the indexes 0,
  // 2, 1.
  return Move{static_cast<BlockPosition>((*move)[0]), (*move)[2], static_cast<BlockStatus>((*move)[1])};
}

std::optional<BoardResult> GameManager::ReadResult(const Net::Value& payload) {
  auto result = MatchEvents::ReadNumbers(payload, 2);
  if (!result) return std::nullopt;
  return BoardResult{static_cast<BlockPosition>((*result)[0]), static_cast<BlockStatus>((*result)[1])};
}

void GameManager::OnEvent(int code, const Net::Value& payload) {
  switch (code) {
    case MOVE: {
      std::optional<Move> move = ReadMove(payload);
      if (!move) return;
      SetMyTurn();
      UpdateBlockFromOpponent(*move);
      break;
    }
    // A result leaves the turn alone; the MOVE that follows it brings the turn, or GAME_OVER ends
    // the match.
    case BOARD_RESULT:
      if (std::optional<BoardResult> result = ReadResult(payload)) UpdateGridFromOpponent(*result);
      break;
    case GAME_OVER:
      if (!MatchEvents::ReadBool(payload)) return;
      // The opponent's move ended the match, so the local player has not won and the line is
      // looked up for the opponent's symbol.
      if (match) match->End(false, ShowEnding(Opponent()));
      break;
    default:
      break;
  }
}

void GameManager::OnOwnEvent(int code, const Net::Value& payload) {
  // The record holds what this device sent: a decided small board's result
  // before the move that decided it, and for the move that ended the match
  // the result and the end alone. So they land as the opponent's device
  // took them: a cell, a result, the end. Each follows a local move, which
  // took the mark off the opponent's latest.
  MarkLastMove(nullptr);
  switch (code) {
    case MOVE: {
      std::optional<Move> move = ReadMove(payload);
      // Only moves in the local symbol count as this device's own, the reverse of the test in
      // UpdateBlockFromOpponent.
      if (!move || move->symbol != blockStatus || !board.Apply(*move)) return;
      if (GridController* grid = GridAt(move->board)) grid->UpdateBlockOfThisGrid(move->cell);
      ChangeTurn(*move);
      break;
    }
    case BOARD_RESULT:
      if (std::optional<BoardResult> result = ReadResult(payload)) UpdateGridFromOpponent(*result);
      break;
    case GAME_OVER:
      // Goes through ShowGameOver like the live move did, so the ending and the marked line come
      // out for the local symbol.
      if (MatchEvents::ReadBool(payload)) ShowGameOver();
      break;
    default:
      break;
  }
}

}  // namespace TicTacToe
