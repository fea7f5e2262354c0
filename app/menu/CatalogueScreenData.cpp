/*
 * Builds the games part of the menu: the carousel and icon row on the main panel, the details
 * panel and the how-to-play panel. AddGameDetailsUI comes first, because the builders read its
 * catalogue text or pictures and store the widgets they make in it. Game g has the same index in
 * the pictures, the titles and SelectGame. The long texts start empty; once one is set,
 * ContentTextFit estimates its height and resizes the scrolling content around it.
 */
#include "app/menu/CatalogueScreenData.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string_view>

#include "app/core/Games.h"
#include "app/menu/GameDetailsUI.h"
#include "app/menu/MainMenuManager.h"
#include "app/ui/AutoSlider.h"
#include "app/ui/Ui.h"
#include "engine/Application.h"
#include "engine/Log.h"
#include "engine/Runtime.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Markup.h"
#include "engine/ui/ScrollRect.h"

using namespace Engine;
using namespace Ui;

namespace {

// The pictures of game g are assets/images/<PICTURES[g]>_icon, _feature,
// _shot1 to _shot3 and _howto.
constexpr const char* PICTURES[GAMES_COUNT] = {"bingo", "snakes", "dice", "tictactoe", "drop4"};
// Sets the strip's width and the number of frames; the three shot names in AddGameDetailsUI are
// written out by hand and must keep step with it.
constexpr int SCREENSHOT_SLOTS = 3;

// Widths, in font sizes, a little above those of the app's font for each
// kind of letter: a little too much room is better than a last line out of
// reach. A line takes 1.37 font sizes in height.
constexpr float NARROW_WIDTH = 0.27f;  // i, l, punctuation and spaces
constexpr float SLIM_WIDTH = 0.38f;    // f, t, r, hyphens and brackets
constexpr float LOWER_WIDTH = 0.58f;   // small letters and those beyond ASCII
constexpr float UPPER_WIDTH = 0.63f;   // capitals and digits
constexpr float WIDE_WIDTH = 0.92f;    // m, w, M, W and the like
constexpr float FONT_HEIGHT = 1.37f;
// The line spacing at which FONT_HEIGHT holds; other spacings scale from it. At 1.3 a line takes
// 1.37 * 1.3 / 1.15, about 1.55 font sizes, or 34 units at font size 22.
constexpr float DEFAULT_LINE_SPACING = 1.15f;

std::string Indexed(const std::string& name, int i) { return name + "[" + std::to_string(i) + "]"; }

// Takes one byte, not one letter. A UTF-8 letter is counted at its lead byte, and its other bytes
// add nothing.
float GlyphWidth(unsigned char c) {
  if ((c & 0xC0) == 0x80) return 0;  // the rest of a UTF-8 letter
  if (c >= 0x80) return LOWER_WIDTH;
  if (std::string_view(" ijlIJ.,:;'!|\"").find(static_cast<char>(c)) != std::string_view::npos) return NARROW_WIDTH;
  if (std::string_view("ftr-()[]").find(static_cast<char>(c)) != std::string_view::npos) return SLIM_WIDTH;
  if (std::string_view("mwMW@%&").find(static_cast<char>(c)) != std::string_view::npos) return WIDE_WIDTH;
  if (std::isupper(c) || std::isdigit(c)) return UPPER_WIDTH;
  return LOWER_WIDTH;
}

// Wraps word by word as a layout would and counts the lines. An empty text has no lines and so a
// height of 0.
float EstimateTextHeight(const Text& text, float width) {
  auto widthOf = [&text](const std::string& s) {
    float w = 0;
    for (char c : s) w += GlyphWidth(static_cast<unsigned char>(c));
    return w * text.fontSize;
  };
  const float space = widthOf(" ");
  // getline reports no empty line after a final newline, so another newline is added to have that
  // line counted.
  std::istringstream paragraphs(StripMarkup(text.text) + (text.text.ends_with('\n') ? "\n" : ""));
  std::string paragraph;
  int lines = 0;
  while (std::getline(paragraphs, paragraph)) {
    // Counted before any word is read, so a blank paragraph still takes a line.
    ++lines;
    std::istringstream words(paragraph);
    std::string word;
    float used = 0;
    while (words >> word) {
      float w = widthOf(word);
      // With a width of 100, a space of 5 and words of 60 and 40, the second word would end at 105
      // and opens a new line with 40 used. The test for used > 0 keeps a word wider than the line
      // from leaving an empty line before it.
      if (used > 0 && used + space + w > width) {
        ++lines;
        used = w;
      } else {
        used += (used > 0 ? space : 0) + w;
      }
    }
  }
  return static_cast<float>(lines) * text.fontSize * FONT_HEIGHT * text.lineSpacing / DEFAULT_LINE_SPACING;
}

// Grows a scroll view's content to hold a text set at run time, keeping
// every other child where it lies below the content's top edge.
class ContentTextFit : public Component {
 public:
  // Both pointers must be set before the first frame, as OnFrame uses them unchecked; FitToText
  // does so.
  ScrollRect* scroll = nullptr;
  Text* text = nullptr;
  float textTop = 0;  // from the content's top edge
  float bottomPadding = 0;

