// The details page scrolls up and down and its screenshot strip across,
// whatever lies under the pointer.
#include "CatalogueFixture.h"
#include "engine/ui/ScrollRect.h"

namespace CatalogueTests {
namespace {

using Engine::Input;
using Engine::Vec2;

class DetailsScrollTest : public CatalogueScreenTest {
 protected:
  void SetUp() override {
    CatalogueScreenTest::SetUp();
    Load();
    details->SelectGame(0);
    Frames(1);
    strip = Engine::PlaceOnScreen(details->ScreenshotsScroll->transform()).rect.Center();
  }

  // A press at `from`, a move by `by` in a few steps, and the release.
  static void Drag(Vec2 from, Vec2 by) {
    Input::PointerMove(from);
    Input::PointerDown(from);
    Frames(1);
    for (int step = 1; step <= 4; ++step) {
      Input::PointerMove({from.x + by.x * step / 4, from.y + by.y * step / 4});
      Frames(1);
    }
    Input::PointerUp({from.x + by.x, from.y + by.y});
    Frames(1);
  }

  Vec2 Page() const { return details->DetailsScroll->NormalizedPosition(); }
  Vec2 Strip() const { return details->ScreenshotsScroll->NormalizedPosition(); }

  Vec2 strip;
};

TEST_F(DetailsScrollTest, TheWheelOverTheStripScrollsThePage) {
  Input::PointerMove(strip);
  Input::Scrolled(-1);
  Frames(1);
  EXPECT_LT(Page().y, 1);
  EXPECT_EQ(Strip().x, 0);
}

TEST_F(DetailsScrollTest, AnUpwardDragOnTheStripScrollsThePageAndASidewaysOneTheStrip) {
  Drag(strip, {0, -120});
  EXPECT_LT(Page().y, 1);
  EXPECT_EQ(Strip().x, 0);

  float page = Page().y;
  Drag(strip, {-160, 0});
  EXPECT_GT(Strip().x, 0);
  EXPECT_EQ(Page().y, page);
}

}  // namespace
}  // namespace CatalogueTests
