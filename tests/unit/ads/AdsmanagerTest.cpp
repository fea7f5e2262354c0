// The app's advertising front: made with the splash screen, kept across
// screens, one more on each load of the splash screen.
#include <gtest/gtest.h>

#include <string>

#include "app/core/StringConstants.h"
#include "app/services/Adsmanager.h"
#include "app/splash/SplashScreen.h"
#include "engine/Log.h"
#include "engine/PreferenceStore.h"
#include "engine/Runtime.h"
#include "engine/ads/Ads.h"

namespace {

using Engine::Runtime;

class AdsmanagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Runtime::Reset();
    Engine::PreferenceStore::Close();
    RegisterSplashScreen();
    // This screen creates nothing, so the advertising roots found after loading it are ones that
    // outlived the screen before.
    Runtime::Get().RegisterScreen("Other", [] {});
    Engine::Log::TakeLines();
  }
  void TearDown() override {
    Runtime::Reset();
    Engine::PreferenceStore::Close();
  }

  // Looks at root objects alone and adds one for each match, so duplicates show up as a number
  // above 1.
  static int RootsNamed(const std::string& name) {
    int count = 0;
    for (Engine::Transform* root : Runtime::Get().Roots()) count += root->object.name == name;
    return count;
  }
};

// Loads the splash screen twice with another screen in between. The second load makes a new front,
// which Instance then points to, while the first stays among the roots. Both fronts initialise the
// service, hence two log lines, but the overlay canvas is made once.
TEST_F(AdsmanagerTest, EachSplashLoadAddsAFrontThatOutlivesEveryScreen) {
  Runtime::Get().LoadScreenNow(StringConstants::SCENE_SPLASH);
  Adsmanager* first = Adsmanager::Instance;
  ASSERT_NE(first, nullptr);
  EXPECT_TRUE(Engine::Ads::IsInitialized());

  Runtime::Get().LoadScreenNow("Other");
  EXPECT_EQ(Adsmanager::Instance, first);
  EXPECT_EQ(RootsNamed("Adsmanager"), 1);

  Runtime::Get().LoadScreenNow(StringConstants::SCENE_SPLASH);
  Runtime::Get().LoadScreenNow("Other");
  EXPECT_NE(Adsmanager::Instance, first);
  EXPECT_EQ(RootsNamed("Adsmanager"), 2);
  EXPECT_EQ(RootsNamed("AdsCanvas"), 1);
  int initialisations = 0;
  for (const std::string& line : Engine::Log::TakeLines()) initialisations += line.starts_with("ads: initialize");
  EXPECT_EQ(initialisations, 2);
}

TEST_F(AdsmanagerTest, TheFrontAsksTheServiceForEachAdvertisement) {
  Runtime::Get().LoadScreenNow(StringConstants::SCENE_SPLASH);
  Adsmanager::Instance->ShowBanner();
  EXPECT_TRUE(Engine::Ads::IsBannerShown());
  Adsmanager::Instance->HideBanner();
  EXPECT_FALSE(Engine::Ads::IsBannerShown());
  Adsmanager::Instance->ShowInterstitial();
  EXPECT_TRUE(Engine::Ads::IsInterstitialShown());
  // An empty callback is accepted here, since the test asks only whether the video shows. The
  // interstitial is still open at this point and does not keep the video from being shown.
  Adsmanager::Instance->ShowRewardedVideo({});
  EXPECT_TRUE(Engine::Ads::IsRewardedVideoShown());
}

}  // namespace
