/*
 * Measures what idle connections cost the server in memory and how fast it then answers them all.
 * RunIdle reads the server's memory, opens the clients shard by shard through a Launcher, reads
 * the memory again and has each client join the lobby. The clients report back only through the
 * shared atomic counters, which the main thread polls. Each shard's clients and Launcher are used
 * on that shard's own thread.
 */
#include "IdlePhase.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <thread>

#include "LoadClient.h"
#include "Scenario.h"
#include "Shard.h"

namespace NetLoad {

namespace pb = zentoro::proto;

namespace {

// Time for the server to finish what the last connections started before
// its memory is read.
constexpr auto SETTLE = std::chrono::milliseconds(500);
constexpr auto OPEN_LIMIT = std::chrono::seconds(120);
constexpr auto ANSWER_LIMIT = std::chrono::seconds(30);

}  // namespace

IdleClient::IdleClient(boost::asio::io_context& io, std::uint16_t port, IdleCounters& counters, Launcher& starter)
    : LoadClient(io, Loopback(port)), counters(counters), starter(starter) {}

void IdleClient::JoinLobby() {
  pb::ClientMessage join;
  join.mutable_join_lobby();
  Send(join);
}

void IdleClient::OnWelcome() {
  ++counters.Welcomed;
  starter.Settled();
}

void IdleClient::OnMessage(const pb::ServerMessage& message) {
  if (message.has_lobby_joined()) {
    ++counters.Answered;
  }
}

void IdleClient::OnEnded(bool) {
  // Connections that end during teardown are expected and must not count as lost.
  if (starter.Stopped) {
    return;
  }
  ++counters.Lost;
  // A welcomed client gave its setup slot back in OnWelcome. Releasing it twice would let more
  // than the limit connect at once.
  if (!IsWelcomed()) {
    starter.Settled();
  }
}

double IdleResult::BytesPerConnection() const {
  // Converted before subtracting, because the unsigned difference would wrap if memory had shrunk.
  // Growth of 20,000,000 bytes over 1,000 welcomed connections gives 20,000 each.
  return Welcomed == 0 ? 0 : (static_cast<double>(BytesAfter) - static_cast<double>(BytesBefore)) / Welcomed;
}

IdleResult RunIdle(const Scenario& scenario) {
  IdleResult result;
  result.Wanted = scenario.Connections;
  ServerProcess server(scenario.ServerProgram, scenario.ServerFlags, scenario.ServerCpus);
  if (server.Port() == 0) {
    return result;
  }
  result.BytesBefore = server.ResidentBytes();

  IdleCounters counters;
  ClientThreads threads(scenario.ClientThreads);
  std::vector<Shard<IdleClient>> shards(threads.Count());
  // At least 1, since a limit of 0 would never start a client.
  int perThreadLimit = std::max(1, scenario.Concurrency / threads.Count());
  auto start = std::chrono::steady_clock::now();
  threads.OnEach([&](int i) {
    Shard<IdleClient>& shard = shards[i];
    // The remainder goes to the first threads: 10 connections on 4 threads make 3, 3, 2 and 2.
    int count = scenario.Connections / threads.Count() + (i < scenario.Connections % threads.Count() ? 1 : 0);
    // The Launcher comes first because the clients keep a reference to it, and Fill comes last
    // because the callback looks clients up by index.
    shard.Starter.emplace(count, perThreadLimit, [&shard](std::size_t n) { shard.Clients[n]->Open(); });
    for (int n = 0; n < count; ++n) {
      shard.Clients.push_back(std::make_unique<IdleClient>(threads.Io(i), server.Port(), counters, *shard.Starter));
    }
    shard.Starter->Fill();
  });
  // Failed connects count through Lost, so refused connections do not hold up the wait until the
  // limit.
  WaitUntil([&] { return counters.Welcomed + counters.Lost >= scenario.Connections; }, OPEN_LIMIT);
  result.OpenSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  result.Welcomed = counters.Welcomed;
  std::this_thread::sleep_for(SETTLE);
  result.BytesAfter = server.ResidentBytes();

  start = std::chrono::steady_clock::now();
  // Joining goes through each client's own thread because Send changes its buffers without a lock.
  threads.OnEach([&](int i) {
    for (auto& client : shards[i].Clients) {
      client->JoinLobby();
    }
  });
  WaitUntil([&] { return counters.Answered >= result.Welcomed - counters.Lost; }, ANSWER_LIMIT);
  result.AnswerSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  result.Answered = counters.Answered;
  result.Lost = counters.Lost;
  TearDown(threads, shards, server);
  return result;
}

void Report(const IdleResult& r) {
  constexpr double KIB = 1024.0;
  constexpr double MIB = 1024.0 * 1024.0;
  std::printf("idle connections\n");
  std::printf("  %d of %d connections open and welcomed in %.2f s (%.0f/s), %d lost\n", r.Welcomed, r.Wanted,
              r.OpenSeconds, r.OpenSeconds > 0 ? r.Welcomed / r.OpenSeconds : 0.0, r.Lost);
  std::printf("  server resident memory %.1f MiB before, %.1f MiB with them open: %.2f KiB per idle connection\n",
              static_cast<double>(r.BytesBefore) / MIB, static_cast<double>(r.BytesAfter) / MIB,
              r.BytesPerConnection() / KIB);
  std::printf("  then all of them joined the lobby: %d answers in %.3f s\n", r.Answered, r.AnswerSeconds);
}

}  // namespace NetLoad
