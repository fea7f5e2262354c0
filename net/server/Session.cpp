#include "net/server/Session.h"

#include <spdlog/fmt/fmt.h>
#include <spdlog/spdlog.h>

#include "net/proto/Wire.h"
#include "net/server/Hub.h"

namespace Net {

namespace beast = boost::beast;
namespace websocket = beast::websocket;
namespace pb = zentoro::proto;

namespace {

// A close frame's reason must fit in a control frame.
constexpr std::size_t MAX_CLOSE_REASON = 120;

std::string HostOf(const boost::asio::ip::tcp::socket& socket) {
  boost::system::error_code ec;
  auto endpoint = socket.remote_endpoint(ec);
  return ec ? std::string("unknown peer") : endpoint.address().to_string();
}

std::string AddressOf(const boost::asio::ip::tcp::socket& socket) {
  boost::system::error_code ec;
  auto endpoint = socket.remote_endpoint(ec);
  return ec ? std::string("unknown peer") : endpoint.address().to_string() + ":" + std::to_string(endpoint.port());
}

}  // namespace

Session::Session(boost::asio::ip::tcp::socket socket, Hub& hub)
    : Client(hub.Settings().Limits),
      ws(hub.Settings().Limits.MaxFramesPerMessage, std::move(socket)),
      hub(hub),
      messageDeadline(ws.get_executor()),
      closeDeadline(ws.get_executor()) {
  address = AddressOf(beast::get_lowest_layer(ws).socket());
  host = HostOf(beast::get_lowest_layer(ws).socket());
  // Reports are small frames written one at a time; held back until the
  // previous one is acknowledged, they wait for the client's delayed ack.
  boost::system::error_code ignored;
  beast::get_lowest_layer(ws).socket().set_option(boost::asio::ip::tcp::no_delay(true), ignored);
}

void Session::Run(const beast::http::request<beast::http::empty_body>& upgrade) {
  const ServerSettings& settings = hub.Settings();
  auto keepAlive = std::chrono::milliseconds(settings.KeepAliveMs);
  beast::get_lowest_layer(ws).expires_never();
  ws.set_option(websocket::stream_base::timeout{keepAlive, keepAlive, true});
  ws.read_message_max(settings.Limits.MaxMessageBytes);
  ws.binary(true);
  // The meter calls back only from a read that holds the session.
  ws.next_layer().OnObserved = [this] { OnObserved(); };
  ws.async_accept(upgrade, beast::bind_front_handler(&Session::OnAccept, shared_from_this()));
}

void Session::OnAccept(beast::error_code ec) {
  if (ec) {
    return Fail(ec, "handshake");
  }
  entered = true;
  Metrics::Add(hub.Stats.ConnectionsAccepted);
  hub.Enter(*this);
  Read();
}

void Session::Read() { ws.async_read(buffer, beast::bind_front_handler(&Session::OnRead, shared_from_this())); }

void Session::OnRead(beast::error_code ec, std::size_t bytes) {
  if (ec) {
    return Fail(ec, "read");
  }
  Metrics::Add(hub.Stats.FramesIn);
  Metrics::Add(hub.Stats.BytesIn, bytes);
  if (!closing) {
    auto readAt = std::chrono::steady_clock::now();
    pb::ClientMessage message;
    if (!ws.got_binary()) {
      Close(ErrorCode::MalformedMessage, "text frames are not part of the protocol");
    } else if (!message.ParseFromArray(buffer.data().data(), static_cast<int>(bytes))) {
      Close(ErrorCode::MalformedMessage, "a frame could not be decoded as a client message");
    } else if (message.request_case() == pb::ClientMessage::REQUEST_NOT_SET) {
      Close(ErrorCode::MalformedMessage, "a client message holds no request");
    } else {
      hub.Handle(*this, message);
      if (message.request_case() == pb::ClientMessage::kSendEvent) {
        hub.Stats.ObserveRelay(std::chrono::steady_clock::now() - readAt);
      }
    }
  }
  buffer.consume(buffer.size());
  Read();
}

void Session::OnObserved() {
  if (closing || ended) {
    return;
  }
  const FrameMeter& meter = ws.next_layer().Meter;
  const ServerLimits& limits = hub.Settings().Limits;
  if (meter.TooManyFrames()) {
    return Close(ErrorCode::TooManyFrames,
                 fmt::format("a message took more than {} frames", limits.MaxFramesPerMessage));
  }
  if (!meter.InMessage()) {
    if (std::exchange(timedMessage, 0) != 0) {
      messageDeadline.cancel();
    }
    return;
  }
  if (meter.MessagesBegun() == timedMessage) {
    return;
  }
  timedMessage = meter.MessagesBegun();
  messageDeadline.expires_after(std::chrono::milliseconds(limits.MessageDeadlineMs));
  messageDeadline.async_wait([self = shared_from_this(), message = timedMessage](beast::error_code ec) {
    if (!ec && self->timedMessage == message) {
      self->Close(ErrorCode::MessageTimeout, fmt::format("a message was not complete {} ms after it began",
                                                         self->hub.Settings().Limits.MessageDeadlineMs));
    }
  });
}

void Session::Send(std::shared_ptr<const std::string> frame) {
  if (closing || ended) {
    return;
  }
  const ServerLimits& limits = hub.Settings().Limits;
  if (!overflowed &&
      (queue.size() >= limits.MaxQueuedFrames || queuedBytes + frame->size() > limits.MaxQueuedBytes)) {
    return Overflow();
  }
  queuedBytes += frame->size();
  queue.push_back(std::move(frame));
  if (queue.size() == 1) {
    Write();
  }
}

void Session::Send(const pb::ServerMessage& message) {
  hub.Stats.CountSent(message);
  Send(Wire::Encode(message));
}

void Session::Write() {
  ws.async_write(boost::asio::buffer(*queue.front()), beast::bind_front_handler(&Session::OnWrite, shared_from_this()));
}

void Session::OnWrite(beast::error_code ec, std::size_t bytes) {
  if (ec) {
    return Fail(ec, "write");
  }
  Metrics::Add(hub.Stats.FramesOut);
  Metrics::Add(hub.Stats.BytesOut, bytes);
  queuedBytes -= queue.front()->size();
  queue.pop_front();
  if (!queue.empty()) {
    Write();
  } else if (closing) {
    ws.async_close(closeReason, [self = shared_from_this()](beast::error_code closeError) {
      if (closeError) {
        self->Fail(closeError, "close");
      }
    });
  }
}

void Session::Overflow() {
  overflowed = true;
  ServerCounters::Add(hub.Counters().SendQueueOverflows);
  // The frame on its way stays, the rest goes: the goodbye is next in line.
  while (queue.size() > 1) {
    queuedBytes -= queue.back()->size();
    queue.pop_back();
  }
  const ServerLimits& limits = hub.Settings().Limits;
  Close(ErrorCode::SendQueueFull,
        fmt::format("the client does not read what is sent to it: over {} frames or {} bytes were waiting",
                    limits.MaxQueuedFrames, limits.MaxQueuedBytes));
}

void Session::Close(ErrorCode code, const std::string& message) {
  if (closing || ended) {
    return;
  }
  spdlog::info("closing the connection from {}: {}", address, message);
  pb::ServerMessage goodbye;
  goodbye.mutable_goodbye()->set_code(Wire::ToWire(code));
  goodbye.mutable_goodbye()->set_message(message);
  Send(goodbye);
  closing = true;
  hub.Counters().CountClose(code);
  // A client that does not read never takes its goodbye; it is cut instead.
  closeDeadline.expires_after(std::chrono::milliseconds(hub.Settings().CloseGraceMs));
  closeDeadline.async_wait([self = shared_from_this()](beast::error_code ec) {
    if (!ec) {
      self->Fail(boost::asio::error::timed_out, "closing");
    }
  });
  closeReason = websocket::close_reason(
      code == ErrorCode::ServerShutdown ? websocket::close_code::going_away : websocket::close_code::policy_error,
      message.substr(0, MAX_CLOSE_REASON));
}

void Session::Fail(beast::error_code ec, const char* what) {
  if (ended) {
    return;
  }
  ended = true;
  messageDeadline.cancel();
  closeDeadline.cancel();
  LogEnding(ec, what);
  beast::error_code ignored;
  beast::get_lowest_layer(ws).socket().close(ignored);
  if (entered) {
    hub.Exit(*this);
  }
}

void Session::LogEnding(beast::error_code ec, const char* what) {
  using Ending = Metrics::Ending;
  if (!entered) {
    Metrics::Add(hub.Stats.HandshakeFailures);
    spdlog::info("WebSocket handshake with {} failed: {}", address, ec.message());
  } else if (closing && (ec == websocket::error::closed || ec == boost::asio::error::operation_aborted)) {
    hub.Stats.CountEnding(Ending::ServerClose);
    spdlog::debug("connection from {} closed after the goodbye", address);
  } else if (ec == websocket::error::closed) {
    hub.Stats.CountEnding(Ending::ClientClose);
    spdlog::info("connection from {} closed by the client (code {})", address, ws.reason().code);
  } else if (ec == beast::error::timeout) {
    hub.Stats.CountEnding(Ending::Timeout);
    spdlog::info("connection from {} timed out: nothing came for {} ms", address, hub.Settings().KeepAliveMs);
  } else if (ec == websocket::error::message_too_big) {
    hub.Stats.CountEnding(Ending::TooBig);
    spdlog::info("connection from {} closed: a frame was over {} bytes", address,
                 hub.Settings().Limits.MaxMessageBytes);
  } else {
    hub.Stats.CountEnding(Ending::Lost);
    spdlog::info("connection from {} lost ({}: {})", address, what, ec.message());
  }
}

}  // namespace Net
