/*
 * Simulates the load: seekers pair up and part again, relayers bounce events, and driver threads
 * keep both going. Each player belongs to one driver thread, while the atomic counters are shared
 * by all.
 */
#include "Players.h"

#include <string>

namespace NodesBench {

namespace {

Net::RoomOptions GameRoom() {
  Net::RoomOptions options;
  options.IsOpen = true;
  options.IsVisible = true;
  options.MaxPlayers = 2;
  options.Properties = {{"Gametype", std::string("bench")}};
  options.LobbyProperties = {"Gametype"};
  return options;
}

}  // namespace

void Seeker::Look() {
  if (host) {
    // The counter gives each room of a host a new name: s5-1, then s5-2.
    Client.CreateRoom("s" + std::to_string(id) + "-" + std::to_string(++rooms), GameRoom());
  } else {
    Client.JoinRandomRoom({{"Gametype", std::string("bench")}}, 2);
  }
}

void Seeker::Tick(Clock::time_point now) {
  if (retryAt && now >= *retryAt) {
    retryAt.reset();
    Look();
  }
}

void Seeker::OnRoomJoined() {
  const Net::RoomInfo* room = Client.CurrentRoom();
  // Only the joiner counts, so a pairing is not counted twice.
  if (!host && room && room->Players.size() == 2) {
    ++counts.Pairings;
    Client.LeaveRoom();
  }
}

void Relayer::OnPlayerEntered(const Net::PlayerInfo&) {
  if (starts) {
    // Only the starter sends these; OnEvent then keeps the same number circulating.
    for (int i = 0; i < inFlight; ++i) {
      Client.SendEvent(1, Net::Value(i));
    }
  }
}

void Relayer::OnEvent(int code, const Net::Value& payload, int) {
  ++counts.Events;
  Client.SendEvent(code, payload);
}

Drivers::Drivers(std::vector<Player*> players, int count) {
  for (int i = 0; i < count; ++i) {
    shares.push_back(std::make_unique<Share>());
  }
  for (std::size_t i = 0; i < players.size(); ++i) {
    Share& share = *shares[i % shares.size()];
    share.Players.push_back(players[i]);
    players[i]->Client.SetArrivalSignal([&share] {
      std::lock_guard lock(share.Mutex);
      share.Pending = true;
      share.Arrived.notify_one();
    });
  }
  for (auto& owned : shares) {
    threads.emplace_back([this, share = owned.get()] {
      while (running) {
        {
          std::unique_lock lock(share->Mutex);
          // The 1 ms limit lets Tick make due retries, and Stop be noticed, when nothing arrives.
          share->Arrived.wait_for(lock, std::chrono::milliseconds(1), [share] { return share->Pending; });
          // Cleared before Service, so an arrival during it ends the next wait at once.
          share->Pending = false;
        }
        auto now = Clock::now();
        for (Player* player : share->Players) {
          player->Client.Service();
          player->Tick(now);
        }
      }
    });
  }
}

void Drivers::Stop() {
  running = false;
  for (std::thread& thread : threads) {
    thread.join();
  }
  // Lets the destructor call Stop again without joining twice.
  threads.clear();
}

}  // namespace NodesBench
