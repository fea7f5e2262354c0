#pragma once

#include <string>
#include <vector>

#include "app/menu/Catalogue.h"
#include "engine/Component.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/ScrollRect.h"

/// The online video of a game's feature, by its identifier on the video
/// service. The menu keeps the slot; nothing plays it yet.
struct FeatureVideoPlayer {
  std::string videoId;
};

/// The games catalogue of the menu: parses the catalogue text when the
/// screen starts, fills and opens the details panel for the selected game,
/// and builds its how-to-play text.
class MultiplayerConnection;
class ComputerPanel;
class FriendPanel;

class GameDetailsUI : public Engine::Component {
 public:
  std::string GamesJSON;
  std::vector<GameDataImages> images;
  Engine::Text* GameTitleText = nullptr;
  Engine::Text* GameTypeText = nullptr;
  Engine::Image* GameIcon = nullptr;
  Engine::Image* GameFeatureIcon = nullptr;
  Engine::Image* GameFeatureVideo = nullptr;
  FeatureVideoPlayer VideoPlayer;
  std::vector<Engine::Image*> GameScreenshots;
  Engine::Text* GameContentText = nullptr;
  Engine::Text* GameRulesText = nullptr;
  Engine::Image* HowToPlayThumbnails = nullptr;
  MultiplayerConnection* Connection = nullptr;
  ComputerPanel* Computer = nullptr;
  FriendPanel* Friend = nullptr;
  Engine::ScrollRect* DetailsScroll = nullptr;
  Engine::ScrollRect* ScreenshotsScroll = nullptr;
  Engine::ScrollRect* HowToPlayScroll = nullptr;

  void SelectGame(int index);
  void InitializeDetailsUI(const GameDataStrings& gameDetails);
  void OnClickHowToPlay();
  /// Starts matchmaking for the selected game.
  void OnPlay();
  /// Opens the choice of a practice match of the selected game.
  void OnPlayComputer();
  /// Opens the play with a friend of the selected game.
  void OnPlayFriend();
  /// Opens the drop-four screen straight away, without matchmaking or stake.
  void PlayTemp();

 protected:
  void OnStartUp() override;

 private:
  const GameDataStrings* Entry(int index) const;
  const GameDataImages& Pictures(int index) const;

  AllGames allGames;
  int currentIndex = 0;
};

/// Reads a catalogue text. Members that are missing read as empty, and so do
/// those of another type, each noted in `problems`. Returns false, with the
/// reason in `problems`, when the text is not a JSON object; `catalogue` is
/// then empty.
bool ParseCatalogue(const std::string& text, AllGames& catalogue, std::vector<std::string>& problems);
