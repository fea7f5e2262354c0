// The bingo screen against a scripted peer on the real server.
#include <gtest/gtest.h>

#include <set>

#include "app/profile/User.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/ui/Canvas.h"
#include "tests/integration/bingo/BingoMatch.h"

namespace {

using Bingo::GameManager;

constexpr Engine::Color RED{1, 0, 0, 1};
// Green and blue are 235/255 and 4/255. The tests compare colours with EXPECT_EQ, so the digits
// matter.
constexpr Engine::Color YELLOW{1, 0.92156863f, 0.015686275f, 1};

// Matches a whole line; a line that merely contains the text does not count.
bool Logged(const std::vector<std::string>& lines, const std::string& line) {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

class BingoMatchTest : public BingoMatch {
 protected:
  // Calls on the card itself: rows 0 to 3 complete, four lines counted.
  void FourRowsCounted() {
    // Calls go straight to the manager, without a tap. Cells 0 to 19 are marked, and each row
    // completes at its fifth column. Every column is then one cell short, which lets the cell at
    // row 4, column 0 complete a fifth line.
    for (int row = 0; row < 4; ++row)
      for (int column = 0; column < 5; ++column) Manager().CallNumber(NumberAt(row, column));
    // Waiting for all four keeps late line events from mixing with those a test provokes
    // afterwards.
    ASSERT_TRUE(PeerGets(GameManager::LINE_COUNTED, 4));
  }
};

TEST_F(BingoMatchTest, EachSideStartsInItsColourWithACardOfAllTwentyFiveNumbers) {
  // The master moves first, so its card starts open; the other side starts under the HideUI cover.
  struct Case {
    bool master;
    const char* log;
    bool covered;
    Engine::Color mine, theirs;
  } cases[] = {{true, "Red Color", false, RED, YELLOW}, {false, "Yellow Color", true, YELLOW, RED}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.log);
    EnterBingo(c.master);
    EXPECT_TRUE(Logged(Engine::Log::TakeLines(), c.log));
    EXPECT_EQ(IsActive("HideUI"), c.covered);
    EXPECT_EQ(Manager().MySideBoard->color, c.mine);
    EXPECT_EQ(Manager().OpponentSideBoard->color, c.theirs);
    std::set<int> numbers;
    for (int row = 0; row < 5; ++row)
      for (int column = 0; column < 5; ++column) {
        // Indices run along the rows: row 1, column 3 is 1 * 5 + 3 = 8. The miniature uses the
        // same numbering.
        EXPECT_EQ(At(row, column)->Index, row * 5 + column);
        EXPECT_EQ(At(row, column)->NumberText->text, std::to_string(NumberAt(row, column)));
        EXPECT_FALSE(Marked(At(row, column)));
        numbers.insert(NumberAt(row, column));
        EXPECT_FALSE(MiniMarked(row * 5 + column));
      }
    // Twenty-five distinct integers with 1 as the smallest and 25 as the largest can only be 1 to
    // 25, each once.
    EXPECT_EQ(numbers.size(), 25u);
    EXPECT_EQ(*numbers.begin(), 1);
    EXPECT_EQ(*numbers.rbegin(), 25);
    // Each case needs a fresh match. The SetUp after the last case also leaves a live fixture for
    // the TearDown that GoogleTest runs itself.
    TearDown();
    SetUp();
  }
}

TEST_F(BingoMatchTest, AHeldCellPressesInAndComesBackWhenLetGo) {
  EnterBingo(true);
  Bingo::ItemBlock* cell = At(1, 3);
  Engine::Vec2 p = Engine::PlaceOnScreen(cell->object().transform).rect.Center();
  Engine::Input::PointerMove(p);
  Engine::Input::PointerDown(p);
  // One frame at 60 per second passes so that the press shows in colour and scale before they are
  // checked.
  Advance(1.0 / 60);
  EXPECT_LT(cell->Face->color.r, 1);
  EXPECT_LT(cell->object().transform.localScale.x, 1);
  Engine::Input::PointerUp(p);
  Advance(1.0 / 60);
  EXPECT_EQ(cell->Face->color, Engine::Color::White());
  EXPECT_EQ(cell->object().transform.localScale.x, 1);
  EXPECT_TRUE(Marked(cell)) << "the press was a call";
}

TEST_F(BingoMatchTest, ATappedCellGoesOutAsNumberDashIndexAndTheCardIsCovered) {
  EnterBingo(true);
  Bingo::ItemBlock* cell = At(1, 3);
  // Tap gives the name of what the pointer hit, which proves that nothing lay over the cell.
  EXPECT_EQ(Tap(cell->object()), "Block[8]");
  EXPECT_TRUE(Marked(cell));
  EXPECT_FALSE(Interactable(cell));
  EXPECT_FALSE(MultiplayerController::IsMyTurn());
  EXPECT_TRUE(IsActive("HideUI"));
  EXPECT_EQ(MultiplayerController::Instance->OpponentTimer->fillAmount, 1);
  ASSERT_TRUE(PeerGets(GameManager::NUMBER_CALLED, 1));
  // If the cell held 17, the payload would be "17-8": the number first, then the index on the
  // caller's card.
  EXPECT_EQ(PeerEvents(GameManager::NUMBER_CALLED)[0].Payload, Net::Value(std::to_string(cell->ItemValue) + "-8"));

  // While the opponent calls, the cover takes the tap.
  Bingo::ItemBlock* other = At(4, 4);
  // Block[24] is row 4, column 4. Drain then gives a wrongly sent call time to arrive before its
  // absence is checked.
  EXPECT_NE(Tap(other->object()), "Block[24]");
  Drain();
  EXPECT_FALSE(Marked(other));
  EXPECT_EQ(PeerEvents(GameManager::NUMBER_CALLED).size(), 1u);
}

TEST_F(BingoMatchTest, TheOpponentsCodesMarkTheCardTheMiniatureAndTheirLetters) {
  EnterBingo(false);
  // The two cards differ: 17 is marked wherever it lies on this card, while the miniature marks
  // cell 8, where the peer has it. The answer sent back carries this card's own index.
  PeerCalls(17, 8);
  Bingo::ItemBlock* cell = CellOf(17);
  EXPECT_FALSE(Interactable(cell));
  EXPECT_TRUE(MultiplayerController::IsMyTurn());
  EXPECT_FALSE(IsActive("HideUI"));
  EXPECT_EQ(MultiplayerController::Instance->MyTimer->fillAmount, 1);
  ASSERT_TRUE(PeerGets(GameManager::NUMBER_MARKED, 1));
  EXPECT_EQ(PeerEvents(GameManager::NUMBER_MARKED)[0].Payload, Net::Value(std::int32_t(cell->Index)));
  for (int i = 0; i < 25; ++i) EXPECT_EQ(MiniMarked(i), i == 8) << i;

  PeerRaises(GameManager::NUMBER_MARKED, std::int32_t{3});
  // 25 and -1 lie just outside the cells 0 to 24, as 5 does outside the letters 0 to 4. They must
  // be ignored without ending the match or lighting anything.
  PeerRaises(GameManager::NUMBER_MARKED, std::int32_t{25});
  PeerRaises(GameManager::NUMBER_MARKED, std::int32_t{-1});
  PeerRaises(GameManager::LINE_COUNTED, std::int32_t{0});
  PeerRaises(GameManager::LINE_COUNTED, std::int32_t{5});
  EXPECT_TRUE(MiniMarked(3));
  EXPECT_EQ(LetterColor("OppBingoUI[0]"), GREEN);
  for (int i = 1; i < 5; ++i) EXPECT_NE(LetterColor("OppBingoUI[" + std::to_string(i) + "]"), GREEN);
  EXPECT_FALSE(MultiplayerController::IsGameOver());

  PeerRaises(GameManager::FIFTH_LINE, true);
  EXPECT_TRUE(MultiplayerController::IsGameOver());
  // A line ended it: the card stays in sight a moment before the panel,
  // unshaded, under a banner that says why.
  EXPECT_FALSE(IsActive("GameoverPanel"));
  EXPECT_FALSE(Manager().Shade->IsActive());
  EXPECT_EQ(Manager().BannerText->text, "Opponent made five lines");
  Advance(MultiplayerController::BOARD_SECONDS);
  EXPECT_TRUE(IsActive("GameoverPanel"));
  EXPECT_EQ(MultiplayerController::Instance->GameoverTitle->sprite, MultiplayerController::Instance->LoserSprite);
  // Losing leaves the 1000 coins as they were; the winning test expects 1100.
  EXPECT_EQ(User::Coins(), 1000);
}

TEST_F(BingoMatchTest, TwoLinesAtOnceLightOneLetterNowAndTheSecondAtTheNextCall) {
  EnterBingo(false);
  // Row 0 and column 0, all but their shared corner.
  int index = 0;
  // Takes one cell of row 0 and one of column 0 in turn, eight calls from peer indices 0 to 7.
  // Both lines still lack the corner, so no line may be counted yet.
  for (int i = 1; i < 5; ++i) {
    PeerCalls(NumberAt(0, i), index++);
    PeerCalls(NumberAt(i, 0), index++);
  }
  EXPECT_TRUE(PeerEvents(GameManager::LINE_COUNTED).empty());
  PeerCalls(NumberAt(0, 0), index++);
  ASSERT_TRUE(PeerGets(GameManager::LINE_COUNTED, 1));
  // PeerGets is content with one event or more. Draining first makes the exact count below catch a
  // second line sent too early.
  Drain();
  ASSERT_EQ(PeerEvents(GameManager::LINE_COUNTED).size(), 1u);
  EXPECT_EQ(PeerEvents(GameManager::LINE_COUNTED)[0].Payload, Net::Value(std::int32_t{0}));
  EXPECT_EQ(LetterColor("BingoUI[0]"), GREEN);
  EXPECT_NE(LetterColor("BingoUI[1]"), GREEN);
  // Strokes 0 to 4 belong to the rows and 5 is column 0, which is complete but not yet counted.
  EXPECT_TRUE(IsActive("LineMark[0]"));
  EXPECT_FALSE(IsActive("LineMark[5]"));

  // The next number, called by this player, counts column 0 before it goes out.
  Bingo::ItemBlock* next = At(2, 2);
  EXPECT_EQ(Tap(next->object()), "Block[12]");
  ASSERT_TRUE(PeerGets(GameManager::NUMBER_CALLED, 1));
  // The cell at row 2, column 2 completes no line itself, so this second event can only come from
  // column 0, left over from the corner call.
  ASSERT_EQ(PeerEvents(GameManager::LINE_COUNTED).size(), 2u);
  EXPECT_EQ(PeerEvents(GameManager::LINE_COUNTED)[1].Payload, Net::Value(std::int32_t{1}));
  std::vector<int> codes = PeerCodes();
  // Looks at the last two codes because the peer has also received the marks that answered its
  // nine calls.
  EXPECT_EQ(std::vector<int>(codes.end() - 2, codes.end()),
            (std::vector<int>{GameManager::LINE_COUNTED, GameManager::NUMBER_CALLED}));
  EXPECT_EQ(LetterColor("BingoUI[1]"), GREEN);
  EXPECT_NE(LetterColor("BingoUI[2]"), GREEN);
  EXPECT_TRUE(IsActive("LineMark[5]"));
}

TEST_F(BingoMatchTest, TheCallersFifthLineWinsAndTheSameNumbersFifthLineOnTheOtherCardDoesNot) {
  EnterBingo(true);
  FourRowsCounted();
  // Column 0 is the fifth line; the peer's card reaches its fifth with it too.
  int number = NumberAt(4, 0);
  // Index 20 is row 4, column 0, the one cell column 0 still lacks.
  EXPECT_EQ(Tap(At(4, 0)->object()), "Block[20]");
  EXPECT_TRUE(MultiplayerController::IsGameOver());
  // The fifth line's stroke stands out from the four before it.
  auto strokeColor = [](int line) { return Manager().LineMarks[line]->Get<Engine::Image>()->color; };
  EXPECT_EQ(strokeColor(5), GameManager::WINNING_STROKE);
  for (int row = 0; row < 4; ++row) EXPECT_NE(strokeColor(row), GameManager::WINNING_STROKE);
  EXPECT_FALSE(Manager().Shade->IsActive());
  EXPECT_EQ(Manager().BannerText->text, "BINGO! Five lines");
  EXPECT_EQ(MultiplayerController::Instance->GameoverTitle->sprite, MultiplayerController::Instance->WinnerSprite);
  EXPECT_EQ(User::Coins(), 1100);
  EXPECT_TRUE(Logged(Engine::Log::TakeLines(), "Final Winner! Bingo achieved 5 times! Player : Ann"));
  ASSERT_TRUE(PeerGets(GameManager::NUMBER_CALLED, 1));
  std::vector<int> codes = PeerCodes();
  // FIFTH_LINE goes out before the number, so the receiver already knows the match is over when
  // that number completes a line on its own card.
  EXPECT_EQ(std::vector<int>(codes.end() - 3, codes.end()),
            (std::vector<int>{GameManager::LINE_COUNTED, GameManager::FIFTH_LINE, GameManager::NUMBER_CALLED}));
  EXPECT_EQ(PeerEvents(GameManager::LINE_COUNTED).back().Payload, Net::Value(std::int32_t{4}));
  EXPECT_EQ(PeerEvents(GameManager::NUMBER_CALLED)[0].Payload, Net::Value(std::to_string(number) + "-20"));

  // The other device, already over, answers as usual: its mark and its fifth letter.
  PeerRaises(GameManager::NUMBER_MARKED, std::int32_t{6});
  // Late answers still update the miniature and the letters, but the result and the coins must
  // stay as the win left them.
  PeerRaises(GameManager::LINE_COUNTED, std::int32_t{4});
  EXPECT_TRUE(MiniMarked(6));
  EXPECT_EQ(LetterColor("OppBingoUI[4]"), GREEN);
  EXPECT_EQ(MultiplayerController::Instance->GameoverTitle->sprite, MultiplayerController::Instance->WinnerSprite);
  EXPECT_EQ(User::Coins(), 1100);
}

TEST_F(BingoMatchTest, TheReceiverOfAWinningCallLosesThoughTheNumberCompletesItsFifthLine) {
  EnterBingo(false);
  FourRowsCounted();
  // Empties the log, so the check at the end sees only what the lost match wrote.
  Engine::Log::TakeLines();
  int number = NumberAt(4, 0);
  // Follows the order a winning device uses: the fifth line first, then the number. PeerCalls
  // waits for the mark, by which time the earlier event has been handled too.
  peer->Client.SendEvent(GameManager::FIFTH_LINE, true);
  PeerCalls(number, 12);
  EXPECT_TRUE(MultiplayerController::IsGameOver());
  EXPECT_EQ(MultiplayerController::Instance->GameoverTitle->sprite, MultiplayerController::Instance->LoserSprite);
  EXPECT_EQ(User::Coins(), 1000);
  // Its fifth line is still counted and announced, but ends nothing.
  ASSERT_TRUE(PeerGets(GameManager::LINE_COUNTED, 5));
  EXPECT_EQ(PeerEvents(GameManager::LINE_COUNTED).back().Payload, Net::Value(std::int32_t{4}));
  EXPECT_EQ(LetterColor("BingoUI[4]"), GREEN);
  Drain();
  EXPECT_TRUE(PeerEvents(GameManager::FIFTH_LINE).empty());
  std::vector<std::string> log = Engine::Log::TakeLines();
  EXPECT_FALSE(Logged(log, "Final Winner! Bingo achieved 5 times! Player : Ann"));
}

TEST_F(BingoMatchTest, PressingACellAfterTheEndChangesNothing) {
  EnterBingo(true);
  // The peer ends the match without calling a number, so the card is untouched and the turn still
  // belongs to this player.
  PeerRaises(GameManager::FIFTH_LINE, true);
  ASSERT_TRUE(MultiplayerController::IsGameOver());
  Advance(MultiplayerController::BOARD_SECONDS);
  Bingo::ItemBlock* cell = At(2, 2);
  EXPECT_NE(Tap(cell->object()), "Block[12]");  // the game-over panel lies above
  // Clicks the button directly, past hit-testing. This shows that the ended match itself refuses
  // the call, not just the panel covering the card.
  cell->object().Get<Engine::Button>()->Click();
  Drain();
  EXPECT_FALSE(Marked(cell));
  EXPECT_TRUE(Interactable(cell));
  EXPECT_TRUE(MultiplayerController::IsMyTurn());
  EXPECT_TRUE(PeerEvents(GameManager::NUMBER_CALLED).empty());
}

TEST_F(BingoMatchTest, AnUnreadablePayloadChangesNothing) {
  EnterBingo(false);
  // Each payload has a missing part, a stray character or the wrong type; 3.0f, for instance, must
  // not pass for the integer 3.
  const std::pair<int, Net::Value> events[] = {
      {GameManager::NUMBER_CALLED, std::string("17")},   {GameManager::NUMBER_CALLED, std::string("17-")},
      {GameManager::NUMBER_CALLED, std::string("x-3")},  {GameManager::NUMBER_CALLED, std::string("17-3x")},
      {GameManager::NUMBER_CALLED, std::int32_t{17}},    {GameManager::NUMBER_CALLED, true},
      {GameManager::NUMBER_MARKED, std::string("3")},    {GameManager::NUMBER_MARKED, 3.0f},
      {GameManager::LINE_COUNTED, std::string("0")},     {GameManager::LINE_COUNTED, 0.0f},
      {GameManager::FIFTH_LINE, std::int32_t{1}},        {GameManager::FIFTH_LINE, std::string("true")},
  };
  for (const auto& [code, payload] : events) peer->Client.SendEvent(code, payload);
  // A chat phrase raised after them shows once all of them have been handled.
  peer->Client.SendEvent(2, std::int32_t{0});
  ASSERT_TRUE(Settle([&] { return IsActive("OpponentChatBubble"); }));
  // A call that was accepted would have passed the turn to this player and lifted the cover.
  EXPECT_FALSE(MultiplayerController::IsMyTurn());
  EXPECT_FALSE(MultiplayerController::IsGameOver());
  EXPECT_TRUE(IsActive("HideUI"));
  for (int i = 0; i < 25; ++i) {
    EXPECT_FALSE(Marked(At(i / 5, i % 5))) << i;
    EXPECT_FALSE(MiniMarked(i)) << i;
  }
  for (int i = 0; i < 5; ++i) EXPECT_NE(LetterColor("OppBingoUI[" + std::to_string(i) + "]"), GREEN);
  Drain();
  // A readable call is answered with NUMBER_MARKED, so silence here shows that none was taken for
  // one.
  EXPECT_TRUE(PeerEvents(GameManager::NUMBER_MARKED).empty());
}

}  // namespace