 protected:
  void OnFrame(float) override {
    // Layout is redone only when the text differs from the one last fitted, so most frames end
    // here.
    if (text->text == fitted) return;
    fitted = text->text;
    Transform* content = scroll->content;
    float textHeight = EstimateTextHeight(*text, text->transform().size.x);
    // Never smaller than the viewport, so a short text leaves the content filling it.
    float height = std::max(scroll->viewport->size.y, textTop + textHeight + bottomPadding);
    // Positions count from the content's centre, so growing moves the top edge up by half the
    // growth, and the children must follow. From 614 to 1120 the shift is 253; when a shorter text
    // shrinks the content, it is negative.
    float shift = (height - content->size.y) / 2;
    for (Transform* child : content->Children()) child->localPosition.y += shift;
    content->size.y = height;
    text->transform().size.y = textHeight;
    // Replaces the shift the text has just received with its exact place. With a height of 1120,
    // textTop 752 and a text 340 high, the centre lies at 560 - 752 - 170 = -362.
    text->transform().localPosition.y = height / 2 - textTop - textHeight / 2;
    // Places the content again for its new size, at the same position.
    scroll->SetNormalizedPosition(scroll->NormalizedPosition());
  }

 private:
  // The text last measured. It starts empty, like the label, so nothing is resized until a text is
  // set.
  std::string fitted;
};

// A scroll view `name` of `size` with a clipping viewport and a content of
// `contentSize`, the content first centred on the viewport.
ScrollRect* MakeScroll(Transform* parent, const std::string& name, Vec2 position, Vec2 size, Vec2 contentSize,
                       bool horizontal) {
  ScreenObject* root = Node(parent, name, position, size);
  ScreenObject* viewport = Node(&root->transform, name + "Viewport", {0, 0}, size);
  viewport->Add<RectMask>();
  // An invisible backing catches the drags that scroll the content.
  Image* content = Panel(&viewport->transform, name + "Content", {0, 0}, contentSize, Color::Clear(), 0);
  auto* scroll = root->Add<ScrollRect>();
  scroll->content = &content->transform();
  scroll->viewport = &viewport->transform;
  // Exactly one axis scrolls, which lets the sideways screenshot strip sit inside the upright
  // details body.
  scroll->horizontal = horizontal;
  scroll->vertical = !horizontal;
  return scroll;
}

// The label is made with no height; ContentTextFit gives it height and position once it has words.
// Shrinking is off because the content grows instead, and the estimate relies on the font size
// staying as set.
Text* ScrollText(Transform* content, const std::string& name, float width, float fontSize, Color color) {
  Text* text = Label(content, name, {0, 0}, {width, 0}, "", fontSize, color, false, Text::Align::UpperLeft);
  text->autoShrink = false;
  text->lineSpacing = 1.3f;
  return text;
}

// `textTop` must clear the siblings above the text, since the fit keeps them in place and does not
// measure them.
void FitToText(ScrollRect* scroll, Text* text, float textTop, float bottomPadding) {
  auto* fit = scroll->object().Add<ContentTextFit>();
  fit->scroll = scroll;
  fit->text = text;
  fit->textTop = textTop;
  fit->bottomPadding = bottomPadding;
}

// The carousel and the game buttons are labelled while the screen is built,
// before the catalogue parses its own copy when the screen starts.
AllGames ReadTitles(const GameDetailsUI& details) {
  AllGames catalogue;
  std::vector<std::string> problems;
  // The problems found are dropped here; this copy serves only for labels.
  ParseCatalogue(details.GamesJSON, catalogue, problems);
  // Makes an index below GAMES_COUNT valid even when the catalogue is short or unreadable; the
  // titles lacking are then blank.
  catalogue.games.resize(GAMES_COUNT);
  return catalogue;
}

ScreenObject* FullScreenPanel(Transform* canvas, const std::string& name) {
  ScreenObject* panel = Node(canvas, name, {0, 0}, {Canvas::REFERENCE_WIDTH, Canvas::REFERENCE_HEIGHT});
  Blocker(&panel->transform, "Shade", Palette::NIGHT);
  Picture(&panel->transform, "Background", {0, 0}, {Canvas::REFERENCE_WIDTH, Canvas::REFERENCE_HEIGHT},
          {"bg_menu"});
  // Hidden from the start; the builders add their widgets to it in that state.
  panel->SetActive(false);
  return panel;
}

}  // namespace

