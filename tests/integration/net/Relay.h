#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>

namespace NetTest {

/// A TCP relay between clients and a server on loopback, on a port of its
/// own, that a test can cut as a network would: neither side closes, the
/// connections just end.
class Relay {
 public:
  explicit Relay(std::uint16_t serverPort);
  ~Relay();

  std::uint16_t Port() const { return port; }
  /// Ends every connection relayed now.
  void Cut();
  /// While refusing, each connection is ended as soon as it is accepted.
  void Refuse(bool refuse) { refusing = refuse; }
  /// While swallowing, what clients send is read and dropped, as by a
  /// network that has gone quiet one way before anyone notices.
  void Swallow(bool swallow) { swallowing = swallow; }
  /// Connections accepted from now on go to the server on this port.
  void Retarget(std::uint16_t serverPort) { target = serverPort; }
  /// Connections accepted so far, refused ones included.
  int Accepted() const { return accepted; }

 private:
  struct Pair;
  void Accept();
  void Pump(std::shared_ptr<Pair> pair, bool fromClient);

  boost::asio::io_context io;
  boost::asio::ip::tcp::acceptor acceptor;
  std::atomic<std::uint16_t> target;
  std::uint16_t port;
  std::atomic<bool> refusing = false;
  std::atomic<bool> swallowing = false;
  std::atomic<int> accepted = 0;
  std::mutex mutex;
  std::vector<std::weak_ptr<Pair>> pairs;
  std::thread thread;
};

}  // namespace NetTest
