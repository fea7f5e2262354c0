/*
 * Carries one client's WebSocket connection over a non-blocking TCP socket. Bytes read into the
 * thread's shared buffer are fed to the frame reader; Dispatch takes whole messages from it, and
 * OnRequest parses them and hands them to the hub. Outgoing frames collect in one buffer that
 * Flush swaps with a second one and writes, trying the socket directly before it waits. A close
 * queues its last frame, shuts the sending side and waits for the client under a deadline, and
 * endings come together in Fail. A move to another thread is only marked while a request runs;
 * Handoff then releases the socket and Arrive rebuilds it over there.
 */
#include "net/server/Session.h"

#include <boost/asio/write.hpp>
#include <spdlog/fmt/fmt.h>
#include <spdlog/spdlog.h>

#include "net/proto/Wire.h"
#include "net/server/Hub.h"
#include "net/server/ServerThread.h"

namespace Net {

namespace beast = boost::beast;
namespace websocket = beast::websocket;
namespace pb = zentoro::proto;
using Opcode = FrameReader::Opcode;
using Clock = std::chrono::steady_clock;

namespace {

// A close frame's reason must fit in a control frame.
constexpr std::size_t MAX_CLOSE_REASON = 120;
// The close codes the session sends.
constexpr std::uint16_t CLOSE_GOING_AWAY = 1001;
constexpr std::uint16_t CLOSE_PROTOCOL_ERROR = 1002;
// Stands for a close frame that carried no code. The protocol forbids it on the wire, so OnMessage
// answers with code 0, which QueueClose turns into an empty payload.
constexpr std::uint16_t CLOSE_NO_STATUS = 1005;
constexpr std::uint16_t CLOSE_POLICY = 1008;
constexpr std::uint16_t CLOSE_TOO_BIG = 1009;
// A write buffer that grew past this during a burst is given back afterwards.
constexpr std::size_t KEPT_WRITE_CAPACITY = 16 * 1024;

// On a non-blocking socket these mean "nothing now" and not a failure; callers wait instead of
// ending the session.
bool WouldBlock(const boost::system::error_code& ec) {
  return ec == boost::asio::error::would_block || ec == boost::asio::error::try_again;
}

}  // namespace

// The parameter `socket` has been moved from once the body runs, so the body must reach the member
// through `this->`. The timers belong to the thread's io_context, which is why Arrive has to build
// them again.
Session::Session(boost::asio::ip::tcp::socket socket, Hub& hub, ServerThread& thread)
    : Client(hub.Settings().Limits),
      socket(std::move(socket)),
      hub(hub),
      thread(&thread),
      reader(hub.Settings().Limits.MaxMessageBytes, hub.Settings().Limits.MaxFramesPerMessage),
      messageDeadline(std::in_place, thread.Io()),
      closeDeadline(std::in_place, thread.Io()) {
  boost::system::error_code ec;
  // The peer may be gone already. That does not stop the construction: both strings then read
  // "unknown peer", without a port.
  auto peer = this->socket->remote_endpoint(ec);
  host = ec ? std::string("unknown peer") : peer.address().to_string();
  address = ec ? host : host + ":" + std::to_string(peer.port());
  // A report goes out as soon as it is written; waiting for the client's
  // delayed ack of the one before would hold it back.
  this->socket->set_option(boost::asio::ip::tcp::no_delay(true), ec);
}

Session::~Session() = default;

// Lends the socket to a WebSocket stream for the handshake alone. Until OnUpgraded takes it back,
// the member holds a moved-from socket.
void Session::Run(const beast::http::request<beast::http::empty_body>& upgrade) {
  auto keepAlive = std::chrono::milliseconds(hub.Settings().KeepAliveMs);
  upgrading = std::make_unique<websocket::stream<beast::tcp_stream>>(std::move(*socket));
  // Only the handshake is timed here. Idle timeout and pings stay off, since the stream is gone
  // before the first frame and the heartbeat does that work.
  upgrading->set_option(websocket::stream_base::timeout{keepAlive, websocket::stream_base::none(), false});
  upgrading->async_accept(upgrade, beast::bind_front_handler(&Session::OnUpgraded, shared_from_this()));
}

void Session::OnUpgraded(beast::error_code ec) {
  // Taken back before the error is looked at, because Fail closes the socket through this member.
  socket.emplace(upgrading->next_layer().release_socket());
  upgrading.reset();
  if (ec) {
    return Fail(ec, "handshake");
  }
  // From here read_some and write_some return at once; a blocking call would hold up every session
  // of the thread.
  socket->non_blocking(true, ec);
  if (ec) {
    return Fail(ec, "handshake");
  }
  // Marks the border for Fail: before it an ending counts as a failed handshake, after it the
  // heartbeat and the hub have to be told.
  entered = true;
  // Must come before Watch: until then the time last heard is the clock's epoch, and a beat would
  // take the client for long silent.
  silence.Heard(Clock::now());
  Metrics::Add(thread->Stats.ConnectionsAccepted);
  thread->Watch(*this);
  hub.Enter(*this);
  // Entering the hub may already have ended the session; its socket is then closed.
  if (!ended) {
    WaitToRead();
  }
}

// Waits for readiness without giving a buffer, so that idle connections share the thread's one.
// The handler holds a shared pointer, which keeps the session alive while it waits.
void Session::WaitToRead() {
  socket->async_wait(boost::asio::ip::tcp::socket::wait_read,
                    beast::bind_front_handler(&Session::OnReadable, shared_from_this()));
}

// Handles one wake-up. A wait cut short by Fail still completes, with an error, and the check of
// `ended` keeps it from being treated as a second ending.
void Session::OnReadable(beast::error_code ec) {
  if (ended) {
    return;
  }
  if (ec) {
    return Fail(ec, "read");
  }
  LoopTurn turn(thread->Stats);
  // One read per wake-up, so that a client that sends without pause takes
  // its turn with the others.
  std::span<std::uint8_t> into = thread->ReadBuffer();
  std::size_t got = socket->read_some(boost::asio::buffer(into.data(), into.size()), ec);
  // Readiness is only a hint; finding nothing to read is no error.
  if (WouldBlock(ec)) {
    return WaitToRead();
  }
  if (ec) {
    // Once the goodbye is out, the client closing its side is the end that was waited for.
    return finishing && ec == boost::asio::error::eof ? Fail(finishWith, "close") : Fail(ec, "read");
  }
  Metrics::Add(thread->Stats.BytesIn, got);
  // After the last frame, input is read and thrown away, only to notice the client closing its
  // side.
  if (!finishing) {
    silence.Heard(Clock::now());
    reader.Feed(into.data(), got);
    if (!Dispatch()) {
      return;
    }
  }
  TimeMessage();
  WaitToRead();
}

// Drains the reader until OnMessage says stop. When a request has marked a move, the remaining
// messages stay in the reader for Arrive to dispatch. A session that is finishing still yields
// true, since OnReadable must go on waiting for the client's end of stream.
bool Session::Dispatch() {
  while (auto message = reader.Next()) {
    if (!OnMessage(*message)) {
      break;
    }
  }
  if (ended) {
    return false;
  }
  if (destination) {
    Handoff();
    return false;
  }
  // Looked at after the loop, so that complete messages ahead of the broken frame are still
  // handled.
  if (!finishing && reader.Faulted() != FrameReader::Fault::None) {
    OnFault(reader.Faulted());
  }
  return true;
}

bool Session::OnMessage(const FrameReader::Message& message) {
  switch (message.Kind) {
    case Opcode::Binary:
      Metrics::Add(thread->Stats.FramesIn);
      if (!closing) {
        OnRequest(message.Payload);
      }
      break;
    case Opcode::Text:
      Metrics::Add(thread->Stats.FramesIn);
      if (!closing) {
        Close(ErrorCode::MalformedMessage, "text frames are not part of the protocol");
      }
      break;
    case Opcode::Ping:
      // Answered even after a goodbye, as Queue refuses only once the session is finishing or has
      // ended.
      Queue(Opcode::Pong, message.Payload);
      break;
    case Opcode::Pong:
    case Opcode::Continuation:
      break;
    case Opcode::Close: {
      const auto& p = message.Payload;
      // The code is big-endian: the bytes 0x03 0xE8 give 3 * 256 + 232 = 1000.
      std::uint16_t code = p.size() >= 2 ? static_cast<std::uint16_t>(p[0] << 8 | p[1]) : CLOSE_NO_STATUS;
      // If a goodbye went out before, this frame is the client's answer to it and gets none in
      // return.
      if (!closing) {
        // The client ends the connection: its close is answered with its own code.
        clientCloseCode = code;
        QueueClose(code == CLOSE_NO_STATUS ? 0 : code, "");
      }
      FinishAfterWrite(websocket::error::closed);
      return false;
    }
  }
  // Handling the message may have changed any of these; a marked move stops the loop so that later
  // requests run on the new thread.
  return !ended && !finishing && !destination;
}

// The message lives in an arena shared by the thread's sessions and is gone after the reset, so
// nothing may keep a reference to it beyond Handle.
void Session::OnRequest(std::span<const std::uint8_t> bytes) {
  // Requests live only while they are handled; their arena is reset after
  // each, so that parsing one allocates nothing.
  thread_local Wire::ScratchArena arena;
  auto readAt = Clock::now();
  auto* message = google::protobuf::Arena::CreateMessage<pb::ClientMessage>(&arena.Get());
  if (!message->ParseFromArray(bytes.data(), static_cast<int>(bytes.size()))) {
    Close(ErrorCode::MalformedMessage, "a frame could not be decoded as a client message");
  } else if (message->request_case() == pb::ClientMessage::REQUEST_NOT_SET) {
    Close(ErrorCode::MalformedMessage, "a client message holds no request");
  } else {
    hub.Handle(*this, *message);
    if (message->request_case() == pb::ClientMessage::kSendEvent) {
      thread->Stats.ObserveRelay(Clock::now() - readAt);
    }
  }
  arena.Get().Reset();
}

// Too many frames gets a goodbye with an error code; the other faults get only a close frame. The
// error given to FinishAfterWrite is what LogEnding sorts by if the client then closes its side.
void Session::OnFault(FrameReader::Fault fault) {
  const ServerLimits& limits = hub.Settings().Limits;
  switch (fault) {
    case FrameReader::Fault::TooManyFrames:
      return Close(ErrorCode::TooManyFrames,
                   fmt::format("a message took more than {} frames", limits.MaxFramesPerMessage));
    case FrameReader::Fault::TooBig:
      QueueClose(CLOSE_TOO_BIG, fmt::format("a message was over {} bytes", limits.MaxMessageBytes));
      return FinishAfterWrite(websocket::error::message_too_big);
    case FrameReader::Fault::Protocol:
      QueueClose(CLOSE_PROTOCOL_ERROR, "a frame broke the WebSocket protocol");
      return FinishAfterWrite(boost::system::errc::make_error_code(boost::system::errc::protocol_error));
    case FrameReader::Fault::None:
      return;
  }
}

// The reader's count of messages begun serves as the message's identity. If message 5 is still
// incomplete after three reads, the timer is set on the first alone, so trickling bytes buys no
// time. If 5 ends and 6 begins within one read, the count differs and the deadline starts afresh.
void Session::TimeMessage() {
  if (closing || ended || finishing) {
    return;
  }
  if (!reader.InMessage()) {
    if (std::exchange(timedMessage, 0) != 0) {
      messageDeadline->cancel();
    }
    return;
  }
  if (reader.MessagesBegun() == timedMessage) {
    return;
  }
  timedMessage = reader.MessagesBegun();
  messageDeadline->expires_after(std::chrono::milliseconds(hub.Settings().Limits.MessageDeadlineMs));
  messageDeadline->async_wait([self = shared_from_this(), message = timedMessage](beast::error_code ec) {
    // A timer that has expired can no longer be cancelled once its handler is queued; the
    // comparison stops it from closing the session over a message already completed.
    if (!ec && self->timedMessage == message) {
      self->Close(ErrorCode::MessageTimeout, fmt::format("a message was not complete {} ms after it began",
                                                         self->hub.Settings().Limits.MessageDeadlineMs));
    }
  });
}

void Session::Beat(Clock::time_point now) {
  // A finishing session is bounded by its close deadline instead.
  if (ended || finishing) {
    return;
  }
  switch (silence.Check(now, std::chrono::milliseconds(hub.Settings().KeepAliveMs))) {
    case KeepAlive::Due::Drop:
      return Fail(beast::error::timeout, "heartbeat");
    case KeepAlive::Due::Ping:
      return Queue(Opcode::Ping, {});
    case KeepAlive::Due::Nothing:
      return;
  }
}

void Session::Send(std::span<const std::uint8_t> message) {
  if (closing || ended) {
    return;
  }
  const ServerLimits& limits = hub.Settings().Limits;
  // Counts what waits and what is being written. With a limit of 100 frames, 60 queued and 40 in
  // writing leave no room for another.
  auto over = [&] {
    return queuedFrames + writingFrames >= limits.MaxQueuedFrames ||
           queuedBytes + writingBytes + message.size() > limits.MaxQueuedBytes;
  };
  if (!overflowed && over()) {
    // Only what the socket does not take counts against a client: a burst
    // queued within one handler goes out before the limits are applied.
    if (!writeUnderWay) {
      Flush();
    }
    if (ended || closing) {
      return;
    }
    if (over()) {
      return Overflow();
    }
  }
  Queue(Opcode::Binary, message);
}

// The encoding buffer is reused by the thread's sessions, which works because Queue copies the
// bytes before this returns.
void Session::Send(const pb::ServerMessage& message) {
  thread->Stats.CountSent(message);
  thread_local std::string encoded;
  Send(Wire::Encode(message, encoded));
}

// Builds an unmasked frame, as servers send them, with the final bit set. Lengths up to 125 fit
// the second byte; 300 becomes 126, 1, 44, a header of 4 bytes; 65536 needs 127 and eight length
// bytes, 10 in all.
void Session::Queue(Opcode opcode, std::span<const std::uint8_t> payload) {
  if (ended || finishing) {
    return;
  }
  std::uint8_t header[10];
  std::size_t length = payload.size();
  std::size_t used = 2;
  header[0] = static_cast<std::uint8_t>(0x80 | static_cast<std::uint8_t>(opcode));
  if (length < 126) {
    header[1] = static_cast<std::uint8_t>(length);
  } else if (length <= 0xFFFF) {
    header[1] = 126;
    header[2] = static_cast<std::uint8_t>(length >> 8);
    header[3] = static_cast<std::uint8_t>(length);
    used = 4;
  } else {
    header[1] = 127;
    for (int i = 0; i < 8; ++i) {
      header[2 + i] = static_cast<std::uint8_t>(static_cast<std::uint64_t>(length) >> (8 * (7 - i)));
    }
    used = 10;
  }
  queued.insert(queued.end(), header, header + used);
  queued.insert(queued.end(), payload.begin(), payload.end());
  ++queuedFrames;
  queuedBytes += length;
  // One request for a flush covers all frames queued before it runs. During a write none is
  // needed, as Written flushes what has gathered.
  if (!writeUnderWay && !flushPending) {
    flushPending = true;
    thread->FlushSoon(shared_from_this());
  }
}

void Session::QueueClose(std::uint16_t code, const std::string& reason) {
  std::string payload;
  if (code != 0) {
    payload += static_cast<char>(code >> 8);
    payload += static_cast<char>(code & 0xFF);
    // With the two bytes of the code this makes at most 122, within the 125 a control frame may
    // carry.
    payload += reason.substr(0, MAX_CLOSE_REASON);
  }
  Queue(Opcode::Close, {reinterpret_cast<const std::uint8_t*>(payload.data()), payload.size()});
}

// Tries the socket directly and leaves only the remainder to async_write. Of 5000 bytes, 3000 may
// go at once and 2000 later; Written is then told 5000.
void Session::Flush() {
  flushPending = false;
  if (ended || writeUnderWay || queued.empty()) {
    return;
  }
  writing.swap(queued);
  writingFrames = std::exchange(queuedFrames, 0);
  writingBytes = std::exchange(queuedBytes, 0);
  queued.clear();
  beast::error_code ec;
  std::size_t put = socket->write_some(boost::asio::buffer(writing), ec);
  if (WouldBlock(ec)) {
    put = 0;
  } else if (ec) {
    return FailSoon(ec, "write");
  }
  if (put == writing.size()) {
    return Written(put);
  }
  // While this is set `writing` must not change, since the pending write points into it; new
  // frames go to `queued`.
  writeUnderWay = true;
  boost::asio::async_write(*socket, boost::asio::buffer(writing.data() + put, writing.size() - put),
                           [self = shared_from_this(), put](beast::error_code written, std::size_t bytes) {
                             // Cleared first, because Written may start the next flush or the
                             // handoff, and both give up while a write is under way.
                             self->writeUnderWay = false;
                             if (self->ended) {
                               return;
                             }
                             if (written) {
                               return self->Fail(written, "write");
                             }
                             self->Written(put + bytes);
                           });
}

void Session::Written(std::size_t bytes) {
  Metrics::Add(thread->Stats.FramesOut, writingFrames);
  Metrics::Add(thread->Stats.BytesOut, bytes);
  writing.clear();
  if (writing.capacity() > KEPT_WRITE_CAPACITY) {
    // Clearing keeps the capacity; the swap with a temporary releases it.
    std::vector<std::uint8_t>().swap(writing);
  }
  writingFrames = 0;
  writingBytes = 0;
  // Frames queued during the write go before a move or the shutdown, so neither overtakes them.
  if (!queued.empty()) {
    return Flush();
  }
  if (destination) {
    return Handoff();
  }
  if (finishing) {
    beast::error_code ignored;
    socket->shutdown(boost::asio::ip::tcp::socket::shutdown_send, ignored);
  }
}

// The last frame must be queued before this call, as Queue drops everything once `finishing` is
// set.
void Session::FinishAfterWrite(beast::error_code why) {
  if (finishing || ended) {
    return;
  }
  finishing = true;
  finishWith = why;
  messageDeadline->cancel();
  // After a goodbye the close deadline already runs.
  if (!closing) {
    closeDeadline->expires_after(std::chrono::milliseconds(hub.Settings().CloseGraceMs));
    closeDeadline->async_wait([self = shared_from_this()](beast::error_code ec) {
      if (!ec) {
        self->Fail(boost::asio::error::timed_out, "closing");
      }
    });
  }
  // Otherwise the write or flush still to come ends in Written, which shuts the sending side.
  if (!writeUnderWay && !flushPending) {
    if (queued.empty()) {
      beast::error_code ignored;
      socket->shutdown(boost::asio::ip::tcp::socket::shutdown_send, ignored);
    } else {
      Flush();
    }
  }
}

void Session::Overflow() {
  // Set before Close, whose goodbye must pass the limits in Send instead of ending up here again.
  overflowed = true;
  ServerCounters::Add(hub.Counters().SendQueueOverflows);
  // What is being written stays, the rest goes: the goodbye is next in line.
  queued.clear();
  queuedFrames = 0;
  queuedBytes = 0;
  const ServerLimits& limits = hub.Settings().Limits;
  Close(ErrorCode::SendQueueFull,
        fmt::format("the client does not read what is sent to it: over {} frames or {} bytes were waiting",
                    limits.MaxQueuedFrames, limits.MaxQueuedBytes));
}

void Session::Close(ErrorCode code, const std::string& message) {
  if (closing || ended || finishing) {
    return;
  }
  spdlog::info("closing the connection from {}: {}", address, message);
  pb::ServerMessage goodbye;
  goodbye.mutable_goodbye()->set_code(Wire::ToWire(code));
  goodbye.mutable_goodbye()->set_message(message);
  Send(goodbye);
  // Set only now, because Send would have dropped the goodbye; Queue does not look at it, so the
  // close frame below still goes out.
  closing = true;
  hub.Counters().CountClose(code);
  // A client that does not read never takes its goodbye; it is cut instead.
  closeDeadline->expires_after(std::chrono::milliseconds(hub.Settings().CloseGraceMs));
  closeDeadline->async_wait([self = shared_from_this()](beast::error_code ec) {
    if (!ec) {
      self->Fail(boost::asio::error::timed_out, "closing");
    }
  });
  QueueClose(code == ErrorCode::ServerShutdown ? CLOSE_GOING_AWAY : CLOSE_POLICY, message);
  // Midway through a message, or past a broken frame, the client's answer to
  // the close could not be told from the rest: the session ends once the
  // client closes its side.
  if (reader.InMessage() || reader.Faulted() != FrameReader::Fault::None) {
    FinishAfterWrite(websocket::error::closed);
  }
}

// Only marks the move. OnMessage then stops the dispatching, and Dispatch calls Handoff once the
// request has been handled.
void Session::MoveTo(ServerThread& to, std::function<void(Session&)> arrived) {
  destination = &to;
  inTransit = true;
  onArrival = std::move(arrived);
}

void Session::Handoff() {
  // What is on its way goes out from here first, so that the client gets
  // everything in order.
  if (writeUnderWay) {
    // Written calls this again when the write is done.
    return;
  }
  if (!queued.empty()) {
    // A flush that writes everything at once hands the session over itself.
    Flush();
    if (writeUnderWay || ended || !destination) {
      return;
    }
  }
  messageDeadline->cancel();
  timedMessage = 0;
  // The reader was fed from this thread's shared buffer, which the next read on the thread
  // overwrites.
  reader.Hold();
  thread->Forget(*this);
  thread->Unlist(*this);
  // The flush asked for here was dropped with Unlist; left set, the flag would keep Queue from
  // asking the new thread for one.
  flushPending = false;
  beast::error_code ec;
  auto protocol = socket->local_endpoint(ec).protocol();
  // Detaches the descriptor from this thread's io_context without closing it; the new socket takes
  // it over with the protocol.
  auto handle = ec ? -1 : socket->release(ec);
  if (ec) {
    return Fail(ec, "moving");
  }
  // The new thread may run Arrive as soon as it is posted, so nothing here may touch the session
  // after that.
  ServerThread* to = std::exchange(destination, nullptr);
  boost::asio::post(to->Io(), [self = shared_from_this(), to, protocol, handle] { self->Arrive(*to, protocol, handle); });
}

void Session::Arrive(ServerThread& to, boost::asio::ip::tcp::socket::protocol_type protocol,
                     boost::asio::ip::tcp::socket::native_handle_type handle) {
  {
    // Other threads read these two under the lobby lock.
    std::lock_guard lock(hub.Lobby());
    thread = &to;
    inTransit = false;
  }
  LoopTurn turn(to.Stats);
  socket.emplace(to.Io());
  messageDeadline.emplace(to.Io());
  closeDeadline.emplace(to.Io());
  beast::error_code ec;
  socket->assign(protocol, handle, ec);
  if (!ec) {
    socket->non_blocking(true, ec);
  }
  // Time spent on the way does not count as silence; reset before the heartbeat can visit.
  silence.Heard(Clock::now());
  to.Watch(*this);
  // Runs before the error is acted on, so a failed move still completes its arrival before Fail
  // tells the hub.
  std::exchange(onArrival, nullptr)(*this);
  if (ec) {
    return Fail(ec, "moving");
  }
  if (ended) {
    return;
  }
  // Requests that came after the one that moved the session.
  reader.Feed(nullptr, 0);
  // A held request may end the session or move it once more; this thread then waits for nothing.
  if (!Dispatch()) {
    return;
  }
  TimeMessage();
  WaitToRead();
}

void Session::FailSoon(beast::error_code ec, const char* what) {
  boost::asio::post(thread->Io(), [self = shared_from_this(), ec, what] { self->Fail(ec, what); });
}

// Sets `ended` before anything else, so that calls coming back from the hub and handlers woken by
// the cancels and the close find it and return.
void Session::Fail(beast::error_code ec, const char* what) {
  if (ended) {
    return;
  }
  ended = true;
  messageDeadline->cancel();
  closeDeadline->cancel();
  LogEnding(ec, what);
  beast::error_code ignored;
  socket->close(ignored);
  if (entered) {
    thread->Forget(*this);
    hub.Exit(*this);
  }
  // A session that was to move still arrives, ended, so that its seat is given back.
  if (ServerThread* to = std::exchange(destination, nullptr)) {
    std::lock_guard lock(hub.Lobby());
    // Cleared after hub.Exit, which therefore still saw the session in transit.
    inTransit = false;
    boost::asio::post(to->Io(), [self = shared_from_this(), arrived = std::move(onArrival)] { arrived(*self); });
  }
}

// The order of the tests matters: the same `closed` error means the server's close after a goodbye
// and the client's without one. A close deadline that runs out brings another error than the
// heartbeat's timeout and is counted as lost.
void Session::LogEnding(beast::error_code ec, const char* what) {
  using Ending = Metrics::Ending;
  if (!entered) {
    Metrics::Add(thread->Stats.HandshakeFailures);
    spdlog::info("WebSocket handshake with {} failed: {}", address, ec.message());
  } else if (closing && (ec == websocket::error::closed || ec == boost::asio::error::operation_aborted)) {
    thread->Stats.CountEnding(Ending::ServerClose);
    spdlog::debug("connection from {} closed after the goodbye", address);
  } else if (ec == websocket::error::closed) {
    thread->Stats.CountEnding(Ending::ClientClose);
    spdlog::info("connection from {} closed by the client (code {})", address, clientCloseCode);
  } else if (ec == beast::error::timeout) {
    thread->Stats.CountEnding(Ending::Timeout);
    spdlog::info("connection from {} timed out: nothing came for {} ms", address, hub.Settings().KeepAliveMs);
  } else if (ec == websocket::error::message_too_big) {
    thread->Stats.CountEnding(Ending::TooBig);
    spdlog::info("connection from {} closed: a message was over {} bytes", address,
                 hub.Settings().Limits.MaxMessageBytes);
  } else {
    thread->Stats.CountEnding(Ending::Lost);
    spdlog::info("connection from {} lost ({}: {})", address, what, ec.message());
  }
}

}  // namespace Net