GameDetailsUI* AddGameDetailsUI(Transform* canvas) {
  auto* details = Node(canvas, "GameDetailsUI", {0, 0}, {0, 0})->Add<GameDetailsUI>();
  std::string file = Application::AssetFolder() + "/games.json";
  // Read as bytes, so the text reaches the parser without newline translation.
  std::ifstream in(file, std::ios::binary);
  // A file that cannot be opened leaves GamesJSON empty, but the pictures are still listed, so the
  // builders can index them.
  if (in) details->GamesJSON.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  else Log::Error("games catalogue {} cannot be opened", file);
  // The order here fixes the index g. Titles are shown beside pictures by that index, so the
  // catalogue must list its games in the same order.
  for (const char* game : PICTURES) {
    std::string base = game;
    // The braces follow the field order of GameDataImages: icon, feature picture, screenshots,
    // how-to-play picture.
    details->images.push_back({{base + "_icon"},
                               {base + "_feature"},
                               {{base + "_shot1"}, {base + "_shot2"}, {base + "_shot3"}},
                               {base + "_howto"}});
  }
  return details;
}

// Needs `details` with one picture entry per game, as they are indexed unchecked. The buttons keep
// the pointer, so it must outlive them.
void BuildGameCatalogue(Transform* mainPanel, GameDetailsUI* details) {
  const AllGames titles = ReadTitles(*details);
  // One page is as large as the carousel's viewport, so a page at rest fills it.
  const Vec2 page{480, 330};

  ScrollRect* carousel =
      MakeScroll(mainPanel, "Carousel", {0, 50}, page, {page.x * GAMES_COUNT, page.y}, true);
  carousel->object().Add<AutoSlider>()->Scroll = carousel;
  for (int g = 0; g < GAMES_COUNT; ++g) {
    // Centres the row of pages on the content: with five games the first lies at -2 * 480 = -960
    // and the last at 960.
    float x = (static_cast<float>(g) - (GAMES_COUNT - 1) / 2.0f) * page.x;
    // 16 narrower than its page, which leaves a gap between neighbouring cards.
    Transform* card = &Panel(carousel->content, Indexed("CarouselPage", g), {x, 0}, {page.x - 16, page.y},
                             Palette::CARD, 28)->transform();
    Picture(card, "Feature", {0, 30}, {440, 248}, details->images[g].gameFeatureIcon);
    Label(card, "Title", {-66, -129}, {296, 44}, titles.games[g].gameTitle, 26, Color::White(), true,
          Text::Align::MiddleLeft);
    TextButton(card, "DetailsButton", {146, -129}, {140, 52}, "Details", Palette::GOLD, Palette::INK, 22)
        ->onClick.AddListener([details, g] { details->SelectGame(g); });
  }

  Label(mainPanel, "AllGamesHeading", {0, -146}, {480, 36}, "All games", 24, Color::White(), true,
        Text::Align::MiddleLeft);
  for (int g = 0; g < GAMES_COUNT; ++g) {
    // The same centring with a step of 98, just over the 96 of a label, so neighbouring labels do
    // not touch: five icons run from -196 to 196.
    float x = (static_cast<float>(g) - (GAMES_COUNT - 1) / 2.0f) * 98;
    Image* icon = Picture(mainPanel, Indexed("GameButton", g), {x, -214}, {84, 84}, details->images[g].gameIcon);
    // The button sits on the picture itself, which therefore has to catch the taps.
    icon->raycastTarget = true;
    icon->object().Add<Button>()->onClick.AddListener([details, g] { details->SelectGame(g); });
    Label(mainPanel, Indexed("GameButtonLabel", g), {x, -286}, {96, 48}, titles.games[g].gameTitle, 16,
          Palette::MUTED, true);
  }
}

