#pragma once

#include <algorithm>
#include <chrono>
#include <deque>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "net/ServiceDefaults.h"
#include "net/Value.h"
#include "net/client/RoomInfo.h"
#include "net/client/ServiceHandler.h"

namespace zentoro::proto {
class ClientMessage;
class Failure;
class Redirect;
class RoomJoined;
class ServerMessage;
}  // namespace zentoro::proto

namespace Net {

class Connection;

/// Where and as what to connect. Clients meet only if application id,
/// version and region are all the same.
struct ConnectionSettings {
  std::string Host = DEFAULT_HOST;
  std::uint16_t Port = DEFAULT_PORT;
  /// TLS (wss://), as to a proxy that terminates it in front of the server.
  /// The server's certificate must be valid for Host.
  bool Secure = false;
  /// The path of the WebSocket handshake; a proxy may route by it.
  std::string Path = "/";
  /// With Secure: a PEM file of the authorities that may sign the server's
  /// certificate, in place of the system's; empty: the system's.
  std::string TrustedCertificates;
  std::string AppId = DEFAULT_APP_ID;
  std::string AppVersion;
  std::string Region;
  /// The server is taken for gone when nothing came from it for this long;
  /// it is pinged after half of it.
  std::uint32_t KeepAliveMs = DEFAULT_KEEP_ALIVE_MS;
};

enum class Receivers {
  /// Everyone in the room but the sender.
  Others,
  /// Everyone, the sender included.
  All,
};

enum class ClientState {
  Disconnected,
  Connecting,
  Connected,
  /// The connection broke and the client is getting its place back.
  Reconnecting,
};

/// The app's connection to the multiplayer service, used from one thread
/// (the app's main thread). Requests go out at once; the network and its
/// keep-alive run on a thread of their own, so an app that does not call
/// Service for a while stays connected. Reports and events wait until the
/// next Service, which hands them to the registered handlers.
///
/// Requests return false, and send nothing, when they cannot be sent: not
/// connected, or (for room requests and events) not in a room. A request the
/// server refuses is answered by a failure report.
class ServiceClient {
 public:
  /// How many of its latest events in a room a client keeps to send again
  /// after a rejoin: as many as a room's log holds.
  static constexpr std::size_t MAX_RESENT_EVENTS = 2000;

  ServiceClient();
  /// Drops the connection without waiting for the server.
  ~ServiceClient();

  ServiceClient(const ServiceClient&) = delete;
  ServiceClient& operator=(const ServiceClient&) = delete;

  /// Starts connecting; OnConnected or OnDisconnected (ConnectFailed,
  /// UnknownHost, Refused) follows. False if a connection already exists.
  bool Connect(const ConnectionSettings& settings);
  /// Connects as Connect does, then takes back the place in `room` that
  /// `token` holds (RejoinInfo, kept by an app that started anew), asking
  /// for the room's events after `since` (0: all of them, this player's
  /// own included). OnConnected, then OnRoomRejoined or OnRejoinFailed.
  bool Rejoin(const ConnectionSettings& settings, const std::string& room, const std::string& token, int since);
  /// Ends the connection at once, as far as the app can tell: the client is
  /// disconnected when this returns, requests already made still go out
  /// before the close, and the next Service reports OnDisconnected
  /// (ClientRequest). Nothing else of this connection is reported. Also
  /// stops a reconnect; a client that was told to disconnect never
  /// reconnects by itself.
  void Disconnect();
  /// Hands every report that arrived since the last call to the handlers,
  /// in arrival order. Call once per frame. Calls from inside a handler do
  /// nothing.
  void Service();

  /// Called whenever a report comes to wait for the next Service: on the
  /// network's thread as something arrives, on this one for the ending that
  /// Disconnect leaves. A caller that sleeps between Service calls can wake
  /// for it instead of looking often. Takes effect from the next Connect.
  void SetArrivalSignal(std::function<void()> signal) { arrivalSignal = std::move(signal); }

  /// A handler registered during a report gets the reports after it; one
  /// removed during a report gets nothing more, not even that report.
  void AddHandler(ServiceHandler* handler);
  void RemoveHandler(ServiceHandler* handler);

  ClientState State() const { return state; }
  bool IsConnected() const { return state == ClientState::Connected; }

  /// Shown to the other players; kept across rooms.
  bool SetNickname(const std::string& nickname);
  /// The nickname last set on this connection.
  const std::string& Nickname() const { return ownNickname; }
  /// Merges into this player's custom properties; kept across rooms.
  bool SetPlayerProperties(const PropertyMap& properties);

  bool JoinLobby();
  bool LeaveLobby();
  bool InLobby() const { return inLobby; }

  /// Joins the oldest open, visible, not full room whose lobby-listed
  /// properties equal every expected one (same type and value) and whose
  /// maximum is `maxPlayers` (0: any). Else OnRandomJoinFailed.
  bool JoinRandomRoom(const PropertyMap& expected, int maxPlayers = 0);
  /// OnRoomCreated and OnRoomJoined, or OnRoomCreateFailed (the name is taken).
  bool CreateRoom(const std::string& name, const RoomOptions& options);
  /// OnRoomJoined, or OnRoomJoinFailed: no such room, closed or full.
  bool JoinRoom(const std::string& name);
  /// Joins the private room of a code as a friend typed it, when the room
  /// has the `expected` properties: OnRoomJoined, or OnRoomJoinFailed (no
  /// room has the code, the room has other properties, it is closed or
  /// full, or too many codes were tried).
  bool JoinRoomByCode(const std::string& code, const PropertyMap& expected);
  /// Joins the room if it exists (failing as JoinRoom does), else creates it
  /// as CreateRoom does.
  bool EnterRoom(const std::string& name, const RoomOptions& options);
  /// With `becomeInactive` and a player time-to-live above 0, this player
  /// keeps its place as inactive until the time-to-live ends. OnRoomLeft follows.
  /// While reconnecting it gives the place up: the reconnect stops and the
  /// client is disconnected (OnDisconnected, ClientRequest); the server
  /// keeps the place until its time-to-live ends.
  bool LeaveRoom(bool becomeInactive = false);

