// The room requests a node cannot answer alone: a random join with no room
// here, a room or a code that may live on another node, a name or a code
// that must be unique in the whole cluster.
#include <boost/asio/post.hpp>
#include <spdlog/spdlog.h>

#include "net/RoomCode.h"
#include "net/proto/Wire.h"
#include "net/server/Checks.h"
#include "net/server/ClusterNode.h"
#include "net/server/Hub.h"
#include "net/server/Room.h"
#include "net/server/RoomCodes.h"
#include "net/server/Session.h"

namespace Net {

namespace pb = zentoro::proto;
namespace cluster = Net::Cluster;

namespace {

// Codes drawn before a private room takes a code held by this node alone.
constexpr int CODE_TRIES = 5;

std::string QueueText(const cluster::QueueName& queue) {
  return cluster::StoreKeys::Queue(queue.World, queue.GameType);
}

}  // namespace

bool ClusterNode::Intercept(Session& session, const Message& message) {
  if (passing.erase(&session) > 0) {
    return false;
  }
  Nudge();
  World& world = *session.Client.CurrentWorld;
  const std::string* name = nullptr;
  switch (message.request_case()) {
    case Message::kJoinRandomRoom:
    case Message::kJoinRoomByCode:
      break;
    case Message::kCreateRoom:
      // A private room's name is made of its code; the one asked for is not used.
      if (!message.create_room().options().private_room()) {
        name = &message.create_room().name();
      }
      break;
    case Message::kJoinRoom:
      name = &message.join_room().name();
      break;
    case Message::kEnterRoom:
      name = &message.enter_room().name();
      break;
    case Message::kRejoinRoom:
      name = &message.rejoin_room().name();
      break;
    default:
      return false;
  }
  // What the hub refuses at once, it refuses without the store.
  if (session.Client.CurrentRoom || hub.draining || hub.shuttingDown ||
      (name && CheckName("the room name", *name, settings.Limits))) {
    return false;
  }
  if (!registered || link.State() != cluster::LinkState::Connected) {
    ++localFallbacks;
    return false;
  }
  Weak weak = session.weak_from_this();
  cluster::WorldName here = WorldNameOf(world.Key());
  auto later = [this](auto step) {
    boost::asio::post(io, std::move(step));
    return true;
  };
  switch (message.request_case()) {
    case Message::kJoinRandomRoom: {
      const pb::JoinRandomRoom& request = message.join_random_room();
      PropertyMap expected = Wire::FromWire(request.expected_properties());
      // Alone in the cluster, a node has nobody else's players to claim.
      if (world.FindRandom(expected, request.max_players()) || request.max_players() == 0 || nodesSeen < 2) {
        return false;
      }
      cluster::QueueName queueName{here, GameTypeOf(request.max_players(), expected)};
      {
        std::lock_guard lock(emptyMutex);
        auto empty = emptyQueues.find(QueueText(queueName));
        if (empty != emptyQueues.end() && std::chrono::steady_clock::now() < empty->second) {
          return false;
        }
      }
      return later([=, this] { PairElsewhere(weak, queueName, message); });
    }
    case Message::kJoinRoom:
      // Private rooms are not found by name, here or elsewhere.
      if (world.Find(*name) || name->starts_with('#')) {
        return false;
      }
      return later([=, this] { FindElsewhere(weak, here, message); });
    case Message::kRejoinRoom:
      if (world.FindForRejoin(*name)) {
        return false;
      }
      return later([=, this] { FindElsewhere(weak, here, message); });
    case Message::kJoinRoomByCode: {
      std::optional<std::string> code = RoomCode::Normalize(message.join_room_by_code().code());
      if (!code || hub.codes.Find(*code)) {
        return false;
      }
      return later([=, this] { FindElsewhere(weak, here, message); });
    }
    case Message::kEnterRoom:
      if (world.Find(*name)) {
        return false;
      }
      return later([=, this] { CreateHere(weak, here, message, true); });
    case Message::kCreateRoom:
      if (!name) {
        return later([=, this] { ReserveCode(weak, here, message, CODE_TRIES); });
      }
      if (world.Find(*name)) {
        return false;
      }
      return later([=, this] { CreateHere(weak, here, message, false); });
    default:
      return false;
  }
}

void ClusterNode::PairElsewhere(Weak session, cluster::QueueName queueName, Message message) {
  // The claim and its confirmation are one step in the store: the waiting
  // player is this session's opponent as soon as the answer comes.
  queue.Pair(queueName, settings.Cluster.NodeId,
             [=, this](cluster::Result<std::optional<cluster::RemotePairing>> paired) {
               if (paired.Ok() && !paired.Value) {
                 std::lock_guard lock(emptyMutex);
                 emptyQueues[QueueText(queueName)] = std::chrono::steady_clock::now() + EMPTY_QUEUE_PAUSE;
               }
               // A node registered without an address cannot be sent to; its
               // player's node takes the pairing and, nobody coming, offers
               // the room again.
               if (!paired.Ok() || !paired.Value || paired.Value->Address.empty()) {
                 return ServeLocally(session, message);
               }
               ++remotePairings;
               Redirect(session, paired.Value->Address, paired.Value->Waiting.Player);
             });
}

void ClusterNode::FindElsewhere(Weak session, cluster::WorldName world, Message message) {
  auto found = [=, this](cluster::Result<std::optional<cluster::RoomPlace>> place) {
    if (!place.Ok() || !place.Value) {
      return ServeLocally(session, message);
    }
    AddressOf(place.Value->Node, [=, this](std::optional<std::string> at) {
      // A room of this node that is gone, or of a node that left, is not
      // anywhere: the hub answers as for any room it does not have.
      if (!at) {
        return ServeLocally(session, message);
      }
      Redirect(session, *at, "");
    });
  };
  switch (message.request_case()) {
    case Message::kJoinRoomByCode:
      return directory.FindCode(world, *RoomCode::Normalize(message.join_room_by_code().code()), found);
    case Message::kRejoinRoom:
      return directory.FindRoom(world, message.rejoin_room().name(), found);
    default:
      return directory.FindRoom(world, message.join_room().name(), found);
  }
}

void ClusterNode::CreateHere(Weak session, cluster::WorldName world, Message message, bool redirectIfTaken) {
  const std::string& name =
      message.has_enter_room() ? message.enter_room().name() : message.create_room().name();
  directory.TakeName(world, name, [=, this](cluster::Result<bool> taken) {
    if (!taken.Ok() || taken.Value) {
      return ServeLocally(session, message);
    }
    // Another node holds the name: an enter goes there, a create is refused.
    auto refuse = [=, this] {
      Refuse(session, ErrorCode::RoomExists, "room " + Quote(name) + " already exists");
    };
    if (!redirectIfTaken) {
      return refuse();
    }
    directory.FindRoom(world, name, [=, this](cluster::Result<std::optional<cluster::RoomPlace>> place) {
      if (!place.Ok() || !place.Value) {
        return refuse();
      }
      AddressOf(place.Value->Node, [=, this](std::optional<std::string> at) {
        if (!at) {
          return refuse();
        }
        Redirect(session, *at, "");
      });
    });
  });
}

void ClusterNode::ReserveCode(Weak session, cluster::WorldName world, Message message, int tries) {
  std::string code = RoomCodes::Draw();
  directory.TakeCode(world, code, "#" + code, [=, this](cluster::Result<bool> taken) {
    if (taken.Ok() && !taken.Value && tries > 1) {
      return ReserveCode(session, world, message, tries - 1);
    }
    if (!taken.Ok() || !taken.Value) {
      spdlog::warn("no code could be reserved in the shared store ({}); the room's code is this node's alone",
                   taken.Ok() ? "every one drawn was taken" : taken.Error);
      return ServeLocally(session, message);
    }
    ServeLocally(session, message, code);
  });
}

}  // namespace Net
