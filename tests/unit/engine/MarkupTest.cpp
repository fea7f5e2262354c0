// The text markup: bold and colour tags, nested, and everything that is not
// a well-formed, closed tag shown as the literal text it is.
#include <gtest/gtest.h>

#include <ostream>

#include "engine/ui/Markup.h"

namespace Engine {

// Lets a failing case print its runs.
void PrintTo(const TextRun& run, std::ostream* out) {
  *out << '"' << run.text << '"' << (run.bold ? " bold" : "");
  // A run without a colour prints nothing here, which tells it apart from one whose colour is set.
  if (run.color) *out << " rgba(" << run.color->r << ", " << run.color->g << ", " << run.color->b << ", " << run.color->a << ")";
}

}  // namespace Engine

namespace {

using Engine::Color;
using Engine::TextRun;
using Runs = std::vector<TextRun>;

// The fields left out keep their defaults, so the run is neither bold nor coloured.
TextRun Plain(std::string text) { return {std::move(text)}; }
TextRun Bold(std::string text) { return {std::move(text), true}; }
// A run can carry both styles at once; bold is the last argument because few cases need it.
TextRun Coloured(std::string text, Color color, bool bold = false) { return {std::move(text), bold, color}; }

// Also the values that the colour names red and blue must give.
const Color RED = Color::Hex(0xFF0000);
const Color BLUE = Color::Hex(0x0000FF);

// One text with the runs it must split into. The runs are compared as a whole list, so their
// number, order and borders count as well as their styles.
struct MarkupCase {
  const char* name;
  const char* text;
  // When false, the text must come back as one plain run, tags included, or as no run if it is
  // empty.
  bool richText;
  Runs runs;
  const char* stripped;  // what StripMarkup gives for the text

  friend void PrintTo(const MarkupCase& c, std::ostream* os) { *os << c.name; }
};

class EngineMarkup : public ::testing::TestWithParam<MarkupCase> {};

// StripMarkup takes no richText flag, so its result is checked only for the cases that parse with
// markup on.
TEST_P(EngineMarkup, SplitsTheTextIntoStyledRuns) {
  const MarkupCase& c = GetParam();
  // Styled runs are expected in merged form: neighbours with the same style must be joined, or the
  // lists differ.
  EXPECT_EQ(Engine::ParseMarkup(c.text, c.richText), c.runs);
  if (c.richText) {
    EXPECT_EQ(Engine::StripMarkup(c.text), c.stripped);
  }
}

// A closing tag pairs with the nearest open one of its kind. In "<b>a<b>b</b>" the close belongs
// to the second tag, so the first stays as text: a plain "<b>a", then a bold "b". In
// "<b>a<b>b</b>c</b>d" both pairs close, and since bold within bold changes nothing, a, b and c
// form one run. An inner colour replaces the outer one until it closes, after which the outer one
// returns. A tag that fails to parse takes its closing tag with it, so "<color=#12345>p</color>"
// stays whole. An eight-digit value ends in alpha: 80 gives 128 / 255, about 0.5.
INSTANTIATE_TEST_SUITE_P(
    Table, EngineMarkup,
    ::testing::Values(
        MarkupCase{"Empty", "", true, {}, ""},
        MarkupCase{"PlainText", "Your turn", true, {Plain("Your turn")}, "Your turn"},
        MarkupCase{"Bold", "<b>Winner</b> gets 100", true, {Bold("Winner"), Plain(" gets 100")}, "Winner gets 100"},
        MarkupCase{"SixDigitHex", "a<color=#FF8000>b</color>c", true,
                   {Plain("a"), Coloured("b", Color::Hex(0xFF8000)), Plain("c")}, "abc"},
        MarkupCase{"LowerCaseHex", "<color=#00ff00>go</color>", true, {Coloured("go", Color::Hex(0x00FF00))}, "go"},
        MarkupCase{"EightDigitHexCarriesAlpha", "<color=#00FF0080>half</color>", true,
                   {Coloured("half", Color::Hex(0x00FF00, 0x80 / 255.0f))}, "half"},
        MarkupCase{"NamedColour", "<color=red>Red</color> moves", true, {Coloured("Red", RED), Plain(" moves")},
                   "Red moves"},
        MarkupCase{"NamedYellowIsTheSideColour", "<color=yellow>Y</color>", true,
                   {Coloured("Y", {1, 0.92156863f, 0.015686275f, 1})}, "Y"},
        MarkupCase{"QuotedColour", "<color=\"#0000FF\">q</color>", true, {Coloured("q", BLUE)}, "q"},
        MarkupCase{"ColourInsideBold", "<b>a<color=red>b</color>c</b>", true,
                   {Bold("a"), Coloured("b", RED, true), Bold("c")}, "abc"},
        MarkupCase{"BoldInsideColour", "<color=red>a<b>b</b></color>", true, {Coloured("a", RED), Coloured("b", RED, true)},
                   "ab"},
        MarkupCase{"ColourInsideColour", "<color=red>a<color=blue>b</color>c</color>", true,
                   {Coloured("a", RED), Coloured("b", BLUE), Coloured("c", RED)}, "abc"},
        MarkupCase{"BoldInsideBold", "<b>a<b>b</b>c</b>d", true, {Bold("abc"), Plain("d")}, "abcd"},
        MarkupCase{"UnclosedBold", "<b>open", true, {Plain("<b>open")}, "<b>open"},
        MarkupCase{"UnclosedColour", "<color=red>open", true, {Plain("<color=red>open")}, "<color=red>open"},
        MarkupCase{"UnclosedOuterBoldAroundAClosedOne", "<b>a<b>b</b>", true, {Plain("<b>a"), Bold("b")}, "<b>ab"},
        MarkupCase{"UnclosedOuterColourAroundAClosedOne", "<color=red>a<color=blue>b</color>", true,
                   {Plain("<color=red>a"), Coloured("b", BLUE)}, "<color=red>ab"},
        MarkupCase{"CloseWithoutOpen", "a</b> b</color>", true, {Plain("a</b> b</color>")}, "a</b> b</color>"},
        MarkupCase{"CloseOfTheOtherKind", "<b>a</color>", true, {Plain("<b>a</color>")}, "<b>a</color>"},
        MarkupCase{"UnknownTag", "<i>slanted</i>", true, {Plain("<i>slanted</i>")}, "<i>slanted</i>"},
        MarkupCase{"UnknownColourName", "<color=purple>p</color>", true, {Plain("<color=purple>p</color>")},
                   "<color=purple>p</color>"},
        MarkupCase{"FiveDigitHex", "<color=#12345>p</color>", true, {Plain("<color=#12345>p</color>")},
                   "<color=#12345>p</color>"},
        MarkupCase{"NonHexDigits", "<color=#GG0000>p</color>", true, {Plain("<color=#GG0000>p</color>")},
                   "<color=#GG0000>p</color>"},
        MarkupCase{"AngleBracketsThatAreNoTag", "1 < 2 > 0 <", true, {Plain("1 < 2 > 0 <")}, "1 < 2 > 0 <"},
        MarkupCase{"RichTextOffKeepsEverything", "<b>Ann</b> <color=red>x</color>", false,
                   {Plain("<b>Ann</b> <color=red>x</color>")}, ""},
        MarkupCase{"RichTextOffEmpty", "", false, {}, ""}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
