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

/// What a connection's silence calls for: a ping after half the keep-alive
/// time, once, and the end after all of it. Whatever the client sends
/// counts, the pong as much as a request.
class KeepAlive {
 public:
  enum class Due { Nothing, Ping, Drop };

  void Heard(std::chrono::steady_clock::time_point now) {
    last = now;
    pinged = false;
  }
  Due Check(std::chrono::steady_clock::time_point now, std::chrono::steady_clock::duration keepAlive);

 private:
  std::chrono::steady_clock::time_point last;
  bool pinged = false;
};

/// One heartbeat for every connection of a thread. Each tick visits a share
/// of them, so that a whole round takes a quarter of the keep-alive time:
/// connections that fell silent together are pinged a few at a time, never
/// all in one go, and no connection needs a timer of its own. It reads no
/// clock: each tick is given its time.
class Heartbeat {
 public:
  /// What the heartbeat visits.
  class Member {
   public:
    virtual void Beat(std::chrono::steady_clock::time_point now) = 0;

   protected:
    ~Member() = default;

   private:
    friend class Heartbeat;
    std::size_t place = 0;
  };

  explicit Heartbeat(std::uint32_t keepAliveMs);

  std::chrono::steady_clock::duration Tick() const { return tick; }
  /// How many members the next tick visits at most.
  std::size_t Share() const;
  std::size_t Size() const { return members.size() - gaps; }

  void Watch(Member& member);
  /// Safe to call for a member that is not watched, and from a Beat.
  void Forget(Member& member);
  /// One tick: the next share of the members, in turn.
  void Visit(std::chrono::steady_clock::time_point now);

 private:
  // Between rounds: the places of members forgotten during the last are given up.
  void Close();

  // A round visits every place once, empty or not.
  std::vector<Member*> members;
  std::size_t gaps = 0;
  std::size_t cursor = 0;
  std::chrono::steady_clock::duration tick;
  std::chrono::steady_clock::duration round;
};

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
  Heartbeat beats;
  boost::asio::steady_timer heartbeat;
};

/// Counts the time from its making to its end as one turn of the thread's
/// event loop in the thread's metrics.
class LoopTurn {
 public:
  explicit LoopTurn(Metrics& stats) : stats(stats), began(std::chrono::steady_clock::now()) {}
  ~LoopTurn() { stats.ObserveTurn(std::chrono::steady_clock::now() - began); }

  LoopTurn(const LoopTurn&) = delete;
  LoopTurn& operator=(const LoopTurn&) = delete;

 private:
  Metrics& stats;
  std::chrono::steady_clock::time_point began;
};

}  // namespace Net
