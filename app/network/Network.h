#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "net/client/ServiceClient.h"

namespace Net {
class Server;
}

/// What the player chose on the profile: where to play, and who may reach
/// this device's own server.
struct ServerChoice {
  /// A server's address as typed (read by Net::ReadServerAddress); blank
  /// for this device's own server.
  std::string Address;
  /// This device's own server listens on every interface, so that anyone on
  /// the network can join its games; else on loopback only.
  bool HostOnNetwork = false;
};

/// Where the next play connects, or why it cannot.
struct ServerTarget {
  enum class Source {
    /// The --server flag, which wins over the profile.
    Flag,
    /// The address stored on the profile.
    Profile,
    /// This device's own server, embedded in the app.
    Own,
  };
  Source From = Source::Own;
  Net::ConnectionSettings Settings;
  /// What is wrong with the stored address; empty when there is a server to connect to.
  std::string Problem;

  /// The server's address as a player writes it (HOST:PORT, [V6]:PORT or a URL).
  std::string Address() const;
};

/// The app's one connection to the multiplayer service, shared by the menu
/// and the game screens, and the embedded server, this device's own, that
/// serves when the player names no other.
class Network {
 public:
  /// Where to connect, from the command line. `named`: the --server flag
  /// gave these settings, and they win over the profile's address.
  /// `ownPort`: the port of this device's own server (0 picks a free one);
  /// unset, the settings themselves stand for it and nothing is embedded.
  static void Configure(const Net::ConnectionSettings& settings, bool named = false,
                        std::optional<std::uint16_t> ownPort = {});
  /// Where a play with this choice would connect.
  static ServerTarget Target(const ServerChoice& choice);
  /// Makes this device's own server listen as the choice asks, starting it
  /// if it does not run, or restarting it on the other address when no
  /// match runs on it. Nothing when the choice does not play on it. Returns
  /// what the player should know when the server is not as asked (it cannot
  /// start, a match holds it, another app on this machine runs it); "" when
  /// it is.
  static std::string ServeOwn(const ServerChoice& choice);
  /// Hands the service's reports to the handlers once per frame.
  static void ServiceEveryFrame();

  static Net::ServiceClient& Client();
  static const Net::ConnectionSettings& Settings() { return settings; }
  /// Connects to the choice's target with the given version and region
  /// (serving this device's own server first when it is the target).
  /// Returns why it cannot, in the player's words; "" when connecting has
  /// begun (its outcome is reported to the handlers).
  static std::string Connect(const std::string& appVersion, const std::string& region, const ServerChoice& choice);

  /// Connects as Connect does, then takes back the place in `room` that
  /// `token` holds, with the room's whole record of events
  /// (Net::ServiceClient::Rejoin).
  static std::string Rejoin(const std::string& appVersion, const std::string& region, const ServerChoice& choice,
                            const std::string& room, const std::string& token);
  /// Where the last Connect or Rejoin went.
  static const ServerTarget& LastTarget() { return lastTarget; }

  /// The port this device's own server listens on; 0 when it does not run
  /// inside this app.
  static std::uint16_t OwnPort();
  /// The own server listens on every interface.
  static bool OwnServerHosts() { return server && hosting; }
  /// The own port is served by another app on this machine.
  static bool OwnServerElsewhere() { return elsewhere; }
  /// The addresses other devices may enter to reach the own server, when it
  /// listens on every interface: one per local non-loopback interface.
  static std::vector<std::string> JoinAddresses();

  /// Ends the connection and the embedded server (program end, tests).
  static void Shutdown();

 private:
  static std::string StartOwn(bool onNetwork, std::uint16_t port);
  static std::string Open(const std::string& appVersion, const std::string& region, const ServerChoice& choice,
                          const std::function<void(const Net::ConnectionSettings&)>& start);

  static inline Net::ConnectionSettings settings;
  static inline ServerTarget lastTarget;
  static inline bool named = false;
  static inline std::optional<std::uint16_t> ownPort;
  static inline std::unique_ptr<Net::ServiceClient> client;
  static std::unique_ptr<Net::Server> server;
  /// The own server's port once it is bound (the configured one may be 0).
  static inline std::uint16_t boundPort = 0;
  static inline bool hosting = false;
  static inline bool elsewhere = false;
  static inline int hook = 0;
};
