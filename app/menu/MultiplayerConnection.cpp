#include "app/menu/MultiplayerConnection.h"

#include "app/core/ComputerMatch.h"
#include "app/core/Games.h"
#include "app/core/StringConstants.h"
#include "app/core/Utils.h"
#include "app/menu/FriendPanel.h"
#include "app/menu/MainMenuManager.h"
#include "app/menu/ServerSettingController.h"
#include "app/menu/UserProfileManager.h"
#include "app/network/MatchEvents.h"
#include "app/network/Network.h"
#include "app/network/RoomPlayers.h"
#include "app/profile/User.h"
#include "app/ui/NameFit.h"
#include "engine/Application.h"
#include "engine/Log.h"
#include "engine/Runtime.h"
#include "engine/ScreenObject.h"

using Engine::Log;

namespace {

Net::ServiceClient& Client() { return Network::Client(); }

}  // namespace

std::string MultiplayerConnection::SceneOf(Games game) {
  switch (game) {
    case Games::Bingo: return StringConstants::SCENE_GAME_BINGO;
    case Games::SnakesAndLadders: return StringConstants::SCENE_GAME_SNAKE;
    case Games::Dice: return StringConstants::SCENE_GAME_DICE;
    case Games::TicTacToe: return StringConstants::SCENE_GAME_TICTACTOE;
    case Games::Drop4: return StringConstants::SCENE_GAME_DROP4;
  }
  return "";
}

void MultiplayerConnection::OnCreate() {
  if (RandomSeed) random.seed(*RandomSeed);
}

void MultiplayerConnection::OnActivate() { Client().AddHandler(this); }

void MultiplayerConnection::OnDeactivate() { Client().RemoveHandler(this); }

void MultiplayerConnection::OnStartUp() { CallRepeating([this] { CheckInternet(); }, 0.1f, 1.0f); }

void MultiplayerConnection::CheckInternet() {
  if (MainMenuManager::Instance) MainMenuManager::Instance->ShowNetworkPanel(!Engine::Application::NetworkReachable());
}

int MultiplayerConnection::Draw(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); }

void MultiplayerConnection::OnPlay(Games game) { Start(game, Search::Random); }

void MultiplayerConnection::PlayFriendCreate(Games game) { Start(game, Search::CreateCode); }

void MultiplayerConnection::PlayFriendJoin(Games game, const std::string& code) {
  friendCode = code;
  Start(game, Search::JoinCode);
}

void MultiplayerConnection::Start(Games game, Search kind) {
  currentGame = game;
  search = kind;
  if (User::Coins() < amount) {
    Utils::ShowToastMessage("Insufficient Coins");
    if (MainMenuManager::Instance) MainMenuManager::Instance->OpenInsufficientDialogBox();
    return;
  }
  Log::Info("play {} with {} coins", ToString(game), User::Coins());
  doPlay = true;
  if (MainMenuManager::Instance) MainMenuManager::Instance->ShowLoadingPanel(true);
  if (Client().State() == Net::ClientState::Disconnected) {
    // The server is chosen anew at every play, so a changed address or
    // switch on the profile applies now.
    if (std::string problem = Network::Connect(APP_VERSION, REGION, ServerSettingController::Stored());
        !problem.empty()) {
      StopSearch("no server to connect to: " + problem, problem);
      return;
    }
    serverAddress = Network::Target(ServerSettingController::Stored()).Address();
  }
  if (isInLobby) Look();
  else ConnectedStep();
}

void MultiplayerConnection::Look() {
  switch (search) {
    case Search::Random: return JoinRandomRoom();
    case Search::CreateCode: return CreatePrivateRoom();
    case Search::JoinCode:
      Client().JoinRoomByCode(friendCode, {{PROPERTY_GAMETYPE, ToString(currentGame)}});
      return;
  }
}

