// The camera fit at start-up: the orthographic size that shows the wanted
// width on the screen's aspect ratio, and the quality level.
#include "SoundTest.h"
#include "app/services/CameraAdjustSize.h"
#include "engine/Camera.h"

namespace SoundTests {
namespace {

using Engine::Runtime;
using Engine::Screen;

class CameraAdjustSizeTest : public SoundTest {
 protected:
  void SetUp() override {
    SoundTest::SetUp();
    Engine::Application::SetQualityLevel(0);
  }
  void TearDown() override {
    Screen::width = 540;
    Screen::height = 960;
    SoundTest::TearDown();
  }
};

TEST_F(CameraAdjustSizeTest, ShowsTheWantedWidthOnAnyAspectRatio) {
  struct Case {
    int width, height;
    float widthToBeSeen, size;
  } cases[] = {
      {1080, 1920, 16.2f, 14.4f},
      {1920, 1080, 16.2f, 4.55625f},
      {540, 960, 10.0f, 8.888889f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " width " << c.widthToBeSeen);
    Runtime::Reset();
    Screen::width = c.width;
    Screen::height = c.height;
    auto* camera = Runtime::Get().CreateObject("Main Camera")->Add<Engine::Camera>();
    auto* fit = Runtime::Get().CreateObject("CameraFit")->Add<CameraAdjustSize>();
    fit->widthToBeSeen = c.widthToBeSeen;
    Advance(1.0 / 60);
    EXPECT_NEAR(camera->orthographicSize, c.size, 1e-4);
    // The width shown is the one asked for: twice the size, times the aspect ratio.
    EXPECT_NEAR(2 * camera->orthographicSize * c.width / c.height, c.widthToBeSeen, 1e-4);
    EXPECT_EQ(Engine::Application::QualityLevel(), 5);
  }
}

TEST_F(CameraAdjustSizeTest, WithoutACameraItSaysSoAndStillSetsTheQuality) {
  Runtime::Get().CreateObject("CameraFit")->Add<CameraAdjustSize>();
  Advance(1.0 / 60);
  EXPECT_TRUE(Logged("no camera"));
  EXPECT_EQ(Engine::Application::QualityLevel(), 5);
}

}  // namespace
}  // namespace SoundTests
