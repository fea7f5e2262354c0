/*
 * Compares a snapshot of this node's rooms with `held`, the record of what the store keeps for
 * them, and sends the store the differences. `Pass` drives it: it takes the snapshot with `Look`,
 * gives up rooms that are gone, runs `KeepNamed` and `KeepQueued` for the rest and collects
 * pairings. Store answers arrive later, so callbacks carry the room's key and look it up again, as
 * the room may have gone meanwhile.
 */
#include "net/server/ClusterRooms.h"

#include <spdlog/spdlog.h>

#include "net/server/ClusterNode.h"
#include "net/server/Hub.h"
#include "net/server/Room.h"

namespace Net {

namespace cluster = Net::Cluster;

namespace {

// Each value in a form that no other value shares: its type, then itself.
std::string ValueText(const Value& value) {
  return std::visit(
      [](const auto& v) -> std::string {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, std::string>) {
          return "s" + v;
        } else if constexpr (std::is_same_v<T, bool>) {
          return v ? "b1" : "b0";
        } else if constexpr (std::is_same_v<T, float>) {
          return fmt::format("f{}", v);
        } else {
          return fmt::format("i{}", v);
        }
      },
      value);
}

// A text's length before it, so that no key or value can pass for another.
std::string Counted(const std::string& text) { return std::to_string(text.size()) + "." + text; }

}  // namespace

// Both sides must build the same text to meet in a queue: two players and a text property `map` of
// `ice` give `2,3.map4.sice`. The lengths mark where key and value end, and the `s` keeps the text
// `1` apart from the number 1, which is `i1`.
std::string GameTypeOf(std::uint32_t maxPlayers, const PropertyMap& properties) {
  std::string type = std::to_string(maxPlayers);
  for (const auto& [key, value] : properties) {
    type += "," + Counted(key) + Counted(ValueText(value));
  }
  return type;
}

cluster::WorldName WorldNameOf(const WorldKey& key) {
  return {std::get<0>(key), std::get<1>(key), std::get<2>(key)};
}

ClusterRooms::ClusterRooms(ClusterNode& node) : node(node), timer(node.io), spacing(node.io) {}

void ClusterRooms::StartTimer() {
  timer.expires_after(PASS_INTERVAL);
  timer.async_wait([this](boost::system::error_code ec) {
    if (!ec) {
      Pass();
      StartTimer();
    }
  });
}

void ClusterRooms::StopTimer() {
  timer.cancel();
  spacing.cancel();
}

void ClusterRooms::Soon() {
  if (soon) {
    return;
  }
  soon = true;
  // A time already past fires without delay: after a pass at 10 ms, a call at 11 ms runs at 12,
  // one at 30 right away. `soon` folds calls made meanwhile into the same pass.
  spacing.expires_at(lastPass + SPACING);
  spacing.async_wait([this](boost::system::error_code ec) {
    soon = false;
    if (!ec) {
      Pass();
    }
  });
}

// Clearing `Named` makes the next pass take names afresh instead of renewing them, and clearing
// `Busy` stops lost answers from blocking that. With `Adding` cleared, a late answer to `Add` is
// treated as outdated and its entry goes to `stale`.
void ClusterRooms::Forget() {
  for (auto& [key, room] : held) {
    room.Named = false;
    room.Busy = false;
    room.Adding = false;
    if (!room.Entry.empty()) {
      stale.push_back(std::exchange(room.Entry, {}));
    }
  }
}

std::map<ClusterRooms::Key, ClusterRooms::Seen> ClusterRooms::Look() {
  std::map<Key, Seen> seen;
  // The lock covers just this copying; the store is called after it is released.
  std::lock_guard lock(node.hub.Lobby());
  for (const auto& [worldKey, world] : node.hub.worlds) {
    std::string worldText = cluster::StoreKeys::World(WorldNameOf(worldKey));
    for (const auto& room : world->Rooms()) {
      Seen& one = seen[{worldText, room->Name()}];
      one.World = WorldNameOf(worldKey);
      one.Code = room->Code();
      // A room a random join would enter here waits for one from elsewhere too.
      one.Waiting = room->MaxPlayers() != 0 && room->Matches({}, 0);
      if (one.Waiting) {
        PropertyMap listed;
        for (const std::string& name : room->LobbyProperties()) {
          auto property = room->Properties().find(name);
          if (property != room->Properties().end()) {
            listed.emplace(name, property->second);
          }
        }
        one.GameType = GameTypeOf(room->MaxPlayers(), listed);
      }
    }
  }
  return seen;
}