void MultiplayerConnection::OnConnected() {
  // A connection made for anything but a search (taking a match back) is
  // not this front's.
  if (doPlay) ConnectedStep();
}

void MultiplayerConnection::ConnectedStep() {
  // Requests made while the connection is still under way do nothing; this
  // step runs again once the service reports the connection.
  if (!Client().IsConnected()) return;
  Log::Info("connected to the server");
  // A name stored before names were held to the service's limit is cut here,
  // so that the opponent sees its start rather than nothing.
  Client().SetNickname(Ui::CutToBytes(User::Username(), User::NAME_BYTES) + std::to_string(Draw(111, 998)));
  SetMyProfileProperties();
  Client().JoinLobby();
}

void MultiplayerConnection::SetMyProfileProperties() {
  Client().SetPlayerProperties({{RoomPlayers::PROPERTY_AVATAR, static_cast<std::int32_t>(User::AvatarID())}});
}

void MultiplayerConnection::OnLobbyJoined() {
  Log::Info("joined the lobby");
  isInLobby = true;
  if (doPlay) Look();
}

void MultiplayerConnection::JoinRandomRoom() {
  nameClashes = 0;
  Client().JoinRandomRoom({{PROPERTY_GAMETYPE, ToString(currentGame)}}, 2);
}

void MultiplayerConnection::OnRandomJoinFailed(Net::ErrorCode code, const std::string& message) {
  Log::Info("random join failed ({}): {}", static_cast<int>(code), message);
  CreateRoom();
}

void MultiplayerConnection::CreateRoom() {
  // Three digits at first; each few clashes with taken names add a digit.
  int digits = 3 + nameClashes / 3;
  int low = 1, high = 9;
  for (int i = 1; i < digits && high < 100000000; ++i) {
    low *= 10;
    high = high * 10 + 9;
  }
  int number = digits == 3 ? Draw(111, 998) : Draw(low, high);
  Net::RoomOptions options = GameRoom();
  options.IsVisible = true;
  // A create rather than a join-or-create: a taken name would put this
  // player into a room of another game.
  Client().CreateRoom(StringConstants::ROOM_NAME + std::to_string(number), options);
}

Net::RoomOptions MultiplayerConnection::GameRoom() const {
  Net::RoomOptions options;
  options.IsOpen = true;
  options.MaxPlayers = 2;
  options.Properties = {{PROPERTY_GAMETYPE, ToString(currentGame)}};
  options.LobbyProperties = {PROPERTY_GAMETYPE};
  // From its first event on, a player who drops keeps the place and the
  // room keeps the events for the return.
  options.PlayerTimeToLive = PLAYER_TTL_MS;
  return options;
}

void MultiplayerConnection::CreatePrivateRoom() {
  Net::RoomOptions options = GameRoom();
  options.IsPrivate = true;
  options.IsVisible = false;
  // The server names a private room after the code it gives it.
  Client().CreateRoom("", options);
}

std::string MultiplayerConnection::FriendRefusal(Net::ErrorCode code, const std::string& message) {
  switch (code) {
    case Net::ErrorCode::RoomNotFound: return "No game has that code. Check it with your friend.";
    case Net::ErrorCode::RoomMismatch: return "That code is for another game.";
    case Net::ErrorCode::RoomFull: return "That game is full.";
    case Net::ErrorCode::RoomClosed: return "That game has already started.";
    case Net::ErrorCode::TooManyTries: return "Too many codes tried. Wait a moment and try again.";
    default: return "Could not join: " + message;
  }
}

void MultiplayerConnection::OnRoomJoinFailed(Net::ErrorCode code, const std::string& message) {
  if (!doPlay || search != Search::JoinCode) return;
  // Nothing was charged: the stake is taken only when a match starts.
  if (Friend) Friend->ShowProblem(FriendRefusal(code, message));
  StopSearch("the code was refused (" + std::to_string(static_cast<int>(code)) + "): " + message, "");
}

