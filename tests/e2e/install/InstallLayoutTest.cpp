// The tree `cmake --install` writes: the programs in bin/, their assets in
// share/zentoro, the desktop files; and the installed app, which must find
// its assets from its own binary's folder, never from the source tree.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "tests/support/AppProcess.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Runs the install step once into a scratch prefix and checks the result from outside, first as
// files on disk and then by starting the programs from there. The suite setup keeps the install's
// exit code and log in static fields, and the per-test setup turns a failed install into a failure
// of the test about to run. The later tests pair the installed server with the app, once in its
// place and once with the binary alone in another folder. Profiles and screenshots go under the
// same root, so one removal at the end clears them too.
std::string Read(const fs::path& file) {
  std::ifstream in(file);
  std::stringstream s;
  // A file that cannot be opened adds nothing, so the result is an empty string and the searches
  // in it fail without a throw.
  s << in.rdbuf();
  return s.str();
}

class InstalledTree : public ::testing::Test {
 protected:
  // One installation per test process, into the build tree's scratch folder.
  static void SetUpTestSuite() {
    root = fs::path(ZENTORO_BINARY_DIR) / ("install-test-" + std::to_string(getpid()));
    // Process ids come round again, and files left under the same name could make a missing
    // install rule look fulfilled.
    fs::remove_all(root);
    prefix = root / "usr";
    AppProcess cmake(ZENTORO_CMAKE, {"--install", ZENTORO_BINARY_DIR, "--prefix", prefix.string()});
    installLog = cmake.ReadAll(120000);
    installCode = cmake.Wait(120000);
    // Error output is added only after the wait, so the log shown on failure holds what cmake
    // wrote up to its exit.
    installLog += cmake.ErrorOutput();
  }
  static void TearDownTestSuite() { fs::remove_all(root); }

  void SetUp() override {
    // A fatal failure in SetUp makes GoogleTest skip the test body, so no test starts programs
    // from a broken tree.
    ASSERT_EQ(installCode, 0) << installLog;
    // A value inherited from the developer's shell would reach the app and hide a failure to find
    // the assets from the binary's folder.
    unsetenv("ZENTORO_ASSETS");
  }

  // GoogleTest makes a new fixture object for each test, so what the single install leaves behind
  // has to be static.
  static inline fs::path root;
  static inline fs::path prefix;
  static inline std::string installLog;
  static inline int installCode = -1;
};

TEST_F(InstalledTree, HoldsTheProgramsAssetsAndDesktopFiles) {
  for (const char* file : {"bin/zentoro", "bin/zentoro-server", "share/zentoro/games.json",
                           "share/zentoro/images/logo.svg", "share/zentoro/sounds/dice_roll.wav",
                           "share/zentoro/fonts/OpenSans-Regular.ttf", "share/zentoro/fonts/OpenSans-Bold.ttf",
                           "share/zentoro/fonts/DejaVuSans.ttf", "share/zentoro/fonts/DejaVuSans-Bold.ttf",
                           "share/zentoro/fonts/LICENSE-OpenSans.txt", "share/zentoro/fonts/LICENSE-DejaVu.txt",
                           "share/applications/zentoro.desktop", "share/metainfo/zentoro.metainfo.xml",
                           "share/icons/hicolor/scalable/apps/zentoro.svg"})
    EXPECT_TRUE(fs::is_regular_file(prefix / file)) << file;
  // Only a build tree points at the source tree's assets.
  EXPECT_FALSE(fs::exists(prefix / "bin" / "zentoro-source-assets"));

  std::string desktop = Read(prefix / "share/applications/zentoro.desktop");
  // The newlines on both sides pin the whole line: "TryExec=zentoro" or "Exec=zentoro-server"
  // would not match.
  EXPECT_NE(desktop.find("\nExec=zentoro\n"), std::string::npos) << desktop;
  EXPECT_NE(desktop.find("\nIcon=zentoro\n"), std::string::npos) << desktop;
  std::string metainfo = Read(prefix / "share/metainfo/zentoro.metainfo.xml");
  EXPECT_NE(metainfo.find("<launchable type=\"desktop-id\">zentoro.desktop</launchable>"), std::string::npos);
  // The escaped quote at the end closes the attribute, so a longer version that merely begins with
  // this one does not match.
  EXPECT_NE(metainfo.find("<release version=\"" ZENTORO_VERSION "\""), std::string::npos)
      << "the metainfo's releases lack this version";
}

