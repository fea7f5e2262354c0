// Screenshots of the real app, in a window under a virtual display and headless.
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "tests/support/AppProcess.h"

namespace {

// Both tests stop the app at 1.5 seconds, halfway through the splash screen, have it write a
// screenshot and load that file into a Picture. The size and the number of sampled colours then
// tell a drawn screen from a blank one.
struct Picture {
  int w = 0;
  int h = 0;
  size_t colours = 0;
};

// An unreadable file gives a 0 by 0 picture without colours, which fails the callers' checks.
Picture Load(const std::filesystem::path& file) {
  Picture p;
  SDL_Surface* s = IMG_Load(file.c_str());
  if (!s) return p;
  // One fixed format of four bytes per pixel lets the loop read pixels as Uint32 whatever the file
  // used.
  SDL_Surface* rgba = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
  SDL_FreeSurface(s);
  p.w = rgba->w;
  p.h = rgba->h;
  std::set<Uint32> seen;
  // Every seventh pixel both ways gives 78 x 138 = 10764 samples at 540 x 960. The pitch counts
  // bytes, hence the division by 4.
  for (int y = 0; y < rgba->h; y += 7)
    for (int x = 0; x < rgba->w; x += 7)
      seen.insert(static_cast<Uint32*>(rgba->pixels)[y * rgba->pitch / 4 + x]);
  p.colours = seen.size();
  SDL_FreeSurface(rgba);
  return p;
}

class Screenshot : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes running side by side out of each other's folder.
    folder = std::filesystem::temp_directory_path() / ("zentoro-shot-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
  }
  void TearDown() override { std::filesystem::remove_all(folder); }
  std::filesystem::path folder;
};

TEST_F(Screenshot, HeadlessDrawsTheSplashScreen) {
  AppProcess app(AppProcess::AppPath(), AppProcess::ControlArgs(folder / "profile"));
  app.Send("advance 1.5");
  auto file = folder / "headless.png";
  ASSERT_TRUE(app.Send("screenshot " + file.string()).value("ok", false));
  Picture p = Load(file);
  EXPECT_EQ(p.w, 540);
  EXPECT_EQ(p.h, 960);
  // A drawn screen, not a cleared one: background art, logo, text, bar.
  EXPECT_GT(p.colours, 500u);
}

TEST_F(Screenshot, WindowUnderAVirtualDisplay) {
  if (!std::filesystem::exists("/usr/bin/xvfb-run")) GTEST_SKIP() << "xvfb-run is not installed";
  // The flags are spelled out without --headless, so a real window opens; the virtual screen is
  // tall enough for its 960 rows.
  std::vector<std::string> args{"-a", "-s", "-screen 0 1024x1200x24", AppProcess::AppPath(), "--control",
                                "--clock", "manual", "--profile", (folder / "profile").string()};
  AppProcess app("/usr/bin/xvfb-run", args);
  auto answer = app.Send("advance 1.5", 60000);
  ASSERT_TRUE(answer.value("ok", false)) << app.ErrorOutput();
  auto file = folder / "window.png";
  ASSERT_TRUE(app.Send("screenshot " + file.string()).value("ok", false)) << app.ErrorOutput();
  Picture p = Load(file);
  EXPECT_EQ(p.w, 540);
  EXPECT_EQ(p.h, 960);
  EXPECT_GT(p.colours, 500u);
  // xvfb-run passes on the app's exit code, so this checks a clean quit.
  app.Send("quit");
  EXPECT_EQ(app.Wait(), 0);
}

}  // namespace
