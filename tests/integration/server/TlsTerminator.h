#pragma once

#include <cstdint>
#include <string>
#include <thread>

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl/context.hpp>

namespace ServerTest {

/// A self-signed certificate and its key, made for this run, valid for the
/// names given as a subjectAltName list.
struct TestCertificate {
  explicit TestCertificate(const std::string& names = "DNS:localhost,IP:127.0.0.1");
  std::string CertificatePem;
  std::string KeyPem;
};

/// A TLS-terminating proxy on a loopback port of its own, on its own thread:
/// every connection it accepts is decrypted and piped to the backend port.
class TlsTerminator {
 public:
  TlsTerminator(std::uint16_t backendPort, const TestCertificate& certificate);
  ~TlsTerminator();

  std::uint16_t Port() const { return port; }

 private:
  void Accept();

  boost::asio::io_context io;
  boost::asio::ssl::context tls;
  boost::asio::ip::tcp::acceptor acceptor;
  std::uint16_t backendPort;
  std::uint16_t port = 0;
  std::thread thread;
};

}  // namespace ServerTest