void MultiplayerConnection::OnRoomCreateFailed(Net::ErrorCode code, const std::string& message) {
  if (code != Net::ErrorCode::RoomExists) {
    StopSearch("room not created (" + std::to_string(static_cast<int>(code)) + "): " + message);
    return;
  }
  ++nameClashes;
  CreateRoom();
}

void MultiplayerConnection::OnRoomCreated() {
  SetUpAfterJoiningRoom();
  const Net::RoomInfo* room = Client().CurrentRoom();
  Log::Info("Room Created {}", room ? room->Name : std::string());
}

void MultiplayerConnection::OnRoomJoined() { SetUpAfterJoiningRoom(); }

void MultiplayerConnection::OnPlayerEntered(const Net::PlayerInfo&) { SetUpAfterJoiningRoom(); }

void MultiplayerConnection::OnEvent(int code, const Net::Value&, int sender) {
  // A room's record replayed on a return is of the past.
  if (code != MatchEvents::LEAVE_LOBBY || Client().IsReplaying()) return;
  Log::Info("Other player left");
  // The sender is on its way out of the room; counting it would start a
  // countdown with an opponent who is gone.
  SetUpAfterJoiningRoom(sender);
}

void MultiplayerConnection::OnDisconnected(Net::DisconnectCause cause, const std::string& message) {
  if (cause == Net::DisconnectCause::ClientRequest || !doPlay) return;
  std::string toast = "Cannot reach the game server at " + serverAddress;
  if (cause == Net::DisconnectCause::UnknownHost) toast += ": no such host";
  StopSearch("the service at " + serverAddress + " is not reachable (" + message + ")", toast);
}

void MultiplayerConnection::OnError(Net::ErrorCode code, const std::string& message) {
  // A refused nickname or avatar would leave the opponent with a blank
  // player; the search ends and the player learns why.
  Log::Error("the game server refused a request ({}): {}", static_cast<int>(code), message);
  if (doPlay) StopSearch("refused by the game server: " + message, "The game server refused: " + message);
}

void MultiplayerConnection::StopSearch(const std::string& reason, const std::string& toast) {
  // Without this the loading or lobby panel would wait for ever; the player
  // is back on the game's details and may press play again.
  Log::Warn("matchmaking stopped: {}", reason);
  StopRoutines();
  isInLobby = doPlay = false;
  if (MainMenuManager* menu = MainMenuManager::Instance) {
    menu->ShowLoadingPanel(false);
    if (menu->LobbyPanel) menu->LobbyPanel->SetActive(false);
  }
  if (Client().CurrentRoom()) Client().LeaveRoom(false);
  Client().Disconnect();
  if (!toast.empty()) Utils::ShowToastMessage(toast);
  if (Friend && search == Search::CreateCode) Friend->ShowProblem("The game could not be made. Try again.");
}

void MultiplayerConnection::SetUpAfterJoiningRoom(int leavingPlayer) {
  StopRoutines();
  const Net::RoomInfo* current = Client().CurrentRoom();
  int present = current ? current->PlayerCount() - (leavingPlayer && current->FindPlayer(leavingPlayer) ? 1 : 0) : 0;
  // A friend's room waits on the friend panel, its code in sight, until the
  // friend is in; then the lobby counts down as for any match.
  bool waitingForFriend = current && current->IsPrivate && present < current->MaxPlayers;
  if (MainMenuManager* menu = MainMenuManager::Instance) {
    if (waitingForFriend) {
      if (menu->LobbyPanel) menu->LobbyPanel->SetActive(false);
    } else {
      menu->OpenLobbyPanel();
    }
    menu->ShowLoadingPanel(false);
  }
  if (Friend) {
    if (waitingForFriend) Friend->ShowCode(current->Code);
    else if (current && current->IsPrivate) Friend->Close();
  }
  if (Client().IsMaster()) {
    Client().SetRoomOpen(true);
    // A friend's room stays out of every random join.
    Client().SetRoomVisible(!(current && current->IsPrivate));
  }
  if (WaitingInfoText) WaitingInfoText->text = StringConstants::DETAILS_TEXT[0];
  if (OpponentName) OpponentName->text = "Searching...";
  if (OpponentAvatar) OpponentAvatar->object().SetActive(false);
  if (SearchingInfo) SearchingInfo->SetActive(true);
  const Net::RoomInfo* room = Client().CurrentRoom();
  if (!room) return;
  int players = room->PlayerCount() - (leavingPlayer && room->FindPlayer(leavingPlayer) ? 1 : 0);
  if (players == room->MaxPlayers) SetOpponentProperties();
}

