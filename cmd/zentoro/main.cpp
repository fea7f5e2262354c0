#include <CLI/CLI.hpp>

#include <cstdlib>
#include <filesystem>
#include <iostream>

#include "app/core/StringConstants.h"
#include "app/menu/MenuScreen.h"
#include "app/match/MatchScreenData.h"
#include "app/network/Network.h"
#include "app/splash/SplashScreen.h"
#include "engine/Application.h"
#include "engine/Log.h"
#include "engine/Runtime.h"
#include "games/bingo/BingoScreen.h"
#include "games/blockmove/BlockMoveScreen.h"
#include "games/dicegame/DiceScreen.h"
#include "games/dropfour/Drop4Screen.h"
#include "games/snakes/SnakesScreen.h"
#include "games/tictactoe/TicTacToeScreen.h"

namespace {

std::filesystem::path DefaultProfile() {
  if (const char* data = std::getenv("XDG_DATA_HOME"); data && *data) return std::filesystem::path(data) / "zentoro";
  if (const char* home = std::getenv("HOME"); home && *home)
    return std::filesystem::path(home) / ".local" / "share" / "zentoro";
  return std::filesystem::current_path() / "zentoro-profile";
}

std::string AssetFolder() {
  if (const char* env = std::getenv("ZENTORO_ASSETS"); env && *env) return env;
  return ZENTORO_ASSET_DIR;
}

void RegisterScreens() {
  RegisterSplashScreen();
  RegisterMenuScreen();
  RegisterMatchScreens();
  RegisterTicTacToeScreen();
  RegisterBingoScreen();
  RegisterDrop4Screen();
  RegisterSnakesScreen();
  RegisterDiceScreen();
  RegisterBlockMoveScreen();
}

// HOST:PORT, the port from 1 to 65535.
bool ParseServer(const std::string& text, Net::ConnectionSettings& settings) {
  auto colon = text.rfind(':');
  if (colon == std::string::npos || colon == 0) return false;
  try {
    size_t used = 0;
    int port = std::stoi(text.substr(colon + 1), &used);
    if (used != text.size() - colon - 1 || port < 1 || port > 65535) return false;
    settings.Host = text.substr(0, colon);
    settings.Port = static_cast<std::uint16_t>(port);
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

}  // namespace

int main(int argc, char** argv) {
  Engine::AppOptions options;
  std::string clock = "real";
  std::string profile;
  std::string screen = StringConstants::SCENE_SPLASH;

  CLI::App cli{"Zentoro: two-player games, online against a friend or a stranger."};
  cli.add_flag("--headless", options.headless, "Run without a window or audio");
  cli.add_flag("--control", options.control, "Read automation commands on standard input (see docs/automation.md)");
  cli.add_option("--clock", clock, "real (default) or manual: frames run only when the automation asks")
      ->check(CLI::IsMember({"real", "manual"}));
  cli.add_option("--profile", profile, "Folder of the player's stored data (default: " + DefaultProfile().string() + ")");
  cli.add_option("--log-file", options.logFile, "Also write the debug log to this file");
  cli.add_option("--screen", screen, "Screen to open first (default: Splash)");
  std::string server;
  Net::ConnectionSettings network;
  cli.add_option("--server", server,
                 "Multiplayer server as HOST:PORT (default: the local one on port " +
                     std::to_string(Net::DEFAULT_PORT) + ", started inside the app when none listens)");
  cli.add_option("--app-id", network.AppId, "Application id presented to the server (default: " +
                                                std::string(Net::DEFAULT_APP_ID) + ")");
  try {
    cli.parse(argc, argv);
  } catch (const CLI::CallForHelp& e) {
    return cli.exit(e);
  } catch (const CLI::ParseError& e) {
    std::cerr << "zentoro: " << e.what() << "\nRun 'zentoro --help' for the list of flags.\n";
    return 2;
  }

  if (!server.empty() && !ParseServer(server, network)) {
    std::cerr << "zentoro: --server takes HOST:PORT with a port from 1 to 65535, not '" << server << "'\n";
    return 2;
  }
  options.manualClock = clock == "manual";
  options.profile = profile.empty() ? DefaultProfile() : std::filesystem::path(profile);
  options.assetFolder = AssetFolder();
  options.firstScreen = screen;
  Engine::Log::Init(options.logFile);

  RegisterScreens();
  if (!Engine::Runtime::Get().HasScreen(screen)) {
    std::cerr << "zentoro: there is no screen named '" << screen << "'\n";
    return 2;
  }
  Network::Configure(network);
  if (server.empty()) Network::EmbedServerIfNoneListens();
  Network::ServiceEveryFrame();
  int code = Engine::Application::Run(options);
  Network::Shutdown();
  return code;
}
