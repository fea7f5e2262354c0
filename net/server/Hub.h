#pragma once

#include <functional>
#include <map>
#include <unordered_map>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "net/server/LobbyMutex.h"
#include "net/server/Metrics.h"
#include "net/server/RoomCodes.h"
#include "net/server/Counters.h"
#include "net/server/ServerSettings.h"
#include "net/server/World.h"
#include "proto/zentoro.pb.h"

namespace Net {

class ClusterNode;
class Room;
class ServerThread;
class Session;

/// The server's shared state: the live sessions and the worlds they play in,
/// kept apart by application id, version and region. Answers every request,
/// on the thread of the session that made it. Events go to the sender's
/// room without a lock (the room and its players are on that thread); all
/// else holds the lobby lock, so that matchmaking from any thread sees one
/// lobby and gives a seat once.
class Hub {
 public:
  Hub(const ServerSettings& settings, ServerCounters& counters);

  const ServerSettings& Settings() const { return settings; }
  ServerCounters& Counters() { return counters; }

  /// A session finished its handshake.
  void Enter(Session& session);
  void Handle(Session& session, const zentoro::proto::ClientMessage& message);
  /// A session's connection ended; it leaves its room as a player who dropped off.
  void Exit(Session& session);
  /// Clears every room and says goodbye to every session, each on its own
  /// thread; `onDrained` runs once the last session has gone.
  void Shutdown(std::function<void()> onDrained);
  /// From now on no match starts: rooms are neither created nor joined, and
  /// new connections get a goodbye. Running matches go on.
  void Drain();
  Census Count();

  /// Held for everything but events; a session takes it to change threads.
  LobbyMutex& Lobby() { return lobby; }
  /// The I/O threads, each counted in the metrics; all are added before the server starts.
  void AddThread(ServerThread& thread) { threads.push_back(&thread); }
  /// What every thread's sessions did, added up.
  void SumStats(Metrics& total) const;
  /// Joins a cluster: the node sees every request first. Set before the server starts.
  void SetCluster(ClusterNode* node) { cluster = node; }

 private:
  void OnHello(Session& session, const zentoro::proto::Hello& hello);
  void OnSetNickname(Session& session, const std::string& nickname);
  void OnSetPlayerProperties(Session& session, const zentoro::proto::SetPlayerProperties& request);
  void OnJoinRandomRoom(Session& session, const zentoro::proto::JoinRandomRoom& request);
  void OnCreateRoom(Session& session, const std::string& name, const zentoro::proto::RoomOptions& options);
  void OnJoinRoom(Session& session, const std::string& name);
  void OnJoinRoomByCode(Session& session, const zentoro::proto::JoinRoomByCode& request);
  void OnRejoinRoom(Session& session, const zentoro::proto::RejoinRoom& request);
  void OnEnterRoom(Session& session, const zentoro::proto::EnterRoom& request);
  void OnLeaveRoom(Session& session, const zentoro::proto::LeaveRoom& request);
  void OnUpdateRoom(Session& session, const zentoro::proto::UpdateRoom& request);
  void OnSendEvent(Session& session, const zentoro::proto::SendEvent& request);
  // Gives the session a place in a room that matchmaking found for it.
  void Seat(Session& session, Room& room);

  // The cluster reads the worlds and the drain holding the lobby lock.
  friend class ClusterNode;
  friend class ClusterRooms;

  LobbyMutex lobby;
  ClusterNode* cluster = nullptr;
  std::vector<ServerThread*> threads;
  const ServerSettings& settings;
  ServerCounters& counters;
  RoomCodes codes;
  std::map<WorldKey, std::unique_ptr<World>> worlds;
  // The rooms of each address that has a connection or a room on the server.
  std::unordered_map<std::string, std::weak_ptr<RoomTally>> addresses;
  // The size at which those whose every holder is gone are swept out.
  std::size_t sweepAt = 64;
  std::unordered_set<Session*> sessions;
  std::function<void()> onDrained;
  bool shuttingDown = false;
  bool draining = false;
};

}  // namespace Net