TEST_F(InstalledTree, ProgramsPrintTheirVersion) {
  for (const char* program : {"zentoro", "zentoro-server"}) {
    AppProcess run((prefix / "bin" / program).string(), {"--version"});
    EXPECT_EQ(run.ReadAll(30000), std::string(program) + " " ZENTORO_VERSION "\n");
    EXPECT_EQ(run.Wait(), 0) << program;
  }
}

// Logs in on the installed app, driven by the installed server, and draws the
// menu: the catalogue, pictures and fonts all come from share/zentoro.
TEST_F(InstalledTree, AppReachesTheMenuWithItsInstalledAssets) {
  // Port 0 lets the system pick a free port, so parallel runs do not collide; the real number is
  // then asked from the server.
  AppProcess server((prefix / "bin/zentoro-server").string(), {"--port", "0"});
  int port = server.ListeningPort();
  ASSERT_NE(port, 0) << server.ErrorOutput();
  fs::path profile = root / "profile";
  AppProcess app((prefix / "bin/zentoro").string(),
                 AppProcess::ControlArgs(profile, {"--server", "127.0.0.1:" + std::to_string(port)}));
  app.Send("advance 3");
  app.Send("type UsernameInput Ann");
  app.Send("click SubmitButton");
  app.Send("frames 2");
  ASSERT_EQ(app.Send("screen").value("screen", ""), "Menu") << app.ErrorOutput();
  EXPECT_EQ(app.Send("find Username")["object"].value("text", ""), "Ann");
  fs::path shot = root / "menu.png";
  EXPECT_TRUE(app.Send("screenshot " + shot.string()).value("ok", false));
  // The check before this one does not stop the test, and file_size throws if no picture was
  // written, which GoogleTest also reports as a failure.
  EXPECT_GT(fs::file_size(shot), 0u);

  // Read after the screenshot, so that complaints made while drawing the menu are in it. The first
  // search also proves the log is not empty, since the two that expect no match would pass on an
  // empty one.
  std::string log = app.ErrorOutput();
  EXPECT_NE(log.find("assets folder " + (prefix / "share" / "zentoro").string() + "\n"), std::string::npos) << log;
  EXPECT_EQ(log.find("cannot open font"), std::string::npos) << log;
  EXPECT_EQ(log.find("not found in"), std::string::npos) << log;
}

// A binary away from any share/zentoro and any build tree says where it
// looked and stops; ZENTORO_ASSETS points it at a folder.
TEST_F(InstalledTree, AppWithoutItsShareFolderNeedsZentoroAssets) {
  fs::path lone = root / "elsewhere" / "bin";
  fs::create_directories(lone);
  std::error_code ec;
  // With an error code the call reports failure instead of throwing, and the copy takes over where
  // the file system refuses hard links.
  fs::create_hard_link(prefix / "bin/zentoro", lone / "zentoro", ec);
  if (ec) fs::copy_file(prefix / "bin/zentoro", lone / "zentoro");
  AppProcess server((prefix / "bin/zentoro-server").string(), {"--port", "0"});
  int port = server.ListeningPort();
  ASSERT_NE(port, 0) << server.ErrorOutput();
  auto args = AppProcess::ControlArgs(root / "lone-profile", {"--server", "127.0.0.1:" + std::to_string(port)});

  {
    // The inner scope ends this first run before the second one starts on the same profile.
    AppProcess app((lone / "zentoro").string(), args);
    EXPECT_EQ(app.Wait(), 1);
    std::string error = app.ErrorOutput();
    EXPECT_NE(error.find("cannot find the assets folder"), std::string::npos) << error;
    // The folder is derived from the binary's own place: elsewhere/bin/zentoro leads to
    // elsewhere/share/zentoro, which the test never creates.
    EXPECT_NE(error.find((root / "elsewhere" / "share" / "zentoro").string()), std::string::npos) << error;
    EXPECT_NE(error.find("ZENTORO_ASSETS"), std::string::npos) << error;
  }

  std::string assets = (prefix / "share" / "zentoro").string();
  // The variable must be set before the app is started, as a child gets its environment at launch.
  // Clearing it right afterwards does not touch the running app and keeps it from programs started
  // later.
  setenv("ZENTORO_ASSETS", assets.c_str(), 1);
  AppProcess app((lone / "zentoro").string(), args);
  unsetenv("ZENTORO_ASSETS");
  EXPECT_EQ(app.Send("screen").value("screen", ""), "Splash") << app.ErrorOutput();
  EXPECT_NE(app.ErrorOutput().find("assets folder " + assets + "\n"), std::string::npos) << app.ErrorOutput();
}

}  // namespace
