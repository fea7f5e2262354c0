/*
 * Makes a throwaway certificate with OpenSSL and runs a proxy that takes TLS on a loopback port
 * and passes the plain bytes on to a backend. The constructor binds, queues the first accept and
 * starts the thread; Accept then gives each connection a Pipe, which shakes hands, connects to the
 * backend and pumps both ways. One thread runs all the handlers, so a Pipe needs no lock.
 */
#include "TlsTerminator.h"

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509v3.h>

#include <array>
#include <functional>
#include <memory>

#include <boost/asio/ssl/stream.hpp>
#include <boost/asio/write.hpp>

namespace ServerTest {

namespace asio = boost::asio;
using boost::system::error_code;

namespace {

// The text is copied out before BIO_free, because data points into the BIO's own memory.
std::string Pem(const std::function<int(BIO*)>& write) {
  BIO* bio = BIO_new(BIO_s_mem());
  write(bio);
  char* data = nullptr;
  long size = BIO_get_mem_data(bio, &data);
  std::string pem(data, static_cast<std::size_t>(size));
  BIO_free(bio);
  return pem;
}

// Both directions of one proxied connection; either side's end closes both.
struct Pipe : std::enable_shared_from_this<Pipe> {
  // back takes its executor from front, so front must stay declared before it: members are
  // initialised in the order of their declaration.
  Pipe(asio::ip::tcp::socket socket, asio::ssl::context& tls) : front(std::move(socket), tls), back(front.get_executor()) {}

  void Start(std::uint16_t backendPort) {
    // The handlers hold self, and nothing else keeps the Pipe alive; it goes away with its last
    // pending handler. The backend is connected only after the handshake, so a failed one never
    // reaches it.
    front.async_handshake(asio::ssl::stream_base::server, [self = shared_from_this(), backendPort](error_code ec) {
      if (ec) {
        return self->Close();
      }
      self->back.async_connect({asio::ip::make_address("127.0.0.1"), backendPort}, [self](error_code ec) {
        if (ec) {
          return self->Close();
        }
        Pump(self, self->front, self->back, self->up);
        Pump(self, self->back, self->front, self->down);
      });
    });
  }

  template <typename From, typename To>
  static void Pump(const std::shared_ptr<Pipe>& self, From& from, To& to, std::array<char, 16384>& buffer) {
    // The next read starts only when the write has finished. That keeps the bytes in order, lets
    // one buffer serve a direction, and holds back a fast sender.
    from.async_read_some(asio::buffer(buffer), [self, &from, &to, &buffer](error_code ec, std::size_t size) {
      if (ec) {
        return self->Close();
      }
      asio::async_write(to, asio::buffer(buffer, size), [self, &from, &to, &buffer](error_code ec, std::size_t) {
        if (ec) {
          return self->Close();
        }
        Pump(self, from, to, buffer);
      });
    });
  }

  // Closing both sockets ends the operations still pending in either pump, whose handlers then let
  // go of the Pipe. Those handlers can call this again, so errors are ignored.
  void Close() {
    error_code ignored;
    front.lowest_layer().close(ignored);
    back.close(ignored);
  }

  asio::ssl::stream<asio::ip::tcp::socket> front;
  asio::ip::tcp::socket back;
  std::array<char, 16384> up{};
  std::array<char, 16384> down{};
};

}  // namespace

TestCertificate::TestCertificate(const std::string& names) {
  EVP_PKEY* key = EVP_EC_gen("P-256");
  X509* certificate = X509_new();
  // The version field counts from zero: 2 means X.509 v3, which extensions require.
  X509_set_version(certificate, 2);
  ASN1_INTEGER_set(X509_get_serialNumber(certificate), 1);
  // The start lies a minute back, so that a small clock difference does not make the certificate
  // not yet valid.
  X509_gmtime_adj(X509_getm_notBefore(certificate), -60);
  X509_gmtime_adj(X509_getm_notAfter(certificate), 24 * 3600);
  X509_set_pubkey(certificate, key);
  X509_NAME* name = X509_get_subject_name(certificate);
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("localhost"), -1, -1, 0);
  X509_set_issuer_name(certificate, name);
  X509V3_CTX context;
  X509V3_set_ctx_nodb(&context);
  X509V3_set_ctx(&context, certificate, certificate, nullptr, nullptr, 0);
  // CA:TRUE lets the certificate serve as its own authority when a client is given it as the
  // trusted one.
  for (auto [nid, value] : {std::pair{NID_subject_alt_name, names.c_str()},
                            std::pair{NID_basic_constraints, "critical,CA:TRUE"}}) {
    X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value);
    X509_add_ext(certificate, extension, -1);
    X509_EXTENSION_free(extension);
  }
  // The signature covers all the fields set above, so it has to come after them.
  X509_sign(certificate, key, EVP_sha256());
  CertificatePem = Pem([&](BIO* bio) { return PEM_write_bio_X509(bio, certificate); });
  KeyPem = Pem([&](BIO* bio) { return PEM_write_bio_PrivateKey(bio, key, nullptr, nullptr, 0, nullptr, nullptr); });
  X509_free(certificate);
  EVP_PKEY_free(key);
}

TlsTerminator::TlsTerminator(std::uint16_t backendPort, const TestCertificate& certificate)
    : tls(asio::ssl::context::tls_server), acceptor(io), backendPort(backendPort) {
  tls.use_certificate_chain(asio::buffer(certificate.CertificatePem));
  tls.use_private_key(asio::buffer(certificate.KeyPem), asio::ssl::context::pem);
  // Port 0 lets the system choose; the number is known only after the bind.
  asio::ip::tcp::endpoint endpoint{asio::ip::make_address("127.0.0.1"), 0};
  acceptor.open(endpoint.protocol());
  acceptor.bind(endpoint);
  acceptor.listen();
  port = acceptor.local_endpoint().port();
  // The accept must be queued before the thread starts, since run() returns at once when there is
  // no work.
  Accept();
  thread = std::thread([this] { io.run(); });
}

TlsTerminator::~TlsTerminator() {
  io.stop();
  // The thread uses the members, so it has to end before they are destroyed.
  thread.join();
}

void TlsTerminator::Accept() {
  acceptor.async_accept([this](error_code ec, asio::ip::tcp::socket socket) {
    if (!ec) {
      std::make_shared<Pipe>(std::move(socket), tls)->Start(backendPort);
    }
    // Queued again after a failed accept too, so one bad connection does not end the proxy.
    Accept();
  });
}

}  // namespace ServerTest
