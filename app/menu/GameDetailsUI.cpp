/*
 * Parses the catalogue's JSON text into game records at start-up, then shows the selected record
 * on the details and how-to-play panels. SelectGame stores the index that the how-to-play and play
 * handlers read later; until it runs, they act on index 0. Texts come from the parsed catalogue
 * and pictures from a separate list under the same index. Either may lack the entry, and the
 * widgets are then cleared, so nothing of the previous game stays on screen.
 */
#include "app/menu/GameDetailsUI.h"

#include <nlohmann/json.hpp>

#include "app/core/Games.h"
#include "app/core/StringConstants.h"
#include "app/menu/ComputerPanel.h"
#include "app/menu/FriendPanel.h"
#include "app/menu/MainMenuManager.h"
#include "app/menu/MultiplayerConnection.h"
#include "engine/Log.h"
#include "engine/Runtime.h"
#include "engine/ScreenObject.h"

namespace {

using nlohmann::json;

const std::string HOW_TO_PLAY_HEADING = "<color=white><b>Overview</b></color>\n";

// A member that is missing or null reads as empty; one of another type too,
// with a note of what was ignored.
std::string ReadText(const json& entry, const char* member, size_t index, std::vector<std::string>& problems) {
  auto it = entry.find(member);
  if (it == entry.end() || it->is_null()) return {};
  if (it->is_string()) return it->get<std::string>();
  problems.push_back("game " + std::to_string(index) + ": \"" + member + "\" is not a text; read as empty");
  return {};
}

// Keeps each rule at its position in the list: a null or non-text rule becomes an empty string
// instead of being skipped. For example ["A", null, 5] gives "A", "", "" and a single note, about
// rule 2, because a null is accepted silently.
std::vector<std::string> ReadRules(const json& entry, size_t index, std::vector<std::string>& problems) {
  std::vector<std::string> rules;
  auto it = entry.find("rules");
  if (it == entry.end() || it->is_null()) return rules;
  if (!it->is_array()) {
    problems.push_back("game " + std::to_string(index) + ": \"rules\" is not a list; read as no rules");
    return rules;
  }
  for (const json& rule : *it) {
    if (rule.is_string()) {
      rules.push_back(rule.get<std::string>());
      continue;
    }
    if (!rule.is_null())
      problems.push_back("game " + std::to_string(index) + ": rule " + std::to_string(rules.size()) +
                         " is not a text; read as empty");
    rules.emplace_back();
  }
  return rules;
}

// A widget that was not assigned is skipped, so a screen may leave out any of these slots.
void SetText(Engine::Text* text, const std::string& value) {
  if (text) text->text = value;
}

void SetSprite(Engine::Image* image, const Engine::Sprite& sprite) {
  if (image) image->sprite = sprite;
}

// Takes a pointer to a member rather than the panel itself, so the panel is read only after
// Instance has been found non-null.
void ShowPanel(Engine::ScreenObject* MainMenuManager::*panel) {
  MainMenuManager* menu = MainMenuManager::Instance;
  if (menu && menu->*panel) (menu->*panel)->SetActive(true);
}

}  // namespace

bool ParseCatalogue(const std::string& text, AllGames& catalogue, std::vector<std::string>& problems) {
  // Reset before anything can fail, so no games of an earlier parse remain when this returns
  // false.
  catalogue = {};
  // The third argument turns exceptions off; malformed text then gives a discarded value, which
  // the next check catches.
  json root = json::parse(text, nullptr, false);
  if (root.is_discarded() || !root.is_object()) {
    problems.push_back(text.empty() ? "the text is empty" : "the text is not a JSON object");
    return false;
  }
  auto games = root.find("games");
  // An object without games is a valid, empty catalogue and leaves no note.
  if (games == root.end() || games->is_null()) return true;
  if (!games->is_array()) {
    problems.push_back("\"games\" is not a list; read as no games");
    return true;
  }
  // An entry's position is its game's number, so a broken entry stays in
  // its place as an empty one.
  for (size_t i = 0; i < games->size(); ++i) {
    const json& entry = (*games)[i];
    GameDataStrings strings;
    if (entry.is_object()) {
      strings.gameTitle = ReadText(entry, "gameTitle", i, problems);
      strings.gameType = ReadText(entry, "gameType", i, problems);
      strings.videoId = ReadText(entry, "videoId", i, problems);
      strings.content = ReadText(entry, "content", i, problems);
      strings.overview = ReadText(entry, "overview", i, problems);
      strings.rules = ReadRules(entry, i, problems);
    } else {
      problems.push_back("game " + std::to_string(i) + " is not a record; read as empty");
    }
    catalogue.games.push_back(std::move(strings));
  }
  return true;
}