// Builds the frame once for all games: pictures and texts are left empty, and their widgets are
// stored in `details` to be filled for the game chosen.
ScreenObject* BuildGameDetailsPanel(Transform* canvas, MainMenuManager* menu, GameDetailsUI* details) {
  ScreenObject* panel = FullScreenPanel(canvas, "GameDetailsPanel");
  Transform* p = &panel->transform;
  menu->GameDetailsPanel = panel;

  IconButton(p, "DetailsBackButton", {-226, 424}, 60, {"icon_back"}, Palette::CARD_LIGHT)
      ->onClick.AddListener(Hides(panel));
  Label(p, "DetailsCaption", {0, 424}, {300, 36}, "Game details", 22, Palette::MUTED, true);
  // Decoration only, so it takes no touches.
  Panel(p, "GameIconFrame", {-172, 330}, {128, 128}, Palette::GOLD, 30)->raycastTarget = false;
  details->GameIcon = Picture(p, "GameIcon", {-172, 330}, {118, 118}, {});
  details->GameTitleText =
      Label(p, "GameTitleText", {62, 350}, {316, 50}, "", 32, Color::White(), true, Text::Align::MiddleLeft);
  details->GameTypeText =
      Label(p, "GameTypeText", {62, 306}, {316, 32}, "", 20, Palette::GOLD, false, Text::Align::MiddleLeft);

  // The body scrolls as one: feature picture, screenshots and description.
  ScrollRect* body = MakeScroll(p, "DetailsScroll", {0, -45}, {520, 614}, {520, 614}, false);
  details->DetailsScroll = body;
  Transform* content = body->content;
  // Turns a distance from the content's top edge into the y of a child's centre. For the feature
  // frame: 307 - 8 - 141 = 158. It holds for the starting height; later growth shifts the children
  // along.
  auto top = [content](float offset, float height) { return content->size.y / 2 - offset - height / 2; };
  // 12 larger than the picture and 6 higher up, which leaves an even border of 6.
  Panel(content, "FeatureFrame", {0, top(8, 282)}, {492, 282}, Palette::CARD_LIGHT, 18);
  details->GameFeatureIcon = Picture(content, "GameFeatureIcon", {0, top(14, 270)}, {480, 270}, {});
  // No video plays yet: its surface waits, hidden, over the feature picture.
  details->GameFeatureVideo = Picture(content, "GameFeatureVideo", {0, top(14, 270)}, {480, 270}, {});
  details->GameFeatureVideo->object().SetActive(false);

  Label(content, "ScreenshotsHeading", {0, top(312, 34)}, {480, 34}, "Screenshots", 24, Color::White(), true,
        Text::Align::MiddleLeft);
  const Vec2 slot{180, 320};
  const float gap = 16;
  // Three frames of 188 and two gaps of 16 make 596, more than the 480 in view, so the strip can
  // scroll.
  float stripWidth = SCREENSHOT_SLOTS * (slot.x + 8) + (SCREENSHOT_SLOTS - 1) * gap;
  ScrollRect* strip =
      MakeScroll(content, "ScreenshotsScroll", {0, top(356, 328)}, {480, 328}, {stripWidth, 328}, true);
  details->ScreenshotsScroll = strip;
  for (int j = 0; j < SCREENSHOT_SLOTS; ++j) {
    // Starts at the strip's left edge and steps by a frame and a gap: -204, 0 and 204.
    float x = -stripWidth / 2 + (slot.x + 8) / 2 + static_cast<float>(j) * (slot.x + 8 + gap);
    Transform* frame =
        &Panel(strip->content, Indexed("ScreenshotFrame", j), {x, 0}, {slot.x + 8, slot.y + 8}, Palette::CARD_LIGHT,
               14)->transform();
    details->GameScreenshots.push_back(Picture(frame, Indexed("GameScreenshots", j), {0, 0}, slot, {}));
  }

  Label(content, "AboutHeading", {0, top(708, 34)}, {480, 34}, "About this game", 24, Color::White(), true,
        Text::Align::MiddleLeft);
  details->GameContentText = ScrollText(content, "GameContentText", 480, 22, Palette::FIELD);
  // The heading ends at 708 + 34 = 742, so the text begins 10 below it; 28 stay free under its
  // last line.
  FitToText(body, details->GameContentText, 752, 28);

  // These buttons belong to the panel, not to the scrolling body, so they stay put. The body ends
  // at -45 - 307 = -352, above the tallest of them, whose top edge is at -410 + 39 = -371.
  IconButton(p, "HowToPlayButton", {-222, -410}, 72, {"icon_info"}, Palette::SKY)
      ->onClick.AddListener([details] { details->OnClickHowToPlay(); });
  TextButton(p, "PlayComputerButton", {-104, -410}, {140, 78}, "Computer", Palette::TEAL, Palette::INK, 22)
      ->onClick.AddListener([details] { details->OnPlayComputer(); });
  TextButton(p, "PlayFriendButton", {44, -410}, {140, 78}, "Friend", Palette::SKY, Palette::INK, 22)
      ->onClick.AddListener([details] { details->OnPlayFriend(); });
  TextButton(p, "PlayButton", {192, -410}, {140, 78}, "Play", Palette::GOLD, Palette::INK, 28)
      ->onClick.AddListener([details] { details->OnPlay(); });
  return panel;
}

