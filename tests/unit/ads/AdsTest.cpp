// The advertising stand-in: overlays above every screen that can always be
// closed, and a rewarded video that reports once, in a frame, whether it ran
// to its end on the engine's real time.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/PreferenceStore.h"
#include "engine/Runtime.h"
#include "engine/ScreenObject.h"
#include "engine/Time.h"
#include "engine/ads/Ads.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"

namespace {

using Engine::Ads;
using Engine::Runtime;

constexpr double FRAME = 1.0 / 60;
// The length of a video in whole frames; the tests count in frames so that they can say exactly
// when a report is due.
constexpr int VIDEO_FRAMES = static_cast<int>(Ads::REWARDED_SECONDS / FRAME);

// A screen whose whole surface is one button that counts its clicks.
class AdsTest : public ::testing::Test {
 protected:
  // The reset comes first because the screens are registered on the fresh runtime. Taking the log
  // lines at the end drops whatever the loading wrote.
  void SetUp() override {
    Runtime::Reset();
    Engine::PreferenceStore::Close();
    Runtime::Get().RegisterScreen("Under", [this] { Screen("UnderButton"); });
    Runtime::Get().RegisterScreen("Other", [this] { Screen("OtherButton"); });
    Runtime::Get().LoadScreenNow("Under");
    Engine::Log::TakeLines();
  }
  void TearDown() override {
    Runtime::Reset();
    Engine::PreferenceStore::Close();
  }

  // Builds a canvas with one button of 540 by 960. Its centre is the point (270, 480) that
  // TapScreenCentre uses, so screenClicks tells whether a tap got through to the screen or was
  // held by an overlay above it.
  void Screen(const std::string& button) {
    Engine::ScreenObject* canvas = Runtime::Get().CreateObject("Canvas");
    canvas->Add<Engine::Canvas>();
    Engine::ScreenObject* b = Runtime::Get().CreateObject(button, &canvas->transform);
    b->transform.size = {540, 960};
    b->Add<Engine::Image>();
    b->Add<Engine::Button>()->onClick.AddListener([this] { ++screenClicks; });
  }

  static void Frames(int count) {
    for (int i = 0; i < count; ++i) Runtime::Get().Frame(FRAME);
  }
  static Engine::ScreenObject* Object(const std::string& name) {
    Engine::ScreenObject* o = Runtime::Get().Find(name);
    EXPECT_NE(o, nullptr) << name;
    return o;
  }
  // Runs one frame after the press and release, so a tap costs a frame; the video cases below
  // count that frame.
  static void TapAt(Engine::Vec2 at) {
    Engine::Input::PointerMove(at);
    Engine::Input::PointerDown(at);
    Engine::Input::PointerUp(at);
    Frames(1);
  }
  // Finds the object's current place on the screen first, so the test does not depend on the
  // layout of the overlays.
  static void Tap(const std::string& name) { TapAt(Engine::PlaceOnScreen(Object(name)->transform).rect.Center()); }
  static void TapScreenCentre() { TapAt({270, 480}); }

  /// Starts a video that writes each report, with its frame, into `reports`.
  void Request() {
    // The callback writes into the fixture, and the frame number it stores lets a test tell when
    // the report came, not just that it came.
    Ads::ShowRewardedVideo([this](bool completed) { reports.push_back({completed, Engine::Time::frameNumber}); });
  }

  struct Report {
    bool completed;
    long frame;
  };
  std::vector<Report> reports;
  int screenClicks = 0;
};

TEST_F(AdsTest, BannerHasTheStandardSizeAtTheTop) {
  Ads::Initialize();
  EXPECT_FALSE(Ads::IsBannerShown());
  Ads::ShowBanner();
  EXPECT_TRUE(Object("AdBanner")->IsActive());
  Engine::Rect r = Engine::PlaceOnScreen(Object("AdBanner")->transform).rect;
  EXPECT_FLOAT_EQ(r.w, Ads::BANNER_WIDTH);
  EXPECT_FLOAT_EQ(r.h, Ads::BANNER_HEIGHT);
  EXPECT_FLOAT_EQ(r.y, 0);
  // The middle of the banner lies on the middle of the screen, whatever the screen's width.
  EXPECT_FLOAT_EQ(r.x + r.w / 2, Engine::Screen::width / 2.0f);
  Ads::HideBanner();
  EXPECT_FALSE(Ads::IsBannerShown());
}

// The same tap on the centre is tried under each overlay and again after both are closed. The last
// one must count, which shows that the earlier ones were held back and did not simply miss the
// button.
TEST_F(AdsTest, FullScreenAdsTakeEveryTapUntilClosedAndCloseAtOnce) {
  Ads::Initialize();
  Ads::ShowInterstitial();
  TapScreenCentre();
  EXPECT_EQ(screenClicks, 0);
  Tap("AdInterstitialClose");
  EXPECT_FALSE(Ads::IsInterstitialShown());

  Request();
  TapScreenCentre();
  EXPECT_EQ(screenClicks, 0);
  Tap("AdRewardedClose");
  EXPECT_FALSE(Ads::IsRewardedVideoShown());
  TapScreenCentre();
  EXPECT_EQ(screenClicks, 1);
}

struct VideoCase {
  const char* name;
  // Without a value the video is left to run to its end.
  std::optional<int> closeAfterFrames;
  bool completed;
  int reportFrame;  // frames after the request
  // Lets GoogleTest print the case by its name in a failure message.
  friend void PrintTo(const VideoCase& c, std::ostream* os) { *os << c.name; }
};

class AdsVideo : public AdsTest, public ::testing::WithParamInterface<VideoCase> {};

TEST_P(AdsVideo, ReportsOnceWhetherItRanToItsEnd) {
  const VideoCase& c = GetParam();
  Ads::Initialize();
  long requested = Engine::Time::frameNumber;
  Request();
  EXPECT_TRUE(reports.empty());
  if (c.closeAfterFrames) {
    // One frame fewer, because Tap runs the last one itself. For the value 1 no frame runs here
    // and the close is handled in the first frame after the request.
    Frames(*c.closeAfterFrames - 1);
    EXPECT_TRUE(Ads::IsRewardedVideoShown());
    Tap("AdRewardedClose");
  }
  // Runs well past the end of the video, so that a second report, for instance one at the normal
  // end after an early close, would show up.
  Frames(2 * VIDEO_FRAMES);
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].completed, c.completed);
  EXPECT_EQ(reports[0].frame - requested, c.reportFrame);
  EXPECT_FALSE(Ads::IsRewardedVideoShown());
}

