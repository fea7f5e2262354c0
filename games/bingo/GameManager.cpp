/*
 * Runs one side of a bingo match and keeps this player's card in step with the other device. A
 * number tapped here and a number called by the opponent both end in CallNumber, which marks the
 * card, lights at most one letter and ends the match at the fifth. The opponent's events enter
 * through OnEvent and this device's recorded moves through OnOwnEvent; in a replay the two meet in
 * heldCall, which joins an opponent's call to the mark that answered it. OnStartUp has to build
 * the card before a call is handled, because CallNumber uses bingoBoard unchecked.
 */
#include "games/bingo/GameManager.h"

#include <algorithm>
#include <string>
#include <utility>

#include "app/core/SideColors.h"
#include "app/match/Match.h"
#include "app/network/MatchEvents.h"
#include "app/profile/User.h"
#include "app/services/SoundManager.h"
#include "engine/Log.h"
#include "games/bingo/ItemBlock.h"
#include "games/bingo/OppController.h"

namespace Bingo {

using Engine::Log;

void GameManager::OnCreate() {
  Instance = this;
  match.SetInbox([this](int code, const Net::Value& payload) { OnEvent(code, payload); });
  match.SetOwnMoves([this](int code, const Net::Value& payload) { OnOwnEvent(code, payload); });
}

void GameManager::OnDestroyed() {
  // A newer manager may already have taken Instance, so it is cleared just when it still points
  // here.
  if (Instance == this) Instance = nullptr;
}

void GameManager::OnStartUp() {
  GenerateRandomNumbers();
  bool first = match.IsMyTurn();
  Log::Info("{}", first ? "Red Color" : "Yellow Color");
  if (HideUI) HideUI->SetActive(!first);
  if (MySideBoard) MySideBoard->color = first ? SideColors::RED : SideColors::YELLOW;
  if (OpponentSideBoard) OpponentSideBoard->color = first ? SideColors::YELLOW : SideColors::RED;
}

void GameManager::GenerateRandomNumbers() {
  generatedNumbers.clear();
  numbers = {};
  // A match taken back after a restart has its card back as it was.
  std::optional<std::vector<int>> kept = KeptCard(match.KeptState());
  for (int row = 0; row < BingoBoard::SIZE; ++row) {
    for (int column = 0; column < BingoBoard::SIZE; ++column) {
      numbers[row][column] =
          kept ? (*kept)[static_cast<size_t>(row * BingoBoard::SIZE + column)] : GenerateUniqueRandomNumber();
      Engine::ScreenObject* cell = Engine::CreateFrom(BlockPrefab, MySideBoard ? &MySideBoard->transform() : nullptr);
      ItemBlock* block = cell ? cell->Get<ItemBlock>() : nullptr;
      if (block) {
        // ItemBlock::OnStartUp writes ItemValue into the label, so the number has to be set before
        // that runs.
        block->Index = row * BingoBoard::SIZE + column;
        block->ItemValue = numbers[row][column];
      }
      Blocks[row][column] = block;
    }
  }
  bingoBoard.emplace(numbers);
  std::vector<int> card;
  for (const auto& row : numbers) card.insert(card.end(), row.begin(), row.end());
  match.SetKeptState(MatchEvents::Join(card));
}

std::optional<std::vector<int>> GameManager::KeptCard(const std::string& state) {
  constexpr size_t CELLS = BingoBoard::SIZE * BingoBoard::SIZE;
  if (state.empty()) return std::nullopt;
  std::optional<std::vector<int>> card = MatchEvents::ReadNumbers(std::string(state), CELLS);
  if (!card || card->size() != CELLS) return std::nullopt;
  std::vector<int> sorted = *card;
  std::sort(sorted.begin(), sorted.end());
  // Sorted, a full card reads 1, 2, 3 and so on up to 25. With 7 on it twice, the second 7 lands
  // at i = 7, where 8 is expected, and the card is refused.
  for (size_t i = 0; i < CELLS; ++i)
    if (sorted[i] != static_cast<int>(i) + 1) return std::nullopt;
  return card;
}

int GameManager::GenerateUniqueRandomNumber() {
  std::uniform_int_distribution<int> draw(1, BingoBoard::SIZE * BingoBoard::SIZE);
  int number = draw(random);
  // Redraws until the number is new. This ends because the list is cleared for a new card and 25
  // cells draw from 25 numbers.
  while (std::find(generatedNumbers.begin(), generatedNumbers.end(), number) != generatedNumbers.end())
    number = draw(random);
  generatedNumbers.push_back(number);
  return number;
}

// The callers have already run ShowCalled on the cell, so this handles just the turn, the count
// and the message.
void GameManager::ChangeTurn(int value, int index) {
  match.PassTurn();
  if (HideUI) HideUI->SetActive(true);
  // Lines are counted before the number goes out, so when both cards reach
  // their fifth line with it, the caller's win reaches the other side first.
  CallNumber(value);
  match.SendNumbers(NUMBER_CALLED, {value, index});
  if (SoundManager::Instance) SoundManager::Instance->PlayTapSound();
}

void GameManager::SetMyTurn(int value) {
  match.BeginMyTurn();
  // A call that follows the opponent's fifth line leaves the end in sight.
  if (HideUI && !match.IsOver()) HideUI->SetActive(false);
  for (const auto& row : Blocks)
    for (ItemBlock* block : row)
      if (block && block->ItemValue == value) {
        block->ShowCalled();
        // Sent before CallNumber, so the opponent hears of the mark ahead of a line it completes.
        match.Send(NUMBER_MARKED, static_cast<std::int32_t>(block->Index));
      }
  CallNumber(value);
  if (SoundManager::Instance) SoundManager::Instance->PlayMyTurnSound();
}

void GameManager::CallNumber(int number) {
  bingoBoard->MarkNumber(number);
  if (!bingoBoard->IsBingo() || !bingoBoard->CheckNewBingo()) return;
  std::vector<int> newLines = ShowCountedLines();
  // Past the fifth letter a counted line has nothing left to light.
  if (bingoCount >= static_cast<int>(BingoUI.size())) return;
  // Sent before the increment: the first line sends 0, which the other side uses directly as the
  // index of the letter to light.
  match.Send(LINE_COUNTED, static_cast<std::int32_t>(bingoCount));
  if (BingoUI[bingoCount]) BingoUI[bingoCount]->color = SideColors::GREEN;
  ++bingoCount;
  if (bingoCount < WINNING_LINES || match.IsOver()) return;
  for (int line : newLines) MarkWinningLine(line);
  ShowEnd(true);
  match.Send(FIFTH_LINE, true);
  match.End(true, Match::EndReason::Line);
  Log::Info("Final Winner! Bingo achieved 5 times! Player : {}", User::Username());
}

std::vector<int> GameManager::ShowCountedLines() {
  std::vector<int> shown;
  for (int line = 0; line < BingoBoard::LINES; ++line) {
    if (!LineMarks[line]) continue;
    bool counted = bingoBoard->IsCounted(line);
    // A stroke's active state doubles as the memory of lines already shown, so it is read before
    // SetActive changes it.
    if (counted && !LineMarks[line]->IsActiveSelf()) shown.push_back(line);
    LineMarks[line]->SetActive(counted);
  }
  return shown;
}

void GameManager::ShowEnd(bool won) {
  // The cover stays on to block taps, while its shade goes off to leave the card visible.
  if (HideUI) HideUI->SetActive(true);
  if (Shade) Shade->SetActive(false);
  if (BannerText) BannerText->text = won ? "BINGO! Five lines" : "Opponent made five lines";
}

void GameManager::MarkWinningLine(int line) {
  auto* stroke = LineMarks[line] ? LineMarks[line]->Get<Engine::Image>() : nullptr;
  if (!stroke) return;
  stroke->color = WINNING_STROKE;
  // Taken by reference so the write reaches the stroke itself. The shorter side is the thickness:
  // 400 by 12 becomes 400 by 20, and 12 by 400 becomes 20 by 400.
  Engine::Vec2& size = stroke->transform().size;
  (size.x < size.y ? size.x : size.y) = WINNING_STROKE_WIDTH;
}

void GameManager::OnOwnEvent(int code, const Net::Value& payload) {
  switch (code) {
    case NUMBER_CALLED:
      // PlaceNumber first puts the number in its recorded cell; true also means that Blocks has a
      // cell there.
      if (auto called = MatchEvents::ReadNumbers(payload, 2); called && PlaceNumber((*called)[0], (*called)[1])) {
        int index = (*called)[1];
        Blocks[index / BingoBoard::SIZE][index % BingoBoard::SIZE]->ShowCalled();
        ChangeTurn((*called)[0], index);
      }
      break;
    case NUMBER_MARKED:
      // The exchange empties heldCall before answering, so the delayed callback in OnEvent finds
      // nothing left to answer. If the number cannot be placed, the call stays held for that
      // callback.
      if (auto index = MatchEvents::ReadInt(payload); index && heldCall && PlaceNumber(heldCall->number, *index))
        AnswerCall(*std::exchange(heldCall, std::nullopt));
      break;
    // The lines counted and the fifth line follow from the card.
    default: break;
  }
}

void GameManager::AnswerCall(Call call) {
  SetMyTurn(call.number);
  opponent->UpdateOccupied(call.index);
}

bool GameManager::PlaceNumber(int number, int index) {
  constexpr int CELLS = BingoBoard::SIZE * BingoBoard::SIZE;
  ItemBlock* holder = nullptr;
  for (const auto& row : Blocks)
    for (ItemBlock* block : row)
      if (block && block->ItemValue == number) holder = block;
  // Index 13 gives row 13 / 5 = 2 and column 13 % 5 = 3.
  ItemBlock* target = index >= 0 && index < CELLS ? Blocks[index / BingoBoard::SIZE][index % BingoBoard::SIZE] : nullptr;
  if (!holder || !target) {
    Log::Error("Bingo record: cell {} or number {} is not on the card", index, number);
    return false;
  }
  // A number already in place is accepted even if its cell is marked, so this test precedes the
  // refusal below.
  if (holder == target) return true;
  auto cellOf = [](const ItemBlock* block) {
    return std::pair{block->Index / BingoBoard::SIZE, block->Index % BingoBoard::SIZE};
  };
  auto [fromRow, fromColumn] = cellOf(holder);
  auto [toRow, toColumn] = cellOf(target);
  if (bingoBoard->IsMarked(fromRow, fromColumn) || bingoBoard->IsMarked(toRow, toColumn)) {
    Log::Error("Bingo record: number {} cannot go to cell {}: one of them is already called", number, index);
    return false;
  }
  std::swap(numbers[fromRow][fromColumn], numbers[toRow][toColumn]);
  // With 9 in cell 0 and 4 in cell 13, placing 9 at 13 leaves holder showing 4 and target showing
  // 9.
  holder->ShowNumber(numbers[fromRow][fromColumn]);
  target->ShowNumber(numbers[toRow][toColumn]);
  return true;
}

bool GameManager::IsMatchOver() const { return match.IsOver(); }

void GameManager::OnEvent(int code, const Net::Value& payload) {
  switch (code) {
    case NUMBER_CALLED:
      if (auto called = MatchEvents::ReadNumbers(payload, 2)) {
        Call call{(*called)[0], (*called)[1]};
        // A live call is answered at once, but a replayed one waits, since the card may not yet
        // have the number in the cell it was marked in.
        if (!match.IsReplaying()) {
          AnswerCall(call);
          break;
        }
        heldCall = call;
        CallLater([this] {
          if (auto unanswered = std::exchange(heldCall, std::nullopt)) AnswerCall(*unanswered);
        }, 0);
      }
      break;
    case NUMBER_MARKED:
      if (auto index = MatchEvents::ReadInt(payload)) opponent->UpdateOccupied(*index);
      break;
    case LINE_COUNTED:
      if (auto count = MatchEvents::ReadInt(payload)) opponent->UpdateBingoUI(*count);
      break;
    case FIFTH_LINE:
      // If this side has already finished the match, a later fifth line from the opponent does not
      // replace that result.
      if (!MatchEvents::ReadBool(payload) || match.IsOver()) break;
      ShowEnd(false);
      match.End(false, Match::EndReason::Line);
      break;
    default: break;
  }
}

}  // namespace Bingo