void ClusterRooms::Pass() {
  lastPass = std::chrono::steady_clock::now();
  if (!node.Registered()) {
    return;
  }
  for (const std::string& entry : std::exchange(stale, {})) {
    node.queue.Withdraw(entry, [](cluster::Result<cluster::Withdrawal>) {});
  }
  std::map<Key, Seen> seen = Look();
  for (auto it = held.begin(); it != held.end();) {
    if (seen.count(it->first) == 0) {
      // The room is gone: its name, its code and its place in the queue go too.
      Held& gone = it->second;
      if (gone.Named) {
        node.directory.Release(gone.World, it->first.second, gone.Code);
      }
      if (!gone.Entry.empty()) {
        node.queue.Withdraw(gone.Entry, [](cluster::Result<cluster::Withdrawal>) {});
      }
      it = held.erase(it);
    } else {
      ++it;
    }
  }
  std::uint64_t queued = 0;
  for (auto& [key, room] : seen) {
    auto [place, added] = held.try_emplace(key);
    Held& one = place->second;
    if (added) {
      one.World = room.World;
      one.Code = room.Code;
    }
    KeepNamed(key, one);
    // The old entry sits in the wrong queue, so it is withdrawn first; that empties `Entry`, and
    // the second call can add the room under its new type in the same pass.
    if (one.GameType != room.GameType && !one.Entry.empty()) {
      KeepQueued(key, one, false);
    }
    one.GameType = room.GameType;
    KeepQueued(key, one, room.Waiting);
    queued += one.Entry.empty() ? 0 : 1;
  }
  node.queuedRooms = queued;
  if (queued > 0) {
    TakePairings();
  }
}

void ClusterRooms::KeepNamed(const Key& key, Held& room) {
  auto now = std::chrono::steady_clock::now();
  if (room.Busy || (room.Named && now < room.RenewAt)) {
    return;
  }
  room.Busy = true;
  // Renewing at a third of the lease leaves time for more tries before it runs out: a 30 s lease
  // would be renewed after 10 s.
  room.RenewAt = now + cluster::DirectorySettings{}.Lease / 3;
  auto done = [this, key](cluster::Result<bool> result) {
    auto found = held.find(key);
    if (found == held.end()) {
      return;
    }
    Held& after = found->second;
    after.Busy = false;
    if (result.Ok() && !result.Value && !after.Named) {
      spdlog::warn("room {} of this node has a name or code that another node holds", key.second);
    }
    after.Named = result.Ok() && result.Value;
  };
  if (room.Named) {
    return node.directory.Renew(room.World, key.second, room.Code, done);
  }
  // The name first, then the code; the room is named once it holds both.
  node.directory.TakeName(room.World, key.second, [this, key, done](cluster::Result<bool> named) {
    // For a room without a code the name's answer is final; a refusal or an error also ends here,
    // so that `Busy` is cleared.
    auto found = held.find(key);
    if (found == held.end() || !named.Ok() || !named.Value || found->second.Code.empty()) {
      return done(named);
    }
    node.directory.TakeCode(found->second.World, found->second.Code, key.second, done);
  });
}

void ClusterRooms::KeepQueued(const Key& key, Held& room, bool waiting) {
  if (!waiting && !room.Entry.empty()) {
    node.queue.Withdraw(std::exchange(room.Entry, {}), [](cluster::Result<cluster::Withdrawal>) {});
    return;
  }
  // A room that fills while `Adding` is left alone here; once the answer sets `Entry`, the next
  // pass withdraws it.
  if (!waiting || room.Adding || !room.Entry.empty() || std::chrono::steady_clock::now() < room.HeldUntil) {
    return;
  }
  room.Adding = true;
  node.queue.Add({room.World, room.GameType}, key.second, [this, key](cluster::Result<std::string> entry) {
    auto found = held.find(key);
    if (found == held.end() || !found->second.Adding) {
      // The room went, or the store went away, while it was being added.
      if (entry.Ok()) {
        stale.push_back(entry.Value);
      }
      return;
    }
    found->second.Adding = false;
    if (entry.Ok()) {
      found->second.Entry = entry.Value;
      // That pass counts the new entry and asks for pairings, without waiting for the timer.
      Soon();
    }
  });
}

void ClusterRooms::TakePairings() {
  if (taking) {
    return;
  }
  taking = true;
  node.queue.TakePairings([this](cluster::Result<std::vector<cluster::Pairing>> pairings) {
    taking = false;
    if (!pairings.Ok()) {
      return;
    }
    auto until = std::chrono::steady_clock::now() + HOLD;
    for (const cluster::Pairing& pairing : pairings.Value) {
      for (auto& [key, room] : held) {
        if (room.Entry == pairing.Entry) {
          // A paired entry is forgotten rather than withdrawn, and `HeldUntil` keeps the room out
          // of the queue for 3 s. If it is still waiting after that, the next pass adds it again.
          room.Entry.clear();
          room.HeldUntil = until;
        }
      }
    }
  });
}

}  // namespace Net
