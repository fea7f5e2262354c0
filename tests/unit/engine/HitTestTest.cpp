// Taps reach buttons only through hit-testing: the topmost tap-catching
// graphic under the pointer decides, a mask clips what can be tapped, and a
// tap must begin and end on the same interactable button.
#include <functional>
#include <map>

#include "engine/Input.h"
#include "engine/ScreenObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "tests/unit/engine/EngineTest.h"

namespace EngineTests {
namespace {

using Engine::Button;
using Engine::Construction;
using Engine::ScreenObject;
using Engine::Image;
using Engine::Input;
using Engine::Runtime;
using Engine::Vec2;
using Engine::Vec3;

// The parts of the screen that the cases change and the clicks they count.
struct Board {
  // The full-size cover object. SetUp creates it after the buttons, so it is drawn above them.
  ScreenObject* cover = nullptr;
  // The buttons by object name, so that a case's change can reach one without searching the
  // screen.
  std::map<std::string, Button*> buttons;
  // Clicks by button name. An entry appears only with a button's first click, so a button that was
  // never clicked is missing rather than zero.
  std::map<std::string, int> clicks;
};

// Hidden deactivates the cover object. Blocking and SeeThrough both keep it active and drawn and
// differ only in its image's raycastTarget flag.
enum class Cover { Hidden, Blocking, SeeThrough };

// One tap: the state of the cover, the buttons under the press and the release, and the buttons
// that must count a click.
struct TapCase {
  const char* name;
  Cover cover;
  const char* pressOn;
  const char* releaseOn;
  // Each name listed must be clicked exactly once, and a button not listed not at all; an empty
  // list means that the tap clicks nothing.
  std::vector<std::string> clicked;
  // An optional last adjustment, run after the cover is set up and just before the press. Left
  // empty, it is skipped.
  std::function<void(Board&)> change = {};

  friend void PrintTo(const TapCase& c, std::ostream* os) { *os << c.name; }
};

// A canvas holding two buttons, a masked group with one button inside the
// mask and one outside it, and a full-size cover drawn last.
class EngineHitTestScreen : public EngineTest {
 protected:
  // Creation order matters here: siblings made later lie on top, so the cover must stay the last
  // child of the canvas. The Construction lives until the end of SetUp, which holds back the
  // lifecycle calls until the whole tree exists.
  void SetUp() override {
    EngineTest::SetUp();
    Runtime& runtime = Runtime::Get();
    Construction construction;
    ScreenObject* canvas = runtime.CreateObject("Canvas");
    canvas->Add<Engine::Canvas>();
    AddButton("Target", {0, 0, 0}, &canvas->transform);
    AddButton("Other", {0, -300, 0}, &canvas->transform);
    ScreenObject* mask = runtime.CreateObject("Mask", &canvas->transform);
    mask->transform.localPosition = {0, 250, 0};
    mask->transform.size = {200, 100};
    mask->Add<Engine::RectMask>();
    AddButton("InsideMask", {0, 0, 0}, &mask->transform);
    // Mask and button are both 100 high and their positions differ by 150, so the two rectangles
    // do not meet and the whole button, centre included, is clipped.
    AddButton("OutsideMask", {0, 150, 0}, &mask->transform);
    board.cover = runtime.CreateObject("Cover", &canvas->transform);
    board.cover->transform.size = {Engine::Canvas::REFERENCE_WIDTH, Engine::Canvas::REFERENCE_HEIGHT};
    board.cover->Add<Image>()->color = {0, 0, 0, 0.5f};
  }

  void AddButton(const std::string& name, Vec3 position, Engine::Transform* parent) {
    ScreenObject* object = Runtime::Get().CreateObject(name, parent);
    object->transform.localPosition = position;
    object->transform.size = {200, 100};
    object->Add<Image>();
    Button* button = object->Add<Button>();
    // The name is captured by value because the listener outlives this call. The increment creates
    // the map entry on the first click.
    button->onClick.AddListener([this, name] { ++board.clicks[name]; });
    board.buttons[name] = button;
  }

  // The lookup result is used unchecked, so the name must belong to an object of the screen. One
  // case deactivates its button before this runs, so inactive objects must be found too.
  static Vec2 CentreOf(const std::string& name) {
    return Engine::PlaceOnScreen(Runtime::Get().Find(name)->transform).rect.Center();
  }