// Like the details panel, one frame for all games, with its picture and rules left empty here.
ScreenObject* BuildHowToPlayPanel(Transform* canvas, MainMenuManager* menu, GameDetailsUI* details) {
  ScreenObject* panel = FullScreenPanel(canvas, "HowToPlayPanel");
  Transform* p = &panel->transform;
  menu->HowToPlayPanel = panel;

  Label(p, "HowToPlayTitle", {0, 424}, {300, 44}, "How to play", 32, Color::White(), true);
  IconButton(p, "HowToPlayCloseButton", {226, 424}, 60, {"icon_close"}, Palette::CORAL)
      ->onClick.AddListener(Hides(panel));
  Panel(p, "HowToPlayFrame", {0, 232}, {492, 312}, Palette::CARD_LIGHT, 18)->raycastTarget = false;
  details->HowToPlayThumbnails = Picture(p, "HowToPlayThumbnails", {0, 232}, {480, 300}, {});

  Transform* card = &Panel(p, "RulesCard", {0, -196}, {500, 508}, Palette::CARD, 28)->transform();
  // Smaller than the card by 20 at each side and 16 above and below, so the clipped text keeps
  // clear of the card's edge.
  ScrollRect* rules = MakeScroll(card, "HowToPlayScroll", {0, 0}, {460, 476}, {460, 476}, false);
  details->HowToPlayScroll = rules;
  details->GameRulesText = ScrollText(rules->content, "GameRulesText", 460, 21, Palette::MUTED);
  // With 4 above and 12 below, rules up to 460 high fit the viewport of 476 and the content does
  // not grow.
  FitToText(rules, details->GameRulesText, 4, 12);
  return panel;
}
