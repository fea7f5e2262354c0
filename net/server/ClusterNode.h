#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <unordered_map>
#include <unordered_set>

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/steady_timer.hpp>

#include "net/ErrorCode.h"
#include "net/cluster/NodeRegistry.h"
#include "net/cluster/RoomDirectory.h"
#include "net/cluster/SharedQueue.h"
#include "net/cluster/StoreLink.h"
#include "net/server/ClusterRooms.h"
#include "net/server/ServerSettings.h"
#include "proto/zentoro.pb.h"

namespace Net {

class Hub;
class Session;
class World;

/// The server as one node of a cluster sharing a store: it registers
/// itself, pairs its players with those waiting on other nodes, and sends a
/// player asking for a room of another node there with a redirect. Rooms
/// and their events stay on their node; only where they are is shared.
///
/// The link to the store runs on a thread of its own, so that no I/O
/// thread ever waits for the store. The hub hands every request to
/// `Intercept` first, holding the lobby lock; a request that needs the
/// store is answered from here later, on the session's own thread, either
/// with a redirect or by handing it back to the hub to be served locally.
/// While the store cannot be reached, everything is served locally.
class ClusterNode {
 public:
  ClusterNode(Hub& hub, const ServerSettings& settings, std::uint16_t boundPort);
  ~ClusterNode();
  ClusterNode(const ClusterNode&) = delete;
  ClusterNode& operator=(const ClusterNode&) = delete;

  void Start();
  /// Leaves the registry (waiting a moment for the store) and stops the thread.
  void Stop();

  /// Holding the lobby lock, on the session's thread: true when the cluster
  /// answers this request, now or later, and the hub must not.
  bool Intercept(Session& session, const zentoro::proto::ClientMessage& message);
  /// Holding the lobby lock: the code the store holds for the private room
  /// this session is creating, or "" to draw one locally.
  std::string ReservedCode(const Session& session);
  /// Rooms changed: the shared state catches up soon.
  void Nudge();

  /// "connected", "connecting" or "unreachable", from any thread.
  const char* StateName() const;
  /// The cluster's lines for /metrics, from any thread.
  std::string RenderMetrics() const;

 private:
  friend class ClusterRooms;
  using Message = zentoro::proto::ClientMessage;
  using Weak = std::weak_ptr<Session>;

  // Each runs on the cluster's thread and ends by answering the session.
  void PairElsewhere(Weak session, Cluster::QueueName queue, Message message);
  void FindElsewhere(Weak session, Cluster::WorldName world, Message message);
  void CreateHere(Weak session, Cluster::WorldName world, Message message, bool redirectIfTaken);
  void ReserveCode(Weak session, Cluster::WorldName world, Message message, int tries);
  // Where a live node is reached; nothing for this node or one not listed.
  void AddressOf(const std::string& node, std::function<void(std::optional<std::string>)> done);

  // Runs `work` on the session's thread, if the session still lives.
  void OnSessionThread(Weak session, std::function<void(Session&)> work);
  // The hub serves the request locally after all.
  void ServeLocally(Weak session, Message message, std::string reservedCode = {});
  void Redirect(Weak session, const std::string& address, const std::string& room);
  void Refuse(Weak session, ErrorCode code, const std::string& why);

  void Beat();
  void ListNodes(std::function<void()> done = {});
  bool Registered() const { return registry.Registered(); }

  Hub& hub;
  const ServerSettings& settings;
  std::string address;
  boost::asio::io_context io{1};
  boost::asio::executor_work_guard<boost::asio::io_context::executor_type> work;
  Cluster::StoreLink link;
  Cluster::NodeRegistry registry;
  Cluster::SharedQueue queue;
  Cluster::RoomDirectory directory;
  ClusterRooms rooms;
  boost::asio::steady_timer beat;
  std::thread runner;
  std::atomic<bool> nudged{false};

  // Both held holding the lobby lock: the sessions whose next request goes
  // to the hub unseen, and the codes reserved for private rooms being made.
  std::unordered_set<const Session*> passing;
  std::unordered_map<const Session*, std::string> reserved;

  // Queues where a claim found nobody, until when they are not asked again:
  // random joins meanwhile are served locally, as on a lone node. Every
  // random join that finds no room here would otherwise cost the store a
  // claim, and most find nobody elsewhere either.
  std::mutex emptyMutex;
  std::unordered_map<std::string, std::chrono::steady_clock::time_point> emptyQueues;
  static constexpr auto EMPTY_QUEUE_PAUSE = std::chrono::milliseconds(5);

  // The live nodes' addresses by id, from the last listing; cluster thread only.
  std::map<std::string, std::string> nodes;

  std::atomic<std::uint64_t> nodesSeen{0};
  std::atomic<std::uint64_t> remotePairings{0};
  std::atomic<std::uint64_t> redirects{0};
  std::atomic<std::uint64_t> localFallbacks{0};
  // Whether the last refresh or listing found this node registered; read
  // by every thread, with the link's state.
  std::atomic<bool> registered{false};
  std::atomic<std::uint64_t> queuedRooms{0};
};

}  // namespace Net
