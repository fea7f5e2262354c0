#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <boost/asio/io_context.hpp>
#include <boost/asio/steady_timer.hpp>

#include "net/Value.h"
#include "net/proto/Wire.h"
#include "net/server/Checks.h"
#include "net/server/EventLog.h"
#include "net/server/LobbyMutex.h"
#include "net/server/Peer.h"
#include "proto/zentoro.pb.h"

namespace Net {

class ServerThread;
class Session;
class World;

/// A room of one world: its options, its players and its master. The room
/// knows its players' sessions only as pointers; a player who drops off keeps
/// its place, without a session, until the room's player time-to-live ends.
/// Calls marked "may release" can destroy the room: nothing may touch it after.
///
/// A room belongs to one I/O thread, its owner: its players' sessions are
/// on that thread, and its events are relayed there without a lock. All
/// else (what the lobby sees of it, its players coming and going) is done
/// holding the hub's lobby lock, on the owner's thread but for matchmaking,
/// which reads what the lobby sees and reserves seats from any thread.
class Room {
 public:
  /// `creators` count the room among their rooms while it exists. Once no
  /// player is active, the room is removed after `emptyRoomMs` at most.
  /// Its timers take `lobby` before they change it.
  Room(World& world, ServerThread& owner, LobbyMutex& lobby, std::string name,
       const zentoro::proto::RoomOptions& options, std::uint32_t emptyRoomMs,
       std::vector<std::shared_ptr<RoomTally>> creators);
  ~Room();
  Room(const Room&) = delete;
  Room& operator=(const Room&) = delete;

  const std::string& Name() const { return name; }
  /// A private room is never found by a random join or by name, only by its code.
  bool IsPrivate() const { return isPrivate; }
  const std::string& Code() const { return code; }
  void SetCode(std::string value) { code = std::move(value); }
  void Rename(std::string value) { name = std::move(value); }
  /// The world the room belongs to.
  World& Home() const { return world; }
  const PropertyMap& Properties() const { return properties; }
  std::uint32_t MaxPlayers() const { return maxPlayers; }
  /// The properties that random joins compare.
  const std::vector<std::string>& LobbyProperties() const { return lobbyProperties; }
  /// Whether a random join with these expectations may pick this room.
  bool Matches(const PropertyMap& expected, std::uint32_t maxPlayers) const;
  /// Why a join by name is refused, if it is.
  std::optional<Failure> RefusalOfJoin() const;
  bool IsMaster(const Session& session) const;
  ServerThread& Owner() const { return owner; }

  void Admit(Session& session, bool created);
  /// Why a rejoin with this token, asking for the events after `since`,
  /// is refused, if it is: no player holds the token, its player is still
  /// connected, or `since` is past the log.
  std::optional<Failure> RefusalOfRejoin(const std::string& token, std::uint32_t since) const;
  /// Gives the inactive player of the token its place back on this
  /// connection and sends it the events of the log it has not seen; a
  /// refusal (the place went meanwhile) is reported instead. May release.
  void Rejoin(Session& session, const std::string& token, std::uint32_t since);
  /// A connection on its way from another thread to rejoin, as Reserve.
  void ReserveRejoin() { ++returning; }
  void RejoinArrived(Session& session, const std::string& token, std::uint32_t since);
  /// Keeps a seat for a player on its way from another thread; the room
  /// stays until it has arrived. A room whose creator is on its way is
  /// offered to nobody else until the creator is in.
  void Reserve(bool creator = false) {
    ++arriving;
    awaitingCreator = awaitingCreator || creator;
  }
  /// The player for whom a seat was kept has come (and is admitted) or, if
  /// its connection ended on the way, not. May release.
  void Arrived(Session& session, bool creator = false);
  /// The player asked to leave. May release.
  void Leave(Session& session, bool becomeInactive);
  /// The player's connection ended. May release.
  void Drop(Session& session);
  /// Applies checked changes and tells every member.
  void Update(const zentoro::proto::UpdateRoom& update);
  /// Applies a checked change of the session's player and tells every member.
  void UpdatePlayer(Session& session, const std::optional<std::string>& nickname,
                    const Wire::PropertyList& changes);
  /// Returns how many players the event was sent to; nothing when the
  /// room's log is full and the event is refused.
  std::optional<std::size_t> Raise(Session& sender, const zentoro::proto::SendEvent& event);
  /// Forgets every session and stops the time-to-live timers.
  void Shutdown();

 private:
  struct Player {
    std::uint32_t Number;
    Session* Connection;  // null while inactive
    // Recognises the player when it comes back on another connection.
    std::string Token;
    std::string Nickname;
    PropertyMap Properties;
    std::unique_ptr<boost::asio::steady_timer> Expiry;
  };

  bool IsFull() const;
  Player* Find(const Session& session);
  const Player* FindByToken(const std::string& token) const;
  // Nobody is in the room or on the way to it.
  bool IsDeserted() const { return players.empty() && arriving == 0 && returning == 0; }
  void Depart(Player& player, bool keepInactive);
  void Expire(std::uint32_t number);
  std::size_t Broadcast(const zentoro::proto::ServerMessage& message, const Session* except = nullptr);
  zentoro::proto::RoomState State() const;
  static void Describe(const Player& player, zentoro::proto::PlayerState* out);

  World& world;
  ServerThread& owner;
  LobbyMutex& lobby;
  std::uint32_t arriving = 0;
  // Connections on their way to take back a place they hold already.
  std::uint32_t returning = 0;
  bool awaitingCreator = false;
  std::string name;
  bool isPrivate;
  std::string code;
  bool visible;
  bool open;
  std::uint32_t maxPlayers;
  std::uint32_t playerTtlMs;
  PropertyMap properties;
  std::vector<std::string> lobbyProperties;
  std::uint32_t masterNumber = 0;
  std::uint32_t nextNumber = 1;
  std::vector<Player> players;  // by number
  // Kept while the player time-to-live is above 0: only then can a player
  // come back to be sent what it missed.
  EventLog log;
  std::uint32_t emptyRoomMs;
  boost::asio::steady_timer emptyExpiry;
  std::vector<std::shared_ptr<RoomTally>> creators;
};

}  // namespace Net
