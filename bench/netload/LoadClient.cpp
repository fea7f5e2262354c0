#include "LoadClient.h"

#include "net/ServiceDefaults.h"

namespace NetLoad {

namespace beast = boost::beast;
namespace websocket = beast::websocket;
namespace pb = zentoro::proto;

namespace {

// Requests and events are a few dozen bytes; the default 4 KiB per
// connection only costs the clients memory.
constexpr std::size_t WRITE_BUFFER_BYTES = 512;

}  // namespace

LoadClient::LoadClient(boost::asio::io_context& io, boost::asio::ip::tcp::endpoint server)
    : server(server), ws(io) {}

void LoadClient::Open() {
  beast::get_lowest_layer(ws).async_connect(server, beast::bind_front_handler(&LoadClient::OnConnect, this));
}

void LoadClient::OnConnect(beast::error_code ec) {
  if (ec) {
    return End(ec);
  }
  beast::get_lowest_layer(ws).socket().set_option(boost::asio::ip::tcp::no_delay(true), ec);
  // The masks only guard proxies against crafted frames; a fast generator
  // keeps the clients' side of the load small.
  ws.secure_prng(false);
  ws.write_buffer_bytes(WRITE_BUFFER_BYTES);
  ws.binary(true);
  ws.async_handshake(server.address().to_string(), "/", beast::bind_front_handler(&LoadClient::OnHandshake, this));
}

void LoadClient::OnHandshake(beast::error_code ec) {
  if (ec) {
    return End(ec);
  }
  open = true;
  pb::ClientMessage hello;
  hello.mutable_hello()->set_app_id(Net::DEFAULT_APP_ID);
  hello.mutable_hello()->set_app_version("netload");
  hello.mutable_hello()->set_region("loopback");
  queue.push_front(hello.SerializeAsString());
  Write();
  Read();
}

void LoadClient::Read() { ws.async_read(buffer, beast::bind_front_handler(&LoadClient::OnRead, this)); }

void LoadClient::OnRead(beast::error_code ec, std::size_t bytes) {
  if (ec) {
    return End(ec);
  }
  // One message object per thread: parsing into it again reuses its storage.
  thread_local pb::ServerMessage message;
  if (!message.ParseFromArray(buffer.data().data(), static_cast<int>(bytes))) {
    return End(boost::asio::error::invalid_argument);
  }
  buffer.consume(buffer.size());
  if (message.has_welcome() && !welcomed) {
    welcomed = true;
    OnWelcome();
  } else {
    OnMessage(message);
  }
  if (!ended) {
    Read();
  }
}

void LoadClient::Send(const pb::ClientMessage& message) {
  if (closing || ended) {
    return;
  }
  queue.push_back(message.SerializeAsString());
  if (open && queue.size() == 1) {
    Write();
  }
}

void LoadClient::Write() {
  ws.async_write(boost::asio::buffer(queue.front()), beast::bind_front_handler(&LoadClient::OnWrite, this));
}

void LoadClient::OnWrite(beast::error_code ec, std::size_t) {
  if (ec) {
    return End(ec);
  }
  queue.pop_front();
  if (!queue.empty()) {
    Write();
  } else if (closing) {
    CloseNow();
  }
}

void LoadClient::Close() {
  if (closing || ended) {
    return;
  }
  closing = true;
  if (!open) {
    Abort();
  } else if (queue.empty()) {
    CloseNow();
  }
}

void LoadClient::CloseNow() {
  ws.async_close(websocket::close_code::normal, [this](beast::error_code ec) {
    if (ec) {
      End(ec);
    }
  });
}

void LoadClient::Abort() {
  beast::error_code ignored;
  beast::get_lowest_layer(ws).socket().close(ignored);
}

void LoadClient::End(beast::error_code ec) {
  if (ended) {
    return;
  }
  ended = true;
  Abort();
  OnEnded(ec == websocket::error::closed);
}

}  // namespace NetLoad
