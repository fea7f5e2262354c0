// The window is drawn again only where the screen changed: the region of the
// changed items, and a drawing of that region alone that gives the same
// pixels as drawing the whole screen.
#include "engine/render/ChangedRegion.h"

#include <SDL.h>

#include <cstring>

#include "engine/ScreenObject.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "tests/unit/engine/EngineTest.h"

namespace EngineTests {
namespace {

using Engine::ChangedRegion;
using Engine::ItemLook;

// SDL_Rect has no equality of its own and SDL compares through pointers; taking references lets a
// test pass a braced rectangle as the expected value.
bool Same(const SDL_Rect& a, const SDL_Rect& b) { return SDL_RectEquals(&a, &b); }

TEST(EngineChangedRegion, HoldsTheOldAndNewPixelsOfWhatChanged) {
  Engine::Image a, b, c;
  // The third item's rectangle is empty, so it stands for something in the list that draws no
  // pixels.
  const std::vector<ItemLook> before = {{&a, 1, {10, 10, 20, 20}}, {&b, 2, {100, 50, 10, 10}}, {&c, 3, {0, 0, 0, 0}}};
  // Gives a copy of the list with one entry replaced, so that `before` stays as it is for the next
  // comparison.
  auto with = [&](size_t i, ItemLook look) {
    std::vector<ItemLook> now = before;
    now[i] = look;
    return now;
  };
  const int W = 200, H = 100;

  // The result has two kinds of nothing: a region that is present but empty means there are no
  // pixels to draw, while no value at all means the two lists could not be matched item by item.
  auto same = ChangedRegion(before, before, W, H);
  ASSERT_TRUE(same);
  EXPECT_TRUE(SDL_RectEmpty(&*same)) << "nothing changed";

  // The union runs from 10 to 35 across (15 + 20) and from 10 to 32 down (12 + 20), hence 25 by
  // 22. Without the old rectangle the item would leave a trail behind.
  auto moved = ChangedRegion(before, with(0, {&a, 9, {15, 12, 20, 20}}), W, H);
  ASSERT_TRUE(moved);
  EXPECT_TRUE(Same(*moved, {10, 10, 25, 22})) << "where it was and where it is";

  // The empty old rectangle must not take part in the union; counting its corner at 0, 0 would
  // stretch the region to 45 by 45.
  auto shown = ChangedRegion(before, with(2, {&c, 9, {40, 40, 5, 5}}), W, H);
  ASSERT_TRUE(shown);
  EXPECT_TRUE(Same(*shown, {40, 40, 5, 5})) << "an item that drew nothing before";

  // The union reaches 220 across and 120 down, and is cut at the screen's 200 and 100, which
  // leaves 100 by 50 from the corner at 100, 50.
  auto offScreen = ChangedRegion(before, with(1, {&b, 9, {190, 90, 30, 30}}), W, H);
  ASSERT_TRUE(offScreen);
  EXPECT_TRUE(Same(*offScreen, {100, 50, 100, 50})) << "kept on the screen";

  // The number and the rectangle are the same as before and the pointer alone differs, which is
  // enough to give no region.
  EXPECT_FALSE(ChangedRegion(before, with(1, {&c, 2, {100, 50, 10, 10}}), W, H)) << "another item in its place";
  EXPECT_FALSE(ChangedRegion(before, {before[0], before[1]}, W, H)) << "an item gone";
}

// A canvas of a backdrop, a rounded panel under a clip, and a turned square.
class EngineRegionDrawing : public EngineTest {
 protected:
  static constexpr int W = 270, H = 480;

  // The base set-up comes first because it resets the runtime that the objects below are created
  // in.
  void SetUp() override {
    EngineTest::SetUp();
    Engine::Screen::width = W;
    Engine::Screen::height = H;
    Engine::Runtime& runtime = Engine::Runtime::Get();
    Engine::Construction construction;
    Engine::ScreenObject* canvas = runtime.CreateObject("Canvas");
    canvas->Add<Engine::Canvas>();
    auto add = [&](const char* name, Engine::Transform* parent, Engine::Vec2 size, Engine::Color color) {
      Engine::ScreenObject* o = runtime.CreateObject(name, parent);
      o->transform.size = size;
      o->Add<Engine::Image>()->color = color;
      return o;
    };
    add("Backdrop", &canvas->transform, {540, 960}, Engine::Color::Hex(0x305070));
    // The see-through colours of the mask and the panel matter: drawing them again over their own
    // old pixels would blend twice, so the partial drawing has to start from the background within
    // its region.
    Engine::ScreenObject* mask = add("Mask", &canvas->transform, {300, 200}, Engine::Color::Hex(0x102030, 0.5f));
    mask->Add<Engine::RectMask>();
    panel = add("Panel", &mask->transform, {260, 120}, Engine::Color::Hex(0xE0A040, 0.8f));
    panel->Get<Engine::Image>()->cornerRadius = 20;
    square = add("Square", &canvas->transform, {80, 80}, Engine::Color::Hex(0x40E080));
    square->transform.localPosition = {0, -250, 0};
    square->transform.localEulerAngles = {0, 0, 30};
  }
  // The screen size is static and outlives the fixture, so it is put back by hand for the tests
  // that follow.
  void TearDown() override {
    EngineTest::TearDown();
    Engine::Screen::width = 540;
    Engine::Screen::height = 960;
  }

