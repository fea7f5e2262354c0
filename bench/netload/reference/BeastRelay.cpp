// A minimal WebSocket relay for the load tool's comparisons: one thread,
// Beast's per-message read and write, each event written to the partner as
// it comes. It speaks only what Pairing.h answers.
#include <csignal>
#include <cstdio>
#include <deque>
#include <memory>
#include <string>
#include <unistd.h>

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>

#include "Pairing.h"

namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;
using NetLoad::Reference::EVENT_TAG;

class Connection;
// Shared by all connections without a lock, since only the one thread in io.run touches it.
NetLoad::Reference::Pairing<Connection> pairing;

class Connection : public std::enable_shared_from_this<Connection> {
 public:
  explicit Connection(tcp::socket socket) : ws(std::move(socket)) {}

  void Run() {
    beast::get_lowest_layer(ws).socket().set_option(tcp::no_delay(true));
    ws.binary(true);
    // Each handler holds a shared pointer, and nothing else owns the connection: it lives as long
    // as an operation is pending.
    ws.async_accept([self = shared_from_this()](beast::error_code ec) {
      if (!ec) {
        self->Read();
      }
    });
  }

  void Send(std::string frame) {
    queue.push_back(std::move(frame));
    // A WebSocket stream allows one write at a time. Only the frame that finds the queue empty
    // starts one; later frames are picked up when the write before them completes.
    if (queue.size() == 1) {
      Write();
    }
  }

  // Not owning, so it does not keep the other connection alive.
  Connection* Partner = nullptr;

 private:
  void Read() {
    ws.async_read(buffer, [self = shared_from_this()](beast::error_code ec, std::size_t bytes) {
      self->OnRead(ec, bytes);
    });
  }

  void OnRead(beast::error_code ec, std::size_t bytes) {
    if (ec) {
      return End();
    }
    const char* data = static_cast<const char*>(buffer.data().data());
    if (NetLoad::Reference::IsEvent(data, bytes)) {
      if (Partner) {
        // The first byte is replaced by EVENT_TAG and the rest passed on unchanged. Events without
        // a partner are dropped.
        std::string event(EVENT_TAG);
        event.append(data + 1, bytes - 1);
        Partner->Send(std::move(event));
      }
    } else {
      pairing.Answer(*this, data, bytes);
    }
    // The buffer must be emptied first, or the next message would be added behind this one and the
    // old bytes read again.
    buffer.consume(buffer.size());
    Read();
  }

  void Write() {
    ws.async_write(asio::buffer(queue.front()), [self = shared_from_this()](beast::error_code ec, std::size_t) {
      if (ec) {
        return self->End();
      }
      // The frame stays in the queue until now because the write uses its memory without copying
      // it.
      self->queue.pop_front();
      if (!self->queue.empty()) {
        self->Write();
      }
    });
  }

  void End() {
    // The pending read and write can both fail on one connection, so the flag lets the cleanup run
    // once.
    if (!ended) {
      ended = true;
      pairing.Forget(*this);
      Partner = nullptr;
      beast::error_code ignored;
      beast::get_lowest_layer(ws).socket().close(ignored);
    }
  }

  websocket::stream<beast::tcp_stream> ws;
  beast::flat_buffer buffer;
  std::deque<std::string> queue;
  bool ended = false;
};

void Accept(tcp::acceptor& acceptor) {
  acceptor.async_accept([&acceptor](beast::error_code ec, tcp::socket socket) {
    if (!ec) {
      std::make_shared<Connection>(std::move(socket))->Run();
    }
    // Accepts again after an error too, or one failed accept would end the listening.
    Accept(acceptor);
  });
}

}  // namespace

int main() {
  // Leaves at once with status 0, which ServerProcess::Stop takes as a clean exit.
  std::signal(SIGINT, [](int) { _exit(0); });
  // A write to a closed socket then returns an error to its handler instead of killing the
  // process.
  std::signal(SIGPIPE, SIG_IGN);
  asio::io_context io(1);
  tcp::acceptor acceptor(io, {asio::ip::address_v4::loopback(), 0});
  acceptor.listen(asio::socket_base::max_listen_connections);
  // ServerProcess searches the log for this wording to learn the port, which the system picked
  // because 0 was asked for.
  std::fprintf(stderr, "listening on 127.0.0.1:%u\n", acceptor.local_endpoint().port());
  Accept(acceptor);
  io.run();
}
