#pragma once

#include <chrono>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include <boost/asio/steady_timer.hpp>

#include "net/Value.h"
#include "net/cluster/StoreKeys.h"
#include "net/server/World.h"

namespace Net {

class ClusterNode;

/// The queue a random join looks in: the number of players and the
/// properties it expects, in one text. A room waits in the queue of its own
/// number of players and lobby properties, so a random join finds a room of
/// another node when it expects exactly the room's lobby properties.
std::string GameTypeOf(std::uint32_t maxPlayers, const PropertyMap& properties);

Cluster::WorldName WorldNameOf(const WorldKey& key);

/// Keeps the shared state in step with this node's rooms: each room's name
/// and code in the directory (taken, renewed, given up when the room goes),
/// and each room waiting for a random opponent in its queue (added,
/// withdrawn once it fills or closes, and held out for a moment once a
/// player of another node has been sent to it). Works by comparing the
/// rooms with what it holds, on every pass: a pass follows each change of
/// the lobby, and runs every `PASS_INTERVAL` besides, so that a store that
/// came back empty is filled again. Runs on the cluster's thread.
class ClusterRooms {
 public:
  explicit ClusterRooms(ClusterNode& node);

  /// A pass soon, at most one every `SPACING`.
  void Soon();
  void StartTimer();
  void StopTimer();
  /// The store went away: what it held may be gone when it comes back.
  void Forget();

  static constexpr auto PASS_INTERVAL = std::chrono::milliseconds(100);
  static constexpr auto SPACING = std::chrono::milliseconds(2);
  /// How long a room whose player was paired elsewhere waits for the
  /// opponent before it goes back in the queue.
  static constexpr auto HOLD = std::chrono::seconds(3);

 private:
  struct Seen {
    Cluster::WorldName World;
    std::string Code;
    std::string GameType;
    bool Waiting = false;
  };
  struct Held {
    Cluster::WorldName World;
    std::string Code;
    bool Named = false;
    bool Busy = false;
    std::chrono::steady_clock::time_point RenewAt{};
    std::string GameType;
    std::string Entry;
    bool Adding = false;
    std::chrono::steady_clock::time_point HeldUntil{};
  };
  using Key = std::pair<std::string, std::string>;

  void Pass();
  std::map<Key, Seen> Look();
  void KeepNamed(const Key& key, Held& held);
  void KeepQueued(const Key& key, Held& held, bool waiting);
  void TakePairings();

  ClusterNode& node;
  std::map<Key, Held> held;
  // Entries from before the store went away, withdrawn once it is back.
  std::vector<std::string> stale;
  boost::asio::steady_timer timer;
  boost::asio::steady_timer spacing;
  std::chrono::steady_clock::time_point lastPass{};
  bool soon = false;
  bool taking = false;
};

}  // namespace Net
