/*
 * Measures how fast the server can put clients into two-player rooms. RunPairing starts a server,
 * spreads the clients over the client threads and lets each shard's Starter admit a limited number
 * at once; a client then moves itself along, each server message triggering its next request. A
 * client ends up waiting, paired or failed, and the shared atomic counters of these states tell
 * the main thread when all have settled. Everything else a shard holds belongs to its own thread
 * and is merged only after the teardown.
 */
#include "PairingPhase.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <random>
#include <thread>

#include "LoadClient.h"
#include "Shard.h"

namespace NetLoad {

namespace {

namespace pb = zentoro::proto;
using Clock = std::chrono::steady_clock;

// The longest wait for all clients to settle; after it the phase reports the counts reached so
// far.
constexpr auto PAIRING_LIMIT = std::chrono::seconds(120);
// Reports still on the way once every client has settled.
constexpr auto DRAIN = std::chrono::milliseconds(200);
constexpr const char* GAME_TYPE_KEY = "Gametype";
constexpr const char* GAME_TYPE = "TicTacToe";
constexpr const char* ROOM_PREFIX = "Zentoro";

// Written by all client threads and polled by the main one, hence atomic. Finished counts clients
// and Pairings counts rooms, so one full room adds two to the first and one to the second.
struct Counters {
  std::atomic<int> Pairings = 0;
  std::atomic<int> Finished = 0;
  std::atomic<int> Waiting = 0;
  std::atomic<int> Failed = 0;
};

class PairingClient;

struct PairingShard : Shard<PairingClient> {
  explicit PairingShard(Counters& counters) : Totals(counters) {}

  Counters& Totals;
  std::mt19937 Random{std::random_device{}()};
  int NameClashes = 0;
  Clock::time_point LastPairing;
  LatencyHistogram TimeToRoom;
};

void SetGameType(pb::Property* property) {
  property->set_key(GAME_TYPE_KEY);
  property->mutable_value()->set_text_value(GAME_TYPE);
}

class PairingClient final : public LoadClient {
 public:
  PairingClient(boost::asio::io_context& io, std::uint16_t port, PairingShard& shard)
      : LoadClient(io, Loopback(port)), shard(shard) {}

  void Start() {
    started = Clock::now();
    Open();
  }

 protected:
  void OnWelcome() override {
    pb::ClientMessage join;
    join.mutable_join_lobby();
    Send(join);
  }

  void OnMessage(const pb::ServerMessage& message) override {
    switch (message.report_case()) {
      case pb::ServerMessage::kLobbyJoined: {
        pb::ClientMessage join;
        SetGameType(join.mutable_join_random_room()->add_expected_properties());
        join.mutable_join_random_room()->set_max_players(2);
        return Send(join);
      }
      case pb::ServerMessage::kJoinRandomFailed:
        return CreateRoom();
      case pb::ServerMessage::kCreateRoomFailed:
        if (message.create_room_failed().code() != pb::ROOM_EXISTS) {
          return Fail();
        }
        ++clashes;
        // A taken name is no failure: the client draws again and keeps its place in the setup. Any
        // other refusal to create a room ends it.
        ++shard.NameClashes;
        return CreateRoom();
      case pb::ServerMessage::kRoomJoined:
        return OnRoomJoined(message.room_joined());
      case pb::ServerMessage::kPlayerEntered:
        return OnPartnerEntered();
      case pb::ServerMessage::kRoomUpdated:
        // The master has closed the full room; the match would start here.
        return Close();
      case pb::ServerMessage::kError:
      case pb::ServerMessage::kJoinRoomFailed:
      case pb::ServerMessage::kGoodbye:
        return Fail();
      default:
        return;
    }
  }

  void OnEnded(bool) override {
    // Paired clients close by themselves and the teardown ends the waiting ones, so neither counts
    // as failed. A connection lost before that does.
    if (!paired && !failed && !shard.Starter->Stopped) {
      Fail();
    }
  }

 private:
  // As the app names its rooms: three digits at first, one more for each
  // few names found taken.
  void CreateRoom() {
    // Clashes 0 to 2 draw from 111 to 998, 3 to 5 from 1000 to 9999, and so on. The loop stops
    // growing the range at nine digits, which still fits an int.
    int digits = 3 + clashes / 3;
    int low = 111, high = 998;
    if (digits > 3) {
      low = 1;
      high = 9;
      for (int i = 1; i < digits && high < 100'000'000; ++i) {
        low *= 10;
        high = high * 10 + 9;
      }
    }
    pb::ClientMessage create;
    create.mutable_create_room()->set_name(ROOM_PREFIX +
                                           std::to_string(std::uniform_int_distribution(low, high)(shard.Random)));
    pb::RoomOptions* options = create.mutable_create_room()->mutable_options();
    options->set_visible(true);
    options->set_open(true);
    options->set_max_players(2);
    SetGameType(options->add_properties());
    options->add_lobby_properties(GAME_TYPE_KEY);
    Send(create);
  }

