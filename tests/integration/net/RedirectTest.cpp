// How the client library takes redirects that real nodes never send: one
// that sends it round in circles, and one to an address it cannot read.
#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>
#include <gtest/gtest.h>

#include "NetTest.h"
#include "proto/zentoro.pb.h"

namespace NetTest {
namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
namespace pb = zentoro::proto;
using asio::ip::tcp;

bool IsRoomRequest(const pb::ClientMessage& message) {
  switch (message.request_case()) {
    case pb::ClientMessage::kJoinRandomRoom:
    case pb::ClientMessage::kCreateRoom:
    case pb::ClientMessage::kJoinRoom:
    case pb::ClientMessage::kEnterRoom:
    case pb::ClientMessage::kJoinRoomByCode:
    case pb::ClientMessage::kRejoinRoom:
      return true;
    default:
      return false;
  }
}

/// A node that welcomes every client and answers each room request with a
/// redirect to the address `target` names, given the node's own port. A
/// lobby join gets a redirect that answers nothing, then its answer.
class RedirectingNode {
 public:
  explicit RedirectingNode(std::function<std::string(std::uint16_t)> target)
      : target(std::move(target)), acceptor(io, tcp::endpoint(asio::ip::make_address("127.0.0.1"), 0)) {
    port = acceptor.local_endpoint().port();
    Accept();
    thread = std::thread([this] { io.run(); });
  }
  ~RedirectingNode() {
    io.stop();
    thread.join();
  }

  std::uint16_t Port() const { return port; }
  int Connections() const { return connections; }
  int Redirects() const { return redirects; }

 private:
  struct Peer {
    explicit Peer(tcp::socket socket) : ws(std::move(socket)) {}
    websocket::stream<beast::tcp_stream> ws;
    beast::flat_buffer buffer;
  };

  void Accept() {
    acceptor.async_accept([this](beast::error_code ec, tcp::socket socket) {
      if (ec) {
        return;
      }
      ++connections;
      auto peer = std::make_shared<Peer>(std::move(socket));
      peer->ws.binary(true);
      peer->ws.async_accept([this, peer](beast::error_code accepted) {
        if (!accepted) {
          Read(peer);
        }
      });
      Accept();
    });
  }

  void Read(const std::shared_ptr<Peer>& peer) {
    peer->ws.async_read(peer->buffer, [this, peer](beast::error_code ec, std::size_t) {
      if (ec) {
        return;
      }
      pb::ClientMessage message;
      message.ParseFromArray(peer->buffer.data().data(), static_cast<int>(peer->buffer.size()));
      peer->buffer.consume(peer->buffer.size());
      if (message.has_join_lobby()) {
        ++redirects;
        Write(*peer, [&](pb::ServerMessage& m) { m.mutable_redirect()->set_address(target(port)); });
        Write(*peer, [](pb::ServerMessage& m) { m.mutable_lobby_joined(); });
        return Read(peer);
      }
      pb::ServerMessage answer;
      if (message.has_hello()) {
        answer.mutable_welcome();
      } else if (IsRoomRequest(message)) {
        ++redirects;
        answer.mutable_redirect()->set_address(target(port));
        answer.mutable_redirect()->set_room(message.has_join_random_room() ? "somewhere" : "");
      }
      if (answer.report_case() != pb::ServerMessage::REPORT_NOT_SET) {
        beast::error_code ignored;
        peer->ws.write(asio::buffer(answer.SerializeAsString()), ignored);
      }
      Read(peer);
    });
  }

  static void Write(Peer& peer, const std::function<void(pb::ServerMessage&)>& fill) {
    pb::ServerMessage message;
    fill(message);
    beast::error_code ignored;
    peer.ws.write(asio::buffer(message.SerializeAsString()), ignored);
  }

  std::function<std::string(std::uint16_t)> target;
  asio::io_context io;
  tcp::acceptor acceptor;
  std::uint16_t port = 0;
  std::atomic<int> connections = 0;
  std::atomic<int> redirects = 0;
  std::thread thread;
};

std::string Itself(std::uint16_t port) { return "127.0.0.1:" + std::to_string(port); }

struct RoomRequest {
  const char* Name;
  std::function<bool(Net::ServiceClient&)> Make;
  Kind Failure;
};

const RoomRequest REQUESTS[] = {
    {"join by name", [](Net::ServiceClient& c) { return c.JoinRoom("table-1"); }, Kind::RoomJoinFailed},
    {"random join", [](Net::ServiceClient& c) { return c.JoinRandomRoom({}, 2); }, Kind::RandomJoinFailed},
    {"create", [](Net::ServiceClient& c) { return c.CreateRoom("table-2", {}); }, Kind::RoomCreateFailed},
    {"join by code", [](Net::ServiceClient& c) { return c.JoinRoomByCode("ABC123", {}); }, Kind::RoomJoinFailed},
};

TEST(RedirectTest, ANodeThatRedirectsToItselfIsFollowedThreeTimesThenTheRequestFailsAndTheClientStaysConnected) {
  for (const RoomRequest& request : REQUESTS) {
    SCOPED_TRACE(request.Name);
    RedirectingNode node(Itself);
    auto client = Connected(Settings(node.Port()));
    ASSERT_TRUE(request.Make(client->Client));
    Report failed = client->WaitFor(request.Failure);
    EXPECT_NE(failed.Message.find("kept redirecting"), std::string::npos) << failed.Message;
    // The first connection and one for each redirect followed.
    EXPECT_EQ(node.Connections(), 4);
    EXPECT_EQ(node.Redirects(), 4);
    EXPECT_TRUE(client->Client.IsConnected());
    EXPECT_EQ(client->Client.CurrentRoom(), nullptr);
    EXPECT_TRUE(client->All(Kind::Disconnected).empty());

    // The count starts again with the next request.
    ASSERT_TRUE(request.Make(client->Client));
    client->WaitFor(request.Failure);
    EXPECT_EQ(node.Connections(), 7);
  }
}

TEST(RedirectTest, ARedirectToAnAddressThatCannotBeReadFailsTheRequestAndKeepsTheConnection) {
  const char* const UNREADABLE[] = {"", "no port here", "127.0.0.1:99999", "127.0.0.1:0", "[::1", ":47000"};
  for (const char* address : UNREADABLE) {
    SCOPED_TRACE(address);
    RedirectingNode node([address](std::uint16_t) { return std::string(address); });
    auto client = Connected(Settings(node.Port()));
    ASSERT_TRUE(client->Client.JoinRoom("table-1"));
    Report failed = client->WaitFor(Kind::RoomJoinFailed);
    EXPECT_NE(failed.Message.find("cannot be read"), std::string::npos) << failed.Message;
    EXPECT_EQ(node.Connections(), 1);
    EXPECT_TRUE(client->Client.IsConnected());
    EXPECT_TRUE(client->All(Kind::Disconnected).empty());
  }
}

TEST(RedirectTest, ARedirectThatAnswersNoRoomRequestIsIgnored) {
  RedirectingNode node(Itself);
  auto client = Connected(Settings(node.Port()));
  // The node sends a redirect before the lobby's answer, with no room asked for.
  ASSERT_TRUE(client->Client.JoinLobby());
  client->WaitFor(Kind::LobbyJoined);
  EXPECT_EQ(node.Redirects(), 1);
  EXPECT_EQ(node.Connections(), 1);
  EXPECT_TRUE(client->Client.IsConnected());
  EXPECT_TRUE(client->Client.InLobby());
}

}  // namespace
}  // namespace NetTest
