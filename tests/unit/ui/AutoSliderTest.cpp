// The carousel's paging on the manual clock: a page every 2 seconds, each
// slide taking the fade duration, and the jump from the last page back to
// the first.
#include <gtest/gtest.h>

#include "app/ui/AutoSlider.h"
#include "app/ui/Ui.h"
#include "engine/Log.h"
#include "engine/PreferenceStore.h"
#include "engine/Runtime.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/ScrollRect.h"

namespace {

using Engine::Runtime;

constexpr double FRAME = 1.0 / 16;
constexpr int FRAMES_PER_PAGE = 32;  // 2 seconds
constexpr float PAGE_WIDTH = 480;

class AutoSliderTest : public ::testing::Test {
 protected:
  void SetUp() override { Runtime::Reset(); }
  void TearDown() override {
    Runtime::Reset();
    Engine::PreferenceStore::Close();
  }

  // Five pages side by side in a viewport one page wide.
  void Load(float fadeDuration = -1) {
    Runtime::Get().RegisterScreen("Slider", [this, fadeDuration] {
      Engine::Transform* canvas = Ui::MakeScreenRoot();
      Engine::ScreenObject* root = Ui::Node(canvas, "Carousel", {0, 50}, {PAGE_WIDTH, 300});
      Engine::ScreenObject* viewport = Ui::Node(&root->transform, "Viewport", {0, 0}, {PAGE_WIDTH, 300});
      content = &Ui::Node(&viewport->transform, "Content", {0, 0}, {5 * PAGE_WIDTH, 300})->transform;
      for (int k = 0; k < 5; ++k)
        pages[k] = &Ui::Node(content, "Page" + std::to_string(k), {(k - 2) * PAGE_WIDTH, 0}, {PAGE_WIDTH, 300})
                        ->transform;
      scroll = root->Add<Engine::ScrollRect>();
      scroll->content = content;
      scroll->viewport = &viewport->transform;
      scroll->horizontal = true;
      scroll->vertical = false;
      auto* slider = root->Add<AutoSlider>();
      slider->Scroll = scroll;
      if (fadeDuration > 0) slider->_fadeDuration = fadeDuration;
    });
    Runtime::Get().LoadScreenNow("Slider");
  }

  float X() const { return scroll->HorizontalNormalizedPosition(); }
  void Frame() {
    Runtime::Get().Frame(FRAME);
    EXPECT_EQ(scroll->VerticalNormalizedPosition(), 0);
  }

  // Where a slide from `from` to `to` stands after k of its frames: each
  // frame i covers i/n of the distance left, n being its frame count.
  static float Between(float from, float to, int k, int n) {
    double left = to - from;
    for (int i = 1; i <= k; ++i) left *= 1 - static_cast<double>(i) / n;
    return static_cast<float>(to - left);
  }

  Engine::ScrollRect* scroll = nullptr;
  Engine::Transform* content = nullptr;
  Engine::Transform* pages[5] = {};
};

TEST_F(AutoSliderTest, ShowsEachPageForTwoSecondsThenJumpsBackToTheFirst) {
  Load();
  EXPECT_EQ(X(), 0);  // the first step runs at once, onto the first page
  EXPECT_EQ(scroll->VerticalNormalizedPosition(), 0);
  for (int i = 1; i < FRAMES_PER_PAGE; ++i) Frame();
  EXPECT_EQ(X(), 0);

  // Pages 1 to 4: a slide of 12 frames (0.75 s), then the page stands still
  // until the next 2-second mark.
  for (int page = 1; page <= 4; ++page) {
    SCOPED_TRACE(page);
    float from = (page - 1) / 4.0f, to = page / 4.0f;
    for (int k = 1; k <= 12; ++k) {
      Frame();
      EXPECT_NEAR(X(), Between(from, to, k, 12), 1e-5) << "frame " << k;
      if (k < 12) {
        EXPECT_LT(X(), to);
      }
    }
    EXPECT_EQ(X(), to);
    EXPECT_FLOAT_EQ(pages[page]->Position().x, content->Parent()->Position().x);
    for (int i = 12; i < FRAMES_PER_PAGE; ++i) Frame();
    EXPECT_EQ(X(), to);
  }

  // The sixth step, at 10 s, puts the first page back at once.
  for (int i = 0; i < FRAMES_PER_PAGE; ++i) {
    Frame();
    ASSERT_EQ(X(), 0) << "frame " << i;
  }
  EXPECT_FLOAT_EQ(pages[0]->Position().x, content->Parent()->Position().x);
  // And the round starts again, at 12 s.
  Frame();
  EXPECT_NEAR(X(), 0.25f / 12, 1e-6);
}

TEST_F(AutoSliderTest, ASlideLastsTheFadeDuration) {
  struct Case {
    float fade;
    int frames;
  } cases[] = {{0.75f, 12}, {0.5f, 8}, {0.25f, 4}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fade);
    Runtime::Reset();
    Load(c.fade == 0.75f ? -1 : c.fade);
    for (int i = 1; i < FRAMES_PER_PAGE; ++i) Frame();
    int frames = 0;
    while (X() < 0.25f && frames < FRAMES_PER_PAGE) {
      Frame();
      ++frames;
      if (frames == 1) {
        EXPECT_NEAR(X(), 0.25 * FRAME / c.fade, 1e-6);
      }
    }
    EXPECT_EQ(frames, c.frames);
    EXPECT_EQ(X(), 0.25f);
  }
}

TEST_F(AutoSliderTest, WithoutAScrollViewItLogsAndStaysStill) {
  Runtime::Get().RegisterScreen("Slider", [] {
    Ui::Node(Ui::MakeScreenRoot(), "Carousel", {0, 0}, {480, 300})->Add<AutoSlider>();
  });
  Engine::Log::TakeLines();
  Runtime::Get().LoadScreenNow("Slider");
  for (int i = 0; i < 3 * FRAMES_PER_PAGE; ++i) Runtime::Get().Frame(FRAME);
  bool logged = false;
  for (const auto& line : Engine::Log::TakeLines()) logged |= line.find("no scroll view") != std::string::npos;
  EXPECT_TRUE(logged);
}

}  // namespace
