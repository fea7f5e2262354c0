/*
 * Turns the network client's connection events into banners, a countdown and calls to the match
 * frame. An opponent who drops starts a repeating Tick, which ends in opponentLost unless
 * OnPlayerReturned stops it first. If this device drops too, the countdown is held and
 * OnRoomRejoined decides whether it goes on. A nonzero awayCall means the countdown runs, awayHeld
 * that it waits, and the two are not set together. Watch has to come first, because the handlers
 * leave the match alone while there is none.
 */
#include "app/match/ConnectionWatch.h"

#include <algorithm>

#include "app/match/Match.h"
#include "app/network/Network.h"
#include "engine/Log.h"

using Engine::Log;

namespace {

Net::ServiceClient& Client() { return Network::Client(); }

// How long the place of a player who dropped is kept when the room does
// not say.
constexpr int DEFAULT_KEPT_SECONDS = 30;

}  // namespace

void ConnectionWatch::Watch(Match& watched, Frame matchFrame, std::string name) {
  match = &watched;
  frame = std::move(matchFrame);
  opponentName = std::move(name);
}

// The client is given a bare pointer to this component, so OnDeactivate has to take it back.
void ConnectionWatch::OnActivate() { Client().AddHandler(this); }

void ConnectionWatch::OnDeactivate() { Client().RemoveHandler(this); }

std::string ConnectionWatch::AwayText(const std::string& name, int secondsLeft) {
  // Clamped at zero so that a late tick cannot show a negative time. 65 seconds read "1:05" and 25
  // read "0:25".
  int left = std::max(0, secondsLeft);
  std::string seconds = std::to_string(left % 60);
  return name + " lost connection — " + std::to_string(left / 60) + ":" + (seconds.size() < 2 ? "0" : "") + seconds;
}

void ConnectionWatch::OnReconnecting(Net::DisconnectCause, const std::string& message) {
  if (!match || match->IsOver()) return;
  Log::Warn("the connection broke ({}); taking the place in the room back", message);
  if (ReconnectBanner) ReconnectBanner->SetActive(true);
  // While this device is away itself it cannot tell whether the opponent
  // came back: their countdown waits, out of sight.
  if (awayCall) {
    // awayLeft keeps its value, so the countdown can go on from where it stopped; the turn timer
    // stays paused.
    CancelCall(std::exchange(awayCall, 0));
    awayHeld = true;
    if (OpponentAway) OpponentAway->SetActive(false);
  }
}

void ConnectionWatch::OnRoomRejoined(int replayed) {
  // Hidden before the check below, so the banner also goes when the match ended during the break.
  if (ReconnectBanner) ReconnectBanner->SetActive(false);
  Log::Info("back in the room; {} events missed meanwhile", replayed);
  if (!match || match->IsOver()) return;
  if (std::exchange(awayHeld, false)) {
    const Net::RoomInfo* room = Client().CurrentRoom();
    const Net::PlayerInfo* own = Client().OwnPlayer();
    bool stillAway = false;
    // The room's player list tells whether the opponent is still away. Without a room nobody
    // counts as away, and the match goes on.
    if (room)
      for (const Net::PlayerInfo& player : room->Players)
        stillAway |= (!own || player.Number != own->Number) && player.IsInactive;
    if (stillAway) {
      if (OpponentAway) OpponentAway->SetActive(true);
      // Goes on with the seconds that were left: held at 12, the next tick shows 11. Timer and
      // resync wait until the opponent is back.
      awayCall = CallRepeating([this] { Tick(); }, 1, 1);
      return;
    }
    if (frame.pauseTimer) frame.pauseTimer(false);
  }
  if (frame.resync) frame.resync();
}

void ConnectionWatch::OnRejoinFailed(Net::ErrorCode, const std::string& message) {
  Void("the place in the room could not be taken back: " + message);
}

void ConnectionWatch::OnDisconnected(Net::DisconnectCause cause, const std::string& message) {
  // Leaving on purpose ends nothing here; a connection that broke for good
  // takes the match with it.
  if (cause == Net::DisconnectCause::ClientRequest) return;
  Void("the connection to the game server is gone: " + message);
}

void ConnectionWatch::Void(const std::string& why) {
  if (ReconnectBanner) ReconnectBanner->SetActive(false);
  // A failed rejoin and a final disconnect both end up here; voided lets voidMatch run only once.
  if (voided || !match || match->IsOver()) return;
  voided = true;
  Log::Warn("the match is void: {}", why);
  if (awayCall) CancelCall(std::exchange(awayCall, 0));
  awayHeld = false;
  if (OpponentAway) OpponentAway->SetActive(false);
  if (frame.voidMatch) frame.voidMatch();
}

void ConnectionWatch::OnPlayerLeft(const Net::PlayerInfo& player) {
  // A player who left on purpose is handled by the frame; one who dropped
  // keeps the place for the room's time-to-live.
  if (!player.IsInactive || !match || match->IsOver() || awayCall || awayHeld) return;
  const Net::RoomInfo* room = Client().CurrentRoom();
  // PlayerTimeToLive is in milliseconds and the division drops the rest: 25500 gives 25 seconds.
  int kept = room && room->PlayerTimeToLive > 0 ? room->PlayerTimeToLive / 1000 : DEFAULT_KEPT_SECONDS;
  awayLeft = kept;
  if (OpponentAway) OpponentAway->SetActive(true);
  if (OpponentAwayText) OpponentAwayText->text = AwayText(opponentName, awayLeft);
  if (frame.pauseTimer) frame.pauseTimer(true);
  awayCall = CallRepeating([this] { Tick(); }, 1, 1);
}

void ConnectionWatch::Tick() {
  --awayLeft;
  if (OpponentAwayText) OpponentAwayText->text = AwayText(opponentName, awayLeft);
  if (awayLeft > 0) return;
  // The handle is cleared before opponentLost is called, so OpponentIsAway is already false for
  // whatever the frame does there.
  CancelCall(std::exchange(awayCall, 0));
  if (OpponentAway) OpponentAway->SetActive(false);
  if (match && !match->IsOver() && frame.opponentLost) frame.opponentLost();
}

void ConnectionWatch::OnPlayerReturned(const Net::PlayerInfo&) {
  // Without a running or held countdown there is nothing to undo, and the timer is left alone.
  if (!awayCall && !awayHeld) return;
  awayHeld = false;
  OpponentBack();
}

void ConnectionWatch::OpponentBack() {
  CancelCall(std::exchange(awayCall, 0));
  if (OpponentAway) OpponentAway->SetActive(false);
  if (match && !match->IsOver()) {
    if (frame.pauseTimer) frame.pauseTimer(false);
    if (frame.resync) frame.resync();
  }
}
