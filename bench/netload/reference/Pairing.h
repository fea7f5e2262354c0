#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>

#include "proto/zentoro.pb.h"

// What the reference relays know of the protocol: just enough for the load
// client to pair two connections in a room and bounce events between them.
namespace NetLoad::Reference {

/// An event request starts with this byte (field 12, length-delimited)...
constexpr unsigned char SEND_EVENT_TAG = 0x62;
/// ...and the event report the partner gets starts with these two instead
/// (field 17); the rest is the same bytes, since the request's code and
/// payload are numbered as the report's.
constexpr std::string_view EVENT_TAG = "\x8A\x01";

inline bool IsEvent(const char* data, std::size_t size) {
  return size > 0 && static_cast<unsigned char>(data[0]) == SEND_EVENT_TAG;
}

/// Answers hello, room creation and joining a room by name. `Connection`
/// has a `Connection* Partner` and a `Send(std::string)`.
template <class Connection>
class Pairing {
 public:
  void Answer(Connection& self, const char* data, std::size_t size) {
    zentoro::proto::ClientMessage request;
    zentoro::proto::ServerMessage reply;
    if (!request.ParseFromArray(data, static_cast<int>(size))) {
      return;
    }
    switch (request.request_case()) {
      case zentoro::proto::ClientMessage::kHello:
        reply.mutable_welcome();
        break;
      case zentoro::proto::ClientMessage::kCreateRoom:
        waiting[request.create_room().name()] = &self;
        reply.mutable_room_joined()->set_your_number(1);
        break;
      case zentoro::proto::ClientMessage::kJoinRoom: {
        auto creator = waiting.find(request.join_room().name());
        if (creator == waiting.end()) {
          reply.mutable_join_room_failed()->set_message("no such room");
          break;
        }
        self.Partner = creator->second;
        creator->second->Partner = &self;
        waiting.erase(creator);
        zentoro::proto::ServerMessage entered;
        entered.mutable_player_entered()->mutable_player()->set_number(2);
        self.Partner->Send(entered.SerializeAsString());
        reply.mutable_room_joined()->set_your_number(2);
        break;
      }
      default:
        return;
    }
    self.Send(reply.SerializeAsString());
  }

  /// The connection is gone: its room and its partner forget it.
  void Forget(Connection& self) {
    std::erase_if(waiting, [&](const auto& entry) { return entry.second == &self; });
    if (self.Partner) {
      self.Partner->Partner = nullptr;
    }
  }

 private:
  std::unordered_map<std::string, Connection*> waiting;
};

}  // namespace NetLoad::Reference
