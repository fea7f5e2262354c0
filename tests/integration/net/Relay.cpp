/*
 * Accepts clients on a loopback port the system picks, connects each to the target port and copies
 * bytes both ways, one chain of asynchronous calls per direction. Every handler runs on the one
 * thread inside io.run(); other threads reach it through atomics or a posted task. Pending
 * handlers own the Pair, while the list that Cut walks holds weak references, so a pair goes away
 * with its last handler.
 */
#include "Relay.h"

#include <array>

#include <boost/asio/post.hpp>
#include <boost/asio/read.hpp>
#include <boost/asio/write.hpp>

namespace NetTest {

namespace asio = boost::asio;
using asio::ip::tcp;

struct Relay::Pair {
  explicit Pair(asio::io_context& io) : client(io), server(io) {}
  void Close() {
    boost::system::error_code ignored;
    client.close(ignored);
    server.close(ignored);
  }
  tcp::socket client;
  tcp::socket server;
  std::array<char, 16384> up{};
  std::array<char, 16384> down{};
};

Relay::Relay(std::uint16_t serverPort)
    : acceptor(io, tcp::endpoint(asio::ip::make_address("127.0.0.1"), 0)),
      target(serverPort),
      port(acceptor.local_endpoint().port()) {
  // Queued before the thread starts, because run() returns at once when it has no work.
  Accept();
  thread = std::thread([this] { io.run(); });
}

Relay::~Relay() {
  io.stop();
  thread.join();
}

void Relay::Cut() {
  // Posted so that the sockets are closed on the thread that uses them; Cut may return before they
  // are closed.
  asio::post(io, [this] {
    std::lock_guard lock(mutex);
    for (auto& weak : pairs) {
      if (auto pair = weak.lock()) {
        pair->Close();
      }
    }
    pairs.clear();
  });
}

void Relay::Accept() {
  auto pair = std::make_shared<Pair>(io);
  acceptor.async_accept(pair->client, [this, pair](boost::system::error_code ec) {
    if (ec) {
      return;
    }
    ++accepted;
    if (refusing) {
      pair->Close();
    } else {
      {
        std::lock_guard lock(mutex);
        pairs.push_back(pair);
      }
      tcp::endpoint server(asio::ip::make_address("127.0.0.1"), target);
      pair->server.async_connect(server, [this, pair](boost::system::error_code connected) {
        if (connected) {
          return pair->Close();
        }
        Pump(pair, true);
        Pump(pair, false);
      });
    }
    Accept();
  });
}

void Relay::Pump(std::shared_ptr<Pair> pair, bool fromClient) {
  // These references stay valid because each handler also captures the shared pair.
  tcp::socket& from = fromClient ? pair->client : pair->server;
  tcp::socket& to = fromClient ? pair->server : pair->client;
  auto& buffer = fromClient ? pair->up : pair->down;
  from.async_read_some(asio::buffer(buffer), [this, pair, fromClient, &to, &buffer](boost::system::error_code ec,
                                                                                  std::size_t bytes) {
    if (ec) {
      // Closing both sockets also aborts the other direction's pending operation, which ends that
      // chain too.
      return pair->Close();
    }
    if (fromClient && swallowing) {
      return Pump(pair, fromClient);
    }
    asio::async_write(to, asio::buffer(buffer.data(), bytes),
                      [this, pair, fromClient](boost::system::error_code written, std::size_t) {
                        if (written) {
                          return pair->Close();
                        }
                        Pump(pair, fromClient);
                      });
  });
}

}  // namespace NetTest