// The pair of cases around the end fixes the boundary: closing a single frame before the video is
// over still reports it as not completed, in the frame of the close.
INSTANTIATE_TEST_SUITE_P(Videos, AdsVideo,
                         ::testing::Values(VideoCase{"WatchedToTheEnd", std::nullopt, true, VIDEO_FRAMES},
                                           VideoCase{"ClosedAtOnce", 1, false, 1},
                                           VideoCase{"ClosedOneFrameShort", VIDEO_FRAMES - 1, false,
                                                     VIDEO_FRAMES - 1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(AdsTest, TheVideoShowsItsProgressOnTheRealClock) {
  Ads::Initialize();
  Engine::Time::scale = 0;  // a paused game does not hold the video
  Request();
  Frames(VIDEO_FRAMES / 2);
  // Half the video's frames fill half the bar; the tolerance leaves room for the rounding of
  // summed frame times.
  EXPECT_NEAR(Object("Progress")->Get<Engine::Image>()->fillAmount, 0.5f, 0.01f);
  EXPECT_EQ(Object("Countdown")->Get<Engine::Text>()->text, "Reward in 3 s");
  Frames(VIDEO_FRAMES / 2);
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_TRUE(reports[0].completed);
}

// A refused request never calls back from inside ShowRewardedVideo; the report waits for a frame,
// like that of a video that was shown.
TEST_F(AdsTest, RefusedRequestsReportNotCompletedInTheNextFrame) {
  Request();  // before initialising
  EXPECT_TRUE(reports.empty());
  Frames(3);
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_FALSE(reports[0].completed);

  Ads::Initialize();
  Request();
  // The reports come in the order they fall due, not in the order of the requests: this refusal is
  // reports[1], and the video requested before it ends later as reports[2].
  Request();  // while the first plays
  Frames(1);
  ASSERT_EQ(reports.size(), 2u);
  EXPECT_FALSE(reports[1].completed);
  EXPECT_TRUE(Ads::IsRewardedVideoShown());
  Frames(VIDEO_FRAMES);
  ASSERT_EQ(reports.size(), 3u);
  EXPECT_TRUE(reports[2].completed);
}

TEST_F(AdsTest, OverlaysOutliveTheScreenUnderThem) {
  Ads::Initialize();
  // The second call must not build a second set of overlays; the count of AdsCanvas roots at the
  // end checks this.
  Ads::Initialize();
  Request();
  Frames(VIDEO_FRAMES / 2);
  // The screen changes halfway through the video, which must go on counting from where it was and
  // still report its end.
  Runtime::Get().LoadScreen("Other");
  Frames(VIDEO_FRAMES / 2 + 1);
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_TRUE(reports[0].completed);

  Ads::ShowInterstitial();
  Runtime::Get().LoadScreenNow("Under");
  EXPECT_TRUE(Ads::IsInterstitialShown());
  Tap("AdInterstitialClose");
  TapScreenCentre();
  // The earlier taps hit only overlays, so the single click is the one made after the interstitial
  // closed.
  EXPECT_EQ(screenClicks, 1);
  int canvases = 0;
  for (Engine::Transform* root : Runtime::Get().Roots()) canvases += root->object.name == "AdsCanvas";
  EXPECT_EQ(canvases, 1);
}

TEST_F(AdsTest, ShuttingDownDuringAVideoReportsNothing) {
  Ads::Initialize();
  Request();
  Frames(10);
  Runtime::Reset();
  EXPECT_FALSE(Ads::IsInitialized());
  // These frames would carry the video past its end if it were still running, so an empty list
  // shows that the reset dropped the callback too.
  Frames(VIDEO_FRAMES);
  EXPECT_TRUE(reports.empty());
}

}  // namespace
