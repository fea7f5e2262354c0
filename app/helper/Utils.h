#pragma once

#include <array>
#include <string>
#include <vector>

#include "engine/Math.h"
#include "engine/ui/Graphic.h"

/// The fixed texts of the app: stored-setting keys, screen names, the room
/// prefix, the lobby texts and the chat phrases (whose index travels between
/// devices, so their order is part of the protocol).
struct StringConstants {
  static inline const std::string PREFS_LOGIN = "Login";
  static inline const std::string PREFS_SOUND = "Zentoro_Sound";
  static inline const std::string PREFS_VIBRATION = "Zentoro_Vibration";
  static inline const std::string PREFS_SPIN = "Zentoro_SpinWheel";

  static inline const std::string SCENE_SPLASH = "Splash";
  static inline const std::string SCENE_MENU = "Menu";
  static inline const std::string SCENE_GAME_BINGO = "Bingo";
  static inline const std::string SCENE_GAME_SNAKE = "Snakes";
  static inline const std::string SCENE_GAME_DICE = "Dice";
  static inline const std::string SCENE_GAME_TICTACTOE = "TicTacToe";
  static inline const std::string SCENE_GAME_DROP4 = "Drop4";

  static inline const std::string ROOM_NAME = "Zentoro";

  static inline const std::array<std::string, 5> DETAILS_TEXT = {
      "Waiting for other player to join", "Game will start in 3 Seconds", "Game will start in 2 Seconds",
      "Game will start in 1 Second", "START"};

  static inline const std::array<std::string, 20> CHAT = {
      "Hello!",    "Good luck", "Thank you", "Wow!!!",    "Hurry Up!", "Oh No!",     "Bad Move",
      "Good Move", "Bye bye",   "Wait",      "Epic fail", "Noob alert", "Nice try",  "Try again",
      "Game over", "Pro move",  "Epic loss", "GG, noob",  "Boss fight", "Snack time"};
};

/// The five online games; the value is the catalogue position, the name the
/// room's game type.
enum class Games { Bingo = 0, SnakesAndLadders = 1, Dice = 2, TicTacToe = 3, Drop4 = 4 };
constexpr int GAMES_COUNT = 5;

/// The member's name exactly as spelled in the enumeration.
std::string ToString(Games game);

/// The two sides of the local block-move game, and no side.
enum class Players { Red = 0, Yellow = 1, None = 2 };

/// The stored form of the player profile.
struct UserDetails {
  std::string username;
  int avatarId = 0;
  int coins = 0;
};

/// The compact JSON record {"username":…,"avatarId":…,"coins":…}.
std::string ToJson(const UserDetails& details);
/// Reads a stored profile record. Missing members keep their empty values;
/// returns false, with the reason, if the text is not a JSON object.
bool FromJson(const std::string& text, UserDetails& details, std::string* error = nullptr);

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

/// A token number and its place on the block-move board.
struct TokenPositions {
  int TokenPosition = 0;
  Engine::Vec2 Position;
};

/// One sector of the reward wheel.
struct FortuneWheelData {
  float Angle = 0;
  int RewardValue = 100;
};

/// The side colours every game screen shares: red for the player who moves
/// first, yellow for the other, green for running timers and lit letters.
namespace SideColors {
inline constexpr Engine::Color RED{1, 0, 0, 1};
inline constexpr Engine::Color YELLOW{1, 0.92156863f, 0.015686275f, 1};
inline constexpr Engine::Color GREEN{0, 1, 0, 1};
inline constexpr Engine::Color WHITE{1, 1, 1, 1};
}  // namespace SideColors

struct Utils {
  /// Shows a short message to the player; returns at once.
  static void ShowToastMessage(const std::string& message);
};
