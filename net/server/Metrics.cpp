/*
 * Counts what the server does and renders it as Prometheus text, along with a short JSON health
 * report. An observed duration goes into exactly one bucket, and the running totals that the text
 * format wants are formed only when rendering. AddTo folds one set of counters into another, so
 * that sets counted apart can be reported as one. Rendering joins such a set with the shared
 * server counters and a census. Counters are read one by one while others may still be counting,
 * so a report is no exact snapshot.
 */
#include "net/server/Metrics.h"

#include <sys/resource.h>

#include <algorithm>
#include <filesystem>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "proto/zentoro.pb.h"

namespace Net {

namespace pb = zentoro::proto;

namespace {

// Relaxed order is enough: each counter stands alone, and no other data is published through it.
std::uint64_t Read(const Metrics::Counter& counter) { return counter.load(std::memory_order_relaxed); }

// The format allows one header per metric name, ahead of its samples, so a metric with several
// labelled lines calls this once and then writes the lines itself.
void Head(std::string& out, const char* name, const char* type, const char* help) {
  fmt::format_to(std::back_inserter(out), "# HELP {} {}\n# TYPE {} {}\n", name, help, name, type);
}

void One(std::string& out, const char* name, const char* type, const char* help, std::uint64_t value) {
  Head(out, name, type, help);
  fmt::format_to(std::back_inserter(out), "{} {}\n", name, value);
}

// One line per error code, named as on the wire.
template <typename Counters>
void ByCode(std::string& out, const char* name, const char* help, const Counters& counters) {
  Head(out, name, "counter", help);
  // Entry 0 is not rendered, and the last code is included, so the array needs at least Last + 1
  // entries. Codes with a count of 0 are written too, which keeps the set of lines the same from
  // one scrape to the next.
  for (int code = 1; code <= static_cast<int>(ErrorCode::Last); ++code) {
    fmt::format_to(std::back_inserter(out), "{}{{code=\"{}\"}} {}\n", name,
                   pb::ErrorCode_Name(static_cast<pb::ErrorCode>(code)), Read(counters[code]));
  }
}

// Bounds are inclusive upper limits in nanoseconds, in ascending order, and the extra bucket takes
// whatever exceeds the last. With bounds 100, 200 and 300, a duration of 200 lands in bucket 1 and
// one of 301 in bucket 3.
template <std::size_t N>
void Observe(const std::array<std::int64_t, N>& bounds, std::array<Metrics::Counter, N + 1>& buckets,
             Metrics::Counter& sum, std::chrono::nanoseconds took) {
  std::size_t bucket = 0;
  while (bucket < bounds.size() && took.count() > bounds[bucket]) {
    ++bucket;
  }
  Metrics::Add(buckets[bucket]);
  // A negative duration adds 0; cast to unsigned as it is, it would add an enormous number to the
  // sum.
  Metrics::Add(sum, static_cast<std::uint64_t>(std::max<std::int64_t>(took.count(), 0)));
}

// Stored buckets of 2, 3 and 1 are printed as 2, 5 and 6, since each le line counts everything up
// to its bound. The count reuses the final running total, so it equals the +Inf line even if
// observations arrive meanwhile. Times go out in seconds: a bound of 1000000 becomes 0.001.
template <std::size_t N>
void Histogram(std::string& out, const char* name, const char* help, const std::array<std::int64_t, N>& bounds,
               const std::array<Metrics::Counter, N + 1>& buckets, const Metrics::Counter& sum) {
  Head(out, name, "histogram", help);
  std::uint64_t cumulative = 0;
  for (std::size_t i = 0; i < buckets.size(); ++i) {
    cumulative += Read(buckets[i]);
    std::string bound = i < bounds.size() ? fmt::format("{}", static_cast<double>(bounds[i]) / 1e9) : "+Inf";
    fmt::format_to(std::back_inserter(out), "{}_bucket{{le=\"{}\"}} {}\n", name, bound, cumulative);
  }
  fmt::format_to(std::back_inserter(out), "{}_sum {}\n{}_count {}\n", name, static_cast<double>(Read(sum)) / 1e9,
                 name, cumulative);
}

// Descriptors in use and the soft limit; the limit is 0 where it cannot be read.
std::pair<std::uint64_t, std::uint64_t> Descriptors() {
  std::error_code ec;
  std::uint64_t open = 0;
  // The error_code forms keep a missing /proc from throwing. Failing to open the directory gives
  // 0, and failing midway keeps what was counted so far.
  for (auto it = std::filesystem::directory_iterator("/proc/self/fd", ec);
       !ec && it != std::filesystem::directory_iterator(); it.increment(ec)) {
    ++open;
  }
  rlimit limit{};
  // An infinite limit is reported as 0 as well, because RLIM_INFINITY would otherwise show up as a
  // huge real number.
  std::uint64_t max = getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY ? limit.rlim_cur : 0;
  // The directory listing holds a descriptor of its own while it runs.
  return {open > 0 ? open - 1 : 0, max};
}

}  // namespace

// Picks out the five reports that carry a Failure; any other message returns without being
// counted. A new kind of failure report needs a case here to appear among the refusals.
void Metrics::CountSent(const pb::ServerMessage& message) {
  const pb::Failure* failure = nullptr;
  switch (message.report_case()) {
    case pb::ServerMessage::kError:
      failure = &message.error();
      break;
    case pb::ServerMessage::kJoinRandomFailed:
      failure = &message.join_random_failed();
      break;
    case pb::ServerMessage::kCreateRoomFailed:
      failure = &message.create_room_failed();
      break;
    case pb::ServerMessage::kJoinRoomFailed:
      failure = &message.join_room_failed();
      break;
    case pb::ServerMessage::kRejoinFailed:
      failure = &message.rejoin_failed();
      break;
    default:
      return;
  }
  auto code = static_cast<std::size_t>(failure->code());
  // The code indexes an array, so one beyond its end is skipped. A negative code becomes very
  // large in the cast and is skipped by the same test.
  if (code < RefusalsByCode.size()) {
    Add(RefusalsByCode[code]);
  }
}

void Metrics::ObserveRelay(std::chrono::nanoseconds took) { Observe(RELAY_BUCKETS, RelayBuckets, RelayNanoseconds, took); }

void Metrics::ObserveTurn(std::chrono::nanoseconds took) { Observe(TURN_BUCKETS, TurnBuckets, TurnNanoseconds, took); }

// Adds to what the total already holds, so the caller starts from a zeroed one and passes each set
// once; a second pass would count it twice. A counter added to the class has to be added here too,
// or the sum will lack it.
void Metrics::AddTo(Metrics& total) const {
  auto add = [](Counter& into, const Counter& from) { Add(into, Read(from)); };
  // Source and target are the same array member of two Metrics, so one size bounds both.
  auto addAll = [&](auto& into, const auto& from) {
    for (std::size_t i = 0; i < from.size(); ++i) {
      add(into[i], from[i]);
    }
  };
  add(total.ConnectionsAccepted, ConnectionsAccepted);
  addAll(total.Endings, Endings);
  add(total.HandshakeFailures, HandshakeFailures);
  add(total.HealthRequests, HealthRequests);
  add(total.MetricsRequests, MetricsRequests);
  add(total.OtherHttpRequests, OtherHttpRequests);
  add(total.FramesIn, FramesIn);
  add(total.FramesOut, FramesOut);
  add(total.BytesIn, BytesIn);
  add(total.BytesOut, BytesOut);
  add(total.EventsIn, EventsIn);
  add(total.EventsOut, EventsOut);
  add(total.Pairings, Pairings);
  addAll(total.RefusalsByCode, RefusalsByCode);
  addAll(total.RelayBuckets, RelayBuckets);
  add(total.RelayNanoseconds, RelayNanoseconds);
  addAll(total.TurnBuckets, TurnBuckets);
  add(total.TurnNanoseconds, TurnNanoseconds);
}

// Metrics that several threads count apart come in through m, already summed; counters and census
// describe the server as a whole. Gauges can fall from one scrape to the next, while names ending
// in _total only grow as long as the process runs.
std::string RenderMetrics(const Metrics& m, const ServerCounters& counters, const Census& census) {
  std::string out;
  One(out, "zentoro_draining", "gauge", "1 while the server drains after SIGTERM, else 0.", census.Draining ? 1 : 0);
  One(out, "zentoro_connections", "gauge", "Open client connections.", census.Connections);
  One(out, "zentoro_connections_accepted_total", "counter", "Connections that finished the WebSocket handshake.",
      Read(m.ConnectionsAccepted));
  One(out, "zentoro_handshake_failures_total", "counter",
      "Connections that ended before a WebSocket handshake or HTTP request was complete.", Read(m.HandshakeFailures));

  Head(out, "zentoro_connections_closed_total", "counter",
       "Connections that ended, by how: the client closed, the server closed (after a goodbye), the heartbeat "
       "found the client silent, a frame was over the size limit, or the connection broke.");
  // Labels go by position: entry i names m.Endings[i], so the order and number here must follow
  // that array.
  constexpr const char* ENDINGS[] = {"client_close", "server_close", "timeout", "message_too_big", "lost"};
  for (std::size_t i = 0; i < m.Endings.size(); ++i) {
    fmt::format_to(std::back_inserter(out), "zentoro_connections_closed_total{{how=\"{}\"}} {}\n", ENDINGS[i],
                   Read(m.Endings[i]));
  }
  ByCode(out, "zentoro_goodbyes_total", "Connections the server closed with a goodbye, by its code.",
         counters.ClosesByCode);
  ByCode(out, "zentoro_refusals_total", "Error and failure reports sent, by code.", m.RefusalsByCode);
  One(out, "zentoro_send_queue_overflows_total", "counter",
      "Connections closed because they did not read what the server sent them.", Read(counters.SendQueueOverflows));
  One(out, "zentoro_events_dropped_total", "counter", "Events dropped without a report during a flood.",
      Read(counters.EventsDropped));
  One(out, "zentoro_accept_failures_total", "counter", "Accepts that failed, most often at the descriptor limit.",
      Read(counters.AcceptFailures));
  One(out, "zentoro_accept_pauses_total", "counter", "Pauses the listener took after failed accepts.",
      Read(counters.AcceptPauses));

  Head(out, "zentoro_http_requests_total", "counter", "Plain HTTP requests, by path.");
  // Three samples share the header above, so they are written by hand; calling One for each would
  // repeat it. Doubled braces print as single ones.
  fmt::format_to(std::back_inserter(out),
                 "zentoro_http_requests_total{{path=\"/healthz\"}} {}\n"
                 "zentoro_http_requests_total{{path=\"/metrics\"}} {}\n"
                 "zentoro_http_requests_total{{path=\"other\"}} {}\n",
                 Read(m.HealthRequests), Read(m.MetricsRequests), Read(m.OtherHttpRequests));

  One(out, "zentoro_worlds", "gauge", "Worlds (application id, version, region) with a client or a room.",
      census.Worlds);
  One(out, "zentoro_rooms", "gauge", "Rooms, counting those that only keep inactive players.", census.Rooms);
  One(out, "zentoro_matches", "gauge", "Rooms with two or more active players.", census.Matches);
  One(out, "zentoro_players", "gauge", "Connections that are active players in a room.", census.Players);
  One(out, "zentoro_pairings_total", "counter", "Players who entered a room another player had made.",
      Read(m.Pairings));
  One(out, "zentoro_events_received_total", "counter", "Events raised by clients.", Read(m.EventsIn));
  One(out, "zentoro_events_sent_total", "counter", "Events relayed, one per receiver.", Read(m.EventsOut));
  One(out, "zentoro_frames_received_total", "counter", "WebSocket messages read from clients.", Read(m.FramesIn));
  One(out, "zentoro_frames_sent_total", "counter", "WebSocket messages written to clients.", Read(m.FramesOut));
  One(out, "zentoro_received_bytes_total", "counter", "Payload bytes of the messages read.", Read(m.BytesIn));
  One(out, "zentoro_sent_bytes_total", "counter", "Payload bytes of the messages written.", Read(m.BytesOut));

  Histogram(out, "zentoro_event_relay_seconds",
            "Time from reading an event's frame to having it queued for every receiver.", Metrics::RELAY_BUCKETS,
            m.RelayBuckets, m.RelayNanoseconds);
  Histogram(out, "zentoro_loop_turn_seconds",
            "Time an I/O thread spent in one piece of work (a read and its requests, a flush, a heartbeat tick) "
            "while its other connections waited.",
            Metrics::TURN_BUCKETS, m.TurnBuckets, m.TurnNanoseconds);

  // Appended as it stands, so it must already be valid metric text and, unless empty, end in a
  // newline, or the next header would run into its last line.
  out += census.ClusterMetrics;
  auto [open, max] = Descriptors();
  One(out, "process_open_fds", "gauge", "Open file descriptors.", open);
  One(out, "process_max_fds", "gauge", "Soft limit of open file descriptors (0: unlimited).", max);
  return out;
}

std::string RenderHealth(const Census& census) {
  // Status and ready both follow the drain flag and cannot disagree: ready with true, or draining
  // with false. The cluster's state is added as information and changes neither.
  nlohmann::json health = {
      {"status", census.Draining ? "draining" : "ready"},
      {"ready", !census.Draining},
      {"version", ZENTORO_VERSION},
      {"connections", census.Connections},
      {"rooms", census.Rooms},
  };
  // A node that lost the store still serves its own rooms and pairs locally.
  if (!census.Cluster.empty()) {
    health["cluster"] = census.Cluster;
  }
  return health.dump() + "\n";
}

}  // namespace Net
