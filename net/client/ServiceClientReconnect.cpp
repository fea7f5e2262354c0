// How ServiceClient gets a broken connection back: new connections on the
// reconnect schedule, each asking for the place the client held, until
// one is let in or the room's time-to-live since the break has passed.
#include <spdlog/spdlog.h>

#include "net/client/Connection.h"
#include "net/client/Reconnect.h"
#include "net/client/ServiceClient.h"
#include "net/proto/Wire.h"
#include "proto/zentoro.pb.h"

namespace Net {

namespace pb = zentoro::proto;

void ServiceClient::StartReconnecting(const Ending& ending) {
  spdlog::info("connection lost in room {} ({}); reconnecting", room->Name, ending.Message);
  auto at = now();
  returning = Return{at + std::chrono::milliseconds(room->PlayerTimeToLive), at + ReconnectDelay(1), 0};
  state = ClientState::Reconnecting;
  inLobby = false;
  Notify([&](ServiceHandler& h) { h.OnReconnecting(ending.Cause, ending.Message); });
}

void ServiceClient::Reconnect() {
  auto at = now();
  if (at < returning->NextAttempt) {
    return;
  }
  if (at >= returning->Deadline) {
    return GiveUp({DisconnectCause::ConnectionLost, "the server was not reached again within the room's time-to-live"});
  }
  ++returning->Attempts;
  returning->NextAttempt = at + ReconnectDelay(returning->Attempts + 1);
  spdlog::debug("reconnect attempt {}", returning->Attempts);
  ++epoch;
  connection = std::make_unique<Connection>(settings, arrivalSignal);
  SendRejoin();
}

void ServiceClient::AttemptFailed(const Ending& ending) {
  bool retry = ending.Cause == DisconnectCause::ConnectionLost || ending.Cause == DisconnectCause::Timeout ||
               ending.Cause == DisconnectCause::ConnectFailed || ending.Cause == DisconnectCause::UnknownHost;
  if (!retry || returning->NextAttempt >= returning->Deadline) {
    return GiveUp(ending);
  }
  // The node a redirect led to may be gone; the next attempt asks where
  // the first connection went, which knows where the room is now, if anywhere.
  bool unreachable = ending.Cause == DisconnectCause::ConnectFailed || ending.Cause == DisconnectCause::UnknownHost;
  if (unreachable) {
    settings = home;
  }
}

void ServiceClient::GiveUp(const Ending& ending) {
  spdlog::info("gave up reconnecting: {}", ending.Message);
  if (connection) {
    connection->Close();
    closing.push_back(std::move(connection));
    ++epoch;
  }
  Forget();
  Notify([&](ServiceHandler& h) {
    h.OnRejoinFailed(ErrorCode::RejoinRefused, "the place in the room was not taken back: " + ending.Message);
  });
  Notify([&](ServiceHandler& h) { h.OnDisconnected(ending.Cause, ending.Message); });
}

void ServiceClient::SendRejoin() {
  pb::ClientMessage message;
  pb::RejoinRoom* request = message.mutable_rejoin_room();
  request->set_name(place->RoomName);
  request->set_token(place->Token);
  request->set_since(static_cast<std::uint32_t>(place->LastSeq));
  Remember(message);
  connection->Send(message);
}

void ServiceClient::OnRoomRejoined(const pb::RoomJoined& joined) {
  returning.reset();
  state = ClientState::Connected;
  if (!place) {
    place = RejoinInfo{room->Name, "", 0};
  }
  place->Token = joined.rejoin_token();
  SendMissing(joined);
  int replayed = joined.replay_size();
  Notify([&](ServiceHandler& h) { h.OnRoomRejoined(replayed); });
  for (const pb::Event& event : joined.replay()) {
    // A handler may have left the room or disconnected meanwhile.
    if (!room) {
      break;
    }
    place->LastSeq = std::max(place->LastSeq, static_cast<int>(event.seq()));
    if (auto payload = Wire::FromWire(event.payload())) {
      replaying = true;
      Notify([&](ServiceHandler& h) {
        h.OnEvent(static_cast<int>(event.code()), *payload, static_cast<int>(event.sender()));
      });
      replaying = false;
    }
  }
}

void ServiceClient::SendMissing(const pb::RoomJoined& joined) {
  // A server that does not say cannot be told what it lacks.
  if (!joined.has_events_from_you()) {
    return;
  }
  std::uint64_t logged = joined.events_from_you();
  // An app started anew sent nothing on this client; its events are in the
  // replay.
  if (sent.Count <= logged) {
    sent.Count = logged;
    return;
  }
  std::uint64_t missing = std::min<std::uint64_t>(sent.Count - logged, sent.Latest.size());
  spdlog::info("sending again {} events the server did not get", missing);
  pb::ClientMessage message;
  for (auto it = sent.Latest.end() - static_cast<std::ptrdiff_t>(missing); it != sent.Latest.end(); ++it) {
    if (message.ParseFromString(*it)) {
      connection->Send(message);
    }
  }
}

void ServiceClient::OnRejoinFailed(const pb::Failure& failure) {
  ErrorCode code = Wire::FromWire(failure.code());
  // The server has not yet found the old connection gone; it will within
  // its keep-alive time, so the place is asked for again later.
  if (returning && code == ErrorCode::PlayerStillConnected) {
    connection->Close();
    closing.push_back(std::move(connection));
    ++epoch;
    return AttemptFailed({DisconnectCause::ConnectionLost, failure.message()});
  }
  returning.reset();
  room.reset();
  place.reset();
  localNumber = 0;
  state = ClientState::Connected;
  Notify([&](ServiceHandler& h) { h.OnRejoinFailed(code, failure.message()); });
}

}  // namespace Net
