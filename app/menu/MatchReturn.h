#pragma once

#include <optional>
#include <vector>

#include "app/match/KeptPlace.h"
#include "engine/Component.h"
#include "net/client/ServiceHandler.h"

/// Takes an app started anew back into the network match it was playing:
/// when the menu starts and a place kept in the profile is still in time,
/// it rejoins the room with the place's token, gathers the room's record of
/// the match and opens the game's screen, whose frame rebuilds the board
/// from it. A place the server no longer keeps is dropped with a word to
/// the player; a server that cannot be reached voids the match and returns
/// the stake, as a server lost during play does.
class MatchReturn : public Engine::Component, public Net::ServiceHandler {
 public:
  /// Seconds between asks while the server still holds the old connection.
  static constexpr float RETRY_SECONDS = 1;

  /// Under way: the menu waits for the room.
  bool Returning() const { return place.has_value(); }

  void OnConnected() override;
  void OnRoomRejoined(int replayed) override;
  void OnRejoinFailed(Net::ErrorCode code, const std::string& message) override;
  void OnEvent(int code, const Net::Value& payload, int sender) override;
  void OnDisconnected(Net::DisconnectCause cause, const std::string& message) override;

 protected:
  void OnActivate() override;
  void OnDeactivate() override;
  void OnStartUp() override;

 private:
  void Ask();
  void Open();
  void Stop(const std::string& toast);

  std::optional<KeptPlace> place;
  std::vector<Match::Recorded> record;
  bool rejoined = false;
  bool retrying = false;
};
