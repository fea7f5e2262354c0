#pragma once

#include <memory>
#include <string>

#include "net/client/ServiceClient.h"

namespace Net {
class Server;
}

/// The app's one connection to the multiplayer service, shared by the menu
/// and the game screens, and the embedded server that serves a machine with
/// no server of its own.
class Network {
 public:
  /// Where to connect; set once from the command line.
  static void Configure(const Net::ConnectionSettings& settings);
  /// Starts a server inside this process on the configured port unless one
  /// already listens there. Returns false if neither is the case.
  static bool EmbedServerIfNoneListens();
  /// Hands the service's reports to the handlers once per frame.
  static void ServiceEveryFrame();

  static Net::ServiceClient& Client();
  static const Net::ConnectionSettings& Settings() { return settings; }
  /// Connects with the given version and region, keeping host, port and id.
  static bool Connect(const std::string& appVersion, const std::string& region);

  /// Ends the connection and the embedded server (program end, tests).
  static void Shutdown();

 private:
  static inline Net::ConnectionSettings settings;
  static inline std::unique_ptr<Net::ServiceClient> client;
  static std::unique_ptr<Net::Server> server;
  static inline int hook = 0;
};
