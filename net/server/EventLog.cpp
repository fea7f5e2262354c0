/*
 * Keeps a room's events in a vector where the event with seq n sits at index n - 1, so finding
 * events by seq is plain slicing.
 */
#include "net/server/EventLog.h"

#include <algorithm>

namespace Net {

bool EventLog::Append(zentoro::proto::Event& event, bool toAll) {
  if (entries.size() >= maxEvents) {
    return false;
  }
  // Stamped before it is measured, because the seq adds to the size on the wire.
  event.set_seq(LastSeq() + 1);
  std::size_t size = event.ByteSizeLong();
  if (bytes + size > maxBytes) {
    event.clear_seq();
    return false;
  }
  bytes += size;
  entries.push_back({event, toAll});
  return true;
}

std::span<const EventLog::Entry> EventLog::After(std::uint32_t since) const {
  std::span<const Entry> all(entries);
  // With 5 events, since 3 gives seqs 4 and 5, and since 5 or more gives an empty span.
  return since >= all.size() ? all.last(0) : all.subspan(since);
}

std::size_t EventLog::CountFrom(std::uint32_t sender) const {
  return static_cast<std::size_t>(
      std::count_if(entries.begin(), entries.end(), [&](const Entry& e) { return e.Event.sender() == sender; }));
}

}  // namespace Net
