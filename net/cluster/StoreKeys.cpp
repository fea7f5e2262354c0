/*
 * Builds the shared store's key names from a common prefix, a kind and the parts that tell one key
 * from another, joined by ":". Parts given by callers go through Escape, so a colon in a built key
 * marks a boundary between parts.
 */
#include "net/cluster/StoreKeys.h"

namespace Net::Cluster::StoreKeys {

std::string Escape(const std::string& part) {
  std::string out;
  out.reserve(part.size());
  for (char c : part) {
    // The percent sign is escaped too, or the parts "a:b" and "a%3Ab" would both come out as
    // "a%3Ab"; as it is, the second becomes "a%253Ab".
    if (c == '%') {
      out += "%25";
    } else if (c == ':') {
      out += "%3A";
    } else {
      out += c;
    }
  }
  return out;
}

bool IsNodeId(const std::string& id) {
  if (id.empty() || id.size() > 64) return false;
  for (char c : id) {
    // Neither ':' nor '%' is among these, so Escape returns an accepted id unchanged.
    bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '_' ||
                 c == '-';
    if (!plain) return false;
  }
  return true;
}

std::string World(const WorldName& world) {
  return Escape(world.AppId) + ":" + Escape(world.AppVersion) + ":" + Escape(world.Region);
}

std::string Nodes() { return PREFIX + "nodes"; }
std::string Node(const std::string& id) { return PREFIX + "node:" + Escape(id); }
std::string Sequence() { return PREFIX + "sequence"; }
std::string Queue(const WorldName& world, const std::string& gameType) {
  return PREFIX + "queue:" + World(world) + ":" + Escape(gameType);
}
std::string Claims(const WorldName& world, const std::string& gameType) {
  return PREFIX + "claims:" + World(world) + ":" + Escape(gameType);
}
std::string EntryPrefix() { return PREFIX + "entry:"; }
std::string PairedPrefix() { return PREFIX + "paired:"; }
std::string Room(const WorldName& world, const std::string& name) { return PREFIX + "room:" + World(world) + ":" + Escape(name); }
std::string Code(const WorldName& world, const std::string& code) { return PREFIX + "code:" + World(world) + ":" + Escape(code); }

}  // namespace Net::Cluster::StoreKeys
