// The place of a match kept in the profile for an app started anew: what
// comes back, when it has lapsed, a broken file, and who may read it.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>

#include "app/match/KeptPlace.h"
#include "engine/PreferenceStore.h"
#include "tests/support/ScratchFolder.h"

namespace {

class KeptPlaceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder = FreshScratchFolder("kept-place");
    Engine::PreferenceStore::Open(folder);
  }
  void TearDown() override {
    Engine::PreferenceStore::Close();
    std::filesystem::remove_all(folder);
  }

  std::filesystem::path File() const { return folder / KeptPlace::FILE_NAME; }

  static KeptPlace Place(std::int64_t savedAt) {
    return {"127.0.0.1:4000", "Zentoro12", "secret-token", 7, "Drop4", true, 30000, savedAt};
  }

  std::filesystem::path folder;
};

TEST_F(KeptPlaceTest, ComesBackWhileTheRoomMayKeepItAndOnlyItsOwnerMayReadIt) {
  const std::int64_t saved = 1'000'000;
  ASSERT_TRUE(Place(saved).Save());
  struct stat info {};
  ASSERT_EQ(::stat(File().c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u) << "the token is the right to the place";

  // The break came at most one refresh after the save; the room keeps the
  // place 30 s after it.
  std::optional<KeptPlace> back = KeptPlace::Load(saved + 39'999);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->server, "127.0.0.1:4000");
  EXPECT_EQ(back->room, "Zentoro12");
  EXPECT_EQ(back->token, "secret-token");
  EXPECT_EQ(back->since, 7);
  EXPECT_EQ(back->screen, "Drop4");
  EXPECT_TRUE(back->movesFirst);
  EXPECT_EQ(back->keptMs, 30000);

  EXPECT_FALSE(KeptPlace::Load(saved + 40'000)) << "lapsed";
  EXPECT_FALSE(std::filesystem::exists(File())) << "a lapsed place is dropped";
}

TEST_F(KeptPlaceTest, ABrokenOrForgottenFileGivesNothingAndLeavesThePreferencesAlone) {
  Engine::PreferenceStore::SetString("Login", "{\"username\":\"Ann\"}");
  for (const char* content : {"", "{", "{\"room\":1}", "[1,2]", "{\"server\":\"a\",\"room\":\"r\"}"}) {
    std::ofstream(File()) << content;
    EXPECT_FALSE(KeptPlace::Load(KeptPlace::Now())) << content;
    EXPECT_FALSE(std::filesystem::exists(File())) << content;
  }
  ASSERT_TRUE(Place(KeptPlace::Now()).Save());
  KeptPlace::Forget();
  EXPECT_FALSE(KeptPlace::Load(KeptPlace::Now()));
  EXPECT_EQ(Engine::PreferenceStore::GetString("Login"), "{\"username\":\"Ann\"}");
}

}  // namespace