  void OnRoomJoined(const pb::RoomJoined& joined) {
    inSetup = false;
    // Frees this client's place so that the Starter can open the next. It happens on entering a
    // room, not on being paired, or waiting clients would hold the places their partners need.
    shard.Starter->Settled();
    if (joined.created()) {
      waiting = true;
      ++shard.Totals.Waiting;
      return;
    }
    // Only the joining side counts the pairing, so each full room counts once.
    ++shard.Totals.Pairings;
    shard.LastPairing = std::max(shard.LastPairing, Clock::now());
    Paired();
  }

  void OnPartnerEntered() {
    if (!waiting) {
      return;
    }
    waiting = false;
    // Finished goes up before Waiting goes down, so that the client is not briefly in neither
    // count while the main thread adds them up.
    Paired();
    --shard.Totals.Waiting;
    pb::ClientMessage update;
    update.mutable_update_room()->set_open(false);
    update.mutable_update_room()->set_visible(false);
    Send(update);
  }

  void Paired() {
    paired = true;
    ++shard.Totals.Finished;
    shard.TimeToRoom.Add(std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - started).count());
  }

  void Fail() {
    if (failed || paired) {
      return;
    }
    failed = true;
    ++shard.Totals.Failed;
    if (waiting) {
      --shard.Totals.Waiting;
    }
    // A client that fails after entering a room has already given up its place; settling twice
    // would admit one client too many.
    if (inSetup) {
      inSetup = false;
      shard.Starter->Settled();
    }
    Close();
  }

  PairingShard& shard;
  Clock::time_point started;
  int clashes = 0;
  bool inSetup = true;
  bool waiting = false;
  bool paired = false;
  bool failed = false;
};

}  // namespace

PairingResult RunPairing(const Scenario& scenario) {
  PairingResult result;
  result.Clients = scenario.PairingClients;
  ServerProcess server(scenario.ServerProgram, scenario.ServerFlags, scenario.ServerCpus);
  if (server.Port() == 0) {
    return result;
  }
  Counters counters;
  ClientThreads threads(scenario.ClientThreads);
  std::vector<PairingShard> shards;
  // Clients keep a reference to their shard, so the shards must not move; the vector gets its full
  // size before any client exists.
  shards.reserve(threads.Count());
  for (int i = 0; i < threads.Count(); ++i) {
    shards.emplace_back(counters);
  }
  // At least one per thread, so a concurrency of 2 on four threads still lets four clients in at
  // once.
  int perThreadLimit = std::max(1, scenario.Concurrency / threads.Count());
  CpuSample from = Sample(server);
  threads.OnEach([&](int i) {
    PairingShard& shard = shards[i];
    // The remainder goes to the first threads: 10 clients on 4 threads become 3, 3, 2 and 2.
    int count = scenario.PairingClients / threads.Count() + (i < scenario.PairingClients % threads.Count() ? 1 : 0);
    for (int n = 0; n < count; ++n) {
      shard.Clients.push_back(std::make_unique<PairingClient>(threads.Io(i), server.Port(), shard));
    }
    // Without a pairing this stays at the start time, which gives zero seconds and a rate of 0.
    shard.LastPairing = from.Time;
    shard.Starter.emplace(count, perThreadLimit, [&shard](std::size_t n) { shard.Clients[n]->Start(); });
    shard.Starter->Fill();
  });
  WaitUntil([&] { return counters.Finished + counters.Waiting + counters.Failed >= scenario.PairingClients; },
            PAIRING_LIMIT);
  // Taken before the drain, so that the idle pause does not dilute the processor use.
  CpuSample to = Sample(server);
  std::this_thread::sleep_for(DRAIN);
  // Read before the teardown, whose goodbyes end the clients still waiting.
  result.Pairings = counters.Pairings;
  result.Waiting = counters.Waiting;
  result.Failed = counters.Failed;
  TearDown(threads, shards, server);

  Clock::time_point last = from.Time;
  for (const PairingShard& shard : shards) {
    last = std::max(last, shard.LastPairing);
    result.NameClashes += shard.NameClashes;
    result.TimeToRoom.Merge(shard.TimeToRoom);
  }
  result.Seconds = std::chrono::duration<double>(last - from.Time).count();
  result.Usage = Between(from, to, threads.Count());
  return result;
}

void Report(const PairingResult& r) {
  std::printf("pairing through random join or create\n");
  std::printf("  %d clients: %d pairings in %.2f s: %.0f pairings/s (%.0f clients seated/s)\n", r.Clients,
              r.Pairings, r.Seconds, r.PairingsPerSecond(), 2 * r.PairingsPerSecond());
  std::printf("  left waiting alone %d, failed %d, room names found taken %d\n", r.Waiting, r.Failed, r.NameClashes);
  std::printf("  connect to full room per client: p50 %.2f ms, p99 %.2f ms\n", r.TimeToRoom.Percentile(0.5) / 1000,
              r.TimeToRoom.Percentile(0.99) / 1000);
  std::printf("  busy: server thread %.0f%%, client threads %.0f%% on average\n", r.Usage.Server * 100,
              r.Usage.Clients * 100);
}

}  // namespace NetLoad
