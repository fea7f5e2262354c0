/*
 * Tests how the text of a server address is read into ConnectionSettings and written back. Reading
 * gives its complaint as text and fills in the settings only when it succeeds. Many spellings lead
 * to the same settings, while FormatServerAddress writes just one of them, which must read back to
 * the same settings.
 */
#include "net/client/ServerAddress.h"

#include <gtest/gtest.h>

namespace {

TEST(ServerAddressTest, ReadsAddressesIntoTheirOneForm) {
  struct Case {
    const char* Text;
    const char* Host;
    int Port;
    bool Secure;
    const char* Path;
    // What FormatServerAddress writes back.
    const char* Form;
  };
  const Case cases[] = {
      {"127.0.0.1:5123", "127.0.0.1", 5123, false, "/", "127.0.0.1:5123"},
      {"  192.168.1.20:5124\t", "192.168.1.20", 5124, false, "/", "192.168.1.20:5124"},
      {"games.example.org:9000", "games.example.org", 9000, false, "/", "games.example.org:9000"},
      {"Games.Example.ORG:9000", "games.example.org", 9000, false, "/", "games.example.org:9000"},
      {"my_box-2:00080", "my_box-2", 80, false, "/", "my_box-2:80"},
      {"localhost:65535", "localhost", 65535, false, "/", "localhost:65535"},
      {"[::1]:5123", "::1", 5123, false, "/", "[::1]:5123"},
      {"[0:0:0:0:0:0:0:1]:5123", "::1", 5123, false, "/", "[::1]:5123"},
      {"[2001:DB8::5]:1", "2001:db8::5", 1, false, "/", "[2001:db8::5]:1"},
      {"wss://games.example.org", "games.example.org", 443, true, "/", "wss://games.example.org"},
      {"wss://games.example.org:8443/zentoro", "games.example.org", 8443, true, "/zentoro",
       "wss://games.example.org:8443/zentoro"},
      {"wss://[2001:db8::5]/play?room=1", "2001:db8::5", 443, true, "/play?room=1", "wss://[2001:db8::5]/play?room=1"},
      {"ws://localhost:5123", "localhost", 5123, false, "/", "localhost:5123"},
      {"ws://localhost", "localhost", 80, false, "/", "localhost:80"},
      {"ws://localhost/games", "localhost", 80, false, "/games", "ws://localhost/games"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Text);
    Net::ConnectionSettings settings;
    EXPECT_EQ(Net::ReadServerAddress(c.Text, settings), "");
    EXPECT_EQ(settings.Host, c.Host);
    EXPECT_EQ(settings.Port, c.Port);
    EXPECT_EQ(settings.Secure, c.Secure);
    EXPECT_EQ(settings.Path, c.Path);
    std::string form = Net::FormatServerAddress(settings);
    EXPECT_EQ(form, c.Form);
    // The one form reads back to the same settings.
    Net::ConnectionSettings again;
    EXPECT_EQ(Net::ReadServerAddress(form, again), "");
    EXPECT_EQ(again.Host, settings.Host);
    EXPECT_EQ(again.Port, settings.Port);
    EXPECT_EQ(again.Secure, settings.Secure);
    EXPECT_EQ(again.Path, settings.Path);
  }
}

TEST(ServerAddressTest, RefusesWhatIsNoAddressAndSaysWhy) {
  struct Case {
    const char* Text;
    // A part of the reason given.
    const char* Reason;
  };
  // Several rows could be refused for more than one reason, and the table fixes which is told:
  // "localhost: 5123" is about the space and not the port. An IPv6 address needs brackets because
  // its own colons cannot be told from the one before the port. The last literal is split in two
  // because a hex escape takes in every hex digit that follows, and the "d" would become part of
  // it.
  const Case cases[] = {
      {"", "empty"},
      {"   ", "empty"},
      {"localhost", "port is missing"},
      {"192.168.1.20", "port is missing"},
      {"localhost:", "port is missing"},
      {"[::1]", "port is missing"},
      {"[::1]:", "port is missing"},
      {":5123", "host is missing"},
      {"localhost:0", "from 1 to 65535"},
      {"localhost:65536", "from 1 to 65535"},
      {"localhost:123456", "from 1 to 65535"},
      {"localhost:-1", "from 1 to 65535"},
      {"localhost:http", "from 1 to 65535"},
      {"wss://host:port", "from 1 to 65535"},
      {"local host:5123", "no spaces"},
      {"localhost: 5123", "no spaces"},
      {"wss://host/a b", "no spaces"},
      {"localhost:5123/path", "has no path"},
      {"https://games.example.org:443", "only ws:// and wss://"},
      {"wss://", "host is missing"},
      {"::1:5123", "in brackets"},
      {"::1", "in brackets"},
      {"[::1", "']' after the IPv6 address is missing"},
      {"[::1]x", "after ']'"},
      {"[localhost]:5123", "not an IPv6 address"},
      {"[192.168.1.20]:5123", "not an IPv6 address"},
      {"999.1.1.1:5123", "not an IPv4 address"},
      {"1.2.3:5123", "not an IPv4 address"},
      {"bad..name:5123", "not a host name"},
      {"-bad.name:5123", "not a host name"},
      {"bad.name.:5123", "not a host name"},
      {"bad!name:5123", "not a host name"},
      {"b\xC3\xA4" "d.name:5123", "not a host name"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Text);
    Net::ConnectionSettings settings;
    // A marker that no reading would produce, to show that a refused address leaves the settings
    // alone.
    settings.Host = "unchanged";
    std::string reason = Net::ReadServerAddress(c.Text, settings);
    // Only a part of the reason is compared, so its wording can change around that part.
    EXPECT_NE(reason.find(c.Reason), std::string::npos) << reason;
    // The second way in must refuse the same texts, and it gets the same settings, so the checks
    // below hold for both calls.
    EXPECT_FALSE(Net::ParseServerAddress(c.Text, settings));
    EXPECT_EQ(settings.Host, "unchanged");
    // The port was never set here, so it must still be the default that new settings start with.
    EXPECT_EQ(settings.Port, Net::DEFAULT_PORT);
  }
}

}  // namespace
