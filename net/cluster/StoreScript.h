#pragma once

#include <string>
#include <vector>

#include "net/cluster/StoreLink.h"

namespace Net::Cluster {

/// A Lua script the store runs atomically: no other command runs between
/// its steps. It is sent by its digest, and in full only when the store
/// does not hold it yet (after a restart or a flush). A script outlives
/// its runs: the shared state keeps its scripts for the whole process.
class StoreScript {
 public:
  explicit StoreScript(std::string source);

  const std::string& Digest() const { return digest; }

  /// Runs the script with these keys and arguments on `link`.
  void Run(StoreLink& link, std::vector<std::string> keys, std::vector<std::string> args,
           StoreLink::ReplyHandler done) const;

 private:
  std::string source;
  std::string digest;
};

}  // namespace Net::Cluster
