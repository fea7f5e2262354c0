// The stored profile record, the settings switches and the menu's profile
// displays, on the manual clock with a real preference store.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "app/core/StringConstants.h"
#include "app/menu/MainMenuManager.h"
#include "app/menu/MenuScreen.h"
#include "app/menu/UserProfileManager.h"
#include "app/profile/SettingController.h"
#include "app/profile/User.h"
#include "app/profile/UserDetails.h"
#include "engine/Input.h"
#include "engine/PreferenceStore.h"
#include "engine/Runtime.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/InputField.h"
#include "tests/support/ScratchFolder.h"

namespace {

using Engine::PreferenceStore;
using Engine::Runtime;

// Follows the player's record from User through its JSON text into a preference store kept in a
// scratch folder, then on to the menu that displays it. ProfileTest opens the store and resets the
// shared player and switches; MenuProfileTest adds a saved player and a loaded menu;
// StoreProblemTest reopens the store on a path or file it cannot use and reads the toast. The
// player and the switches are static, so SetUp has to put them back for each test.
class ProfileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder = FreshScratchFolder("zentoro-profile");
    PreferenceStore::Open(folder);
    User::Load({});
    SettingController::soundValue = SettingController::vibrationValue = 1;
  }
  void TearDown() override {
    // The screen's objects go while the store is still open, and the folder goes last, once the
    // store has been closed.
    Runtime::Reset();
    PreferenceStore::Close();
    std::filesystem::remove_all(folder);
  }

  std::string Stored() const { return PreferenceStore::GetString(StringConstants::PREFS_LOGIN); }

  std::filesystem::path folder;
};

TEST(UserDetailsJson, RecordsRoundTrip) {
  struct Case {
    UserDetails details;
    // Compared character for character, so the order of the members counts. The raw literals show
    // the backslashes as JSON has them: the quote in the third name is stored as a backslash and a
    // quote.
    std::string json;
  } cases[] = {
      {{"Ann", 1, 1000}, R"({"username":"Ann","avatarId":1,"coins":1000})"},
      {{"", 0, 0}, R"({"username":"","avatarId":0,"coins":0})"},
      {{"a\"b\\c", 7, -5}, R"({"username":"a\"b\\c","avatarId":7,"coins":-5})"},
      {{"Zoë 李", 3, 2147483647}, R"({"username":"Zoë 李","avatarId":3,"coins":2147483647})"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.json);
    EXPECT_EQ(ToJson(c.details), c.json);
    UserDetails back;
    ASSERT_TRUE(FromJson(c.json, back));
    EXPECT_EQ(back.username, c.details.username);
    EXPECT_EQ(back.avatarId, c.details.avatarId);
    EXPECT_EQ(back.coins, c.details.coins);
  }
}

TEST(UserDetailsJson, MissingMembersAreEmptyAndUnknownOnesIgnored) {
  UserDetails d;
  ASSERT_TRUE(FromJson(R"({"coins":5,"extra":true})", d));
  EXPECT_EQ(d.username, "");
  EXPECT_EQ(d.avatarId, 0);
  EXPECT_EQ(d.coins, 5);
}

TEST(UserDetailsJson, TextsThatAreNotARecordAreRefused) {
  // Broken texts and well-formed JSON of another kind alike: an array and a bare string parse, but
  // neither is an object.
  for (const char* text : {"", "{", "[1,2]", "\"Ann\"", "{\"username\":\"Ann\","}) {
    UserDetails d;
    EXPECT_FALSE(FromJson(text, d)) << text;
  }
}

TEST_F(ProfileTest, EachChangeStoresTheWholeRecord) {
  User::SaveUserData("Ann", 2, 1000);
  EXPECT_EQ(Stored(), R"({"username":"Ann","avatarId":2,"coins":1000})");
  User::AddCoins(-100);
  EXPECT_EQ(Stored(), R"({"username":"Ann","avatarId":2,"coins":900})");
  User::UpdateUserData("Bo", 5);
  EXPECT_EQ(Stored(), R"({"username":"Bo","avatarId":5,"coins":900})");
  User::Load({"Cy", 1, 5});  // loading a profile stores nothing
  EXPECT_EQ(Stored(), R"({"username":"Bo","avatarId":5,"coins":900})");
  // And it survives a restart of the store.
  PreferenceStore::Close();
  PreferenceStore::Open(folder);
  EXPECT_EQ(Stored(), R"({"username":"Bo","avatarId":5,"coins":900})");
}

TEST_F(ProfileTest, CoinSumsStopAtTheLimitsOfTheStoredNumber) {
  struct Case {
    int start;
    int delta;
    // The sum is held at the end of the int range instead of wrapping: 2147483000 + 1000 would be
    // 353 too many and gives 2147483647. The lowest int is written as -2147483647 - 1 because the
    // literal 2147483648 does not fit an int.
    int expected;
  } cases[] = {
      {1000, -100, 900},
      {2147483000, 1000, 2147483647},
      {2147483647, 1, 2147483647},
      {-2147483000, -1000, -2147483647 - 1},
  };
  for (const Case& c : cases) {
    User::SaveUserData("Ann", 0, c.start);
    User::AddCoins(c.delta);
    EXPECT_EQ(User::Coins(), c.expected) << c.start << " + " << c.delta;
    EXPECT_EQ(Stored(), R"({"username":"Ann","avatarId":0,"coins":)" + std::to_string(c.expected) + "}");
  }
}

