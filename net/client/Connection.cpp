/*
 * Runs one WebSocket connection as a chain of asynchronous steps on a thread of its own: resolve,
 * connect, TLS handshake if secure, WebSocket handshake, then a read loop and a write queue side
 * by side. Calls from the owner are posted to that thread, so the queue and the state flags need
 * no lock; just the inbox is shared, under the mutex. Errors lead to Finish, directly or through
 * Fail, which picks the cause. Finish takes effect once: it closes the socket, which ends the
 * pending operations, and puts an Ended in the inbox.
 */
#include "net/client/Connection.h"

#include <openssl/ssl.h>

#include <boost/asio/connect.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/ssl/host_name_verification.hpp>

#include "net/proto/Wire.h"

namespace Net {

namespace beast = boost::beast;
namespace websocket = beast::websocket;
namespace pb = zentoro::proto;

namespace {

// A refusal for reasons the app cannot tell apart falls to the default: apart from a wrong app id
// and a shutdown, every code becomes ProtocolError.
DisconnectCause CauseOfGoodbye(pb::ErrorCode code) {
  switch (code) {
    case pb::INVALID_APP_ID:
      return DisconnectCause::Refused;
    case pb::SERVER_SHUTDOWN:
      return DisconnectCause::ServerShutdown;
    default:
      return DisconnectCause::ProtocolError;
  }
}

// True for IPv4 and IPv6 in numbers, without brackets; it parses only and looks nothing up.
bool IsAddress(const std::string& host) {
  boost::system::error_code ec;
  boost::asio::ip::make_address(host, ec);
  return !ec;
}

}  // namespace

Connection::Connection(const ConnectionSettings& settings, std::function<void()> arrived)
    : settings(settings),
      arrived(std::move(arrived)),
      resolver(io),
      tls(settings.Secure ? std::optional<boost::asio::ssl::context>(std::in_place, boost::asio::ssl::context::tls_client)
                          : std::nullopt),
      ws(settings.Secure ? std::variant<PlainStream, TlsStream>(std::in_place_type<TlsStream>, io, *tls)
                         : std::variant<PlainStream, TlsStream>(std::in_place_type<PlainStream>, io)) {
  if (settings.Secure) {
    boost::system::error_code ec;
    if (settings.TrustedCertificates.empty()) {
      // System authorities count only when no file is named; a named file is loaded instead of
      // them, not in addition.
      tls->set_default_verify_paths(ec);
    } else {
      tls->load_verify_file(settings.TrustedCertificates, ec);
    }
    // Without its certificates the connection is over before it starts: the Ended waits in the
    // inbox for Take, and no thread is started.
    if (ec) {
      Finish(DisconnectCause::ConnectFailed, "cannot load the trusted certificates" +
                                                 (settings.TrustedCertificates.empty()
                                                      ? std::string()
                                                      : " from " + settings.TrustedCertificates) +
                                                 ": " + ec.message());
      // Normally the I/O thread sets this as it ends; here there is none to do so.
      finished = true;
      return;
    }
  }
  pb::ClientMessage hello;
  hello.mutable_hello()->set_app_id(settings.AppId);
  hello.mutable_hello()->set_app_version(settings.AppVersion);
  hello.mutable_hello()->set_region(settings.Region);
  // The hello is queued before anyone can call Send, so it goes out first, and the Write in
  // OnHandshake is sure to find a frame at the front.
  queue.push_back(hello.SerializeAsString());
  // An address needs no resolver, whose first lookup starts a thread of its own.
  boost::system::error_code notAddress;
  boost::asio::ip::address address = boost::asio::ip::make_address(settings.Host, notAddress);
  if (!notAddress) {
    // Posted rather than called, so that connecting begins inside io.run, on the I/O thread like
    // every later step.
    boost::asio::post(io, [this, endpoint = boost::asio::ip::tcp::endpoint(address, settings.Port)] {
      if (!ended) {
        ConnectTo(endpoint);
      }
    });
  } else {
    resolver.async_resolve(settings.Host, std::to_string(settings.Port),
                           beast::bind_front_handler(&Connection::OnResolve, this));
  }
  // Started last, when the first piece of work is already waiting: io.run returns as soon as it
  // has none left, and that return is what sets finished.
  thread = std::thread([this] {
    io.run();
    finished = true;
  });
}

Connection::~Connection() {
  // Handlers hold a bare this, so the thread must be gone before the members are. Frames still
  // queued are lost; Close is the way to get them out first. Must not run on the I/O thread, as
  // from arrived, because a thread cannot join itself.
  io.stop();
  if (thread.joinable()) {
    thread.join();
  }
}

void Connection::Send(const pb::ClientMessage& message) {
  // The message is serialized on the caller's thread, so the caller may change or drop it once
  // Send returns. Requests that reach the I/O thread after Close or the end are dropped silently.
  boost::asio::post(io, [this, frame = message.SerializeAsString()]() mutable {
    if (closing || ended) {
      return;
    }
    queue.push_back(std::move(frame));
    // A size of 1 means the queue was empty, so no write is under way and one must be started.
    // With more, OnWrite goes on to this frame by itself; a second write at the same time is not
    // allowed on a Beast stream.
    if (open && queue.size() == 1) {
      Write();
    }
  });
}

void Connection::Close() {
  boost::asio::post(io, [this] {
    if (closing || ended) {
      return;
    }
    closing = true;
    // Before the handshake is done there is no WebSocket to close, so the attempt is cut off and
    // the queued requests are dropped with it.
    if (!open) {
      resolver.cancel();
      Finish(DisconnectCause::ClientRequest, "disconnected before the connection was up");
    } else if (queue.empty()) {
      CloseNow();
    }
  });
}

std::vector<Connection::Incoming> Connection::Take() {
  std::lock_guard lock(mutex);
  // Leaves an empty inbox behind, so each item is handed out once.
  return std::exchange(inbox, {});
}

void Connection::OnResolve(beast::error_code ec, boost::asio::ip::tcp::resolver::results_type results) {
  if (ec) {
    return Finish(DisconnectCause::UnknownHost, "cannot resolve " + settings.Host + ": " + ec.message());
  }
  WithStream([&](auto& stream) {
    // One deadline for the whole attempt, however many endpoints the name resolved to.
    beast::get_lowest_layer(stream).expires_after(std::chrono::milliseconds(settings.KeepAliveMs));
    beast::get_lowest_layer(stream).async_connect(results, beast::bind_front_handler(&Connection::OnConnect, this));
  });
}

void Connection::ConnectTo(const boost::asio::ip::tcp::endpoint& endpoint) {
  WithStream([&](auto& stream) {
    beast::get_lowest_layer(stream).expires_after(std::chrono::milliseconds(settings.KeepAliveMs));
    // Connecting to a single endpoint reports only the error, so the endpoint is bound in to fit
    // OnConnect.
    beast::get_lowest_layer(stream).async_connect(
        endpoint, [this, endpoint](beast::error_code ec) { OnConnect(ec, endpoint); });
  });
}

void Connection::OnConnect(beast::error_code ec, boost::asio::ip::tcp::endpoint) {
  if (ec) {
    return Finish(DisconnectCause::ConnectFailed, "cannot connect to " + settings.Host + ":" +
                                                      std::to_string(settings.Port) + ": " + ec.message());
  }
  // A move is one small frame; it must not wait for the server's delayed ack.
  WithStream([](auto& stream) {
    beast::error_code ignored;
    beast::get_lowest_layer(stream).socket().set_option(boost::asio::ip::tcp::no_delay(true), ignored);
  });
  auto* secure = std::get_if<TlsStream>(&ws);
  if (!secure) {
    return Handshake();
  }
  auto& tlsStream = secure->next_layer();
  // Servers that host many names pick the certificate by this one; an address is never sent as a name.
  if (!IsAddress(settings.Host)) {
    SSL_set_tlsext_host_name(tlsStream.native_handle(), settings.Host.c_str());
  }
  // The server's certificate must come from a trusted authority and name the host.
  tlsStream.set_verify_mode(boost::asio::ssl::verify_peer);
  // A valid certificate for another host fails here; the check compares with the host as the
  // settings give it, name or address.
  tlsStream.set_verify_callback(boost::asio::ssl::host_name_verification(settings.Host));
  tlsStream.async_handshake(boost::asio::ssl::stream_base::client,
                            beast::bind_front_handler(&Connection::OnTlsHandshake, this));
}

void Connection::OnTlsHandshake(beast::error_code ec) {
  if (ec) {
    return Finish(DisconnectCause::ConnectFailed, "TLS handshake with " + settings.Host + ":" +
                                                      std::to_string(settings.Port) + " failed: " + ec.message());
  }
  Handshake();
}

void Connection::Handshake() {
  // The Host header leaves out the scheme's own port and puts an IPv6 address in brackets: "::1"
  // with port 8080 becomes "[::1]:8080", while port 443 over TLS gives just "[::1]".
  bool defaultPort = settings.Port == (settings.Secure ? 443 : 80);
  std::string host = settings.Host.find(':') != std::string::npos ? "[" + settings.Host + "]" : settings.Host;
  if (!defaultPort) {
    host += ":" + std::to_string(settings.Port);
  }
  WithStream([&](auto& stream) {
    // From here the WebSocket stream's own timeouts apply; the TCP stream's deadline from
    // connecting would otherwise still run and cut a healthy connection.
    beast::get_lowest_layer(stream).expires_never();
    auto keepAlive = std::chrono::milliseconds(settings.KeepAliveMs);
    // In order: the limit for the handshake, the limit for silence, and whether to send pings when
    // idle.
    stream.set_option(websocket::stream_base::timeout{keepAlive, keepAlive, true});
    stream.binary(true);
    stream.async_handshake(host, settings.Path, beast::bind_front_handler(&Connection::OnHandshake, this));
  });
}

void Connection::OnHandshake(beast::error_code ec) {
  if (ec) {
    return Finish(DisconnectCause::ConnectFailed, "WebSocket handshake with " + settings.Host + " failed: " +
                                                      ec.message());
  }
  // Set before Write, since from now on Send starts writes itself when the queue is empty.
  open = true;
  Write();
  Read();
}

void Connection::Read() {
  WithStream([this](auto& stream) { stream.async_read(buffer, beast::bind_front_handler(&Connection::OnRead, this)); });
}

void Connection::OnRead(beast::error_code ec, std::size_t bytes) {
  if (ec) {
    return Fail(ec);
  }
  pb::ServerMessage message;
  bool binary = true;
  WithStream([&](auto& stream) { binary = stream.got_binary(); });
  // Text frames, bytes that do not parse and messages with no report set all end the connection.
  if (!binary || !message.ParseFromArray(buffer.data().data(), static_cast<int>(bytes)) ||
      message.report_case() == pb::ServerMessage::REPORT_NOT_SET) {
    return Finish(DisconnectCause::ProtocolError, "the server sent a frame that is not a server message");
  }
  // Only after parsing, which reads straight from the buffer; the next frame must start in an
  // empty one.
  buffer.consume(buffer.size());
  // A goodbye is kept, not collected: reading goes on until the connection ends, and Fail then
  // reports its cause. Whatever follows it is dropped.
  if (message.has_goodbye()) {
    goodbye = Ended{CauseOfGoodbye(message.goodbye().code()), message.goodbye().message()};
  } else if (!goodbye) {
    Collect(std::move(message));
  }
  Read();
}

void Connection::Write() {
  WithStream([this](auto& stream) {
    // The buffer refers to the string in the queue without copying it, so the front must stay
    // until OnWrite pops it. Appending to a deque does not move its elements.
    stream.async_write(boost::asio::buffer(queue.front()), beast::bind_front_handler(&Connection::OnWrite, this));
  });
}

void Connection::OnWrite(beast::error_code ec, std::size_t) {
  if (ec) {
    return Fail(ec);
  }
  queue.pop_front();
  if (!queue.empty()) {
    Write();
  } else if (closing) {
    CloseNow();
  }
}

void Connection::CloseNow() {
  WithStream([this](auto& stream) {
    // Success needs no action, because the pending read then ends with an error and reports the
    // end through Fail.
    stream.async_close(websocket::close_code::normal, [this](beast::error_code ec) {
      if (ec) {
        Fail(ec);
      }
    });
  });
}

// Turns a stream error into a cause, the most telling first: a goodbye from the server, then the
// app's own Close, then the close code, then a timeout, and a broken connection for the rest.
void Connection::Fail(beast::error_code ec) {
  if (goodbye) {
    return Finish(goodbye->Cause, goodbye->Message);
  }
  if (closing) {
    return Finish(DisconnectCause::ClientRequest, "disconnected by the app");
  }
  if (ec == websocket::error::closed) {
    websocket::close_reason reason;
    WithStream([&](auto& stream) { reason = stream.reason(); });
    // Code 1001 with the reason "bye" reads "(code 1001: bye)", without a reason "(code 1001)".
    std::string text = "the server closed the connection (code " + std::to_string(reason.code) +
                       (reason.reason.empty() ? std::string(")") : ": " + std::string(reason.reason.data(), reason.reason.size()) + ")");
    if (reason.code == websocket::close_code::too_big) {
      return Finish(DisconnectCause::MessageTooLarge, "a request was larger than the server accepts; " + text);
    }
    if (reason.code == websocket::close_code::going_away) {
      return Finish(DisconnectCause::ServerShutdown, text);
    }
    return Finish(DisconnectCause::ConnectionLost, text);
  }
  if (ec == beast::error::timeout) {
    return Finish(DisconnectCause::Timeout,
                  "nothing came from the server for " + std::to_string(settings.KeepAliveMs) + " ms");
  }
  Finish(DisconnectCause::ConnectionLost, "the connection broke: " + ec.message());
}

void Connection::Finish(DisconnectCause cause, std::string message) {
  // The first cause wins. Closing the socket below makes pending operations fail, and their
  // handlers come back here with errors that mean nothing new.
  if (ended) {
    return;
  }
  ended = true;
  WithStream([](auto& stream) {
    beast::error_code ignored;
    beast::get_lowest_layer(stream).socket().close(ignored);
  });
  Collect(Ended{cause, std::move(message)});
}

void Connection::Collect(Incoming incoming) {
  {
    std::lock_guard lock(mutex);
    inbox.push_back(std::move(incoming));
  }
  // Called after the lock is released, so that arrived may call Take without a deadlock.
  if (arrived) {
    arrived();
  }
}

}  // namespace Net
