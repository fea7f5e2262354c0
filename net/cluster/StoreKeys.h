#pragma once

#include <string>

namespace Net::Cluster {

/// The world a queue, a room or a code belongs to, and for a queue its
/// game type: players who differ in any of them never meet.
struct WorldName {
  std::string AppId;
  std::string AppVersion;
  std::string Region;
};

/// The names of the shared store's keys, all under "zentoro:". Each part
/// taken from outside is escaped (":" and "%" as %3A and %25), so that no
/// name can reach into another's keys.
namespace StoreKeys {

inline const std::string PREFIX = "zentoro:";

std::string Escape(const std::string& part);
/// A node's id: 1 to 64 letters, digits, '.', '_' or '-', so that it
/// needs no escaping where the scripts build keys from it.
bool IsNodeId(const std::string& id);
std::string World(const WorldName& world);

std::string Nodes();
std::string Node(const std::string& id);
std::string Sequence();
std::string Queue(const WorldName& world, const std::string& gameType);
std::string Claims(const WorldName& world, const std::string& gameType);
/// An entry's key is the prefix and its number; the scripts build it.
std::string EntryPrefix();
std::string PairedPrefix();
std::string Room(const WorldName& world, const std::string& name);
std::string Code(const WorldName& world, const std::string& code);

}  // namespace StoreKeys

}  // namespace Net::Cluster
