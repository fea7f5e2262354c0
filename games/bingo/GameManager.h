#pragma once

#include <array>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/ScreenObject.h"
#include "engine/Template.h"
#include "engine/ui/Graphic.h"
#include "games/bingo/BingoBoard.h"
#include "net/Value.h"

class Match;

namespace Bingo {

class ItemBlock;
class OppController;

/// The bingo match on this device: draws the player's card, calls numbers
/// from it, marks the numbers the opponent calls, lights a letter for each
/// counted line and ends the match at the fifth.
///
/// The card is kept with the match's place (Match::KeptState), so a match
/// taken back after a restart has the card it had. Replayed from the
/// match's record, the card also takes the places its called numbers had
/// (this device's own calls name their cell, and its mark answers each of
/// the opponent's calls), which rebuilds the called part of the board even
/// without the kept card.
class GameManager : public Engine::Component {
 public:
  static inline GameManager* Instance = nullptr;

  // Match events of the bingo screen, all to the other player.
  static constexpr int NUMBER_CALLED = 10;  // text "number-index"
  static constexpr int NUMBER_MARKED = 11;  // integer: the marked cell's index
  static constexpr int LINE_COUNTED = 12;   // integer: lines counted before this one
  static constexpr int FIFTH_LINE = 13;     // boolean true

  static constexpr int WINNING_LINES = 5;
  static constexpr Engine::Color WINNING_STROKE = Engine::Color::Hex(0xFFC83D);
  static constexpr float WINNING_STROKE_WIDTH = 20;


  GameManager(OppController* opponent, Match& match) : opponent(opponent), match(match) {}

  /// One cell of the player's card; carries an ItemBlock.
  Engine::Template BlockPrefab;
  /// Covers the player's card while the opponent calls: the shade over the
  /// card and the banner over the turn line, with its text.
  Engine::ScreenObject* HideUI = nullptr;
  Engine::ScreenObject* Shade = nullptr;
  Engine::Text* BannerText = nullptr;
  std::array<std::array<ItemBlock*, BingoBoard::SIZE>, BingoBoard::SIZE> Blocks{};
  /// The player's five letters, lit in order.
  std::vector<Engine::Image*> BingoUI;
  /// The panel of the player's card; the cells are its children.
  Engine::Image* MySideBoard = nullptr;
  Engine::Image* OpponentSideBoard = nullptr;
  /// A stroke over each line of the player's card, in counting order,
  /// shown once the line is counted.
  std::array<Engine::ScreenObject*, BingoBoard::LINES> LineMarks{};

  /// The opponent called `value`; the player's turn begins.
  void SetMyTurn(int value);
  /// The player called `value` from the cell with that index; the turn passes.
  void ChangeTurn(int value, int index);
  /// Marks `number` on the player's card and counts a new line.
  void CallNumber(int number);

  bool IsMatchOver() const;

  /// The opponent's events of this game.
  void OnEvent(int code, const Net::Value& payload);
  /// This device's own events of this game, from the match's record.
  void OnOwnEvent(int code, const Net::Value& payload);

 protected:
  void OnCreate() override;
  void OnStartUp() override;
  void OnDestroyed() override;

 private:
  // A number the opponent called, from their cell `index`.
  struct Call {
    int number = 0;
    int index = 0;
  };

  // The player's turn begins with the opponent's call marked on both cards.
  void AnswerCall(Call call);
  // Moves `number` to the cell with that index, swapping it with the number
  // there; false when either cell is already marked or nothing is there.
  bool PlaceNumber(int number, int index);
  void GenerateRandomNumbers();
  int GenerateUniqueRandomNumber();
  // Shows the strokes of the counted lines; returns the lines newly shown.
  std::vector<int> ShowCountedLines();
  // The stroke of the line that won the match, drawn wider and in gold.
  void MarkWinningLine(int line);
  // The card in full sight while the panel waits, the banner telling who
  // reached five lines.
  void ShowEnd(bool won);

  std::vector<int> generatedNumbers;
  /// A card kept with the match's place: the numbers 1 to 25, each once,
  /// row by row; nothing for anything else.
  static std::optional<std::vector<int>> KeptCard(const std::string& state);
  // The card's numbers, read by bingoBoard for the whole match.
  BingoBoard::Grid numbers{};
  std::optional<BingoBoard> bingoBoard;
  int bingoCount = 0;
  // A replayed call of the opponent, waiting for this device's mark in the
  // record to say which cell holds its number; answered as it stands once
  // the replay is over when the record has no mark for it.
  std::optional<Call> heldCall;
  OppController* opponent;
  Match& match;
  std::mt19937 random{std::random_device{}()};
};

}  // namespace Bingo
