#pragma once

#include <string>

#include "net/ErrorCode.h"
#include "net/Value.h"
#include "net/client/RoomInfo.h"

namespace Net {

/// Why a connection ended.
enum class DisconnectCause {
  /// The app called Disconnect.
  ClientRequest,
  /// The server could not be reached, or the WebSocket handshake failed.
  ConnectFailed,
  /// The server's host name could not be resolved into an address.
  UnknownHost,
  /// The server refused the hello, for example for a wrong application id.
  Refused,
  /// The server is shutting down.
  ServerShutdown,
  /// Nothing came from the server for the keep-alive time.
  Timeout,
  /// The connection broke.
  ConnectionLost,
  /// One side sent something the protocol does not allow.
  ProtocolError,
  /// A request was larger than the server's message limit.
  MessageTooLarge,
};

/// Receives the reports and events of a ServiceClient. Every call comes from
/// ServiceClient::Service, on the thread that calls it, one at a time and in
/// the order the reports arrived. The client's state (CurrentRoom, IsMaster,
/// ...) already includes what a report says when the report is handed over.
/// Override what you need; the rest do nothing.
class ServiceHandler {
 public:
  virtual ~ServiceHandler() = default;

  /// The server accepted the connection; requests may follow.
  virtual void OnConnected() {}
  /// The connection ended; the client holds no room and no lobby any more.
  virtual void OnDisconnected(DisconnectCause, const std::string&) {}
  /// The connection broke (ConnectionLost or Timeout) while this client
  /// held a place in a room with a player time-to-live: the client is
  /// getting it back by itself (State Reconnecting) and keeps CurrentRoom as
  /// it was meanwhile; requests are not sent until it is back. Reported as
  /// soon as the break is found, before the first attempt.
  virtual void OnReconnecting(DisconnectCause, const std::string&) {}
  /// Back in the room after a reconnect or Rejoin, as the same player:
  /// CurrentRoom is the room as it is now. The events this client missed
  /// follow at once through OnEvent, oldest first, with IsReplaying() true
  /// while each is handed over; `replayed` says how many.
  virtual void OnRoomRejoined(int) {}
  /// The place could not be taken back: the server refused the token
  /// (ErrorCode::RejoinRefused: the time-to-live passed, or the room is
  /// gone), or the server was not reached again within the time-to-live
  /// (ErrorCode::RejoinRefused too, then OnDisconnected). A client that did
  /// reach the server stays connected, in no room.
  virtual void OnRejoinFailed(ErrorCode, const std::string&) {}
  virtual void OnLobbyJoined() {}
  virtual void OnLobbyLeft() {}
  /// No room matched a random join (ErrorCode::NoMatchingRoom), or the
  /// request was refused; the message says why.
  virtual void OnRandomJoinFailed(ErrorCode, const std::string&) {}
  /// This client created the room it is in; OnRoomJoined follows.
  virtual void OnRoomCreated() {}
  virtual void OnRoomCreateFailed(ErrorCode, const std::string&) {}
  /// This client is in CurrentRoom, with its players as they are now.
  virtual void OnRoomJoined() {}
  /// A join by name failed: no such room, closed, full, or already in a room.
  virtual void OnRoomJoinFailed(ErrorCode, const std::string&) {}
  virtual void OnRoomLeft() {}
  /// Another player entered the current room.
  virtual void OnPlayerEntered(const PlayerInfo&) {}
  /// Another player left or dropped off. If it stays as inactive (IsInactive),
  /// it keeps its place in CurrentRoom until its time-to-live ends.
  virtual void OnPlayerLeft(const PlayerInfo&) {}
  /// An inactive player of the current room took its place back.
  virtual void OnPlayerReturned(const PlayerInfo&) {}
  /// The master left or became inactive; this player took over.
  virtual void OnMasterSwitched(const PlayerInfo&) {}
  /// A member changed the room: the changed custom properties (empty if only
  /// open, visible or the time-to-live changed).
  virtual void OnRoomPropertiesChanged(const PropertyMap&) {}
  /// A player (this one included) changed its nickname or custom properties.
  virtual void OnPlayerPropertiesChanged(const PlayerInfo&, const PropertyMap&) {}
  /// An event raised in the room: its code, its payload and the number of
  /// the player who raised it, stamped by the server.
  virtual void OnEvent(int, const Value&, int) {}
  /// A request was refused, for example for breaking a limit.
  virtual void OnError(ErrorCode, const std::string&) {}
};

}  // namespace Net
