// How ServiceClient follows a redirect: the room it asked for lives on
// another node of the service, so the client moves there, says again who
// its player is, and repeats the request, all without the app seeing the
// change of connection.
#include <spdlog/spdlog.h>

#include "net/client/Connection.h"
#include "net/client/ServerAddress.h"
#include "net/client/ServiceClient.h"
#include "net/proto/Wire.h"
#include "proto/zentoro.pb.h"

namespace Net {

namespace pb = zentoro::proto;

namespace {

// Redirects in a row for one request; more means the nodes disagree on
// where the room is, and the request fails rather than go round for ever.
constexpr int MAX_REDIRECTS = 3;

bool IsRoomRequest(pb::ClientMessage::RequestCase request) {
  switch (request) {
    case pb::ClientMessage::kJoinRandomRoom:
    case pb::ClientMessage::kCreateRoom:
    case pb::ClientMessage::kJoinRoom:
    case pb::ClientMessage::kJoinRoomByCode:
    case pb::ClientMessage::kEnterRoom:
    case pb::ClientMessage::kRejoinRoom:
      return true;
    default:
      return false;
  }
}

}  // namespace

void ServiceClient::Remember(const pb::ClientMessage& message) {
  if (IsRoomRequest(message.request_case())) {
    lastRequest = std::make_shared<pb::ClientMessage>(message);
    redirects = 0;
    followingRandom = false;
  }
}

void ServiceClient::OnRedirect(const pb::Redirect& redirect) {
  if (!lastRequest) {
    spdlog::warn("the server sent a redirect that answers no request; ignored");
    return;
  }
  // Only the host and the port come from the server: the scheme, the path
  // and the certificates stay those the app chose.
  ConnectionSettings target;
  std::string problem = ReadServerAddress(redirect.address(), target);
  if (!problem.empty()) {
    return FailRedirected("the server redirected to an address that cannot be read: " + problem);
  }
  if (++redirects > MAX_REDIRECTS) {
    return FailRedirected("the servers kept redirecting the request");
  }
  spdlog::debug("redirected to {}", redirect.address());
  connection->Close();
  closing.push_back(std::move(connection));
  ++epoch;
  settings.Host = target.Host;
  settings.Port = target.Port;
  connection = std::make_unique<Connection>(settings, arrivalSignal);
  redirecting = true;
  if (!ownNickname.empty()) {
    pb::ClientMessage nickname;
    nickname.mutable_set_nickname()->set_nickname(ownNickname);
    connection->Send(nickname);
  }
  if (!ownProperties.empty()) {
    pb::ClientMessage properties;
    Wire::ToWire(ownProperties, properties.mutable_set_player_properties()->mutable_properties());
    connection->Send(properties);
  }
  if (lastRequest->request_case() == pb::ClientMessage::kRejoinRoom) {
    return connection->Send(*lastRequest);
  }
  if (lastRequest->request_case() == pb::ClientMessage::kJoinRandomRoom && !redirect.room().empty()) {
    pb::ClientMessage join;
    join.mutable_join_room()->set_name(redirect.room());
    followingRandom = true;
    return connection->Send(join);
  }
  connection->Send(*lastRequest);
}

void ServiceClient::FailRedirected(const std::string& why) {
  spdlog::warn("{}", why);
  ErrorCode code = ErrorCode::RoomNotFound;
  switch (lastRequest->request_case()) {
    case pb::ClientMessage::kJoinRandomRoom:
      return Notify([&](ServiceHandler& h) { h.OnRandomJoinFailed(ErrorCode::NoMatchingRoom, why); });
    case pb::ClientMessage::kCreateRoom:
      return Notify([&](ServiceHandler& h) { h.OnRoomCreateFailed(code, why); });
    case pb::ClientMessage::kRejoinRoom: {
      pb::Failure refused;
      refused.set_code(Wire::ToWire(ErrorCode::RejoinRefused));
      refused.set_message(why);
      return OnRejoinFailed(refused);
    }
    default:
      return Notify([&](ServiceHandler& h) { h.OnRoomJoinFailed(code, why); });
  }
}

}  // namespace Net
