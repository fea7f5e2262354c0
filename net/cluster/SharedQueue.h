#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "net/cluster/StoreKeys.h"
#include "net/cluster/StoreLink.h"

namespace Net::Cluster {

/// One queue: a world and a game type.
struct QueueName {
  WorldName World;
  std::string GameType;
};

/// A player waiting for an opponent on some node.
struct WaitingPlayer {
  /// The entry's number, unique in the cluster.
  std::string Entry;
  /// The node the player is connected to.
  std::string Node;
  /// The node's own reference to the player or its room.
  std::string Player;
  /// When the player was added, in the store's milliseconds.
  long long EnqueuedMs = 0;
};

/// A waiting player held for one claimer until it confirms or lets go.
struct QueueClaim {
  WaitingPlayer Waiting;
  std::string Token;
};

/// A waiting player of another node, paired with one of this node's in one
/// step, and where the player's node is reached.
struct RemotePairing {
  WaitingPlayer Waiting;
  std::string Address;
};

/// A waiting player of this node whom another node has confirmed.
struct Pairing {
  std::string Entry;
  std::string Player;
  /// The node that claimed the player, and what it left for it.
  std::string Claimer;
  std::string Note;
};

enum class Withdrawal {
  Withdrawn,
  /// Another node confirmed the player first; the pairing is among this
  /// node's pairings.
  AlreadyPaired,
  NotFound,
};

struct QueueSettings {
  /// How long a claim holds a waiting player before it returns to its place.
  std::chrono::milliseconds ClaimLease{5000};
  /// How long a confirmed pairing waits for its node to take it.
  std::chrono::milliseconds PairingLifetime{60000};
};

/// The matchmaking queues the nodes share. A node adds its waiting players;
/// a node looking for an opponent claims the oldest player of another node,
/// atomically, so that no two claims ever hold the same player. A claim is
/// a lease: the claimer confirms it (the pairing is then handed to the
/// player's node) or lets it go; a claim neither confirmed nor let go in
/// time, because its claimer died or lost the store, puts the player back
/// where it was in the queue. A player is thus always in exactly one of:
/// waiting, held by one live claim, or paired.
///
/// A claimer that needs nothing checked between the claim and the
/// confirmation pairs in one step instead, and one round trip to the store.
///
/// A node never claims its own players (it pairs them itself). A player
/// whose node has left the registry, or restarted since, left with it: the
/// next claim or listing on its queue drops it.
///
/// Keys: "zentoro:queue:WORLD:GAME" (entries by the time they were added),
/// "zentoro:claims:WORLD:GAME" (claimed entries by their deadline),
/// "zentoro:entry:N" (one entry's hash: node, instance, player, enqueued,
/// queue, claims; claimer and token while claimed; paired once confirmed,
/// then expiring after `PairingLifetime`), "zentoro:paired:NODE" (the
/// confirmed entries a node has yet to take), "zentoro:sequence" (entry
/// numbers and claim tokens).
class SharedQueue {
 public:
  template <class T>
  using Done = std::function<void(Result<T>)>;

  /// `node` and `instance` are this node's id and process token, as the
  /// registry holds them.
  SharedQueue(StoreLink& link, std::string node, std::string instance, QueueSettings settings = {});

  /// Adds a waiting player of this node; the entry's number comes back.
  /// Refused while the registry does not hold this node as this process.
  void Add(const QueueName& queue, const std::string& player, Done<std::string> done);
  /// Claims the oldest waiting player of another node; none when nobody waits.
  void Claim(const QueueName& queue, Done<std::optional<QueueClaim>> done);
  /// Completes a claim and hands the pairing, with `note`, to the player's
  /// node. False when the claim had lapsed or the player was withdrawn:
  /// the player is not this claimer's.
  void Confirm(const QueueClaim& claim, const std::string& note, Done<bool> done);
  /// Claims the oldest waiting player of another node and confirms the
  /// claim with `note` at once, in one atomic step: for a claimer with
  /// nothing to check in between. None when nobody waits. A claimer that
  /// dies right after leaves a pairing its player's node takes as any other.
  void Pair(const QueueName& queue, const std::string& note, Done<std::optional<RemotePairing>> done);
  /// Puts a claimed player back at its place at once.
  void Release(const QueueClaim& claim, Done<bool> done);
  /// Takes a waiting player of this node out, claimed or not.
  void Withdraw(const std::string& entry, Done<Withdrawal> done);
  /// The pairings of this node's players confirmed by other nodes, each
  /// handed out once.
  void TakePairings(Done<std::vector<Pairing>> done);
  /// The players waiting in a queue, oldest first, claimed ones left out.
  void Waiting(const QueueName& queue, Done<std::vector<WaitingPlayer>> done);

 private:
  StoreLink& link;
  std::string node;
  std::string instance;
  QueueSettings settings;
};

}  // namespace Net::Cluster
