#pragma once

#include <string>

namespace Net {

/// How a server joins a cluster of nodes that share one store. Without a
/// store address the server runs alone.
struct ClusterSettings {
  /// redis://HOST[:PORT][/DB]; empty: no cluster.
  std::string Store;
  /// This node's id in the registry: 1 to 64 letters, digits, '.', '_' or '-'.
  std::string NodeId;
  /// HOST:PORT where players reach this node; port 0 stands for the port
  /// the server bound.
  std::string Advertise;
};

}  // namespace Net
