#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include <boost/asio/io_context.hpp>
#include <boost/asio/steady_timer.hpp>

#include "net/server/Metrics.h"

namespace Net {

class Session;

/// What the sessions of one I/O thread share: the buffer every read lands
/// in, the sessions whose queued frames leave once the handlers that run
/// now are done, the heartbeat and the thread's metrics. Used on its own
/// thread only, but for Stats, which any thread may read.
class ServerThread {
 public:
  /// Connections silent for `keepAliveMs` are dropped, pinged after half.
  ServerThread(boost::asio::io_context& io, std::uint32_t keepAliveMs);

  boost::asio::io_context& Io() { return io; }
  /// Where reads land; a session takes what it needs before the next read.
  std::span<std::uint8_t> ReadBuffer() { return readBuffer; }

  /// The session's queued frames are written once the handlers now ready
  /// have run, so that what they queue for it leaves in one write.
  void FlushSoon(std::shared_ptr<Session> session);
  /// The session leaves the thread: nothing of it is flushed here any more.
  void Unlist(const Session& session);

  /// The heartbeat visits a session from its handshake to its end.
  void Watch(Session& session);
  void Forget(Session& session);
  void StartHeartbeat();
  void StopHeartbeat();

  /// What this thread's sessions did.
  Metrics Stats;
  /// Rooms this thread runs; counted holding the lobby lock, which new
  /// rooms are spread by.
  std::size_t OwnedRooms = 0;

 private:
  void Flush();
  void Beat();

  boost::asio::io_context& io;
  std::vector<std::uint8_t> readBuffer;
  std::vector<std::shared_ptr<Session>> unflushed;
  std::vector<std::shared_ptr<Session>> flushing;
  // The heartbeat visits a share of the sessions on each tick, so that a
  // whole round takes a quarter of the keep-alive time: sessions that fell
  // silent together are pinged a few at a time, never all in one go.
  std::vector<Session*> watched;
  std::size_t cursor = 0;
  std::chrono::steady_clock::duration tick;
  std::chrono::steady_clock::duration round;
  boost::asio::steady_timer heartbeat;
};

}  // namespace Net