  Board board;
};

class EngineHitTest : public EngineHitTestScreen, public ::testing::WithParamInterface<TapCase> {};

// Runs one tap and compares the whole click map, so a stray click on another button fails the case
// as surely as a missing one.
TEST_P(EngineHitTest, ClicksOnlyWhatTheTapReaches) {
  const TapCase& c = GetParam();
  Frames(1);
  // The cover is set after the first frame, so its state changes on a screen that is already
  // running.
  board.cover->SetActive(c.cover != Cover::Hidden);
  board.cover->Get<Image>()->raycastTarget = c.cover == Cover::Blocking;
  // Runs after the cover's own setup so that it can override it, as when a Blocking cover is
  // hidden again.
  if (c.change) c.change(board);

  // Press and release fall in separate frames, so the system has to remember which button the
  // press landed on.
  Input::PointerDown(CentreOf(c.pressOn));
  Frames(1);
  Input::PointerUp(CentreOf(c.releaseOn));
  Frames(1);

  std::map<std::string, int> expected;
  // Only clicked names get an entry, which matches how the listeners fill board.clicks.
  for (const std::string& name : c.clicked) expected[name] = 1;
  EXPECT_EQ(board.clicks, expected);
}

INSTANTIATE_TEST_SUITE_P(
    Table, EngineHitTest,
    ::testing::Values(
        TapCase{"ATapClicksTheButton", Cover::Hidden, "Target", "Target", {"Target"}},
        TapCase{"ACoverAboveBlocksIt", Cover::Blocking, "Target", "Target", {}},
        TapCase{"ACoverThatCatchesNoTapsLetsItThrough", Cover::SeeThrough, "Target", "Target", {"Target"}},
        TapCase{"ACoverHiddenAgainNoLongerBlocks", Cover::Blocking, "Target", "Target", {"Target"},
                [](Board& b) { b.cover->SetActive(false); }},
        TapCase{"ACoverWithItsImageDisabledNoLongerBlocks", Cover::Blocking, "Target", "Target", {"Target"},
                [](Board& b) { b.cover->Get<Image>()->SetEnabled(false); }},
        TapCase{"ATapThatEndsOnAnotherButtonClicksNeither", Cover::Hidden, "Target", "Other", {}},
        TapCase{"ATapThatBeginsOnAnotherButtonClicksNeither", Cover::Hidden, "Other", "Target", {}},
        TapCase{"ANonInteractableButtonIsNotClicked", Cover::Hidden, "Target", "Target", {},
                [](Board& b) { b.buttons["Target"]->interactable = false; }},
        TapCase{"AnInactiveButtonIsNotClicked", Cover::Hidden, "Target", "Target", {},
                [](Board& b) { b.buttons["Target"]->object().SetActive(false); }},
        TapCase{"AButtonInsideAMaskIsClicked", Cover::Hidden, "InsideMask", "InsideMask", {"InsideMask"}},
        TapCase{"AButtonOutsideItsMaskCannotBeTapped", Cover::Hidden, "OutsideMask", "OutsideMask", {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(EngineHitTestScreen, HitTestFindsTheTopmostGraphicThatCatchesTaps) {
  Frames(1);
  Vec2 centre = CentreOf("Target");
  // Nothing has touched the cover yet, so this also shows that a new image catches taps by
  // default.
  EXPECT_EQ(Engine::EventSystem::HitTest(centre), board.cover);
  board.cover->Get<Image>()->raycastTarget = false;
  // With the cover letting taps through, the hit is the object that carries the button's image.
  EXPECT_EQ(Engine::EventSystem::HitTest(centre), &board.buttons["Target"]->object());
  // A graphic outside its mask's rectangle catches nothing there.
  EXPECT_EQ(Engine::EventSystem::HitTest(CentreOf("OutsideMask")), nullptr);
}

// Checks that the flag marks a press that landed on a graphic, and that it lasts for one frame.
TEST_F(EngineHitTestScreen, APressOnTheInterfaceIsTakenForItsFrameOnly) {
  board.cover->SetActive(false);
  Frames(1);
  struct Case {
    const char* name;
    std::function<Vec2()> at;
    bool taken;
  } cases[] = {
      {"on a button", [] { return CentreOf("Target"); }, true},
      {"on no graphic", [] { return CentreOf("OutsideMask"); }, false},
  };
  // Both events are queued before a single frame runs, so a press counts as taken even when its
  // release arrives in the same frame. The second frame has no input and must find the flag
  // cleared, which also gives the next case a clean start.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Input::PointerDown(c.at());
    Input::PointerUp(c.at());
    Frames(1);
    EXPECT_EQ(Engine::EventSystem::PressTakenThisFrame(), c.taken);
    Frames(1);
    EXPECT_FALSE(Engine::EventSystem::PressTakenThisFrame());
  }
}

}  // namespace
}  // namespace EngineTests
