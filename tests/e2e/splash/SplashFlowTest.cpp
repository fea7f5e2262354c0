// The first-run and returning-player paths through the real zentoro process,
// driven through its automation interface on the manual clock.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "tests/support/AppProcess.h"
#include "tests/support/ScratchFolder.h"

namespace {

using nlohmann::json;

// Each test starts the app on a profile folder of its own, moves its manual clock with text
// commands and checks the JSON answers. SetUp names the folder, Start passes it to the process and
// TearDown deletes it, so a second process started within one test finds what the first one
// stored. The ZentoroFlags tests at the end use no profile: they run the program with flags and
// check its exit code and output.
class SplashFlow : public ::testing::Test {
 protected:
  void SetUp() override {
    profile = FreshScratchFolder("zentoro-splash");
  }
  void TearDown() override { std::filesystem::remove_all(profile); }

  std::unique_ptr<AppProcess> Start() {
    return std::make_unique<AppProcess>(AppProcess::AppPath(), AppProcess::ControlArgs(profile));
  }

  // An object that can't be found fails the test instead of passing for an inactive one, so
  // EXPECT_FALSE(Active(...)) also proves that the object exists.
  static bool Active(AppProcess& app, const std::string& name) {
    json found = app.Send("find " + name);
    EXPECT_TRUE(found.value("ok", false)) << found.dump();
    return found["object"].value("active", false);
  }

  // The Login entry is itself JSON text inside a string, so callers compare it as text or parse it
  // a second time.
  static json Prefs(AppProcess& app) { return app.Send("prefs")["prefs"]; }

  // Logs in as a new player and waits for the menu.
  static void Login(AppProcess& app, const std::string& name) {
    // Needs a profile without a stored login: with one, three seconds lead to the menu and the
    // next check fails. A failed ASSERT leaves only this helper, not the calling test.
    app.Send("advance 3");
    ASSERT_TRUE(Active(app, "LoginPanel"));
    app.Send("type UsernameInput " + name);
    app.Send("click SubmitButton");
    app.Send("frames 2");
    ASSERT_EQ(app.Send("screen")["screen"], "Menu");
  }

