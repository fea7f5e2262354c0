#pragma once

#include <optional>
#include <random>

#include "app/core/Games.h"
#include "engine/Component.h"
#include "engine/ScreenObject.h"
#include "engine/ui/Graphic.h"
#include "net/client/ServiceHandler.h"

class FriendPanel;

/// The matchmaking front of the menu: checks the stake, connects, joins the
/// lobby, finds or creates a two-player room of the chosen game, shows the
/// opponent and counts down to the game screen.
class MultiplayerConnection : public Engine::Component, public Net::ServiceHandler {
 public:
  static constexpr int amount = 100;
  static inline const std::string APP_VERSION = "1.0";
  static inline const std::string REGION = "eu";
  static inline const std::string PROPERTY_GAMETYPE = "Gametype";
  static constexpr int PLAYER_TTL_MS = 30000;
  /// Seeds the draws of nicknames and room names of fronts created later
  /// (tests); unset, every front draws from the system's entropy.
  static inline std::optional<unsigned> RandomSeed;

  Engine::Text* OpponentName = nullptr;
  Engine::Image* OpponentAvatar = nullptr;
  Engine::Text* WaitingInfoText = nullptr;
  /// What the lobby shows while no opponent is there.
  Engine::ScreenObject* SearchingInfo = nullptr;
  /// The panel of a play with a friend: the code made, or why a code
  /// typed was refused.
  FriendPanel* Friend = nullptr;

  void OnPlay(Games game);
  /// Makes a private room of `game` whose code a friend types to join.
  void PlayFriendCreate(Games game);
  /// Joins the private room of a code a friend gave, typed as it comes.
  void PlayFriendJoin(Games game, const std::string& code);
  /// What the friend panel says of a join by code that the server refused.
  static std::string FriendRefusal(Net::ErrorCode code, const std::string& message);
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
  void OnRoomJoinFailed(Net::ErrorCode code, const std::string& message) override;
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
  /// How a play finds its opponent.
  enum class Search { Random, CreateCode, JoinCode };

  void Start(Games game, Search search);
  /// The request of the play's kind, once in the lobby.
  void Look();
  void ConnectedStep();
  void JoinRandomRoom();
  void CreateRoom();
  void CreatePrivateRoom();
  /// A two-player room of the current game, open, listing its game type.
  Net::RoomOptions GameRoom() const;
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
  Search search = Search::Random;
  std::string friendCode;
  /// Room names already taken in a row; after a few the number grows longer.
  int nameClashes = 0;
  std::mt19937 random{std::random_device{}()};
};
