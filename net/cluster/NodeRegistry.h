#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <boost/asio/steady_timer.hpp>

#include "net/cluster/StoreLink.h"

namespace Net::Cluster {

/// What the registry holds of one node.
struct NodeCard {
  std::string Id;
  /// Where players reach it, HOST:PORT.
  std::string Address;
  std::string Version;
  int Players = 0;
  int Rooms = 0;
};

struct RegistrySettings {
  /// How often a node refreshes its entry.
  std::chrono::milliseconds Beat{1000};
  /// How long an entry lives without a refresh.
  std::chrono::milliseconds Expiry{3000};
};

/// The cluster's live nodes. A node refreshes its own entry on every beat,
/// each refresh renewing its expiry, so a node that stops refreshing (it
/// died, or lost the store) drops out by itself. Any node lists the live
/// ones.
///
/// Keys: "zentoro:node:ID", a hash (address, version, players, rooms,
/// instance) expiring after `Expiry`; "zentoro:nodes", the set of ids,
/// from which a listing drops those whose hash has expired. The instance is
/// a random token of this process: an id another live process holds is
/// refused until that one's entry expires.
class NodeRegistry {
 public:
  template <class T>
  using Done = std::function<void(Result<T>)>;

  NodeRegistry(boost::asio::io_context& io, StoreLink& link, NodeCard self, RegistrySettings settings = {});
  /// Stops refreshing; without `Leave` first, the entry expires by itself.
  ~NodeRegistry();
  NodeRegistry(const NodeRegistry&) = delete;
  NodeRegistry& operator=(const NodeRegistry&) = delete;

  /// This process's token, which the shared queue also records.
  const std::string& Instance() const { return instance; }
  const NodeCard& Self() const { return self; }

  /// Refreshes now and then on every beat, and at once when the link
  /// comes back.
  void Start();
  /// Stops refreshing and takes this node's entry out.
  void Leave(Done<bool> done = {});
  /// The load the next refresh reports.
  void SetLoad(int players, int rooms);
  /// Whether the last refresh went through and the link is still up.
  bool Registered() const { return registered && link.State() == LinkState::Connected; }

  /// One refresh.
  void Refresh(Done<bool> done = {});
  /// The live nodes, this one among them once registered, in id order.
  void List(Done<std::vector<NodeCard>> done);

 private:
  void Beat();

  StoreLink& link;
  NodeCard self;
  RegistrySettings settings;
  std::string instance;
  boost::asio::steady_timer timer;
  int watching = 0;
  bool beating = false;
  bool registered = false;
  std::shared_ptr<bool> alive = std::make_shared<bool>(true);
};

/// A random token that tells one process from another that shares its id.
std::string MakeInstanceToken();

}  // namespace Net::Cluster