  // Set in SetUp and changed by the test's moves; the runtime's reset ends the objects, so nothing
  // is deleted here.
  Engine::ScreenObject* panel = nullptr;
  Engine::ScreenObject* square = nullptr;
};

// Keeps two pictures of one scene. The partial one is drawn in full once and then patched region
// by region, the other is drawn in full after each move. A region that is too small leaves stale
// pixels in the first, and the comparison finds them.
TEST_F(EngineRegionDrawing, DrawingTheChangedRegionGivesTheWholeNewScreen) {
  SDL_Surface* partial = SDL_CreateRGBSurfaceWithFormat(0, W, H, 32, SDL_PIXELFORMAT_ARGB8888);
  SDL_Surface* whole = SDL_CreateRGBSurfaceWithFormat(0, W, H, 32, SDL_PIXELFORMAT_ARGB8888);
  SDL_Renderer* partialTarget = SDL_CreateSoftwareRenderer(partial);
  SDL_Renderer* wholeTarget = SDL_CreateSoftwareRenderer(whole);
  {
    // The inner block ends the life of both drawings before the SDL renderers they work on are
    // destroyed.
    Engine::Renderer partialDrawing(partialTarget, "");
    Engine::Renderer wholeDrawing(wholeTarget, "");
    const Engine::Color background = Engine::Color::Hex(0x1B1036);
    std::vector<Engine::DrawItem> items = Engine::CollectDrawList();
    // The first drawing has no region, since there is no earlier screen to patch; its looks are
    // what the first move is compared with.
    partialDrawing.Draw(items, background);
    std::vector<ItemLook> shown = Engine::LooksOf(items, partialDrawing);

    // The moves add up, each starting from the screen the last one left. The panel has 40 units to
    // spare in its mask, so a slide of 75.5 is sure to cross the mask's edge.
    const std::vector<std::pair<const char*, std::function<void()>>> moves = {
        {"the panel slides partly out of its mask", [&] { panel->transform.localPosition.x += 75.5f; }},
        {"the square turns", [&] { square->transform.localEulerAngles.z = 47; }},
        {"the square moves and fades", [&] {
           square->transform.localPosition.y += 33.25f;
           square->Get<Engine::Image>()->color.a = 0.4f;
         }},
        {"the panel fills less", [&] {
           panel->Get<Engine::Image>()->fillMethod = Engine::Image::FillMethod::Horizontal;
           panel->Get<Engine::Image>()->fillAmount = 0.3f;
         }},
    };
    for (const auto& [what, move] : moves) {
      SCOPED_TRACE(what);
      move();
      items = Engine::CollectDrawList();
      std::vector<ItemLook> looks = Engine::LooksOf(items, partialDrawing);
      auto region = ChangedRegion(shown, looks, W, H);
      ASSERT_TRUE(region);
      ASSERT_FALSE(SDL_RectEmpty(&*region));
      // Without this limit a region that always covered the whole screen would pass the pixel
      // comparison too.
      EXPECT_LT(region->w * region->h, W * H / 2) << "the region is not the whole screen";
      partialDrawing.Draw(items, background, &*region);
      // SDL may hold drawing commands back; presenting carries them out, so the surface's pixels
      // are up to date when they are read below.
      SDL_RenderPresent(partialTarget);
      shown = std::move(looks);

      wholeDrawing.Draw(items, background);
      SDL_RenderPresent(wholeTarget);
      int differing = 0;
      // Rows are compared one at a time because a surface's pitch may be wider than its W * 4
      // bytes of pixels, and the padding has no defined content.
      for (int y = 0; y < H; ++y)
        differing += std::memcmp(static_cast<Uint8*>(partial->pixels) + y * partial->pitch,
                                 static_cast<Uint8*>(whole->pixels) + y * whole->pitch, W * 4) != 0;
      EXPECT_EQ(differing, 0) << "rows that differ from the whole drawing";
    }
  }
  // The renderers draw into the surfaces, so they go first.
  SDL_DestroyRenderer(partialTarget);
  SDL_DestroyRenderer(wholeTarget);
  SDL_FreeSurface(partial);
  SDL_FreeSurface(whole);
}

}  // namespace
}  // namespace EngineTests
