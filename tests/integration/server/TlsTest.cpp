/*
 * Checks that a client can play through a TLS proxy against a real server, and that it gives up
 * when the certificate cannot be verified. The fixture holds the server and a scratch folder; a
 * test makes a certificate, puts a TlsTerminator before the server's port, writes the certificate
 * out with Trust and connects with the settings from Through.
 */
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "NetTest.h"
#include "TlsTerminator.h"
#include "net/client/ServerAddress.h"
#include "tests/support/ScratchFolder.h"

namespace ServerTest {
namespace {

using NetTest::Kind;

class TlsTest : public ::testing::Test {
 protected:
  void SetUp() override { std::filesystem::create_directories(folder); }
  void TearDown() override { std::filesystem::remove_all(folder); }

  std::string Trust(const TestCertificate& certificate) {
    std::filesystem::path path = folder / "trusted.pem";
    // The temporary stream closes the file at the end of this statement, so it is complete when
    // the path is returned. A further call overwrites the same file.
    std::ofstream(path) << certificate.CertificatePem;
    return path.string();
  }

  // The proxy's address as a player would give it to --server.
  static Net::ConnectionSettings Through(const TlsTerminator& proxy, const std::string& host) {
    // The port 0 is only a start: parsing the address below fills in the same settings.
    Net::ConnectionSettings settings = NetTest::Settings(0);
    EXPECT_TRUE(Net::ParseServerAddress("wss://" + host + ":" + std::to_string(proxy.Port()) + "/zentoro", settings));
    return settings;
  }

  std::filesystem::path folder = FreshScratchFolder("zentoro-tls");
  NetTest::TestServer server;
};

TEST_F(TlsTest, AClientPlaysThroughATlsProxyWithAPlainClient) {
  TestCertificate certificate;
  TlsTerminator proxy(server.Port, certificate);
  // The default certificate lists one as a DNS name and the other as an IP address, so both kinds
  // of name check are used.
  for (const char* host : {"localhost", "127.0.0.1"}) {
    SCOPED_TRACE(host);
    Net::ConnectionSettings secure = Through(proxy, host);
    secure.TrustedCertificates = Trust(certificate);
    auto ann = NetTest::Connected(secure, "Ann");
    // Bob goes to the server's port directly, so the events cross between a TLS and a plain
    // connection in both directions.
    auto bob = NetTest::Connected(NetTest::Settings(server.Port), "Bob");
    NetTest::Create(*ann, "secure", {});
    NetTest::Join(*bob, "secure");
    EXPECT_EQ(ann->WaitFor(Kind::PlayerEntered).Player.Nickname, "Bob");
    bob->Client.SendEvent(4, Net::Value(true));
    EXPECT_EQ(ann->WaitFor(Kind::Event).Payload, Net::Value(true));
    ann->Client.SendEvent(5, Net::Value(std::string("over TLS")));
    EXPECT_EQ(bob->WaitFor(Kind::Event).Payload, Net::Value(std::string("over TLS")));
    ann->Client.Disconnect();
    // Ann made the room, so she is player 1.
    EXPECT_EQ(bob->WaitFor(Kind::PlayerLeft).Player.Number, 1);
  }
}

TEST_F(TlsTest, TheServerCertificateMustBeTrustedAndNameTheHost) {
  TestCertificate certificate("DNS:elsewhere.example");
  TlsTerminator proxy(server.Port, certificate);
  struct Case {
    const char* What;
    std::string Trusted;
    const char* Complaint;
  };
  // In the second row the certificate itself is trusted, which leaves the name as the reason: it
  // is made out to elsewhere.example and the client asks for localhost. The third row fails on the
  // file, hence its other complaint.
  const Case cases[] = {
      {"an authority the system does not know", "", "certificate verify failed"},
      {"a trusted certificate for another name", Trust(certificate), "certificate verify failed"},
      {"a trust file that is not there", (folder / "missing.pem").string(), "cannot load the trusted certificates"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    Net::ConnectionSettings settings = Through(proxy, "localhost");
    settings.TrustedCertificates = c.Trusted;
    NetTest::TestClient client;
    client.Client.Connect(settings);
    NetTest::Report ended = client.WaitFor(Kind::Disconnected);
    EXPECT_EQ(ended.Cause, Net::DisconnectCause::ConnectFailed);
    // The cause is the same in all the cases, so the message is what tells a failed verification
    // from a missing trust file.
    EXPECT_NE(ended.Message.find(c.Complaint), std::string::npos) << ended.Message;
  }
}

}  // namespace
}  // namespace ServerTest
