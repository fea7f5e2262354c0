// One draw of the menu carousel's rounded card (and of its button) into a
// window-sized software target without alpha, as each frame of a slide
// draws it: as a fan of triangles, and from the picture ShapeCache keeps.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include "engine/render/ShapeCache.h"

namespace {

struct Panel {
  Engine::Rect rect;
  float radius;
};

// The card and its Details button, at their places in a 540 × 960 window.
constexpr Panel CARD{{38, 265, 464, 330}, 28};
constexpr Panel BUTTON{{346, 534, 140, 52}, 26};
constexpr SDL_Color CARD_COLOR{0x2E, 0x1A, 0x5E, 255};

class Target {
 public:
  Target() {
    surface = SDL_CreateRGBSurfaceWithFormat(0, 540, 960, 32, SDL_PIXELFORMAT_RGB888);
    renderer = SDL_CreateSoftwareRenderer(surface);
    SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
    // The carousel's rectangle, as a slide's frame is drawn.
    SDL_Rect region{29, 264, 482, 332};
    SDL_RenderSetClipRect(renderer, &region);
  }
  ~Target() {
    SDL_DestroyRenderer(renderer);
    SDL_FreeSurface(surface);
  }
  SDL_Surface* surface;
  SDL_Renderer* renderer;
};

void DrawFan(benchmark::State& state, Panel panel) {
  Target target;
  for (auto _ : state) {
    Engine::Fan fan = Engine::RoundedFan(panel.rect, 0, CARD_COLOR, panel.radius);
    SDL_RenderGeometry(target.renderer, nullptr, fan.vertices.data(), static_cast<int>(fan.vertices.size()),
                       fan.indices.data(), static_cast<int>(fan.indices.size()));
    SDL_RenderFlush(target.renderer);
  }
}

void DrawKept(benchmark::State& state, Panel panel) {
  Target target;
  Engine::ShapeCache shapes(target.renderer);
  const int w = static_cast<int>(panel.rect.w), h = static_cast<int>(panel.rect.h);
  SDL_Rect dst{static_cast<int>(panel.rect.x), static_cast<int>(panel.rect.y), w, h};
  for (auto _ : state) {
    SDL_RenderCopy(target.renderer, shapes.Rounded(w, h, panel.radius, CARD_COLOR), nullptr, &dst);
    SDL_RenderFlush(target.renderer);
  }
}

void BM_CardAsFan(benchmark::State& state) { DrawFan(state, CARD); }
void BM_CardFromKeptPicture(benchmark::State& state) { DrawKept(state, CARD); }
void BM_ButtonAsFan(benchmark::State& state) { DrawFan(state, BUTTON); }
void BM_ButtonFromKeptPicture(benchmark::State& state) { DrawKept(state, BUTTON); }

BENCHMARK(BM_CardAsFan)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CardFromKeptPicture)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ButtonAsFan)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ButtonFromKeptPicture)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
