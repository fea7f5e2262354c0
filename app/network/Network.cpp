/*
 * Decides which multiplayer server a play uses, runs the embedded one when that is this device's
 * own, and opens the connection. Connect and Rejoin differ only in the last step they hand to
 * Open, which resolves the target, brings up the own server if needed, and then starts the client.
 * The state is static and shared by all callers: Configure sets the inputs that Target reads,
 * while StartOwn records the result in server, hosting, elsewhere and boundPort. Configure
 * therefore comes before the first connection, and ServiceEveryFrame is needed for the client's
 * reports to be handled.
 */
#include "app/network/Network.h"

#include <chrono>

#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>

#include <algorithm>
#include <cstring>

#include <boost/asio/connect.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>

#include "engine/Application.h"
#include "engine/Time.h"
#include "engine/Log.h"
#include "engine/Runtime.h"
#include "net/client/ServerAddress.h"
#include "net/server/Server.h"

// Defined here and not inline in the header, because destroying the pointer needs the complete
// Net::Server type, which the header only declares.
std::unique_ptr<Net::Server> Network::server;

using Engine::Log;

namespace {

bool SomethingListens(const std::string& host, std::uint16_t port) {
  boost::asio::io_context io;
  boost::asio::ip::tcp::socket socket(io);
  boost::system::error_code ec;
  // Connects only to see whether anyone accepts; the socket closes when the function returns.
  socket.connect({boost::asio::ip::make_address(host, ec), port}, ec);
  return !ec;
}

bool IsBlank(const std::string& text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; });
}

const char* Words(ServerTarget::Source source) {
  switch (source) {
    case ServerTarget::Source::Flag: return "named by --server";
    case ServerTarget::Source::Profile: return "the address stored on the profile";
    case ServerTarget::Source::Own: return "this device's own server";
  }
  return "";
}

// The local interfaces' addresses that another device could reach: IPv4
// first, then global IPv6; no loopback, and no link-local IPv6, which needs
// an interface name the other device cannot know.
std::vector<boost::asio::ip::address> LocalAddresses() {
  std::vector<boost::asio::ip::address> v4, v6;
  ifaddrs* list = nullptr;
  if (getifaddrs(&list) != 0) return {};
  for (ifaddrs* i = list; i; i = i->ifa_next) {
    // An interface without an address has a null ifa_addr, so this test must come before sa_family
    // is read.
    if (!i->ifa_addr || !(i->ifa_flags & IFF_UP) || (i->ifa_flags & IFF_LOOPBACK)) continue;
    if (i->ifa_addr->sa_family == AF_INET) {
      const auto* in = reinterpret_cast<const sockaddr_in*>(i->ifa_addr);
      // The socket structure holds the address in network byte order, while address_v4 takes a
      // number in host order.
      boost::asio::ip::address_v4 address(ntohl(in->sin_addr.s_addr));
      if (!address.is_loopback()) v4.push_back(address);
    } else if (i->ifa_addr->sa_family == AF_INET6) {
      const auto* in = reinterpret_cast<const sockaddr_in6*>(i->ifa_addr);
      boost::asio::ip::address_v6::bytes_type bytes;
      std::memcpy(bytes.data(), in->sin6_addr.s6_addr, bytes.size());
      boost::asio::ip::address_v6 address(bytes);
      if (!address.is_loopback() && !address.is_link_local() && !address.is_v4_mapped()) v6.push_back(address);
    }
  }
  freeifaddrs(list);
  v4.insert(v4.end(), v6.begin(), v6.end());
  return v4;
}

}  // namespace

std::string ServerTarget::Address() const { return Net::FormatServerAddress(Settings); }

void Network::Configure(const Net::ConnectionSettings& value, bool isNamed, std::optional<std::uint16_t> own) {
  settings = value;
  named = isNamed;
  ownPort = own;
}

