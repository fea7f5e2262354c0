#pragma once

#include <array>
#include <string>

/// The fixed texts of the app: stored-setting keys, screen names, the room
/// prefix, the lobby texts and the chat phrases (whose index travels between
/// devices, so their order is part of the protocol).
struct StringConstants {
  static inline const std::string PREFS_LOGIN = "Login";
  static inline const std::string PREFS_SOUND = "Zentoro_Sound";
  static inline const std::string PREFS_VIBRATION = "Zentoro_Vibration";
  static inline const std::string PREFS_SPIN = "Zentoro_SpinWheel";
  /// The server address typed on the profile; blank or missing: this device's own server.
  static inline const std::string PREFS_SERVER_ADDRESS = "Zentoro_ServerAddress";
  /// 1: this device's own server listens on every interface.
  static inline const std::string PREFS_HOST_ON_NETWORK = "Zentoro_HostOnNetwork";

  static inline const std::string SCENE_SPLASH = "Splash";
  static inline const std::string SCENE_MENU = "Menu";
  static inline const std::string SCENE_GAME_BINGO = "Bingo";
  static inline const std::string SCENE_GAME_SNAKE = "Snakes";
  static inline const std::string SCENE_GAME_DICE = "Dice";
  static inline const std::string SCENE_GAME_TICTACTOE = "TicTacToe";
  static inline const std::string SCENE_GAME_DROP4 = "Drop4";
  /// Block move, for two players on one device: not an online game.
  static inline const std::string SCENE_BLOCK_MOVE = "BlockMove";

  static inline const std::string ROOM_NAME = "Zentoro";

  static inline const std::array<std::string, 5> DETAILS_TEXT = {
      "Waiting for other player to join", "Game will start in 3 Seconds", "Game will start in 2 Seconds",
      "Game will start in 1 Second", "START"};

  static inline const std::array<std::string, 20> CHAT = {
      "Hello!",    "Good luck", "Thank you", "Wow!!!",    "Hurry Up!", "Oh No!",     "Bad Move",
      "Good Move", "Bye bye",   "Wait",      "Epic fail", "Noob alert", "Nice try",  "Try again",
      "Game over", "Pro move",  "Epic loss", "GG, noob",  "Boss fight", "Snack time"};
};
