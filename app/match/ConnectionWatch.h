#pragma once

#include <functional>
#include <string>

#include "engine/Component.h"
#include "engine/ScreenObject.h"
#include "engine/ui/Graphic.h"
#include "net/client/ServiceHandler.h"

class Match;

/// What a network match shows while a connection is gone: this device's
/// own ("Reconnecting…" while the client takes its place back), the
/// opponent's (a countdown of the time its place is kept, the turn timer
/// paused, the match won when it runs out), and the server's for good (the
/// match void, the stake back).
class ConnectionWatch : public Engine::Component, public Net::ServiceHandler {
 public:
  /// What the match frame does for the watch.
  struct Frame {
    /// Pauses the turn timer (true) or lets it run on (false).
    std::function<void(bool paused)> pauseTimer;
    /// The opponent did not come back in time: the match is won.
    std::function<void()> opponentLost;
    /// Back after a break: the two devices set their timers alike again.
    std::function<void()> resync;
    /// The server is gone with the room: the match is void.
    std::function<void()> voidMatch;
  };

  Engine::ScreenObject* ReconnectBanner = nullptr;
  Engine::ScreenObject* OpponentAway = nullptr;
  Engine::Text* OpponentAwayText = nullptr;

  /// Watches `match`, played against `opponentName`.
  void Watch(Match& match, Frame frame, std::string opponentName);

  /// "Bob lost connection — 0:25".
  static std::string AwayText(const std::string& name, int secondsLeft);

  void OnReconnecting(Net::DisconnectCause cause, const std::string& message) override;
  void OnRoomRejoined(int replayed) override;
  void OnRejoinFailed(Net::ErrorCode code, const std::string& message) override;
  void OnDisconnected(Net::DisconnectCause cause, const std::string& message) override;
  void OnPlayerLeft(const Net::PlayerInfo& player) override;
  void OnPlayerReturned(const Net::PlayerInfo& player) override;

  /// Whether the opponent's place is being kept for them now.
  bool OpponentIsAway() const { return awayCall != 0 || awayHeld; }

 protected:
  void OnActivate() override;
  void OnDeactivate() override;

 private:
  void Tick();
  void OpponentBack();
  void Void(const std::string& why);

  Match* match = nullptr;
  Frame frame;
  std::string opponentName;
  int awayLeft = 0;
  int awayCall = 0;
  // The countdown waits while this device takes its own place back.
  bool awayHeld = false;
  bool voided = false;
};
