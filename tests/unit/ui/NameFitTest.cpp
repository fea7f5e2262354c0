// Names cut to their display: what is cut ends in "…" and fits the box as
// the app's text renderer draws it, at the display's own size; a name that
// fits stays whole. And the cut of a name to a number of bytes.
#include <SDL.h>
#include <gtest/gtest.h>

#include <string>

#include "app/ui/NameFit.h"
#include "engine/Application.h"
#include "engine/render/TextRenderer.h"

namespace {

const std::string ELLIPSIS = "\xE2\x80\xA6";

class NameFitTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Engine::Application::SetAssetFolder(ZENTORO_TEST_ASSETS);
    surface = SDL_CreateRGBSurfaceWithFormat(0, 540, 960, 32, SDL_PIXELFORMAT_ARGB8888);
    software = SDL_CreateSoftwareRenderer(surface);
    ASSERT_NE(software, nullptr) << SDL_GetError();
  }
  void TearDown() override {
    if (software) SDL_DestroyRenderer(software);
    if (surface) SDL_FreeSurface(surface);
    Engine::Application::SetAssetFolder("");
  }

  // Width of `text` drawn on one line at `fontSize`, bold, at one pixel per unit.
  int DrawnWidth(const std::string& text, float fontSize) {
    Engine::TextRenderer renderer(software);
    Engine::Text label;
    label.text = text;
    label.fontSize = fontSize;
    label.bold = true;
    label.richText = false;
    label.wrap = false;
    return renderer.Render(label, Engine::Color::White(), 100000, 1000, 1).w;
  }

  SDL_Surface* surface = nullptr;
  SDL_Renderer* software = nullptr;
};

TEST_F(NameFitTest, ALongNameIsCutWithAnEllipsisToWhatFitsAndAShortOneStaysWhole) {
  struct Case {
    const char* what;
    std::string name;
    float width;
    bool cut;
  } cases[] = {
      {"short", "Ann", 200, false},
      {"Latin", "Maximilianus Wolfgangus", 200, true},
      {"Cyrillic", "Александр Константинопольский", 200, true},
      {"CJK, drawn with the fallback font", "李小龍李小龍李小龍李小龍李小龍李小龍", 112, true},
      {"wide letters", "WWWWWWWWWWWWWW", 112, true},
      {"markup stays text", "<b>Bo</b> <color=red>x</color>", 120, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string shown = Ui::FitName(c.name, 24, true, c.width);
    if (!c.cut) {
      EXPECT_EQ(shown, c.name);
      continue;
    }
    ASSERT_GT(shown.size(), ELLIPSIS.size());
    EXPECT_TRUE(shown.ends_with(ELLIPSIS)) << shown;
    EXPECT_EQ(c.name.rfind(shown.substr(0, shown.size() - ELLIPSIS.size()), 0), 0u) << shown;
    EXPECT_LE(DrawnWidth(shown, 24), c.width) << shown;
    // Not cut much shorter than the room allows.
    EXPECT_GT(DrawnWidth(shown, 24), c.width * 0.7f) << shown;
  }
}

TEST(CutToBytes, KeepsWholeCharactersWithinTheLimit) {
  struct Case {
    std::string text;
    size_t bytes;
    std::string kept;
  } cases[] = {
      {"Ann", 3, "Ann"},          {"Anna", 3, "Ann"},          {"", 5, ""},
      {"ЖЖЖ", 5, "ЖЖ"},            {"ЖЖЖ", 6, "ЖЖЖ"},           {"a李", 3, "a"},
      {"\xF0\x9F\x98\x80\xF0\x9F\x98\x80", 7, "\xF0\x9F\x98\x80"},
  };
  for (const Case& c : cases) EXPECT_EQ(Ui::CutToBytes(c.text, c.bytes), c.kept) << c.text << " " << c.bytes;
}

}  // namespace