TEST_F(ProfileTest, SwitchesStartOnAndFollowTheStoredValue) {
  SettingController settings;
  settings.InitSetting();
  EXPECT_EQ(PreferenceStore::GetInt(StringConstants::PREFS_SOUND), 1);
  EXPECT_EQ(PreferenceStore::GetInt(StringConstants::PREFS_VIBRATION), 1);

  // A stored 5 counts as off; one press turns it on and stores 1.
  PreferenceStore::SetInt(StringConstants::PREFS_SOUND, 5);
  // InitSetting copies the stored number as it is; the toggle is what brings it back to 0 or 1.
  settings.InitSetting();
  EXPECT_EQ(SettingController::soundValue, 5);
  settings.SetSoundToggle();
  EXPECT_EQ(SettingController::soundValue, 1);
  EXPECT_EQ(PreferenceStore::GetInt(StringConstants::PREFS_SOUND), 1);

  settings.SetVibrationToggle();
  EXPECT_EQ(SettingController::vibrationValue, 0);
  EXPECT_EQ(PreferenceStore::GetInt(StringConstants::PREFS_VIBRATION), 0);
  // The new state comes from the store, not the shared value.
  SettingController::vibrationValue = 0;
  // Shared value and store now disagree: a toggle from the shared 0 would give 1, one from the
  // stored 1 gives the expected 0.
  PreferenceStore::SetInt(StringConstants::PREFS_VIBRATION, 1);
  settings.SetVibrationToggle();
  EXPECT_EQ(SettingController::vibrationValue, 0);
}

class MenuProfileTest : public ProfileTest {
 protected:
  // The base opens the store first, and the player is saved before the menu loads, so that Ann's
  // record is there when the displays are built.
  void SetUp() override {
    ProfileTest::SetUp();
    User::SaveUserData("Ann", 2, 1000);
    RegisterMenuScreen();
    Runtime::Get().LoadScreenNow(StringConstants::SCENE_MENU);
    profile = UserProfileManager::Instance;
    // A fatal failure in SetUp makes GoogleTest skip the test body, so the tests use profile
    // without checking it.
    ASSERT_NE(profile, nullptr);
  }
  UserProfileManager* profile = nullptr;
};

TEST_F(MenuProfileTest, DisplaysShowTheCurrentPlayer) {
  for (auto* t : profile->Usernames) EXPECT_EQ(t->text, "Ann");
  for (auto* t : profile->Coins) EXPECT_EQ(t->text, "1000");
  for (auto* i : profile->UserAvatars) EXPECT_EQ(i->sprite.name, "avatar_2");
}

TEST_F(MenuProfileTest, CoinChangeIsSignedAndShownEverywhere) {
  profile->UpdateCoins(-100);
  EXPECT_EQ(User::Coins(), 900);
  for (auto* t : profile->Coins) EXPECT_EQ(t->text, "900");
  EXPECT_EQ(Stored(), R"({"username":"Ann","avatarId":2,"coins":900})");
}

TEST_F(MenuProfileTest, OutOfRangeStoredAvatarShowsTheFirstOne) {
  User::Load({"Ann", 99, 10});
  EXPECT_EQ(profile->GetAvatarSprite(99).name, "avatar_0");
  EXPECT_EQ(profile->GetAvatarSprite(-1).name, "avatar_0");
}

TEST_F(MenuProfileTest, LogoutDeletesEverythingAndReturnsToTheSplash) {
  // Entries beside the profile record, so an empty store shows that logging out clears all of it
  // and not the record alone.
  PreferenceStore::SetInt(StringConstants::PREFS_SOUND, 0);
  PreferenceStore::SetString(StringConstants::PREFS_SPIN, "638700000000000000");
  Runtime::Get().RegisterScreen(StringConstants::SCENE_SPLASH, [] {});
  profile->Logout();
  EXPECT_TRUE(PreferenceStore::AsJson().empty());
  EXPECT_EQ(Runtime::Get().ActiveScreen(), "Menu");  // the load waits for the end of the frame
  Runtime::Get().Frame(1.0 / 60);
  EXPECT_EQ(Runtime::Get().ActiveScreen(), "Splash");
}

