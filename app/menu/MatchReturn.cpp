/*
 * Takes back an interrupted match through a chain of service callbacks. OnStartUp loads the kept
 * place and calls Ask; success leads through OnRoomRejoined and OnEvent to Open, failure to
 * another Ask or to Stop. The callbacks share `place` and return at once while it is empty, so
 * they leave other connections alone. Open and Stop both empty it, which ends the return.
 */
#include "app/menu/MatchReturn.h"

#include <utility>

#include "app/core/Utils.h"
#include "app/match/MultiplayerController.h"
#include "app/menu/MainMenuManager.h"
#include "app/menu/MultiplayerConnection.h"
#include "app/menu/ServerSettingController.h"
#include "app/menu/UserProfileManager.h"
#include "app/network/Network.h"
#include "app/profile/User.h"
#include "engine/Log.h"
#include "engine/Runtime.h"

using Engine::Log;

namespace {

Net::ServiceClient& Client() { return Network::Client(); }

void ShowWaiting(bool shown) {
  if (MainMenuManager* menu = MainMenuManager::Instance) menu->ShowLoadingPanel(shown);
}

}  // namespace

void MatchReturn::OnActivate() { Client().AddHandler(this); }

void MatchReturn::OnDeactivate() { Client().RemoveHandler(this); }

void MatchReturn::OnStartUp() {
  // In any other state the client is already in use, so the kept place is neither read nor
  // dropped.
  if (Client().State() != Net::ClientState::Disconnected) return;
  place = KeptPlace::Load(KeptPlace::Now());
  if (!place) return;
  ServerTarget target = Network::Target(ServerSettingController::Stored());
  // The place counts only if the server set now is the one it was kept for and this app has its
  // screen.
  if (!target.Problem.empty() || target.Address() != place->server ||
      !Engine::Runtime::Get().HasScreen(place->screen)) {
    Log::Info("a kept place in room {} at {} is not for this app's server {}; it is dropped", place->room,
              place->server, target.Address());
    KeptPlace::Forget();
    place.reset();
    return;
  }
  Log::Info("taking back the place in room {} at {}", place->room, place->server);
  ShowWaiting(true);
  Utils::ShowToastMessage("Returning to your match…");
  Ask();
}

void MatchReturn::Ask() {
  // A delayed ask can arrive after Stop has emptied the place.
  if (!place) return;
  // Events gathered in an earlier attempt would otherwise be recorded twice.
  record.clear();
  std::string problem = Network::Rejoin(MultiplayerConnection::APP_VERSION, MultiplayerConnection::REGION,
                                        ServerSettingController::Stored(), place->room, place->token);
  if (!problem.empty()) Stop(problem);
}

void MatchReturn::OnConnected() {
  if (place) Log::Info("connected; asking for the place in room {}", place->room);
}

void MatchReturn::OnRoomRejoined(int replayed) {
  if (!place) return;
  Log::Info("back in room {}; {} events of its record follow", place->room, replayed);
  rejoined = true;
  // The record follows this report in the same hand-over; the screen
  // opens once it is all here.
  CallLater([this] { Open(); }, 0);
}

void MatchReturn::OnEvent(int code, const Net::Value& payload, int sender) {
  if (!place || !rejoined || !Client().IsReplaying()) return;
  std::optional<Net::RejoinInfo> now = Client().Rejoinable();
  // Events before this match belong to an earlier one in the same room.
  if (!now || now->LastSeq <= place->since) return;
  const Net::PlayerInfo* own = Client().OwnPlayer();
  record.push_back({code, payload, own && sender == own->Number});
}

void MatchReturn::Open() {
  if (!place || !Client().CurrentRoom()) return Stop("The match could not be taken back");
  Log::Info("the match in room {} is taken back with {} events", place->room, record.size());
  // Handed over before LoadScreen, so the record is in place when the game's screen starts.
  KeptPlace::Arrange({*place, std::move(record)});
  // Copied, because the reset on the next line destroys the place that holds the name.
  std::string screen = place->screen;
  place.reset();
  rejoined = false;
  Engine::Runtime::Get().LoadScreen(screen);
}

void MatchReturn::OnRejoinFailed(Net::ErrorCode code, const std::string& message) {
  if (!place) return;
  // The server has not yet seen the old app's connection end.
  if (code == Net::ErrorCode::PlayerStillConnected && place->InTime(KeptPlace::Now())) {
    // Set before Disconnect, so that OnDisconnected takes the coming report as part of the retry
    // and not as the player's Cancel.
    retrying = true;
    Client().Disconnect();
    CallLater([this] { Ask(); }, RETRY_SECONDS);
    return;
  }
  Log::Info("the place in room {} was not given back: {}", place->room, message);
  // The toast shows once whenever the report arrives: during this call it reaches Stop with no
  // text, later it finds no place.
  Client().Disconnect();
  Stop("Your match has ended");
}

void MatchReturn::OnDisconnected(Net::DisconnectCause cause, const std::string& message) {
  if (!place) return;
  if (cause == Net::DisconnectCause::ClientRequest) {
    // Ended for the next ask, or by the player's Cancel.
    if (!std::exchange(retrying, false)) Stop("");
    return;
  }
  // The server that holds the match is gone: no one loses coins for that.
  Log::Warn("the server of room {} cannot be reached ({}); the match is void", place->room, message);
  // The stake is returned by one path only: through the profile manager if there is one, otherwise
  // directly to the user's coins.
  if (UserProfileManager::Instance) UserProfileManager::Instance->UpdateCoins(MultiplayerController::STAKE_COINS);
  else User::AddCoins(MultiplayerController::STAKE_COINS);
  Stop("Connection to the game server lost — your stake is returned");
}

// Ends the return without a match and clears its whole state, so later callbacks and delayed asks
// do nothing. An empty text ends it without a toast.
void MatchReturn::Stop(const std::string& toast) {
  KeptPlace::Forget();
  retrying = false;
  place.reset();
  rejoined = false;
  record.clear();
  ShowWaiting(false);
  if (!toast.empty()) Utils::ShowToastMessage(toast);
}