void GameDetailsUI::OnStartUp() {
  std::vector<std::string> problems;
  if (!ParseCatalogue(GamesJSON, allGames, problems)) {
    // ParseCatalogue adds a reason before it returns false, so front() has an element to read.
    Engine::Log::Error("games catalogue cannot be read ({}); the game details stay empty", problems.front());
    return;
  }
  for (const std::string& problem : problems) Engine::Log::Warn("games catalogue: {}", problem);
  // A wrong count is only reported. Entry returns null for the indexes that are missing, and
  // entries beyond the count stay in the list.
  if (allGames.games.size() != static_cast<size_t>(GAMES_COUNT))
    Engine::Log::Warn("games catalogue holds {} games instead of {}; a game without an entry shows no texts",
                              allGames.games.size(), GAMES_COUNT);
}

// The pointer leads into allGames, so it holds only until the catalogue is parsed again; an index
// out of range gives null.
const GameDataStrings* GameDetailsUI::Entry(int index) const {
  if (index < 0 || index >= static_cast<int>(allGames.games.size())) return nullptr;
  return &allGames.games[static_cast<size_t>(index)];
}

const GameDataImages& GameDetailsUI::Pictures(int index) const {
  // Static, so the reference returned for a missing game stays valid after the call.
  static const GameDataImages NONE;
  if (index < 0 || index >= static_cast<int>(images.size())) {
    Engine::Log::Warn("no pictures for game {}", index);
    return NONE;
  }
  return images[static_cast<size_t>(index)];
}

void GameDetailsUI::SelectGame(int index) {
  // Must be set before InitializeDetailsUI, which takes its pictures from currentIndex and not
  // from its argument.
  currentIndex = index;
  const GameDataStrings* entry = Entry(index);
  if (!entry) Engine::Log::Warn("no catalogue entry for game {}; its details stay empty", index);
  // The empty record lives until the call ends, long enough for the reference parameter.
  InitializeDetailsUI(entry ? *entry : GameDataStrings{});
  ShowPanel(&MainMenuManager::GameDetailsPanel);
}

void GameDetailsUI::InitializeDetailsUI(const GameDataStrings& gameDetails) {
  const GameDataImages& pictures = Pictures(currentIndex);
  SetText(GameTitleText, gameDetails.gameTitle);
  SetText(GameTypeText, gameDetails.gameType);
  SetText(GameContentText, gameDetails.content);
  SetSprite(GameIcon, pictures.gameIcon);
  SetSprite(GameFeatureIcon, pictures.gameFeatureIcon);
  // Goes through the slots, not the pictures: with 5 slots and 3 pictures, slots 0 to 2 are filled
  // and 3 and 4 get an empty sprite. Pictures beyond the last slot are not shown.
  for (size_t j = 0; j < GameScreenshots.size(); ++j)
    SetSprite(GameScreenshots[j], j < pictures.gameScreenshots.size() ? pictures.gameScreenshots[j] : Engine::Sprite{});
  // Both scroll areas go back to a fixed position, so the offset left by the previous game does
  // not carry over.
  if (DetailsScroll) DetailsScroll->SetNormalizedPosition({1, 1});
  if (ScreenshotsScroll) ScreenshotsScroll->SetNormalizedPosition({0, 0});
}

void GameDetailsUI::OnClickHowToPlay() {
  std::string text;
  if (const GameDataStrings* entry = Entry(currentIndex)) {
    // The overview is followed by a line holding one space, then one line for each rule; an empty
    // rule leaves an empty line.
    text = HOW_TO_PLAY_HEADING + entry->overview + "\n \n";
    for (const std::string& rule : entry->rules) text += rule + "\n";
  } else {
    Engine::Log::Warn("no catalogue entry for game {}; its how-to-play text stays empty", currentIndex);
  }
  SetText(GameRulesText, text);
  SetSprite(HowToPlayThumbnails, Pictures(currentIndex).howToPlay);
  if (HowToPlayScroll) HowToPlayScroll->SetNormalizedPosition({1, 1});
  ShowPanel(&MainMenuManager::HowToPlayPanel);
}

void GameDetailsUI::OnPlay() {
  // The index is cast straight to the enum, so the order of the catalogue and of the pictures must
  // match the values of Games.
  if (Connection) Connection->OnPlay(static_cast<Games>(currentIndex));
}

void GameDetailsUI::OnPlayComputer() {
  const GameEntry* game = FindGame(static_cast<Games>(currentIndex));
  // FindGame gives null for a number it does not know, and then nothing opens.
  if (!Computer || !game) return;
  Computer->Open(game->Id, game->Title);
}

void GameDetailsUI::OnPlayFriend() {
  const GameEntry* game = FindGame(static_cast<Games>(currentIndex));
  if (!Friend || !game) return;
  Friend->Open(game->Id, game->Title);
}

void GameDetailsUI::PlayTemp() { Engine::Runtime::Get().LoadScreen(StringConstants::SCENE_GAME_DROP4); }
