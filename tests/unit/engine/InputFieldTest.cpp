// The text field: typing while focused, Backspace and the character limit
// on UTF-8 text, focus by tapping, and the text shown exactly as typed.
#include "engine/Input.h"
#include "engine/ScreenObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Markup.h"
#include "tests/unit/engine/EngineTest.h"

namespace EngineTests {
namespace {

using Engine::Construction;
using Engine::ScreenObject;
using Engine::Input;
using Engine::InputField;
using Engine::Runtime;

// A canvas with one text field and, well apart from it, a plain image that gives a tap somewhere
// else to land.
class EngineInputFieldScreen : public EngineTest {
 protected:
  // The field needs its own image because taps find it through hit-testing. Its visible text lives
  // on a child object and is linked by hand through textComponent.
  void SetUp() override {
    EngineTest::SetUp();
    Runtime& runtime = Runtime::Get();
    Construction construction;
    ScreenObject* canvas = runtime.CreateObject("Canvas");
    canvas->Add<Engine::Canvas>();
    ScreenObject* object = runtime.CreateObject("UsernameInput", &canvas->transform);
    object->transform.localPosition = {0, 100, 0};
    object->transform.size = {400, 80};
    object->Add<Engine::Image>();
    field = object->Add<InputField>();
    ScreenObject* label = runtime.CreateObject("Text", &object->transform);
    label->transform.size = {380, 70};
    field->textComponent = label->Add<Engine::Text>();
    ScreenObject* elsewhere = runtime.CreateObject("Elsewhere", &canvas->transform);
    elsewhere->transform.localPosition = {0, -300, 0};
    elsewhere->transform.size = {200, 100};
    elsewhere->Add<Engine::Image>();
  }

  // Typed text is only queued by the input call; the frame that follows delivers it to the field.
  void Type(const std::string& text) {
    Input::TextTyped(text);
    Frames(1);
  }
  void Press(Input::Key key) {
    Input::KeyPressed(key);
    Frames(1);
  }
  // Press and release take a frame each. The name must belong to an object of the screen, as the
  // lookup is not checked.
  void Tap(const std::string& name) {
    Engine::Vec2 centre = Engine::PlaceOnScreen(Runtime::Get().Find(name)->transform).rect.Center();
    Input::PointerDown(centre);
    Frames(1);
    Input::PointerUp(centre);
    Frames(1);
  }

  InputField* field = nullptr;
};

// A Backspace key press among the typed texts.
constexpr const char* BACKSPACE = "\b";

// One entry per frame: the text typed in it, or BACKSPACE.
struct TypingCase {
  const char* name;
  // The limit is in characters, not bytes; 0 means no limit.
  int characterLimit;
  std::vector<std::string> frames;
  std::string expected;

  friend void PrintTo(const TypingCase& c, std::ostream* os) { *os << c.name; }
};

// Runs each typing case on the screen above, with the field focused by code rather than by a tap.
class EngineInputFieldTyping : public EngineInputFieldScreen, public ::testing::WithParamInterface<TypingCase> {};

TEST_P(EngineInputFieldTyping, EditsTheTextByCharacters) {
  const TypingCase& c = GetParam();
  // Set before any typing, so the limit applies from the first frame of text.
  field->characterLimit = c.characterLimit;
  Frames(1);
  field->Focus();
  for (const std::string& typed : c.frames) {
    // This compares contents, not pointers, because typed is a std::string. A case therefore
    // cannot type a literal "\b" as text.
    if (typed == BACKSPACE) Press(Input::Key::Backspace);
    else Type(typed);
  }
  EXPECT_EQ(field->text, c.expected);
}

// The widths are chosen so that byte-wise editing would fail. "aé李" takes 1 + 2 + 3 bytes, and two
// Backspaces must remove the last 3 and then 2, leaving "a". With limit 3, "Zo" leaves room for
// one character, so "ëy" adds only "ë" and the later "z" is dropped.
INSTANTIATE_TEST_SUITE_P(
    Table, EngineInputFieldTyping,
    ::testing::Values(TypingCase{"Ascii", 0, {"An", "n"}, "Ann"},
                      TypingCase{"BackspaceRemovesTheLastLetter", 0, {"Ann", BACKSPACE}, "An"},
                      TypingCase{"BackspaceRemovesATwoByteLetter", 0, {"Zoë", BACKSPACE}, "Zo"},
                      TypingCase{"BackspaceRemovesAThreeByteLetter", 0, {"李小", BACKSPACE}, "李"},
                      TypingCase{"BackspaceRemovesAFourByteLetter", 0, {"a🎲", BACKSPACE}, "a"},
                      TypingCase{"BackspaceTwiceOverMixedWidths", 0, {"aé李", BACKSPACE, BACKSPACE}, "a"},
                      TypingCase{"BackspaceOnEmptyText", 0, {BACKSPACE, "x"}, "x"},
                      TypingCase{"LimitOnAscii", 3, {"Annabel"}, "Ann"},
                      TypingCase{"LimitCountsCharactersNotBytes", 3, {"李小龍和"}, "李小龍"},
                      TypingCase{"LimitOverSeveralFrames", 3, {"Zo", "ëy", "z"}, "Zoë"},
                      TypingCase{"LimitLeavesRoomAfterBackspace", 2, {"éé", BACKSPACE, "ü"}, "éü"}),
    [](const auto& info) { return std::string(info.param.name); });

// Text typed without focus must be lost, not held back: "ignored" must not turn up once the field
// gains focus. Tapping another graphic takes the focus away but keeps the text.
TEST_F(EngineInputFieldScreen, TypingReachesOnlyAFocusedField) {
  Frames(1);
  Type("ignored");
  EXPECT_EQ(field->text, "");
  Tap("UsernameInput");
  EXPECT_TRUE(field->IsFocused());
  Type("Ann");
  EXPECT_EQ(field->text, "Ann");
  Tap("Elsewhere");
  EXPECT_FALSE(field->IsFocused());
  Type("more");
  EXPECT_EQ(field->text, "Ann");
}

TEST_F(EngineInputFieldScreen, EndingTheEditReportsTheText) {
  std::vector<std::string> ended;
  // Collects every report, so the comparison below also fails if Enter reports the text twice.
  field->onEndEdit.AddListener([&](const std::string& text) { ended.push_back(text); });
  Frames(1);
  field->Focus();
  Type("Ann");
  Press(Input::Key::Enter);
  EXPECT_FALSE(field->IsFocused());
  EXPECT_EQ(ended, std::vector<std::string>{"Ann"});
}

// Markup typed by the user must come out as plain characters, both in the field's own text and in
// the label.
TEST_F(EngineInputFieldScreen, ShowsTheTextLiterally) {
  const std::string typed = "<b>Ann</b> <color=red>x</color>";
  Frames(1);
  field->Focus();
  Type(typed);
  // The label is read after the edit has ended and one more frame has run, so this checks the text
  // at rest.
  field->Unfocus();
  Frames(1);
  EXPECT_EQ(field->text, typed);
  const Engine::Text& shown = *field->textComponent;
  EXPECT_FALSE(shown.richText);
  EXPECT_EQ(shown.text, typed);
  // Parsing with the label's own flag shows what would be drawn: a single unstyled run holding all
  // the typed characters, tags included.
  std::vector<Engine::TextRun> runs = Engine::ParseMarkup(shown.text, shown.richText);
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_EQ(runs[0].text, typed);
  EXPECT_FALSE(runs[0].bold);
  EXPECT_FALSE(runs[0].color.has_value());
}

}  // namespace
}  // namespace EngineTests