// The client is made on first use and lives until Shutdown; a call after that makes a new one,
// without the old one's state.
Net::ServiceClient& Network::Client() {
  if (!client) {
    client = std::make_unique<Net::ServiceClient>();
    client->SetArrivalSignal(Engine::Application::Wake);
    // The reconnect schedule runs on the frame's real-time clock, which the
    // automation's manual clock drives too.
    client->SetTimeSource([] {
      // realTime counts seconds as a double: 1.5 becomes the time point 1.5 seconds after the
      // clock's epoch.
      return std::chrono::steady_clock::time_point(std::chrono::duration_cast<std::chrono::steady_clock::duration>(
          std::chrono::duration<double>(Engine::Time::realTime)));
    });
  }
  return *client;
}

// Picks the first that applies: the flag, a non-blank profile address, the own server. It only
// computes and starts nothing, so it can be called at any time.
ServerTarget Network::Target(const ServerChoice& choice) {
  ServerTarget target;
  target.Settings = settings;
  if (named) {
    target.From = ServerTarget::Source::Flag;
  } else if (!IsBlank(choice.Address)) {
    target.From = ServerTarget::Source::Profile;
    // An unreadable address still leaves From at Profile, so the play fails with Problem and does
    // not quietly move to the own server.
    target.Problem = Net::ReadServerAddress(choice.Address, target.Settings);
  } else if (ownPort) {
    target.Settings.Host = Net::DEFAULT_HOST;
    // A configured port of 0 is known only after binding: the target has port 0 before the server
    // starts and the real port, say 50123, afterwards.
    target.Settings.Port = server ? boundPort : *ownPort;
    target.Settings.Secure = false;
    target.Settings.Path = "/";
  }
  return target;
}

std::uint16_t Network::OwnPort() { return server ? boundPort : 0; }

std::vector<std::string> Network::JoinAddresses() {
  std::vector<std::string> addresses;
  if (!OwnServerHosts()) return addresses;
  for (const auto& address : LocalAddresses()) {
    Net::ConnectionSettings other;
    other.Host = address.to_string();
    other.Port = boundPort;
    addresses.push_back(Net::FormatServerAddress(other));
  }
  return addresses;
}

std::string Network::ServeOwn(const ServerChoice& choice) {
  // A choice that plays elsewhere leaves a running own server as it is.
  if (!ownPort || Target(choice).From != ServerTarget::Source::Own) return {};
  if (server && hosting == choice.HostOnNetwork) return {};
  if (!server) return StartOwn(choice.HostOnNetwork, *ownPort);
  // A restart would drop both players of a running match.
  if (std::size_t matches = server->RunningMatches()) {
    Log::Info("this device's server keeps listening as it does: {} match(es) run on it", matches);
    return "A match is being played on this device's server; the switch applies at the next play after it";
  }
  Log::Info("restarting this device's server to listen {}", choice.HostOnNetwork ? "on every interface" : "on loopback");
  server->Stop();
  // The old server has to be gone before StartOwn, which binds the same port. If the new start
  // fails, server stays null and OwnPort reports 0.
  server.reset();
  // The same port, so that the address others were given stays right.
  return StartOwn(choice.HostOnNetwork, boundPort);
}

