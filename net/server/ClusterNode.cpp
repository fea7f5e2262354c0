/*
 * Runs one thread for the shared store and carries its answers back to the sessions' own threads.
 * `Start` posts the first work to that thread, `Beat` refreshes registration, load and node list
 * from then on, and `Stop` leaves the registry before joining. A request settled here ends in
 * `ServeLocally`, `Redirect` or `Refuse`, which go through `OnSessionThread`. The node list
 * belongs to the cluster thread, `passing` and `reserved` to the lobby lock.
 */
#include "net/server/ClusterNode.h"

#include <future>

#include <boost/asio/post.hpp>
#include <fmt/format.h>
#include <spdlog/spdlog.h>

#include "net/proto/Wire.h"
#include "net/server/ClusterAddress.h"
#include "net/server/Hub.h"
#include "net/server/ServerThread.h"
#include "net/server/Session.h"

namespace Net {

namespace {

namespace cluster = Net::Cluster;

cluster::StoreAddress StoreOf(const std::string& text) {
  std::string error;
  // The configuration checked the address before the server started.
  return cluster::StoreAddress::Parse(text, error);
}

// How long a stopping node waits for the store to take its entry out.
constexpr auto LEAVE_WAIT = std::chrono::milliseconds(500);

}  // namespace

// Members are built in the order the header declares them: `queue` needs the registry's instance,
// and `rooms` takes `io` from this half-built node. `settings` is kept by reference and must
// outlive the node.
ClusterNode::ClusterNode(Hub& hub, const ServerSettings& settings, std::uint16_t boundPort)
    : hub(hub),
      settings(settings),
      address(AdvertisedAddress(settings.Cluster.Advertise, boundPort)),
      work(io.get_executor()),
      link(io, StoreOf(settings.Cluster.Store)),
      registry(io, link, {settings.Cluster.NodeId, address, ZENTORO_VERSION, 0, 0}),
      queue(link, settings.Cluster.NodeId, registry.Instance()),
      directory(link, settings.Cluster.NodeId),
      rooms(*this),
      beat(io) {}

ClusterNode::~ClusterNode() { Stop(); }

void ClusterNode::Start() {
  spdlog::info("node {} joins the cluster at {}, reached at {}", settings.Cluster.NodeId, link.Address().Text(),
               address);
  // Set before the link starts, so that its first change is not missed. Connecting does not set
  // `registered`; `Beat` or a listing does. Losing the store clears it at once, and `Intercept`
  // then leaves requests to the hub.
  link.WhenStateChanges([this](cluster::LinkState state) {
    if (state == cluster::LinkState::Connected) {
      spdlog::info("the shared store answers: this node and its rooms are registered there");
    } else {
      spdlog::warn("the shared store cannot be reached ({}): pairing locally", link.LastError());
      registered = false;
      rooms.Forget();
    }
  });
  boost::asio::post(io, [this] {
    link.Start();
    registry.Start();
    rooms.StartTimer();
    Beat();
  });
  runner = std::thread([this] { io.run(); });
}

// Must not be called on the cluster's thread, which would wait for itself. Before `Start` or after
// an earlier `Stop` there is nothing to join and the call returns at once, so the destructor may
// repeat it.
void ClusterNode::Stop() {
  if (!runner.joinable()) {
    return;
  }
  std::promise<void> left;
  boost::asio::post(io, [this, &left] {
    beat.cancel();
    rooms.StopTimer();
    registry.Leave([&left](cluster::Result<bool>) { left.set_value(); });
  });
  left.get_future().wait_for(LEAVE_WAIT);
  work.reset();
  io.stop();
  runner.join();
}

void ClusterNode::Beat() {
  registered = Registered();
  Census census = hub.Count();
  registry.SetLoad(static_cast<int>(census.Players), static_cast<int>(census.Rooms));
  ListNodes();
  beat.expires_after(std::chrono::seconds(1));
  beat.async_wait([this](boost::system::error_code ec) {
    if (!ec) {
      Beat();
    }
  });
}

// `done` runs even when the listing fails, so a request waiting in `AddressOf` still gets an
// answer. A failed listing keeps the earlier addresses; a good one replaces them whole.
void ClusterNode::ListNodes(std::function<void()> done) {
  registry.List([this, done = std::move(done)](cluster::Result<std::vector<cluster::NodeCard>> listed) {
    registered = Registered();
    if (listed.Ok()) {
      nodes.clear();
      for (const cluster::NodeCard& card : listed.Value) {
        nodes.emplace(card.Id, card.Address);
      }
      nodesSeen = nodes.size();
    }
    if (done) {
      done();
    }
  });
}

// `done` may run before this returns, or later, after one fresh listing; an id still unknown then
// gives nothing.
void ClusterNode::AddressOf(const std::string& node, std::function<void(std::optional<std::string>)> done) {
  if (node == settings.Cluster.NodeId) {
    return done(std::nullopt);
  }
  auto found = nodes.find(node);
  if (found != nodes.end()) {
    return done(found->second);
  }
  // A node that joined since the last listing.
  ListNodes([this, node, done = std::move(done)] {
    auto listed = nodes.find(node);
    done(listed == nodes.end() ? std::nullopt : std::optional<std::string>(listed->second));
  });
}

void ClusterNode::Nudge() {
  // The first caller sets the flag and posts; callers that find it set rely on that post. It is
  // cleared before `Soon`, so a change after that posts again.
  if (!nudged.exchange(true)) {
    boost::asio::post(io, [this] {
      nudged = false;
      rooms.Soon();
    });
  }
}

std::string ClusterNode::ReservedCode(const Session& session) {
  auto found = reserved.find(&session);
  if (found == reserved.end()) {
    return {};
  }
  std::string code = std::move(found->second);
  reserved.erase(found);
  return code;
}

// The session is held weakly while queued, so work for one that ended is dropped. Its thread is
// read under the lobby lock and checked again on arrival, since it can change in between. `work`
// runs after the lock is released, because `ServeLocally` takes it itself.
void ClusterNode::OnSessionThread(Weak weak, std::function<void(Session&)> work) {
  std::shared_ptr<Session> session = weak.lock();
  if (!session) {
    return;
  }
  ServerThread* thread = nullptr;
  {
    std::lock_guard lock(hub.Lobby());
    thread = &session->Thread();
  }
  boost::asio::post(thread->Io(), [this, weak, thread, work = std::move(work)]() mutable {
    std::shared_ptr<Session> here = weak.lock();
    if (!here) {
      return;
    }
    bool moved = false;
    {
      std::lock_guard lock(hub.Lobby());
      moved = &here->Thread() != thread || here->InTransit();
    }
    // A session that changed threads meanwhile is followed to its new one.
    if (moved) {
      return boost::asio::post(io, [this, weak, work = std::move(work)]() mutable {
        OnSessionThread(std::move(weak), std::move(work));
      });
    }
    work(*here);
  });
}

void ClusterNode::ServeLocally(Weak session, Message message, std::string reservedCode) {
  OnSessionThread(std::move(session), [this, message = std::move(message), code = std::move(reservedCode)](
                                          Session& here) {
    {
      std::lock_guard lock(hub.Lobby());
      // Without this mark `Intercept` would catch the request again and send it back to the store.
      passing.insert(&here);
      if (!code.empty()) {
        reserved[&here] = code;
      }
    }
    hub.Handle(here, message);
    {
      std::lock_guard lock(hub.Lobby());
      // Removes marks the hub did not use up. They are keyed by raw pointer, so one left behind
      // could apply to a new session at the same address.
      passing.erase(&here);
      reserved.erase(&here);
    }
    // `Intercept` returns before its own nudge for a marked session, so the change is announced
    // here.
    Nudge();
  });
}

void ClusterNode::Redirect(Weak session, const std::string& to, const std::string& room) {
  ++redirects;
  OnSessionThread(std::move(session), [to, room](Session& here) {
    zentoro::proto::ServerMessage message;
    message.mutable_redirect()->set_address(to);
    message.mutable_redirect()->set_room(room);
    here.Send(message);
  });
}

void ClusterNode::Refuse(Weak session, ErrorCode code, const std::string& why) {
  OnSessionThread(std::move(session), [code, why](Session& here) {
    zentoro::proto::ServerMessage message;
    message.mutable_create_room_failed()->set_code(Wire::ToWire(code));
    message.mutable_create_room_failed()->set_message(why);
    here.Send(message);
  });
}

const char* ClusterNode::StateName() const {
  if (registered) {
    return "connected";
  }
  return link.State() == cluster::LinkState::Connecting ? "connecting" : "unreachable";
}

std::string ClusterNode::RenderMetrics() const {
  std::string out;
  auto one = [&out](const char* name, const char* type, const char* help, auto value) {
    fmt::format_to(std::back_inserter(out), "# HELP {} {}\n# TYPE {} {}\n{} {}\n", name, help, name, type, name,
                   value);
  };
  one("zentoro_cluster_connected", "gauge", "1 while this node is registered in the shared store, else 0.",
      registered ? 1 : 0);
  one("zentoro_cluster_nodes", "gauge", "Live nodes in the registry at its last listing, this one included.",
      nodesSeen.load());
  one("zentoro_cluster_waiting_rooms", "gauge", "Rooms of this node waiting in the shared queue for a player.",
      queuedRooms.load());
  one("zentoro_cluster_remote_pairings_total", "counter",
      "Random joins of this node's players paired with a player waiting on another node.", remotePairings.load());
  one("zentoro_cluster_redirects_total", "counter", "Players sent to another node for their room.", redirects.load());
  one("zentoro_cluster_local_fallbacks_total", "counter",
      "Room requests served locally because the shared store could not be reached.", localFallbacks.load());
  cluster::RoundTrips trips = link.Latency();
  const char* name = "zentoro_cluster_store_round_trip_seconds";
  // Doubled braces print as single ones, and dividing by 1e6 turns the counts into seconds: 2500
  // becomes 0.0025.
  fmt::format_to(std::back_inserter(out),
                 "# HELP {0} Round trip of commands to the shared store: the last, and the median and longest of "
                 "the last 64.\n# TYPE {0} gauge\n{0}{{of=\"last\"}} {1}\n{0}{{of=\"median\"}} {2}\n"
                 "{0}{{of=\"max\"}} {3}\n",
                 name, trips.Last.count() / 1e6, trips.Median.count() / 1e6, trips.Longest.count() / 1e6);
  return out;
}

}  // namespace Net