  /// Changes of the current room, for every member; any member may make them.
  bool SetRoomOpen(bool open);
  bool SetRoomVisible(bool visible);
  bool SetRoomPlayerTimeToLive(int milliseconds);
  bool SetRoomProperties(const PropertyMap& properties);

  /// Sends an event (code 0 to MAX_EVENT_CODE) to the room. Delivery is
  /// reliable and in order per sender; a player who enters later does not
  /// get it. While reconnecting the event waits and goes out once the place
  /// is back; an event sent into a connection that broke before the server
  /// read it goes out again then too.
  bool SendEvent(int code, const Value& payload, Receivers receivers = Receivers::Others);

  /// While in a room (also while reconnecting to it): what takes the place
  /// back, for an app to keep in case it is started anew.
  std::optional<RejoinInfo> Rejoinable() const;
  /// True while OnEvent hands over an event sent again after a rejoin,
  /// false for events as they happen.
  bool IsReplaying() const { return replaying; }

  /// Where the client reads the time for its reconnect schedule: the
  /// steady clock unless a test sets another.
  using TimeSource = std::function<std::chrono::steady_clock::time_point()>;
  void SetTimeSource(TimeSource source) { now = std::move(source); }

  /// Null when not in a room.
  const RoomInfo* CurrentRoom() const { return room ? &*room : nullptr; }
  /// This client's player in the current room, or null.
  const PlayerInfo* OwnPlayer() const;
  bool IsMaster() const;

 private:
  struct Ending {
    DisconnectCause Cause;
    std::string Message;
  };

  bool Send(const zentoro::proto::ClientMessage& message);
  bool SendToRoom(const zentoro::proto::ClientMessage& message);
  void Apply(const zentoro::proto::ServerMessage& message);
  void ApplyRoomUpdate(const zentoro::proto::ServerMessage& message);
  void End(const Ending& ending);
  void Forget();
  void StartReconnecting(const Ending& ending);
  // Starts the next attempt when its time has come, or gives up.
  void Reconnect();
  // The attempt's connection ended, or the server would not yet give the
  // place back: the next one is planned, or, past the time-to-live, none.
  void AttemptFailed(const Ending& ending);
  void GiveUp(const Ending& ending);
  // After the room itself is taken in: the client is back, and what it
  // missed is handed over.
  void OnRoomRejoined(const zentoro::proto::RoomJoined& joined);
  void OnRejoinFailed(const zentoro::proto::Failure& failure);
  void SendRejoin();
  // Keeps an event sent in the current room until the server is known to
  // hold it, bounded as the room's log is.
  void KeepSent(const zentoro::proto::ClientMessage& message);
  // After a rejoin: sends again what the server's log lacks of this
  // client's events in the room.
  void SendMissing(const zentoro::proto::RoomJoined& joined);
  // Keeps a room request, to repeat it on another node after a redirect.
  void Remember(const zentoro::proto::ClientMessage& message);
  // Moves to the node the server named, says again who the player is and
  // repeats the request there, or rejoins.
  void OnRedirect(const zentoro::proto::Redirect& redirect);
  // A redirect that cannot be followed fails the request it answered.
  void FailRedirected(const std::string& why);
  template <typename Call>
  void Notify(Call call);

  // A place in a room that the client is taking back. Attempts start on
  // the reconnect schedule, each measured from the start of the one
  // before; one still under way when the next is due delays it.
  struct Return {
    std::chrono::steady_clock::time_point Deadline;
    std::chrono::steady_clock::time_point NextAttempt;
    int Attempts = 0;
  };

  std::unique_ptr<Connection> connection;
  ConnectionSettings settings;
  // Where Connect pointed; a reconnect that cannot reach the node of a
  // redirect goes back there.
  ConnectionSettings home;
  // The last room request, and the redirects that answered it in a row.
  std::shared_ptr<zentoro::proto::ClientMessage> lastRequest;
  int redirects = 0;
  // A connection opened by a redirect, until its welcome.
  bool redirecting = false;
  // A random join followed to a room by name: its failure is the random join's.
  bool followingRandom = false;
  PropertyMap ownProperties;
  TimeSource now = [] { return std::chrono::steady_clock::now(); };
  std::optional<RejoinInfo> place;
  std::optional<Return> returning;
  bool replaying = false;
  // This client's events in the current room: how many it sent, and the
  // latest of them.
  struct SentEvents {
    std::uint64_t Count = 0;
    std::deque<std::string> Latest;
  };
  SentEvents sent;
  std::vector<std::unique_ptr<Connection>> closing;
  std::vector<Ending> localEndings;
  std::vector<ServiceHandler*> handlers;
  std::function<void()> arrivalSignal;
  ClientState state = ClientState::Disconnected;
  std::uint64_t epoch = 0;
  std::string ownNickname;
  bool inLobby = false;
  std::optional<RoomInfo> room;
  int localNumber = 0;
  bool dispatching = false;
};

// Handlers may add or remove handlers while they run, so the call goes to a
// copy of the list, skipping any removed meanwhile.
template <typename Call>
void ServiceClient::Notify(Call call) {
  std::vector<ServiceHandler*> receivers = handlers;
  for (ServiceHandler* handler : receivers) {
    if (std::find(handlers.begin(), handlers.end(), handler) != handlers.end()) {
      call(*handler);
    }
  }
}

}  // namespace Net