std::string Network::StartOwn(bool onNetwork, std::uint16_t port) {
  // "::" takes IPv4 too; a system without IPv6 still has every IPv4 interface.
  const std::vector<std::string> binds =
      onNetwork ? std::vector<std::string>{"::", "0.0.0.0"} : std::vector<std::string>{Net::DEFAULT_HOST};
  for (const std::string& bind : binds) {
    Net::ServerSettings serverSettings;
    serverSettings.BindAddress = bind;
    serverSettings.Port = port;
    serverSettings.AppId = settings.AppId;
    auto candidate = std::make_unique<Net::Server>(serverSettings);
    // Start returns 0 when it fails, and the loop then tries the next address. The members change
    // only on success.
    if (std::uint16_t bound = candidate->Start()) {
      server = std::move(candidate);
      hosting = onNetwork;
      elsewhere = false;
      boundPort = bound;
      Log::Info("this device's server listens on {}:{}: {}", bind, bound,
                onNetwork ? "every interface, anyone on the network can join its games" : "loopback, this device only");
      // JoinAddresses reads server, hosting and boundPort, so they are set above first; on
      // loopback it returns an empty list and nothing is logged.
      for (const std::string& address : JoinAddresses()) Log::Info("other devices join it at {}", address);
      return {};
    }
  }
  // Another app on this machine serves the port already.
  if (port && SomethingListens(Net::DEFAULT_HOST, port)) {
    // Port 0 does not get here, as it names no port to probe. server stays null, and this flag is
    // what lets Open go on to connect.
    elsewhere = true;
    Log::Info("using the multiplayer server another app runs on {}:{}", Net::DEFAULT_HOST, port);
    return onNetwork ? "Another Zentoro on this device runs the server on port " + std::to_string(port) +
                           "; its own switch decides who can join"
                     : std::string();
  }
  elsewhere = false;
  Log::Error("no multiplayer server on port {} and none could be started there", port);
  return "This device's server cannot start on port " + std::to_string(port);
}

void Network::ServiceEveryFrame() {
  Engine::Runtime& runtime = Engine::Runtime::Get();
  // A second call replaces the hook, so the client is still serviced once per frame.
  if (hook) runtime.RemoveFrameHook(hook);
  // The client wakes the loop for each report it receives (see Client), so a
  // loop with nothing else to do sleeps until one comes.
  hook = runtime.AddFrameHook([] { Client().Service(); }, true);
}

std::string Network::Connect(const std::string& appVersion, const std::string& region, const ServerChoice& choice) {
  return Open(appVersion, region, choice, [](const Net::ConnectionSettings& s) { Client().Connect(s); });
}

std::string Network::Rejoin(const std::string& appVersion, const std::string& region, const ServerChoice& choice,
                            const std::string& room, const std::string& token) {
  // Capturing by reference works because Open calls the function before it returns and does not
  // keep it.
  return Open(appVersion, region, choice,
              [&](const Net::ConnectionSettings& s) { Client().Rejoin(s, room, token, 0); });
}

std::string Network::Open(const std::string& appVersion, const std::string& region, const ServerChoice& choice,
                          const std::function<void(const Net::ConnectionSettings&)>& start) {
  ServerTarget target = Target(choice);
  // Checked before anything starts, so a mistyped address neither launches a server nor changes
  // lastTarget.
  if (!target.Problem.empty()) {
    Log::Warn("not connecting: the server address \"{}\" on the profile cannot be read: {}", choice.Address,
              target.Problem);
    return "Server address: " + target.Problem;
  }
  // From is also Own when no own port is configured; the settings are then used as they stand.
  if (target.From == ServerTarget::Source::Own && ownPort) {
    std::string note = ServeOwn(choice);
    // A note alone does not stop the play. When a running match delays the switch or another app
    // serves the port, there is still a server to connect to; only with neither is the note
    // returned as the reason.
    if (!server && !elsewhere) return note;
    // Resolved again because starting the server may have fixed the port, which was 0 in the first
    // target if any free one was allowed.
    target = Target(choice);
  }
  Net::ConnectionSettings s = target.Settings;
  s.AppVersion = appVersion;
  s.Region = region;
  Log::Info("connecting to the multiplayer server at {} ({})", target.Address(), Words(target.From));
  lastTarget = target;
  start(s);
  return {};
}

void Network::Shutdown() {
  // The hook goes before the client: its call to Client() would otherwise create a new one on the
  // next frame. The configuration is kept, so a later Connect can start the server again, but
  // ServiceEveryFrame must be called anew.
  if (hook) Engine::Runtime::Get().RemoveFrameHook(hook);
  hook = 0;
  client.reset();
  if (server) server->Stop();
  server.reset();
  hosting = elsewhere = false;
  boundPort = 0;
}