  std::filesystem::path profile;
};

TEST_F(SplashFlow, NewPlayerSeesTheLoginPanelAfterThreeSecondsNotBefore) {
  auto app = Start();
  EXPECT_EQ(app->Send("screen")["screen"], "Splash");
  // 2.98 + 0.02 makes exactly 3 seconds, so the switch is pinned to the last 20 milliseconds.
  app->Send("advance 2.98");
  EXPECT_FALSE(Active(*app, "LoginPanel"));
  EXPECT_TRUE(Active(*app, "SplashPanel"));
  app->Send("advance 0.02");
  EXPECT_TRUE(Active(*app, "LoginPanel"));
  EXPECT_FALSE(Active(*app, "SplashPanel"));
}

TEST_F(SplashFlow, EmptyNameShowsTheToastAndStoresNothing) {
  auto app = Start();
  app->Send("advance 3");
  json tap = app->Send("click SubmitButton");
  EXPECT_EQ(tap["hit"], "SubmitButton");
  json toast = app->Send("find Toast");
  EXPECT_TRUE(toast["object"]["active"]);
  EXPECT_EQ(toast["object"]["text"], "Enter Username");
  EXPECT_FALSE(Prefs(*app).contains("Login"));
  // A successful login shows the menu within two frames, so five are enough to expose a late
  // change of screen.
  app->Send("frames 5");
  EXPECT_EQ(app->Send("screen")["screen"], "Splash");
  EXPECT_TRUE(Active(*app, "LoginPanel"));
}

TEST_F(SplashFlow, LastChosenAvatarIsStoredWithAThousandCoins) {
  auto app = Start();
  app->Send("advance 3");
  // Avatar 3 is picked before avatar 1 so that keeping the first choice would fail the test.
  EXPECT_EQ(app->Send("click Avatar[3]")["hit"], "Avatar[3]");
  EXPECT_EQ(app->Send("find ProfilePicture")["object"]["sprite"], "avatar_3");
  EXPECT_EQ(app->Send("click Avatar[1]")["hit"], "Avatar[1]");
  app->Send("type UsernameInput Ann");
  app->Send("click SubmitButton");
  // Read before any further frame runs: the profile must be stored by the click itself, not by the
  // change to the menu.
  EXPECT_EQ(Prefs(*app)["Login"], R"({"username":"Ann","avatarId":1,"coins":1000})");
  app->Send("frames 2");
  EXPECT_EQ(app->Send("screen")["screen"], "Menu");
  EXPECT_EQ(app->Send("find Username")["object"]["text"], "Ann");
  EXPECT_EQ(app->Send("find Coins")["object"]["text"], "1000");
  EXPECT_EQ(app->Send("find UserAvatar")["object"]["sprite"], "avatar_1");
}

TEST_F(SplashFlow, NoAvatarChosenMeansAvatarZero) {
  auto app = Start();
  Login(*app, "Bo");
  EXPECT_EQ(Prefs(*app)["Login"], R"({"username":"Bo","avatarId":0,"coins":1000})");
}

TEST_F(SplashFlow, ReturningPlayerReachesTheMenuAfterThreeSecondsWithoutLogin) {
  {
    // The inner block destroys the first process object before the second starts on the same
    // profile.
    auto first = Start();
    Login(*first, "Ann");
  }
  auto app = Start();
  // 29 steps of 0.1 reach 2.9 seconds, all still on the splash screen; the step after the loop
  // makes it 3.0.
  for (int i = 0; i < 29; ++i) {
    app->Send("advance 0.1");
    ASSERT_EQ(app->Send("screen")["screen"], "Splash") << "at " << (i + 1) * 0.1 << " s";
    ASSERT_FALSE(Active(*app, "LoginPanel"));
  }
  app->Send("advance 0.1");
  EXPECT_EQ(app->Send("screen")["screen"], "Menu");
  EXPECT_EQ(app->Send("find Username")["object"]["text"], "Ann");
}

TEST_F(SplashFlow, NameWithQuotesBackslashAndNonLatinLettersRoundTrips) {
  // Quotes and backslashes are escaped twice on disk, once in the Login text and again in the
  // preferences around it.
  const std::string name = "Zoë \"Q\" \\ 李 <b>x</b>";
  {
    auto first = Start();
    Login(*first, name);
    // Parsed rather than compared as text, because JSON allows more than one spelling of the same
    // characters.
    json stored = json::parse(Prefs(*first)["Login"].get<std::string>());
    EXPECT_EQ(stored["username"], name);
  }
  auto app = Start();
  app->Send("advance 3");
  ASSERT_EQ(app->Send("screen")["screen"], "Menu");
  // Shown literally: the markup-looking part stays text (on the profile
  // panel, whose name line has room for all of it).
  EXPECT_EQ(app->Send("find Canvas/UserProfilePanel/Card/Username")["object"]["text"], name);
}

TEST_F(SplashFlow, UnreadableStoredProfileIsKeptAsideAndThePlayerLogsInAgain) {
  // An ofstream creates no folders, and the file must be in place before the app starts.
  std::filesystem::create_directories(profile);
  // The outer JSON is valid; only the Login text inside it breaks off after the comma, so the
  // sound setting can still be read.
  std::ofstream(profile / "prefs.json") << R"({"Login":"{\"username\":\"Ann\",","Zentoro_Sound":0})";
  auto app = Start();
  app->Send("advance 3");
  EXPECT_TRUE(Active(*app, "LoginPanel"));
  EXPECT_EQ(app->Send("screen")["screen"], "Splash");
  bool kept = false;
  for (const auto& entry : std::filesystem::directory_iterator(profile)) {
    if (entry.path().filename().string().starts_with("Login.unreadable-")) {
      std::ifstream f(entry.path());
      std::string text((std::istreambuf_iterator<char>(f)), {});
      // The kept copy holds the inner text with its escapes already resolved.
      EXPECT_EQ(text, R"({"username":"Ann",)");
      kept = true;
    }
  }
  EXPECT_TRUE(kept);
  // The other settings are untouched.
  EXPECT_EQ(Prefs(*app)["Zentoro_Sound"], 0);
}

TEST(ZentoroFlags, WrongFlagIsRefusedWithExitCodeTwo) {
  AppProcess app(AppProcess::AppPath(), {"--no-such-flag"});
  EXPECT_EQ(app.Wait(), 2);
  EXPECT_NE(app.ErrorOutput().find("no-such-flag"), std::string::npos);
}

TEST(ZentoroFlags, UnknownScreenIsRefusedWithExitCodeTwo) {
  // The flag is known here and only its value is wrong.
  AppProcess app(AppProcess::AppPath(), {"--headless", "--screen", "Nowhere"});
  EXPECT_EQ(app.Wait(), 2);
}

TEST(ZentoroFlags, HelpListsTheFlags) {
  AppProcess app(AppProcess::AppPath(), {"--help"});
  std::string help = app.ReadAll(10000);
  EXPECT_EQ(app.Wait(), 0);
  for (const char* flag : {"--headless", "--control", "--clock", "--profile", "--log-file"})
    EXPECT_NE(help.find(flag), std::string::npos) << flag;
}

}  // namespace
