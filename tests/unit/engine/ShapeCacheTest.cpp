// A rounded panel is drawn from a picture kept for its size and colour
// instead of its fan of triangles: the same pixels, on the window's pixel
// formats, opaque or see-through, over a background that shows the blend.
#include "engine/render/ShapeCache.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

struct ShapeCase {
  const char* name;
  Engine::Rect rect;
  float radius;
  SDL_Color color;
  Uint32 format;

  friend void PrintTo(const ShapeCase& c, std::ostream* os) { *os << c.name; }
};

class EngineShapeCache : public ::testing::TestWithParam<ShapeCase> {};

constexpr int W = 520, H = 380;

// A target with a pattern of stripes, so that a blend shows in each pixel.
SDL_Surface* Striped(Uint32 format) {
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, W, H, 32, format);
  for (int y = 0; y < H; y += 3) {
    SDL_Rect row{0, y, W, 2};
    SDL_FillRect(s, &row, SDL_MapRGB(s->format, 40 + y % 200, 200 - y % 150, 90));
  }
  return s;
}

TEST_P(EngineShapeCache, KeptPictureHasThePixelsOfTheFan) {
  const ShapeCase& c = GetParam();
  SDL_Surface* fanned = Striped(c.format);
  SDL_Surface* copied = Striped(c.format);
  SDL_Renderer* fanTarget = SDL_CreateSoftwareRenderer(fanned);
  SDL_Renderer* copyTarget = SDL_CreateSoftwareRenderer(copied);
  ASSERT_TRUE(fanTarget && copyTarget) << SDL_GetError();
  SDL_SetRenderDrawBlendMode(fanTarget, SDL_BLENDMODE_BLEND);
  {
    Engine::Fan fan = Engine::RoundedFan(c.rect, 0, c.color, c.radius);
    SDL_RenderGeometry(fanTarget, nullptr, fan.vertices.data(), static_cast<int>(fan.vertices.size()),
                       fan.indices.data(), static_cast<int>(fan.indices.size()));
    SDL_RenderFlush(fanTarget);

    Engine::ShapeCache shapes(copyTarget);
    const int w = static_cast<int>(c.rect.w), h = static_cast<int>(c.rect.h);
    SDL_Texture* shape = shapes.Rounded(w, h, c.radius, c.color);
    ASSERT_NE(shape, nullptr);
    EXPECT_EQ(shapes.Rounded(w, h, c.radius, c.color), shape) << "made once";
    SDL_Rect dst{static_cast<int>(c.rect.x), static_cast<int>(c.rect.y), w, h};
    SDL_RenderCopy(copyTarget, shape, nullptr, &dst);
    SDL_RenderFlush(copyTarget);
  }
  int differing = 0;
  for (int y = 0; y < H; ++y)
    differing += std::memcmp(static_cast<Uint8*>(fanned->pixels) + y * fanned->pitch,
                             static_cast<Uint8*>(copied->pixels) + y * copied->pitch, W * 4) != 0;
  EXPECT_EQ(differing, 0) << "rows that differ from the fan's";
  SDL_DestroyRenderer(fanTarget);
  SDL_DestroyRenderer(copyTarget);
  SDL_FreeSurface(fanned);
  SDL_FreeSurface(copied);
}

// The menu's carousel card, its gold button, a pill whose corners meet, and
// odd sizes whose centre falls between pixels.
INSTANTIATE_TEST_SUITE_P(
    Table, EngineShapeCache,
    ::testing::Values(
        ShapeCase{"CarouselCardOnAWindowWithoutAlpha", {28, 25, 464, 330}, 28, {58, 36, 110, 255},
                  SDL_PIXELFORMAT_RGB888},
        ShapeCase{"SeeThroughCard", {30, 20, 464, 330}, 28, {255, 255, 255, 96}, SDL_PIXELFORMAT_RGB888},
        ShapeCase{"ButtonOnAnAlphaTarget", {101, 57, 140, 52}, 14, {255, 200, 61, 255}, SDL_PIXELFORMAT_ARGB8888},
        ShapeCase{"PillOfOddSize", {7, 301, 331, 61}, 30.5f, {20, 230, 120, 200}, SDL_PIXELFORMAT_RGB888},
        ShapeCase{"SmallCornerOddSize", {250, 3, 77, 143}, 3.25f, {200, 40, 40, 255}, SDL_PIXELFORMAT_ARGB8888}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
