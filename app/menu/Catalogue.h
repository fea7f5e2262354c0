#pragma once

#include <string>
#include <vector>

#include "engine/ui/Graphic.h"

/// The texts of one catalogue entry.
struct GameDataStrings {
  std::string gameTitle;
  std::string gameType;
  std::string videoId;
  std::string content;
  std::string overview;
  std::vector<std::string> rules;
};

/// The root of the games catalogue.
struct AllGames {
  std::vector<GameDataStrings> games;
};

/// The pictures of one catalogue entry, from the menu screen's data.
struct GameDataImages {
  Engine::Sprite gameIcon;
  Engine::Sprite gameFeatureIcon;
  std::vector<Engine::Sprite> gameScreenshots;
  Engine::Sprite howToPlay;
};
