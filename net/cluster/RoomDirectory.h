#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "net/cluster/StoreKeys.h"
#include "net/cluster/StoreLink.h"

namespace Net::Cluster {

/// Where a room lives.
struct RoomPlace {
  std::string Node;
  std::string Room;
};

struct DirectorySettings {
  /// How long an entry lives unless its node renews it.
  std::chrono::milliseconds Lease{10000};
};

/// Which node holds each room, by the room's name and by its private code,
/// per world. An entry is a lease of the node that took it: only that node
/// renews or releases it, and a node that stops renewing (it died) loses
/// its entries when the lease runs out. A name or a code is taken only if
/// no other lease holds it, atomically, which keeps private codes unique
/// in the cluster.
///
/// Keys: "zentoro:room:WORLD:NAME" and "zentoro:code:WORLD:CODE", hashes
/// (node, room) expiring after `Lease`.
class RoomDirectory {
 public:
  template <class T>
  using Done = std::function<void(Result<T>)>;

  RoomDirectory(StoreLink& link, std::string node, DirectorySettings settings = {});

  /// Takes a room's name for this node. False when another node's room holds it.
  void TakeName(const WorldName& world, const std::string& room, Done<bool> done);
  /// Takes a private code for this node's room. False when the code is taken.
  void TakeCode(const WorldName& world, const std::string& code, const std::string& room, Done<bool> done);
  /// Renews the leases of a room's name and, if it has one, its code; true
  /// when every one was still this node's.
  void Renew(const WorldName& world, const std::string& room, const std::string& code, Done<bool> done);
  /// Gives up a closed room's name and code (an empty code for none).
  void Release(const WorldName& world, const std::string& room, const std::string& code, Done<bool> done = {});

  void FindRoom(const WorldName& world, const std::string& room, Done<std::optional<RoomPlace>> done);
  void FindCode(const WorldName& world, const std::string& code, Done<std::optional<RoomPlace>> done);

 private:
  void Take(std::string key, const std::string& room, Done<bool> done);
  void Find(std::string key, Done<std::optional<RoomPlace>> done);
  std::vector<std::string> KeysOf(const WorldName& world, const std::string& room, const std::string& code) const;

  StoreLink& link;
  std::string node;
  DirectorySettings settings;
};

}  // namespace Net::Cluster
