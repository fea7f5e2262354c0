// How ServiceClient takes in what the server reports: first its own copy of
// the room is brought up to date, then the handlers are told.
#include <algorithm>

#include "net/client/ServiceClient.h"
#include "net/proto/Wire.h"
#include "proto/zentoro.pb.h"

namespace Net {

namespace pb = zentoro::proto;

namespace {

// A whole room state and a single entered report both build their players here, so the two carry
// the same fields.
PlayerInfo FromWire(const pb::PlayerState& state) {
  return {static_cast<int>(state.number()), state.nickname(), Wire::FromWire(state.properties()), state.inactive()};
}

// Builds a complete RoomInfo, with the players in the order sent. A join assigns the result as a
// whole, so nothing of an earlier room shows through.
RoomInfo FromWire(const pb::RoomState& state) {
  RoomInfo info;
  info.Name = state.name();
  info.IsVisible = state.visible();
  info.IsOpen = state.open();
  info.MaxPlayers = static_cast<int>(state.max_players());
  info.PlayerTimeToLive = static_cast<int>(state.player_ttl_ms());
  info.Properties = Wire::FromWire(state.properties());
  info.LobbyProperties.assign(state.lobby_properties().begin(), state.lobby_properties().end());
  info.MasterNumber = static_cast<int>(state.master_number());
  info.Code = state.code();
  info.IsPrivate = state.private_room();
  for (const pb::PlayerState& player : state.players()) {
    info.Players.push_back(FromWire(player));
  }
  return info;
}

// Returns a pointer into room.Players, or nullptr when nobody has that number. Adding or erasing a
// player can leave the pointer dangling, so callers copy the player before they erase it.
PlayerInfo* FindPlayer(RoomInfo& room, std::uint32_t number) {
  auto it = std::find_if(room.Players.begin(), room.Players.end(),
                         [number](const PlayerInfo& p) { return p.Number == static_cast<int>(number); });
  return it == room.Players.end() ? nullptr : &*it;
}

// A number nobody holds erases nothing, so a repeated removal changes nothing.
void ErasePlayer(RoomInfo& room, std::uint32_t number) {
  std::erase_if(room.Players, [number](const PlayerInfo& p) { return p.Number == static_cast<int>(number); });
}

}  // namespace

// Handles the reports about this client itself and about events; the default case passes the rest
// to ApplyRoomUpdate. Members are changed before Notify runs, because a handler may read them from
// inside its call.
void ServiceClient::Apply(const pb::ServerMessage& message) {
  // Takes the handler method as a member pointer, so every failure report whose method has the
  // signature (ErrorCode, const std::string&) shares this one conversion.
  auto failed = [this](auto method, const pb::Failure& failure) {
    Notify([&](ServiceHandler& h) { (h.*method)(Wire::FromWire(failure.code()), failure.message()); });
  };
  switch (message.report_case()) {
    case pb::ServerMessage::kWelcome:
      // A reconnect is over only once the place is back.
      if (std::exchange(redirecting, false) || returning) {
        // The exchange comes first in the condition, so the welcome that follows a redirect clears
        // the flag even when returning is set too. In both cases neither state nor the handlers
        // hear of this welcome here.
        return;
      }
      state = ClientState::Connected;
      return Notify([](ServiceHandler& h) { h.OnConnected(); });
    case pb::ServerMessage::kError:
      return failed(&ServiceHandler::OnError, message.error());
    case pb::ServerMessage::kJoinRoomFailed:
      // While a random join is being followed, a failed join by name is really the end of that
      // random join and is reported as such. Clearing the flag in the same step lets the next
      // failure by name be reported as its own.
      if (std::exchange(followingRandom, false)) {
        return failed(&ServiceHandler::OnRandomJoinFailed, message.join_room_failed());
      }
      return failed(&ServiceHandler::OnRoomJoinFailed, message.join_room_failed());
    case pb::ServerMessage::kRedirect:
      return OnRedirect(message.redirect());
    case pb::ServerMessage::kCreateRoomFailed:
      return failed(&ServiceHandler::OnRoomCreateFailed, message.create_room_failed());
    case pb::ServerMessage::kJoinRandomFailed:
      return failed(&ServiceHandler::OnRandomJoinFailed, message.join_random_failed());
    case pb::ServerMessage::kRejoinFailed:
      return OnRejoinFailed(message.rejoin_failed());
    case pb::ServerMessage::kLobbyJoined:
      inLobby = true;
      return Notify([](ServiceHandler& h) { h.OnLobbyJoined(); });
    case pb::ServerMessage::kLobbyLeft:
      inLobby = false;
      return Notify([](ServiceHandler& h) { h.OnLobbyLeft(); });
    case pb::ServerMessage::kRoomJoined: {
      followingRandom = false;
      room = FromWire(message.room_joined().room());
      localNumber = static_cast<int>(message.room_joined().your_number());
      if (message.room_joined().rejoined()) {
        // Returns before place and sent are replaced, so OnRoomRejoined still finds both as they
        // were before the break.
        return OnRoomRejoined(message.room_joined());
      }
      // A first join starts afresh: the place takes the token of this report, and what was counted
      // in sent for an earlier room is dropped.
      place = RejoinInfo{room->Name, message.room_joined().rejoin_token(), 0};
      sent = {};
      if (message.room_joined().created()) {
        Notify([](ServiceHandler& h) { h.OnRoomCreated(); });
      }
      return Notify([](ServiceHandler& h) { h.OnRoomJoined(); });
    }
    case pb::ServerMessage::kRoomLeft:
      // Everything tied to the room goes before OnRoomLeft, so a handler already finds no room,
      // and number 0 for this client.
      room.reset();
      place.reset();
      sent = {};
      localNumber = 0;
      return Notify([](ServiceHandler& h) { h.OnRoomLeft(); });
    case pb::ServerMessage::kEvent: {
      const pb::Event& event = message.event();
      // The highest sequence number seen only moves forward: at 7, an event numbered 5 leaves it
      // at 7 and one numbered 9 makes it 9. It is noted before the payload is read, so an event
      // that is not handed over below still counts.
      if (place) {
        place->LastSeq = std::max(place->LastSeq, static_cast<int>(event.seq()));
      }
      // An event whose payload cannot be converted reaches no handler.
      if (auto payload = Wire::FromWire(event.payload())) {
        Notify([&](ServiceHandler& h) {
          h.OnEvent(static_cast<int>(event.code()), *payload, static_cast<int>(event.sender()));
        });
      }
      return;
    }
    case pb::ServerMessage::kGoodbye:
    case pb::ServerMessage::REPORT_NOT_SET:
      return;
    default:
      return ApplyRoomUpdate(message);
  }
}

// Applies a change to the current room or its players. Reports that name an unknown player are
// dropped without telling the handlers, and the handlers get copies, not references into Players,
// which would dangle if the vector changed.
void ServiceClient::ApplyRoomUpdate(const pb::ServerMessage& message) {
  // Reports about a room this client has left meanwhile change nothing.
  if (!room) {
    return;
  }
  switch (message.report_case()) {
    case pb::ServerMessage::kPlayerEntered: {
      room->Players.push_back(FromWire(message.player_entered().player()));
      PlayerInfo entered = room->Players.back();
      return Notify([&](ServiceHandler& h) { h.OnPlayerEntered(entered); });
    }
    case pb::ServerMessage::kPlayerLeft: {
      const pb::PlayerLeft& report = message.player_left();
      PlayerInfo* player = FindPlayer(*room, report.number());
      if (!player) {
        return;
      }
      // Copied before ErasePlayer, which invalidates the pointer; the handler needs the player's
      // last state even when it is gone from the room.
      PlayerInfo left = *player;
      left.IsInactive = report.inactive();
      if (report.inactive()) {
        // An inactive player keeps its entry, so a later kPlayerReturned can find it and clear the
        // flag.
        player->IsInactive = true;
      } else {
        ErasePlayer(*room, report.number());
      }
      return Notify([&](ServiceHandler& h) { h.OnPlayerLeft(left); });
    }
    case pb::ServerMessage::kPlayerReturned: {
      PlayerInfo* player = FindPlayer(*room, message.player_returned().number());
      if (!player) {
        return;
      }
      player->IsInactive = false;
      PlayerInfo returned = *player;
      return Notify([&](ServiceHandler& h) { h.OnPlayerReturned(returned); });
    }
    case pb::ServerMessage::kPlayerRemoved:
      // Takes the player out without calling a handler, unlike kPlayerLeft.
      return ErasePlayer(*room, message.player_removed().number());
    case pb::ServerMessage::kMasterSwitched: {
      // The number is stored even if no player in the copy has it; only the call to the handlers
      // is skipped then.
      room->MasterNumber = static_cast<int>(message.master_switched().number());
      if (const PlayerInfo* master = room->FindPlayer(room->MasterNumber)) {
        PlayerInfo newMaster = *master;
        Notify([&](ServiceHandler& h) { h.OnMasterSwitched(newMaster); });
      }
      return;
    }
    case pb::ServerMessage::kRoomUpdated: {
      const pb::RoomUpdated& update = message.room_updated();
      // Only fields present in the update are taken. An update that carries just visible = false
      // leaves IsOpen and the time-to-live alone, rather than resetting them to the protocol's
      // defaults.
      room->IsOpen = update.has_open() ? update.open() : room->IsOpen;
      room->IsVisible = update.has_visible() ? update.visible() : room->IsVisible;
      room->PlayerTimeToLive = update.has_player_ttl_ms() ? static_cast<int>(update.player_ttl_ms()) : room->PlayerTimeToLive;
      PropertyMap changed = Wire::FromWire(update.properties());
      // Merges key by key: with {a: 1, b: 2} held and {b: 3} received, the room ends with {a: 1,
      // b: 3}, and the handlers get only {b: 3}.
      for (const auto& [key, value] : changed) {
        room->Properties.insert_or_assign(key, value);
      }
      return Notify([&](ServiceHandler& h) { h.OnRoomPropertiesChanged(changed); });
    }
    case pb::ServerMessage::kPlayerUpdated: {
      const pb::PlayerUpdated& update = message.player_updated();
      PlayerInfo* player = FindPlayer(*room, update.number());
      if (!player) {
        return;
      }
      if (update.has_nickname()) {
        player->Nickname = update.nickname();
      }
      PropertyMap changed = Wire::FromWire(update.properties());
      for (const auto& [key, value] : changed) {
        player->Properties.insert_or_assign(key, value);
      }
      // Copied after the nickname and properties are in, so the handler sees the new values both
      // in the player and in the separate map of changes.
      PlayerInfo updated = *player;
      return Notify([&](ServiceHandler& h) { h.OnPlayerPropertiesChanged(updated, changed); });
    }
    default:
      return;
  }
}

}  // namespace Net
