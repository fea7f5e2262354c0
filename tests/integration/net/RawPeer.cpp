#include "RawPeer.h"

#include <gtest/gtest.h>

#include "NetTest.h"

namespace NetTest {

namespace beast = boost::beast;
namespace pb = zentoro::proto;

RawPeer::RawPeer(std::uint16_t port, int receiveBuffer) : ws(io) {
  auto& socket = beast::get_lowest_layer(ws).socket();
  socket.open(boost::asio::ip::tcp::v4());
  if (receiveBuffer > 0) {
    socket.set_option(boost::asio::socket_base::receive_buffer_size(receiveBuffer));
  }
  socket.connect({boost::asio::ip::make_address("127.0.0.1"), port});
  ws.handshake("127.0.0.1", "/");
}

void RawPeer::Send(const pb::ClientMessage& message) { SendBytes(message.SerializeAsString()); }

void RawPeer::SendBytes(const std::string& bytes, bool binary) {
  ws.binary(binary);
  ws.write(boost::asio::buffer(bytes));
}

bool RawPeer::SendRaw(const std::string& bytes) {
  beast::error_code ec;
  boost::asio::write(beast::get_lowest_layer(ws).socket(), boost::asio::buffer(bytes), ec);
  return !ec;
}

std::string RawPeer::Frame(int opcode, bool fin, const std::string& payload) {
  std::string frame;
  frame += static_cast<char>((fin ? 0x80 : 0x00) | opcode);
  // The mask bit is set and the key is zero, so the payload goes as it is.
  if (payload.size() < 126) {
    frame += static_cast<char>(0x80 | payload.size());
  } else {
    frame += static_cast<char>(0x80 | 126);
    frame += static_cast<char>(payload.size() >> 8);
    frame += static_cast<char>(payload.size() & 0xff);
  }
  frame += std::string(4, '\0');
  return frame + payload;
}

std::optional<pb::ServerMessage> RawPeer::Receive() {
  std::optional<pb::ServerMessage> received;
  bool done = false;
  ws.async_read(buffer, [&](beast::error_code ec, std::size_t bytes) {
    done = true;
    if (ec == beast::websocket::error::closed) {
      closeCode = ws.reason().code;
    } else if (!ec) {
      pb::ServerMessage message;
      EXPECT_TRUE(message.ParseFromArray(buffer.data().data(), static_cast<int>(bytes)));
      received = std::move(message);
    }
    buffer.consume(buffer.size());
  });
  io.restart();
  io.run_for(WAIT_LIMIT);
  EXPECT_TRUE(done) << "the server neither sent nor closed in time";
  if (!done) {
    // The read must end before its handler's captures go out of scope.
    beast::get_lowest_layer(ws).close();
    io.restart();
    io.run();
  }
  return received;
}

std::optional<pb::ServerMessage> RawPeer::ReceiveUntil(pb::ServerMessage::ReportCase report) {
  while (auto message = Receive()) {
    if (message->report_case() == report) {
      return message;
    }
  }
  return std::nullopt;
}

void RawPeer::Hello(const std::string& appId) {
  pb::ClientMessage hello;
  hello.mutable_hello()->set_app_id(appId);
  hello.mutable_hello()->set_app_version("1.0");
  hello.mutable_hello()->set_region("eu");
  Send(hello);
  EXPECT_TRUE(ReceiveUntil(pb::ServerMessage::kWelcome));
}

}  // namespace NetTest
