#include "app/network/Network.h"

#include <boost/asio/connect.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>

#include "engine/Application.h"
#include "engine/Log.h"
#include "engine/Runtime.h"
#include "net/server/Server.h"

std::unique_ptr<Net::Server> Network::server;

using Engine::Log;

namespace {

bool SomethingListens(const std::string& host, std::uint16_t port) {
  boost::asio::io_context io;
  boost::asio::ip::tcp::socket socket(io);
  boost::system::error_code ec;
  socket.connect({boost::asio::ip::make_address(host, ec), port}, ec);
  return !ec;
}

}  // namespace

void Network::Configure(const Net::ConnectionSettings& value) { settings = value; }

Net::ServiceClient& Network::Client() {
  if (!client) {
    client = std::make_unique<Net::ServiceClient>();
    client->SetArrivalSignal(Engine::Application::Wake);
  }
  return *client;
}

bool Network::EmbedServerIfNoneListens() {
  if (server) return true;
  Net::ServerSettings serverSettings;
  serverSettings.BindAddress = settings.Host;
  serverSettings.Port = settings.Port;
  serverSettings.AppId = settings.AppId;
  auto candidate = std::make_unique<Net::Server>(serverSettings);
  if (std::uint16_t port = candidate->Start()) {
    Log::Info("embedded multiplayer server listening on {}:{}", settings.Host, port);
    server = std::move(candidate);
    return true;
  }
  // Another instance on this machine serves the port already.
  if (SomethingListens(settings.Host, settings.Port)) {
    Log::Info("using the multiplayer server that listens on {}:{}", settings.Host, settings.Port);
    return true;
  }
  Log::Error("no multiplayer server on {}:{} and none could be started there", settings.Host, settings.Port);
  return false;
}

void Network::ServiceEveryFrame() {
  Engine::Runtime& runtime = Engine::Runtime::Get();
  if (hook) runtime.RemoveFrameHook(hook);
  // The client wakes the loop for each report it receives (see Client), so a
  // loop with nothing else to do sleeps until one comes.
  hook = runtime.AddFrameHook([] { Client().Service(); }, true);
}

bool Network::Connect(const std::string& appVersion, const std::string& region) {
  Net::ConnectionSettings s = settings;
  s.AppVersion = appVersion;
  s.Region = region;
  return Client().Connect(s);
}

void Network::Shutdown() {
  if (hook) Engine::Runtime::Get().RemoveFrameHook(hook);
  hook = 0;
  client.reset();
  if (server) server->Stop();
  server.reset();
}
