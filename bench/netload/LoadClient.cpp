#include "LoadClient.h"

#include <vector>

#include "net/ServiceDefaults.h"

namespace NetLoad {

namespace beast = boost::beast;
namespace websocket = beast::websocket;
namespace pb = zentoro::proto;

namespace {

// A framed read takes up to this much at once.
constexpr std::size_t FRAMED_READ_BYTES = 4096;

// The message as it goes on the wire: after a 4-byte little-endian length,
// or in one masked binary WebSocket frame. The clients write their frames
// below the WebSocket layer so that all that is queued leaves in one write
// whichever the transport; a mask of zeros keeps the payload as it is.
std::string Encoded(const pb::ClientMessage& message, Transport transport) {
  std::size_t size = message.ByteSizeLong();
  std::string frame;
  if (transport == Transport::Framed) {
    for (int i = 0; i < 4; ++i) {
      frame += static_cast<char>((size >> (8 * i)) & 0xFF);
    }
  } else {
    frame += '\x82';
    if (size < 126) {
      frame += static_cast<char>(0x80 | size);
    } else {
      frame += static_cast<char>(0x80 | 126);
      frame += static_cast<char>((size >> 8) & 0xFF);
      frame += static_cast<char>(size & 0xFF);
    }
    frame.append(4, '\0');
  }
  message.AppendToString(&frame);
  return frame;
}

}  // namespace

LoadClient::LoadClient(boost::asio::io_context& io, boost::asio::ip::tcp::endpoint server, Transport transport)
    : transport(transport), server(server), ws(io) {}

void LoadClient::Open() {
  beast::get_lowest_layer(ws).async_connect(server, beast::bind_front_handler(&LoadClient::OnConnect, this));
}

void LoadClient::OnConnect(beast::error_code ec) {
  if (ec) {
    return End(ec);
  }
  beast::get_lowest_layer(ws).socket().set_option(boost::asio::ip::tcp::no_delay(true), ec);
  if (transport == Transport::Framed) {
    return OnHandshake({});
  }
  // The masks only guard proxies against crafted frames; a fast generator
  // keeps the clients' side of the load small.
  ws.secure_prng(false);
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
  queue.push_front(Encoded(hello, transport));
  Write();
  Read();
}

void LoadClient::Read() {
  if (transport == Transport::Framed) {
    return ReadFramed();
  }
  ws.async_read(buffer, beast::bind_front_handler(&LoadClient::OnRead, this));
}

void LoadClient::ReadFramed() {
  std::size_t kept = inbox.size();
  inbox.resize(kept + FRAMED_READ_BYTES);
  beast::get_lowest_layer(ws).socket().async_read_some(
      boost::asio::buffer(inbox.data() + kept, FRAMED_READ_BYTES), [this, kept](beast::error_code ec, std::size_t got) {
        inbox.resize(kept + got);
        if (ec) {
          return End(ec == boost::asio::error::eof ? beast::error_code(websocket::error::closed) : ec);
        }
        std::size_t at = 0;
        while (!ended && inbox.size() - at >= 4) {
          std::uint32_t size = 0;
          for (int i = 0; i < 4; ++i) {
            size |= static_cast<std::uint32_t>(static_cast<unsigned char>(inbox[at + i])) << (8 * i);
          }
          if (inbox.size() - at - 4 < size) {
            break;
          }
          Received(inbox.data() + at + 4, size);
          at += 4 + size;
        }
        inbox.erase(0, at);
        if (!ended) {
          ReadFramed();
        }
      });
}

void LoadClient::OnRead(beast::error_code ec, std::size_t bytes) {
  if (ec) {
    return End(ec);
  }
  Received(static_cast<const char*>(buffer.data().data()), bytes);
  buffer.consume(buffer.size());
  if (!ended) {
    Read();
  }
}

void LoadClient::Received(const char* data, std::size_t size) {
  // One message object per thread: parsing into it again reuses its storage.
  thread_local pb::ServerMessage message;
  if (!message.ParseFromArray(data, static_cast<int>(size))) {
    return End(boost::asio::error::invalid_argument);
  }
  if (message.has_welcome() && !welcomed) {
    welcomed = true;
    OnWelcome();
  } else {
    OnMessage(message);
  }
}

void LoadClient::Send(const pb::ClientMessage& message) {
  if (closing || ended) {
    return;
  }
  queue.push_back(Encoded(message, transport));
  if (open && writing == 0) {
    Write();
  }
}

void LoadClient::Write() {
  std::vector<boost::asio::const_buffer> buffers;
  for (const std::string& frame : queue) {
    buffers.emplace_back(boost::asio::buffer(frame));
  }
  writing = queue.size();
  boost::asio::async_write(beast::get_lowest_layer(ws).socket(), buffers, [this](beast::error_code ec, std::size_t) {
    if (ec) {
      return End(ec);
    }
    queue.erase(queue.begin(), queue.begin() + static_cast<std::ptrdiff_t>(writing));
    writing = 0;
    if (!queue.empty()) {
      Write();
    } else if (closing) {
      CloseNow();
    }
  });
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
  if (transport == Transport::Framed) {
    beast::error_code ignored;
    beast::get_lowest_layer(ws).socket().shutdown(boost::asio::ip::tcp::socket::shutdown_send, ignored);
    return;
  }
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
