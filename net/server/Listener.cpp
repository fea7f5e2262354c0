#include "net/server/Listener.h"

#include <spdlog/spdlog.h>

#include "net/server/Hub.h"

namespace Net {

Listener::Listener(boost::asio::io_context& io, Hub& hub, HttpRoutes routes)
    : io(io), acceptor(io), hub(hub), routes(routes) {}

boost::system::error_code Listener::Open(const boost::asio::ip::tcp::endpoint& endpoint) {
  boost::system::error_code ec;
  acceptor.open(endpoint.protocol(), ec);
  if (!ec) {
    acceptor.set_option(boost::asio::socket_base::reuse_address(true), ec);
  }
  if (!ec) {
    acceptor.bind(endpoint, ec);
  }
  if (!ec) {
    acceptor.listen(boost::asio::socket_base::max_listen_connections, ec);
  }
  return ec;
}

std::uint16_t Listener::Port() const {
  boost::system::error_code ec;
  return acceptor.local_endpoint(ec).port();
}

void Listener::Accept() {
  acceptor.async_accept(io, [self = shared_from_this()](boost::system::error_code ec, boost::asio::ip::tcp::socket s) {
    self->OnAccept(ec, std::move(s));
  });
}

void Listener::Stop() {
  boost::system::error_code ignored;
  acceptor.close(ignored);
}

void Listener::OnAccept(boost::system::error_code ec, boost::asio::ip::tcp::socket socket) {
  if (ec == boost::asio::error::operation_aborted) {
    return;
  }
  if (ec) {
    spdlog::warn("accepting a connection failed: {}", ec.message());
  } else {
    std::make_shared<HttpRouter>(std::move(socket), hub, routes)->Run();
  }
  Accept();
}

}  // namespace Net
