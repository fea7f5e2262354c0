/*
 * Turns the app's calls into protobuf requests and, once per Service call, turns what arrived from
 * the network into handler reports and state changes. A request passes through Send, which lets it
 * out only while connected; Service takes the incoming batch and passes messages to Apply and a
 * broken connection to End, which either starts a reconnect or clears everything. `epoch` changes
 * whenever the connection is replaced or dropped, so a batch from an old one is abandoned. Old
 * connections wait in `closing` until they finish, and nothing here may call Send before Connect
 * has led to the connected state.
 */
#include "net/client/ServiceClient.h"

#include <algorithm>

#include <spdlog/spdlog.h>

#include "net/client/Connection.h"
#include "net/client/Reconnect.h"
#include "net/proto/Wire.h"

namespace Net {

namespace pb = zentoro::proto;

namespace {

// The wire fields are unsigned, so negative numbers are raised to 0 first; a MaxPlayers of -1
// would otherwise go out as 4294967295.
void ToWire(const RoomOptions& options, pb::RoomOptions* out) {
  out->set_visible(options.IsVisible);
  out->set_open(options.IsOpen);
  out->set_max_players(static_cast<std::uint32_t>(std::max(options.MaxPlayers, 0)));
  out->set_player_ttl_ms(static_cast<std::uint32_t>(std::max(options.PlayerTimeToLive, 0)));
  out->set_private_room(options.IsPrivate);
  Wire::ToWire(options.Properties, out->mutable_properties());
  for (const std::string& listed : options.LobbyProperties) {
    out->add_lobby_properties(listed);
  }
}

}  // namespace

ServiceClient::ServiceClient() = default;

// Defined here rather than in the header, where Connection is only declared: destroying the
// unique_ptr members needs the complete type.
ServiceClient::~ServiceClient() = default;

// `returning` counts as connected too, because between two reconnect attempts `connection` is null
// while the room is still being taken back.
bool ServiceClient::Connect(const ConnectionSettings& connectTo) {
  if (connection || returning) {
    spdlog::warn("connect: already connected or connecting");
    return false;
  }
  ++epoch;
  settings = connectTo;
  home = connectTo;
  connection = std::make_unique<Connection>(settings, arrivalSignal);
  state = ClientState::Connecting;
  return true;
}

bool ServiceClient::Rejoin(const ConnectionSettings& connectTo, const std::string& roomName, const std::string& token,
                           int since) {
  if (!Connect(connectTo)) {
    return false;
  }
  // Set before SendRejoin, which builds its request from it, and after Connect, so that a refused
  // call leaves the place already held untouched. The request goes straight to the connection,
  // since Send would turn it down while the state is still Connecting.
  place = RejoinInfo{roomName, token, std::max(since, 0)};
  SendRejoin();
  return true;
}

void ServiceClient::Disconnect() {
  if (!connection && !returning) {
    return;
  }
  if (connection) {
    connection->Close();
    // Kept rather than destroyed: this may run inside a handler while Service is working through
    // this connection's batch.
    closing.push_back(std::move(connection));
  }
  ++epoch;
  Forget();
  // Queued instead of reported here, so handlers hear of it from Service; a Disconnect made inside
  // a handler is reported by the following Service call.
  localEndings.push_back({DisconnectCause::ClientRequest, "disconnected by the app"});
  if (arrivalSignal) {
    arrivalSignal();
  }
}

void ServiceClient::Service() {
  if (dispatching) {
    return;
  }
  dispatching = true;
  // The list is swapped for an empty one first, so handlers can add endings during the loop.
  // Running before the batch, it reports the old connection's end ahead of anything from a new
  // one.
  for (const Ending& ending : std::exchange(localEndings, {})) {
    Notify([&](ServiceHandler& h) { h.OnDisconnected(ending.Cause, ending.Message); });
  }
  if (connection) {
    std::uint64_t batchEpoch = epoch;
    for (Connection::Incoming& incoming : connection->Take()) {
      // Comparing `connection` with null would not do: a handler that calls Disconnect and then
      // Connect takes the epoch from 5 to 7 and leaves a connection in place, yet the rest of this
      // batch belongs to the old one.
      if (epoch != batchEpoch) {
        break;
      }
      if (auto* message = std::get_if<pb::ServerMessage>(&incoming)) {
        Apply(*message);
      } else {
        const auto& ended = std::get<Connection::Ended>(incoming);
        End({ended.Cause, ended.Message});
      }
    }
  }
  // An attempt still under way holds `connection`, so the next one cannot start beside it even
  // when it is due.
  if (returning && !connection) {
    Reconnect();
  }
  std::erase_if(closing, [](const auto& old) { return old->IsFinished(); });
  dispatching = false;
}

void ServiceClient::AddHandler(ServiceHandler* handler) {
  if (std::find(handlers.begin(), handlers.end(), handler) == handlers.end()) {
    handlers.push_back(handler);
  }
}

void ServiceClient::RemoveHandler(ServiceHandler* handler) { std::erase(handlers, handler); }

bool ServiceClient::SetNickname(const std::string& nickname) {
  pb::ClientMessage message;
  message.mutable_set_nickname()->set_nickname(nickname);
  if (!Send(message)) {
    return false;
  }
  ownNickname = nickname;
  return true;
}

bool ServiceClient::SetPlayerProperties(const PropertyMap& properties) {
  pb::ClientMessage message;
  Wire::ToWire(properties, message.mutable_set_player_properties()->mutable_properties());
  if (!Send(message)) {
    return false;
  }
  // Merges as the request does: {a:1, b:2} given {b:3} becomes {a:1, b:3}. The merged whole is
  // what a redirect sends to the next node.
  for (const auto& [key, value] : properties) {
    ownProperties.insert_or_assign(key, value);
  }
  return true;
}

bool ServiceClient::JoinLobby() {
  pb::ClientMessage message;
  message.mutable_join_lobby();
  return Send(message);
}

bool ServiceClient::LeaveLobby() {
  pb::ClientMessage message;
  message.mutable_leave_lobby();
  return inLobby && Send(message);
}

bool ServiceClient::JoinRandomRoom(const PropertyMap& expected, int maxPlayers) {
  pb::ClientMessage message;
  pb::JoinRandomRoom* request = message.mutable_join_random_room();
  Wire::ToWire(expected, request->mutable_expected_properties());
  request->set_max_players(static_cast<std::uint32_t>(std::max(maxPlayers, 0)));
  return Send(message);
}

bool ServiceClient::CreateRoom(const std::string& name, const RoomOptions& options) {
  pb::ClientMessage message;
  message.mutable_create_room()->set_name(name);
  ToWire(options, message.mutable_create_room()->mutable_options());
  return Send(message);
}

bool ServiceClient::JoinRoom(const std::string& name) {
  pb::ClientMessage message;
  message.mutable_join_room()->set_name(name);
  return Send(message);
}

bool ServiceClient::JoinRoomByCode(const std::string& code, const PropertyMap& expected) {
  pb::ClientMessage message;
  message.mutable_join_room_by_code()->set_code(code);
  Wire::ToWire(expected, message.mutable_join_room_by_code()->mutable_expected_properties());
  return Send(message);
}

bool ServiceClient::EnterRoom(const std::string& name, const RoomOptions& options) {
  pb::ClientMessage message;
  message.mutable_enter_room()->set_name(name);
  ToWire(options, message.mutable_enter_room()->mutable_options());
  return Send(message);
}

bool ServiceClient::LeaveRoom(bool becomeInactive) {
  // There is no connection to say it on; the place is given up, and the
  // server lets it go at the end of its time-to-live.
  if (returning) {
    Disconnect();
    return true;
  }
  pb::ClientMessage message;
  message.mutable_leave_room()->set_become_inactive(becomeInactive);
  return SendToRoom(message);
}

bool ServiceClient::SetRoomOpen(bool open) {
  pb::ClientMessage message;
  message.mutable_update_room()->set_open(open);
  return SendToRoom(message);
}

bool ServiceClient::SetRoomVisible(bool visible) {
  pb::ClientMessage message;
  message.mutable_update_room()->set_visible(visible);
  return SendToRoom(message);
}

bool ServiceClient::SetRoomPlayerTimeToLive(int milliseconds) {
  pb::ClientMessage message;
  message.mutable_update_room()->set_player_ttl_ms(static_cast<std::uint32_t>(std::max(milliseconds, 0)));
  return SendToRoom(message);
}

bool ServiceClient::SetRoomProperties(const PropertyMap& properties) {
  pb::ClientMessage message;
  Wire::ToWire(properties, message.mutable_update_room()->mutable_properties());
  return SendToRoom(message);
}

bool ServiceClient::SendEvent(int code, const Value& payload, Receivers receivers) {
  pb::ClientMessage message;
  pb::SendEvent* event = message.mutable_send_event();
  event->set_code(static_cast<std::uint32_t>(code));
  Wire::ToWire(payload, event->mutable_payload());
  event->set_receivers(receivers == Receivers::All ? pb::RECEIVERS_ALL : pb::RECEIVERS_OTHERS);
  // Only kept for now; SendMissing sends it after the rejoin, in order with the events before it.
  if (room && state == ClientState::Reconnecting) {
    KeepSent(message);
    return true;
  }
  if (!SendToRoom(message)) {
    return false;
  }
  KeepSent(message);
  return true;
}

// Count goes on rising when old events fall out, because SendMissing compares it with the number
// the server logged: with 10 sent and 7 logged, the last 3 go out again.
void ServiceClient::KeepSent(const pb::ClientMessage& message) {
  ++sent.Count;
  sent.Latest.push_back(message.SerializeAsString());
  if (sent.Latest.size() > MAX_RESENT_EVENTS) {
    sent.Latest.pop_front();
  }
}

const PlayerInfo* ServiceClient::OwnPlayer() const { return room ? room->FindPlayer(localNumber) : nullptr; }

bool ServiceClient::IsMaster() const { return room && room->MasterNumber == localNumber; }

bool ServiceClient::Send(const pb::ClientMessage& message) {
  if (state != ClientState::Connected) {
    return false;
  }
  // Room requests are stored before they go out, so that a redirect answering one finds it to
  // repeat.
  Remember(message);
  connection->Send(message);
  return true;
}

bool ServiceClient::SendToRoom(const pb::ClientMessage& message) { return room && Send(message); }

// During Rejoin `place` is filled before there is a room, so it is withheld until the room is
// held.
std::optional<RejoinInfo> ServiceClient::Rejoinable() const { return room ? place : std::nullopt; }

void ServiceClient::End(const Ending& ending) {
  closing.push_back(std::move(connection));
  ++epoch;
  if (returning) {
    return AttemptFailed(ending);
  }
  // Only a break that nobody asked for is mended, and only where a place
  // is kept: a server that says it stops, or one that refused this client,
  // would end the next connection the same way.
  bool broke = ending.Cause == DisconnectCause::ConnectionLost || ending.Cause == DisconnectCause::Timeout;
  if (broke && room && place && room->PlayerTimeToLive > 0) {
    return StartReconnecting(ending);
  }
  Forget();
  Notify([&](ServiceHandler& h) { h.OnDisconnected(ending.Cause, ending.Message); });
}

// Leaves `connection` alone, so callers move it to `closing` first. `epoch` and `localEndings`
// also stay: the first must keep rising, the second may still be waiting for Service.
void ServiceClient::Forget() {
  state = ClientState::Disconnected;
  inLobby = false;
  room.reset();
  localNumber = 0;
  ownNickname.clear();
  ownProperties.clear();
  lastRequest.reset();
  redirecting = false;
  followingRandom = false;
  place.reset();
  returning.reset();
  sent = {};
}

}  // namespace Net
