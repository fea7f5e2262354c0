// The shipped texts fit the panels: the scroll views grow to hold each
// description and how-to-play text as the app's font lays it out, so the
// last line can always be scrolled into view.
#include <SDL.h>

#include "CatalogueFixture.h"
#include "engine/render/TextRenderer.h"
#include "engine/ui/ScrollRect.h"

namespace CatalogueTests {
namespace {

// The text's height as the renderer lays it out in its box's width.
int RenderedHeight(Engine::TextRenderer& renderer, const Engine::Text& text) {
  auto block = renderer.Render(text, text.color, static_cast<int>(text.transform().size.x), 100000, 1);
  return block.h;
}

void ExpectInside(const Engine::Transform& inner, const Engine::Transform& outer) {
  Engine::Rect a = Engine::PlaceOnScreen(inner).rect, b = Engine::PlaceOnScreen(outer).rect;
  EXPECT_GE(a.y, b.y - 0.5f);
  EXPECT_LE(a.y + a.h, b.y + b.h + 0.5f);
}

TEST_F(CatalogueScreenTest, EveryShippedTextCanBeScrolledToItsLastLine) {
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 540, 960, 32, SDL_PIXELFORMAT_ARGB8888);
  SDL_Renderer* software = SDL_CreateSoftwareRenderer(surface);
  ASSERT_NE(software, nullptr) << SDL_GetError();
  {
    Engine::TextRenderer renderer(software);
    Load();
    for (int g = 0; g < 5; ++g) {
      SCOPED_TRACE(g);
      details->SelectGame(g);
      details->OnClickHowToPlay();
      Frames(1);
      struct Case {
        Engine::Text* text;
        Engine::ScrollRect* scroll;
      } cases[] = {{details->GameContentText, details->DetailsScroll},
                   {details->GameRulesText, details->HowToPlayScroll}};
      for (const Case& c : cases) {
        const Engine::Transform& box = c.text->transform();
        EXPECT_GE(box.size.y, RenderedHeight(renderer, *c.text));
        ExpectInside(box, *c.scroll->content);
        // Scrolled to the end, the text's box ends inside the viewport.
        c.scroll->SetNormalizedPosition({0, 0});
        Engine::Rect text = Engine::PlaceOnScreen(box).rect, view = Engine::PlaceOnScreen(*c.scroll->viewport).rect;
        EXPECT_LE(text.y + text.h, view.y + view.h + 0.5f);
      }
    }
  }
  SDL_DestroyRenderer(software);
  SDL_FreeSurface(surface);
}

}  // namespace
}  // namespace CatalogueTests
