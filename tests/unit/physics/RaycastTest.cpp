// Ray casts over colliders: which boxes a segment meets on which layers,
// nearest first, and the box it starts inside not among them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Physics.h"
#include "engine/Runtime.h"
#include "engine/ScreenObject.h"

namespace {

using Engine::Collider;
using Engine::ScreenObject;
using Engine::Physics;
using Engine::Runtime;
using Engine::Vec2;

// Checks Physics::RaycastAll against small scenes whose hits can be worked out by hand. Box puts a
// square collider into the shared runtime, and HitNames casts a ray and turns the hits into names
// in the order they came, so each comparison covers order as well as membership. The runtime is
// reset around each test, because boxes left over could turn up in the next cast.
class RaycastTest : public ::testing::Test {
 protected:
  void SetUp() override { Runtime::Reset(); }
  void TearDown() override { Runtime::Reset(); }

  static Collider* Box(const std::string& name, Vec2 at, float size, int layer = 8) {
    ScreenObject* o = Runtime::Get().CreateObject(name);
    o->layer = layer;
    o->transform.localPosition = {at.x, at.y, 0};
    Collider* c = o->Add<Collider>();
    c->size = {size, size};
    return c;
  }

  static std::vector<std::string> HitNames(Vec2 origin, Vec2 direction, float length, int mask) {
    std::vector<std::string> out;
    for (const auto& hit : Physics::RaycastAll(origin, direction, length, mask))
      out.push_back(hit.collider->object().name);
    return out;
  }
};

using Names = std::vector<std::string>;

TEST_F(RaycastTest, ReportsEveryBoxOnTheLayersAlongTheSegmentNearestFirst) {
  // A row of boxes 0.8 wide one unit apart, every other one on layer 9.
  Box("A", {0, 0}, 0.8f);
  // Made before C and D though it lies behind them, so the expected order can't come from the
  // order of creation.
  Box("B", {3, 0}, 0.8f);
  Box("C", {1, 0}, 0.8f, 9);
  Box("D", {2, 0}, 0.8f);
  Box("Far", {5, 0}, 0.8f);
  struct Case {
    const char* name;
    // The length counts in world units whatever the direction's size: {10, 0} with length 2.5
    // reaches x 2.5, not 25, so B, which begins at 2.6, stays out.
    Vec2 origin, direction;
    float length;
    // One bit for each layer: 256 is 1 << 8, the layer Box gives by default, and 512 is 1 << 9.
    int mask;
    Names hits;
  } cases[] = {
      {"layer 8 from inside A", {0, 0}, {1, 0}, 3, 256, {"D", "B"}},
      {"both layers", {0, 0}, {1, 0}, 3, 256 | 512, {"C", "D", "B"}},
      {"layer 9 only", {0, 0}, {1, 0}, 3, 512, {"C"}},
      {"the length ends at the edge of B", {0, 0}, {1, 0}, 2.6f, 256, {"D", "B"}},
      {"the length ends before B", {0, 0}, {1, 0}, 2.5f, 256, {"D"}},
      {"a direction of any length is a unit direction", {0, 0}, {10, 0}, 2.5f, 256, {"D"}},
      {"backwards from B", {3, 0}, {-1, 0}, 3, 256, {"D", "A"}},
      {"from outside every box", {-1, 0}, {1, 0}, 10, 256, {"A", "D", "B", "Far"}},
      {"a line above the row", {0, 0.5f}, {1, 0}, 10, 256 | 512, {}},
      {"no direction", {0, 0}, {0, 0}, 3, 256, {}},
      {"a negative length", {0, 0}, {1, 0}, -1, 256, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(HitNames(c.origin, c.direction, c.length, c.mask), c.hits);
  }
}

// A 0.8 box at (1, 0) spans y -0.4 to 0.4 and x from 0.6, where the diagonal is already at y 0.6.
// At size 1 its corner is (0.5, 0.5), on the line. There the three boxes begin at the same
// distance, about 0.71, and are expected in order of creation.
TEST_F(RaycastTest, ADiagonalMeetsItsNeighboursOnlyWhenBoxesAreAWholeCellWide) {
  struct Case {
    float size;
    Names hits;
  } cases[] = {
      {0.8f, {"OnTheDiagonal"}},
      // Boxes a whole cell wide touch the diagonal at their corners.
      {1.0f, {"Right", "Above", "OnTheDiagonal"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.size);
    Box("Centre", {0, 0}, c.size);
    Box("Right", {1, 0}, c.size);
    Box("Above", {0, 1}, c.size);
    Box("OnTheDiagonal", {1, 1}, c.size);
    EXPECT_EQ(HitNames({0, 0}, {1, 1}, 1.5f, 256), c.hits);
    Runtime::Reset();
  }
}

TEST_F(RaycastTest, OnlyEnabledCollidersOfActiveObjectsTakePart) {
  Collider* near = Box("Near", {1, 0}, 0.8f);
  Box("Far", {2, 0}, 0.8f);
  near->object().SetActive(false);
  EXPECT_EQ(HitNames({0, 0}, {1, 0}, 3, 256), Names{"Far"});
  near->object().SetActive(true);
  near->SetEnabled(false);
  EXPECT_EQ(HitNames({0, 0}, {1, 0}, 3, 256), Names{"Far"});
  near->SetEnabled(true);
  // The extra parentheses keep the macro from splitting its arguments at the comma inside the
  // braces.
  EXPECT_EQ(HitNames({0, 0}, {1, 0}, 3, 256), (Names{"Near", "Far"}));
  Runtime::Get().Destroy(&near->object());
  Runtime::Get().Frame(0);
  EXPECT_EQ(HitNames({0, 0}, {1, 0}, 3, 256), Names{"Far"});
}

TEST_F(RaycastTest, ABoxMovesAndScalesWithItsObject) {
  ScreenObject* parent = Runtime::Get().CreateObject("Parent");
  parent->transform.localPosition = {5, 0, 0};
  parent->transform.localScale = {2, 2, 1};
  Collider* child = Box("Child", {0, 0}, 0.8f);
  child->transform().SetParent(&parent->transform);
  // Set after SetParent so that it counts in the parent's space: 5 + 2 * 1 = 7, and the near edge
  // is 7 - 0.8 = 6.2.
  child->transform().localPosition = {1, 0, 0};  // world x 7, 1.6 wide
  EXPECT_EQ(HitNames({0, 0}, {1, 0}, 6.2f, 256), Names{"Child"});
  EXPECT_EQ(HitNames({0, 0}, {1, 0}, 6.1f, 256), Names{});
  ASSERT_EQ(Physics::RaycastAll({0, 0}, {1, 0}, 10, 256).size(), 1u);
  EXPECT_FLOAT_EQ(Physics::RaycastAll({0, 0}, {1, 0}, 10, 256)[0].distance, 6.2f);
}

}  // namespace
