#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>

#include "net/ErrorCode.h"
#include "net/server/FrameReader.h"
#include "net/server/Peer.h"
#include "net/server/ServerThread.h"
#include "proto/zentoro.pb.h"

namespace Net {

class Hub;

/// One client connection. The WebSocket layer answers the upgrade; from then
/// on the session reads what the socket holds, takes the frames apart
/// itself and hands the requests to the hub. Frames for the client are built
/// into one buffer, which goes out in one write; what is queued while that
/// write is under way leaves in the next. Every way the connection can end
/// leads to Fail, which tells the hub exactly once.
class Session final : public std::enable_shared_from_this<Session>, public Heartbeat::Member {
 public:
  Session(boost::asio::ip::tcp::socket socket, Hub& hub, ServerThread& thread);
  ~Session();

  /// Answers the client's upgrade request and starts reading.
  void Run(const boost::beast::http::request<boost::beast::http::empty_body>& upgrade);
  /// Queues an encoded message in a frame of its own; the bytes are copied.
  /// A client whose queue would go over the limits is closed instead.
  void Send(std::span<const std::uint8_t> message);
  void Send(const zentoro::proto::ServerMessage& message);
  /// Sends a goodbye with the reason, then closes the connection. Requests
  /// that arrive meanwhile are ignored.
  void Close(ErrorCode code, const std::string& message);

  /// For the heartbeat: pings a client silent for half the keep-alive time,
  /// drops one silent for all of it.
  void Beat(std::chrono::steady_clock::time_point now) override;
  /// Writes what is queued, unless a write is under way.
  void Flush();
  /// Once the request being handled is done, the connection goes over to
  /// `to` (with what the client sent after that request), and `arrived`
  /// runs there; it also runs if the connection ends on the way.
  void MoveTo(ServerThread& to, std::function<void(Session&)> arrived);

  ServerThread& Thread() const { return *thread; }
  bool HasEnded() const { return ended; }
  /// From MoveTo until it has arrived; read and changed holding the lobby lock.
  bool InTransit() const { return inTransit; }

  const std::string& Address() const { return address; }
  /// The client's IP address alone.
  const std::string& Host() const { return host; }

  Peer Client;

 private:
  void OnUpgraded(boost::beast::error_code ec);
  void WaitToRead();
  void OnReadable(boost::beast::error_code ec);
  // Whether reading goes on.
  bool OnMessage(const FrameReader::Message& message);
  /// Hands the messages the reader holds to the hub, in order, and answers
  /// a fault of the reader; false when the session ended or moved to
  /// another thread meanwhile.
  bool Dispatch();
  void OnRequest(std::span<const std::uint8_t> bytes);
  void OnFault(FrameReader::Fault fault);
  // After each read: a message begun and not complete runs against its deadline.
  void TimeMessage();
  void Queue(FrameReader::Opcode opcode, std::span<const std::uint8_t> payload);
  void QueueClose(std::uint16_t code, const std::string& reason);
  void Written(std::size_t bytes);
  // The last frame has been queued: once it is out, the sending side of the
  // connection is shut and the session ends with `why` when the client closes its side.
  void FinishAfterWrite(boost::beast::error_code why);
  // On the thread it leaves, and on the one it goes to.
  void Handoff();
  void Arrive(ServerThread& to, boost::asio::ip::tcp::socket::protocol_type protocol,
              boost::asio::ip::tcp::socket::native_handle_type handle);
  // From Flush, which may run while the hub or a room is in the middle of
  // something: the session ends on its own turn.
  void FailSoon(boost::beast::error_code ec, const char* what);
  void Fail(boost::beast::error_code ec, const char* what);
  void Overflow();
  void LogEnding(boost::beast::error_code ec, const char* what);

  // Made anew on the thread the session moves to, as are the timers.
  std::optional<boost::asio::ip::tcp::socket> socket;
  Hub& hub;
  ServerThread* thread;
  ServerThread* destination = nullptr;
  bool inTransit = false;
  std::function<void(Session&)> onArrival;
  // Only while the upgrade is answered.
  std::unique_ptr<boost::beast::websocket::stream<boost::beast::tcp_stream>> upgrading;
  FrameReader reader;
  std::string address;
  std::string host;
  // Frames queued, and those being written; the counts are of frames, the
  // sizes of payloads, as the limits count them.
  std::vector<std::uint8_t> queued;
  std::vector<std::uint8_t> writing;
  std::size_t queuedFrames = 0;
  std::size_t writingFrames = 0;
  std::size_t queuedBytes = 0;
  std::size_t writingBytes = 0;
  bool writeUnderWay = false;
  bool flushPending = false;
  KeepAlive silence;
  std::optional<boost::asio::steady_timer> messageDeadline;
  std::optional<boost::asio::steady_timer> closeDeadline;
  // The message the deadline runs for, by the reader's count; 0 for none.
  std::uint64_t timedMessage = 0;
  std::uint16_t clientCloseCode = 0;
  boost::beast::error_code finishWith;
  bool finishing = false;
  bool overflowed = false;
  bool entered = false;
  bool closing = false;
  bool ended = false;
};

}  // namespace Net
