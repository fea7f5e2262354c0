#pragma once

#include <optional>
#include <random>

#include "app/core/Games.h"
#include "engine/Component.h"
#include "engine/ScreenObject.h"
#include "engine/ui/Graphic.h"
#include "net/client/ServiceHandler.h"

/// The matchmaking front of the menu: checks the stake, connects, joins the
/// lobby, finds or creates a two-player room of the chosen game, shows the
/// opponent and counts down to the game screen.
class MultiplayerConnection : public Engine::Component, public Net::ServiceHandler {
 public:
  static constexpr int amount = 100;
  static inline const std::string APP_VERSION = "1.0";
  static inline const std::string REGION = "eu";
  static inline const std::string PROPERTY_GAMETYPE = "Gametype";
  static constexpr int PLAYER_TTL_MS = 60000;
  /// Seeds the draws of nicknames and room names of fronts created later
  /// (tests); unset, every front draws from the system's entropy.
  static inline std::optional<unsigned> RandomSeed;

  Engine::Text* OpponentName = nullptr;
  Engine::Image* OpponentAvatar = nullptr;
  Engine::Text* WaitingInfoText = nullptr;
  /// What the lobby shows while no opponent is there.
  Engine::ScreenObject* SearchingInfo = nullptr;

  void OnPlay(Games game);
  void LeaveFromLobby();
  /// Leaves the search and starts a Normal practice match of the same game.
  void PlayComputerInstead();
  void CheckInternet();

  /// The screen of a game, or "" for a number outside the five games.
  static std::string SceneOf(Games game);

  // Reports of the multiplayer service.
  void OnConnected() override;
  void OnLobbyJoined() override;
  void OnRandomJoinFailed(Net::ErrorCode code, const std::string& message) override;
  void OnRoomCreated() override;
  void OnRoomCreateFailed(Net::ErrorCode code, const std::string& message) override;
  void OnRoomJoined() override;
  void OnPlayerEntered(const Net::PlayerInfo& player) override;
  void OnEvent(int code, const Net::Value& payload, int sender) override;
  void OnDisconnected(Net::DisconnectCause cause, const std::string& message) override;
  void OnError(Net::ErrorCode code, const std::string& message) override;

 protected:
  void OnCreate() override;
  void OnStartUp() override;
  void OnActivate() override;
  void OnDeactivate() override;

 private:
  void ConnectedStep();
  void JoinRandomRoom();
  void CreateRoom();
  /// `leavingPlayer`: a player who announced leaving and no longer counts.
  void SetUpAfterJoiningRoom(int leavingPlayer = 0);
  void SetMyProfileProperties();
  void SetOpponentProperties();
  Engine::Routine StartGame();
  /// Ends a search that cannot go on and tells the player.
  void StopSearch(const std::string& reason, const std::string& toast = "Cannot reach the game server");
  int Draw(int low, int high);

  /// The server of the connection this front made last, for its messages.
  std::string serverAddress;
  bool isInLobby = false;
  bool doPlay = false;
  Games currentGame = Games::Bingo;
  /// Room names already taken in a row; after a few the number grows longer.
  int nameClashes = 0;
  std::mt19937 random{std::random_device{}()};
};
