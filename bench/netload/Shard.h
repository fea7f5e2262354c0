#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "ClientThreads.h"
#include "Launcher.h"
#include "ServerProcess.h"

namespace NetLoad {

/// The clients of one client thread and what starts them; touched on that
/// thread only while it runs.
template <class Client>
struct Shard {
  std::vector<std::unique_ptr<Client>> Clients;
  std::optional<Launcher> Starter;
};

/// Ends a phase: nothing more starts, the server says goodbye and stops,
/// every client's socket is closed and the threads run out of work.
template <class AnyShard>
void TearDown(ClientThreads& threads, std::vector<AnyShard>& shards, ServerProcess& server) {
  threads.OnEach([&](int i) { shards[i].Starter->Stopped = true; });
  server.Stop();
  threads.OnEach([&](int i) {
    for (auto& client : shards[i].Clients) {
      client->Abort();
    }
  });
  threads.Join();
}

}  // namespace NetLoad