void MultiplayerConnection::SetOpponentProperties() {
  for (const Net::PlayerInfo* player : RoomPlayers::Others(Client().CurrentRoom(), Client().OwnPlayer())) {
    if (SearchingInfo) SearchingInfo->SetActive(false);
    if (OpponentName) {
      Ui::ShowName(OpponentName, RoomPlayers::TypedName(player->Nickname));
    }
    if (OpponentAvatar && UserProfileManager::Instance) {
      OpponentAvatar->sprite = UserProfileManager::Instance->GetAvatarSprite(RoomPlayers::AvatarNumber(*player));
      OpponentAvatar->object().SetActive(true);
    }
    StartRoutine(StartGame());
  }
}

Engine::Routine MultiplayerConnection::StartGame() {
  if (Client().IsMaster()) {
    Client().SetRoomOpen(false);
    Client().SetRoomVisible(false);
  }
  if (WaitingInfoText) WaitingInfoText->text = StringConstants::DETAILS_TEXT[1];
  co_await Engine::WaitGameSeconds(1);
  if (WaitingInfoText) WaitingInfoText->text = StringConstants::DETAILS_TEXT[2];
  co_await Engine::WaitGameSeconds(1);
  if (WaitingInfoText) WaitingInfoText->text = StringConstants::DETAILS_TEXT[3];
  co_await Engine::WaitGameSeconds(1);
  if (WaitingInfoText) WaitingInfoText->text = StringConstants::DETAILS_TEXT[4];

  const Net::RoomInfo* room = Client().CurrentRoom();
  std::string screen = SceneOf(currentGame);
  bool full = room && room->PlayerCount() == room->MaxPlayers;
  if (!full || screen.empty() || !Engine::Runtime::Get().HasScreen(screen)) {
    // Nothing loads, so nothing is charged; a player still in a room goes
    // back to waiting for an opponent.
    Log::Info("countdown ended without a match: {}", full ? "no screen for this game" : "the room is not full");
    if (room && !full) SetUpAfterJoiningRoom();
    co_return;
  }
  // Only the master may change the room's settings; the other device's
  // request would be refused.
  if (Client().IsMaster()) Client().SetRoomPlayerTimeToLive(PLAYER_TTL_MS);
  Engine::Runtime::Get().LoadScreen(screen);
  if (UserProfileManager::Instance) UserProfileManager::Instance->UpdateCoins(-amount);
}

void MultiplayerConnection::PlayComputerInstead() {
  Games game = currentGame;
  LeaveFromLobby();
  ComputerMatch::Start(game, Difficulty::Normal);
}

void MultiplayerConnection::LeaveFromLobby() {
  MatchEvents::SendToRoom(MatchEvents::LEAVE_LOBBY, std::string("Leave"));
  if (MainMenuManager* menu = MainMenuManager::Instance) {
    if (menu->LobbyPanel) menu->LobbyPanel->SetActive(false);
    menu->ShowLoadingPanel(false);
  }
  isInLobby = doPlay = false;
  if (Client().CurrentRoom()) Client().LeaveRoom(true);
  if (Client().InLobby()) Client().LeaveLobby();
  Client().Disconnect();
}
