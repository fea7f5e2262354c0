// The easing curves as plain functions.
#include <gtest/gtest.h>

#include "engine/Easing.h"

namespace {

using Engine::Ease;
using Engine::Easing::Apply;

TEST(Easing, CurvesAtTheirKnownPoints) {
  struct Case {
    Ease ease;
    float t;
    float expected;
  } cases[] = {
      {Ease::Linear, 0, 0},         {Ease::Linear, 0.3f, 0.3f},        {Ease::Linear, 1, 1},
      {Ease::InOutSine, 0, 0},      {Ease::InOutSine, 0.25f, 0.1464466f}, {Ease::InOutSine, 0.5f, 0.5f},
      {Ease::InOutSine, 0.75f, 0.8535534f}, {Ease::InOutSine, 1, 1},
      // Outside 0 to 1 the curves hold their ends.
      {Ease::Linear, -0.5f, 0},     {Ease::InOutSine, 1.5f, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "t=" << c.t);
    EXPECT_NEAR(Apply(c.ease, c.t), c.expected, 1e-6);
  }
}

TEST(Easing, SineInOutIsSymmetricAndSlowAtBothEnds) {
  for (float t = 0; t <= 1; t += 0.05f) EXPECT_NEAR(Apply(Ease::InOutSine, t) + Apply(Ease::InOutSine, 1 - t), 1, 1e-6);
  // The first and last hundredth cover far less than a hundredth of the way.
  EXPECT_LT(Apply(Ease::InOutSine, 0.01f), 0.001f);
  EXPECT_GT(Apply(Ease::InOutSine, 0.99f), 0.999f);
}

}  // namespace
