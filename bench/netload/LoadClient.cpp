/*
 * Connects one client to a server and exchanges protobuf messages with it, either in binary
 * WebSocket frames or behind a 4-byte length. Beast performs only the WebSocket handshake;
 * afterwards frames are built and parsed here, on the raw socket. Open leads through OnConnect and
 * OnHandshake into a loop of Read and TakeMessages, which passes complete messages to Received and
 * on to the virtual callbacks. Send and Queue append to outbox, which Write empties with one write
 * in flight. Nothing is locked, so calls belong on the thread that runs the io_context.
 */
#include "LoadClient.h"

#include "net/ServiceDefaults.h"

namespace NetLoad {

namespace beast = boost::beast;
namespace websocket = beast::websocket;
namespace pb = zentoro::proto;

namespace {

// A read takes up to this much at once.
constexpr std::size_t READ_BYTES = 16 * 1024;
constexpr std::uint8_t BINARY = 0x2;
constexpr std::uint8_t CLOSE = 0x8;
constexpr std::uint8_t PING = 0x9;
constexpr std::uint8_t PONG = 0xA;
// A normal close, as a close frame's payload.
constexpr char NORMAL_CLOSE[] = {'\x03', '\xE8'};

// Shifts in one byte at a time, highest first: 0x01 0x2C gives 1 * 256 + 44 = 300.
std::uint64_t BigEndian(const char* bytes, int count) {
  std::uint64_t value = 0;
  for (int i = 0; i < count; ++i) {
    value = value << 8 | static_cast<unsigned char>(bytes[i]);
  }
  return value;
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
  // The framed transport has no handshake, so it goes straight on to the hello.
  if (transport == Transport::Framed) {
    return OnHandshake({});
  }
  // The key's randomness only guards proxies; a fast generator keeps the
  // clients' side of the load small.
  ws.secure_prng(false);
  ws.async_handshake(server.address().to_string(), "/", beast::bind_front_handler(&LoadClient::OnHandshake, this));
}

void LoadClient::OnHandshake(beast::error_code ec) {
  if (ec) {
    return End(ec);
  }
  // Set before Send, which then writes the hello at once. What was queued follows in the next
  // write.
  open = true;
  // The hello goes before whatever was queued meanwhile.
  std::string queued = std::move(outbox);
  // A moved-from string has unspecified contents, so it is emptied explicitly before the hello is
  // appended.
  outbox.clear();
  pb::ClientMessage hello;
  hello.mutable_hello()->set_app_id(Net::DEFAULT_APP_ID);
  hello.mutable_hello()->set_app_version("netload");
  hello.mutable_hello()->set_region("loopback");
  Send(hello);
  outbox += queued;
  Write();
  Read();
}

void LoadClient::Read() {
  // An incomplete message from the last read stays at the front, and new bytes go behind it. The
  // buffer must not be resized until the handler has run, as the socket writes into it.
  std::size_t kept = inbox.size();
  inbox.resize(kept + READ_BYTES);
  beast::get_lowest_layer(ws).socket().async_read_some(
      boost::asio::buffer(inbox.data() + kept, READ_BYTES), [this, kept](beast::error_code ec, std::size_t got) {
        inbox.resize(kept + got);
        if (ec) {
          // The server shuts its side after the close frames, or the framed relay after the client's.
          bool clean = ec == boost::asio::error::eof && (closed || (closing && transport == Transport::Framed));
          return End(clean ? beast::error_code(websocket::error::closed) : ec);
        }
        // Reading goes on only while the client has not ended, so End also stops this loop.
        if (TakeMessages()) {
          Read();
        }
      });
}

bool LoadClient::TakeMessages() {
  if (transport == Transport::WebSocket) {
    return TakeFrames();
  }
  std::size_t at = 0;
  // The flag is checked for each message because a bad one ends the client inside Received.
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
  // Erased once after the loop, so the pointers given to Received stay valid and the rest is moved
  // only once. A partial message waits for the next read.
  inbox.erase(0, at);
  return !ended;
}

bool LoadClient::TakeFrames() {
  // The server's frames are unmasked and never fragmented.
  std::size_t at = 0;
  while (!ended && inbox.size() - at >= 2) {
    const char* frame = inbox.data() + at;
    std::uint8_t opcode = static_cast<unsigned char>(frame[0]) & 0x0F;
    std::uint64_t size = static_cast<unsigned char>(frame[1]) & 0x7F;
    // A length code of 126 or 127 means that the real length follows in 2 or 8 bytes, for a header
    // of 4 or 10.
    std::size_t header = size == 126 ? 4 : size == 127 ? 10 : 2;
    if (inbox.size() - at < header) {
      break;
    }
    if (header > 2) {
      size = BigEndian(frame + 2, static_cast<int>(header - 2));
    }
    if (inbox.size() - at - header < size) {
      break;
    }
    const char* payload = frame + header;
    at += header + size;
    switch (opcode) {
      case BINARY:
        Received(payload, size);
        break;
      case PING:
        Queue(PONG, payload, size);
        Write();
        break;
      case CLOSE:
        // Answered unless it answers ours; the server then shuts its side.
        closed = true;
        // Setting closing first makes later Sends do nothing, so no message follows the close
        // frame. The reply repeats just the 2-byte status code, without any reason text.
        if (!closing) {
          closing = true;
          Queue(CLOSE, payload, std::min<std::uint64_t>(size, 2));
          Write();
        }
        break;
      case PONG:
        break;
      default:
        End(boost::asio::error::invalid_argument);
        break;
    }
  }
  inbox.erase(0, at);
  return !ended;
}

void LoadClient::Received(const char* data, std::size_t size) {
  // One message object per thread: parsing into it again reuses its storage.
  thread_local pb::ServerMessage message;
  if (!message.ParseFromArray(data, static_cast<int>(size))) {
    return End(boost::asio::error::invalid_argument);
  }
  // Only the first welcome goes to OnWelcome; a later one is passed on like other messages. The
  // object is reused, so callbacks must not keep references into it.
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
  // This also caches the sizes that the serialization below relies on, so the message must not
  // change in between.
  std::size_t size = message.ByteSizeLong();
  std::size_t at = outbox.size();
  // After a 4-byte little-endian length, or in one masked binary WebSocket
  // frame; a mask of zeros keeps the payload as it is.
  if (transport == Transport::Framed) {
    outbox.resize(at + 4 + size);
    for (int i = 0; i < 4; ++i) {
      outbox[at + i] = static_cast<char>((size >> (8 * i)) & 0xFF);
    }
    at += 4;
  } else {
    // Two fixed bytes and a 4-byte mask, plus 2 bytes of length from 126 up: 300 bytes are
    // announced as 126, 0x01, 0x2C.
    std::size_t header = size < 126 ? 6 : 8;
    outbox.resize(at + header + size);
    outbox[at] = static_cast<char>(0x80 | BINARY);
    if (size < 126) {
      outbox[at + 1] = static_cast<char>(0x80 | size);
    } else {
      outbox[at + 1] = static_cast<char>(0x80 | 126);
      outbox[at + 2] = static_cast<char>((size >> 8) & 0xFF);
      outbox[at + 3] = static_cast<char>(size & 0xFF);
    }
    std::fill_n(outbox.begin() + static_cast<std::ptrdiff_t>(at + header - 4), 4, '\0');
    at += header;
  }
  message.SerializeWithCachedSizesToArray(reinterpret_cast<std::uint8_t*>(outbox.data() + at));
  // Before the handshake is done the message just waits in outbox, and OnHandshake sends it after
  // the hello.
  if (open) {
    Write();
  }
}

void LoadClient::Queue(std::uint8_t opcode, const char* payload, std::size_t size) {
  // Control frames, whose payloads are under 126 bytes.
  outbox += static_cast<char>(0x80 | opcode);
  outbox += static_cast<char>(0x80 | size);
  outbox.append(4, '\0');
  outbox.append(payload, size);
}

void LoadClient::Write() {
  if (writing || outbox.empty() || ended) {
    return;
  }
  // The swap leaves outbox free for new messages while sending stays untouched until the write
  // completes. Whatever gathers meanwhile goes out as one write.
  sending.swap(outbox);
  outbox.clear();
  writing = true;
  boost::asio::async_write(beast::get_lowest_layer(ws).socket(), boost::asio::buffer(sending),
                           [this](beast::error_code ec, std::size_t) {
                             writing = false;
                             sending.clear();
                             if (ec) {
                               return End(ec);
                             }
                             Write();
                             // Still not writing after Write means that outbox was empty, so a
                             // Close that came during a write can now shut the sending side
                             // without cutting off messages.
                             if (!writing && closing && transport == Transport::Framed) {
                               ShutSending();
                             }
                           });
}

void LoadClient::ShutSending() {
  beast::error_code ignored;
  beast::get_lowest_layer(ws).socket().shutdown(boost::asio::ip::tcp::socket::shutdown_send, ignored);
}

void LoadClient::Close() {
  if (closing || ended) {
    return;
  }
  closing = true;
  // With no session to close politely, the socket is closed, and the pending connect or handshake
  // then fails and reaches End.
  if (!open) {
    return Abort();
  }
  if (transport == Transport::Framed) {
    // The framed relay has no close frame: the end of the stream says it.
    if (!writing) {
      ShutSending();
    }
    return;
  }
  Queue(CLOSE, NORMAL_CLOSE, sizeof NORMAL_CLOSE);
  Write();
}

void LoadClient::Abort() {
  beast::error_code ignored;
  beast::get_lowest_layer(ws).socket().close(ignored);
}

void LoadClient::End(beast::error_code ec) {
  if (ended) {
    return;
  }
  // Set before the socket is closed, so that operations cancelled by it return early and OnEnded
  // is called once.
  ended = true;
  Abort();
  OnEnded(ec == websocket::error::closed);
}

}  // namespace NetLoad
