#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "proto/zentoro.pb.h"

namespace Net {

/// A room's match events in the order the room relayed them, each with its
/// seq (1, 2, 3, ...), kept to be sent again to a player who rejoins. The
/// log is bounded; once full it takes no more, and the room refuses the
/// events it cannot keep rather than forget old ones.
class EventLog {
 public:
  static constexpr std::size_t MAX_EVENTS = 2000;
  /// Counted as the events' size on the wire.
  static constexpr std::size_t MAX_BYTES = 256 * 1024;

  struct Entry {
    zentoro::proto::Event Event;
    /// Sent to everyone, the sender included, rather than to the others.
    bool ToAll;
  };

  explicit EventLog(std::size_t maxEvents = MAX_EVENTS, std::size_t maxBytes = MAX_BYTES)
      : maxEvents(maxEvents), maxBytes(maxBytes) {}

  /// Stamps the event with the next seq and keeps it; false, and nothing
  /// kept or stamped, when the log is full.
  bool Append(zentoro::proto::Event& event, bool toAll);
  /// The seq of the latest event; 0 while the log is empty.
  std::uint32_t LastSeq() const { return static_cast<std::uint32_t>(entries.size()); }
  /// The events after `since`, oldest first.
  std::span<const Entry> After(std::uint32_t since) const;
  std::size_t Bytes() const { return bytes; }
  /// How many of the events were sent by player `sender`.
  std::size_t CountFrom(std::uint32_t sender) const;

 private:
  std::size_t maxEvents;
  std::size_t maxBytes;
  std::size_t bytes = 0;
  std::vector<Entry> entries;
};

}  // namespace Net
