#pragma once

#include <array>
#include <atomic>
#include <cstdint>

#include "net/ErrorCode.h"

namespace Net {

/// What the server has refused or cut off since it started, for an operator.
/// The server's thread counts; any thread may read, one counter at a time.
struct ServerCounters {
  using Counter = std::atomic<std::uint64_t>;

  /// Connections the server closed with a goodbye, by its code (the index is
  /// the ErrorCode's number).
  std::array<Counter, static_cast<std::size_t>(ErrorCode::Last) + 1> ClosesByCode{};
  /// Connections closed because they did not read what the server sent them.
  Counter SendQueueOverflows{0};
  /// Event refusals sent (one per burst) and events dropped without a word.
  Counter EventRefusals{0};
  Counter EventsDropped{0};
  /// Room creations refused by the per-connection or per-address caps.
  Counter RoomRefusals{0};
  /// Accepts that failed (most often at the descriptor limit), and the pauses
  /// the listener took because of them.
  Counter AcceptFailures{0};
  Counter AcceptPauses{0};

  void CountClose(ErrorCode code) {
    ClosesByCode[static_cast<std::size_t>(code)].fetch_add(1, std::memory_order_relaxed);
  }
  static void Add(Counter& counter) { counter.fetch_add(1, std::memory_order_relaxed); }
};

}  // namespace Net