// A tap at the object's centre, through hit-testing, as a player's.
std::string Tap(const std::string& name) {
  Engine::ScreenObject* object = Runtime::Get().Find(name);
  if (!object) return "no " + name;
  Engine::Vec2 p = Engine::PlaceOnScreen(object->transform).rect.Center();
  Engine::Input::PointerMove(p);
  Engine::Input::PointerDown(p);
  // Press and release each get a frame of their own, so the button is seen going down before it
  // comes up.
  Runtime::Get().Frame(1.0 / 60);
  Engine::Input::PointerUp(p);
  Runtime::Get().Frame(1.0 / 60);
  // Looked up after the click has had its effect, so this is what lies on top now: a button that
  // closed its own panel gives way to whatever was behind it, and a covered one to the panel
  // above.
  Engine::ScreenObject* hit = Engine::EventSystem::HitTest(p);
  return hit ? hit->name : "nothing";
}

// A missing object counts as hidden. An object covered by another still counts as shown, since
// only its active state is asked.
bool Shown(const std::string& name) {
  Engine::ScreenObject* object = Runtime::Get().Find(name);
  return object && object->IsActive();
}

TEST_F(MenuProfileTest, LogOutAsksFirstAndKeepsEverythingUnlessConfirmed) {
  Runtime::Get().RegisterScreen(StringConstants::SCENE_SPLASH, [] {});
  MainMenuManager::Instance->OpenUserProfile();
  Tap("LogoutButton");
  EXPECT_TRUE(Shown("LogoutConfirmPanel"));
  EXPECT_EQ(Stored(), R"({"username":"Ann","avatarId":2,"coins":1000})");
  // The panel covers the profile: its buttons cannot be reached under it.
  EXPECT_NE(Tap("HomeButton"), "HomeButton");
  EXPECT_TRUE(Shown("UserProfilePanel"));

  Tap("LogoutNoButton");
  EXPECT_FALSE(Shown("LogoutConfirmPanel"));
  EXPECT_TRUE(Shown("UserProfilePanel"));
  EXPECT_EQ(Runtime::Get().ActiveScreen(), "Menu");
  EXPECT_EQ(Stored(), R"({"username":"Ann","avatarId":2,"coins":1000})");

  Tap("LogoutButton");
  // Tap runs two frames itself, so the splash load that waits for the end of a frame is done when
  // it returns.
  Tap("LogoutYesButton");
  EXPECT_TRUE(PreferenceStore::AsJson().empty());
  EXPECT_EQ(Runtime::Get().ActiveScreen(), "Splash");
}

TEST_F(MenuProfileTest, TheEditorsRingMarksTheStoredAvatarThenEachChoice) {
  // Equal local positions mean the same place only while the mark and the avatars sit under
  // parents at the same spot.
  auto markedAt = [](int avatar) {
    return Runtime::Get().Find("EditAvatarMark")->transform.localPosition ==
           Runtime::Get().Find("EditAvatar[" + std::to_string(avatar) + "]")->transform.localPosition;
  };
  MainMenuManager::Instance->OnEditProfile();
  EXPECT_TRUE(markedAt(2));
  Tap("EditAvatar[5]");
  EXPECT_TRUE(markedAt(5));
  Tap("CancelEditButton");
  MainMenuManager::Instance->OnEditProfile();
  EXPECT_TRUE(markedAt(2));
}

class StoreProblemTest : public ProfileTest {};

// An empty string means no toast is on screen, whether it was never made or is hidden again.
std::string Toast() {
  Engine::ScreenObject* toast = Runtime::Get().Find("Toast");
  return toast && toast->IsActive() ? toast->Get<Engine::Text>()->text : "";
}

TEST_F(StoreProblemTest, AFolderThatCannotBeWrittenIsToldOnScreenAtOnceAndAtEachChange) {
  // A file where the profile folder should be: neither the folder nor the
  // store's file can be made.
  PreferenceStore::Close();
  std::filesystem::path blocked = folder / "blocked";
  std::ofstream(blocked) << "not a folder";
  PreferenceStore::Open(blocked);
  User::TellStoreProblems();
  // rfind with position 0 can only match at the very start, so this tests the beginning of the
  // message and leaves its tail open.
  EXPECT_EQ(Toast().rfind("Your profile could not be saved: cannot create the profile folder", 0), 0u) << Toast();

  Runtime::Get().Frame(3);  // the toast goes
  EXPECT_EQ(Toast(), "");
  User::SaveUserData("Ann", 1, 1000);
  EXPECT_EQ(Toast().rfind("Your profile could not be saved: ", 0), 0u) << Toast();
  EXPECT_EQ(User::Username(), "Ann");  // the running app keeps the values
}

TEST_F(StoreProblemTest, AnUnreadableFileKeptAsideIsToldOnScreen) {
  PreferenceStore::Close();
  // Written while the store is closed, so that the next Open is what meets the broken text.
  std::ofstream(folder / PreferenceStore::FILE_NAME) << "{ broken";
  PreferenceStore::Open(folder);
  User::TellStoreProblems();
  EXPECT_EQ(Toast().rfind("Your saved profile was reset: the file could not be read; it was kept as prefs.json.unreadable-", 0),
            0u)
      << Toast();
}

}  // namespace
