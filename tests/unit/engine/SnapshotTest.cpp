// Screenshots read the whole screen whatever the renderer's viewport: the
// window backend shakes its view for a vibration, and a screenshot taken
// during the shake must still succeed and show the screen in its place.
#include <SDL.h>
#include <SDL_image.h>

#include <cstdlib>
#include <filesystem>

#include "engine/ScreenObject.h"
#include "engine/backend/Backend.h"
#include "engine/backend/Snapshot.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "tests/support/ScratchFolder.h"
#include "tests/unit/engine/EngineTest.h"

namespace EngineTests {
namespace {

namespace fs = std::filesystem;

// The colour of one pixel of a PNG file, as 0xRRGGBB; ~0 if it cannot be read.
Uint32 PixelAt(const fs::path& file, int x, int y, int* w = nullptr, int* h = nullptr) {
  SDL_Surface* loaded = IMG_Load(file.c_str());
  if (!loaded) return ~0u;
  SDL_Surface* rgb = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
  SDL_FreeSurface(loaded);
  if (w) *w = rgb->w;
  if (h) *h = rgb->h;
  Uint32 pixel = static_cast<Uint32*>(rgb->pixels)[y * rgb->pitch / 4 + x] & 0xFFFFFF;
  SDL_FreeSurface(rgb);
  return pixel;
}

class EngineSnapshot : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    folder = FreshScratchFolder("zentoro-snapshot");
    fs::create_directories(folder);
  }
  void TearDown() override {
    EngineTest::TearDown();
    fs::remove_all(folder);
  }
  fs::path folder;
};

TEST_F(EngineSnapshot, ARendererSnapshotReadsTheWholeOutputWhateverTheViewport) {
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 64, 48, 32, SDL_PIXELFORMAT_ARGB8888);
  SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface);
  ASSERT_NE(renderer, nullptr) << SDL_GetError();
  SDL_SetRenderDrawColor(renderer, 0x20, 0x80, 0xE0, 255);
  SDL_RenderClear(renderer);
  const SDL_Rect viewports[] = {{6, 0, 64, 48}, {-6, 0, 64, 48}, {0, -6, 64, 48}, {10, 10, 20, 20}};
  for (const SDL_Rect& viewport : viewports) {
    SCOPED_TRACE(std::to_string(viewport.x) + "," + std::to_string(viewport.y) + " " + std::to_string(viewport.w));
    SDL_RenderSetViewport(renderer, &viewport);
    SDL_Rect before;
    SDL_RenderGetViewport(renderer, &before);
    fs::path file = folder / "shot.png";
    std::string error;
    ASSERT_TRUE(Engine::SaveRendererSnapshot(renderer, file.string(), error)) << error;
    int w = 0, h = 0;
    EXPECT_EQ(PixelAt(file, 63, 47, &w, &h), 0x2080E0u);
    EXPECT_EQ(w, 64);
    EXPECT_EQ(h, 48);
    SDL_Rect after;
    SDL_RenderGetViewport(renderer, &after);
    EXPECT_TRUE(SDL_RectEquals(&before, &after)) << "the viewport was not given back";
  }
  SDL_DestroyRenderer(renderer);
  SDL_FreeSurface(surface);
}

// The window backend on SDL's display-less video driver, drawing a screen
// filled by one plain rectangle while a vibration shakes the view.
TEST_F(EngineSnapshot, AWindowScreenshotDuringAShakeShowsTheScreenInPlace) {
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  setenv("ZENTORO_RENDERER", "software", 1);
  auto backend = Engine::MakeSdlBackend(folder.string());
  ASSERT_TRUE(backend->Start("snapshot", 540, 960));
  {
    Engine::Construction construction;
    Engine::ScreenObject* canvas = Engine::Runtime::Get().CreateObject("Canvas");
    canvas->Add<Engine::Canvas>();
    Engine::ScreenObject* fill = Engine::Runtime::Get().CreateObject("Fill", &canvas->transform);
    fill->transform.size = {Engine::Canvas::REFERENCE_WIDTH, Engine::Canvas::REFERENCE_HEIGHT};
    fill->Add<Engine::Image>()->color = Engine::Color::Hex(0xE04020);
  }
  backend->Vibrate(400);
  for (int frame = 0; frame < 2; ++frame) {
    SCOPED_TRACE("frame " + std::to_string(frame));
    Frames(1);
    backend->PollEvents();
    backend->Present(Engine::CollectDrawList(), Engine::Color::Hex(0x1B1036));
    fs::path file = folder / "window.png";
    std::string error;
    ASSERT_TRUE(backend->Screenshot(file.string(), error)) << error;
    int w = 0, h = 0;
    EXPECT_EQ(PixelAt(file, 0, 0, &w, &h), 0xE04020u);
    EXPECT_EQ(PixelAt(file, 539, 959), 0xE04020u);
    EXPECT_EQ(w, 540);
    EXPECT_EQ(h, 960);
  }
  Engine::Runtime::Reset();
  backend->Stop();
}

}  // namespace
}  // namespace EngineTests
