/*
 * Turns the command line into settings for the engine and the network, then runs the app until its
 * loop ends. The server address and the assets folder are checked before the log opens, and the
 * name of the first screen once the screens are registered. A bad flag, address or screen name
 * exits with 2, a missing assets folder with 1. The network is configured before Application::Run,
 * which blocks until the app quits and whose result becomes the exit code.
 */
#include <CLI/CLI.hpp>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>

#include "app/core/StringConstants.h"
#include "app/menu/MenuScreen.h"
#include "app/match/MatchScreenData.h"
#include "app/network/Network.h"
#include "net/client/ServerAddress.h"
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

// A variable that is set but empty counts as unset. With only HOME=/home/me the result is
// /home/me/.local/share/zentoro; with neither variable it is a folder under the current one.
std::filesystem::path DefaultProfile() {
  if (const char* data = std::getenv("XDG_DATA_HOME"); data && *data) return std::filesystem::path(data) / "zentoro";
  if (const char* home = std::getenv("HOME"); home && *home)
    return std::filesystem::path(home) / ".local" / "share" / "zentoro";
  return std::filesystem::current_path() / "zentoro-profile";
}

// The folder of this program's binary, symbolic links resolved.
std::filesystem::path ProgramFolder() {
  // The error code keeps a failed lookup from throwing; the caller then gets an empty path.
  std::error_code ec;
  std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::filesystem::path() : exe.parent_path();
}

// ZENTORO_ASSETS when set; else an installed app's share/zentoro beside its
// bin/; else, in a build tree, the source tree's assets named by the file the
// build writes next to the binary. Empty when none is there; `looked` lists
// the places tried.
std::string AssetFolder(std::string& looked) {
  // Taken as given, without looking whether the folder exists, so the search below and its error
  // message apply only when the variable is unset or empty.
  if (const char* env = std::getenv("ZENTORO_ASSETS"); env && *env) return env;
  std::filesystem::path bin = ProgramFolder();
  // For a binary in /usr/bin this is /usr/share/zentoro; normalizing removes the "bin/.." so that
  // the path reads well in messages.
  std::filesystem::path installed = (bin / ".." / "share" / "zentoro").lexically_normal();
  if (std::filesystem::is_directory(installed)) return installed.string();
  std::filesystem::path marker = bin / "zentoro-source-assets";
  std::string source;
  // Only the first line of the marker counts. A missing or empty marker makes getline fail, which
  // leads to the same failure as a folder that is gone.
  if (std::ifstream in(marker); std::getline(in, source) && std::filesystem::is_directory(source)) return source;
  looked = installed.string() + " or the folder named in " + marker.string();
  return {};
}

// Has to run before main asks HasScreen for the chosen name and before Application::Run loads the
// first screen.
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

}  // namespace

int main(int argc, char** argv) {
  Engine::AppOptions options;
  std::string clock = "real";
  std::string profile;
  std::string screen = StringConstants::SCENE_SPLASH;

  CLI::App cli{"Zentoro: two-player games, online against a friend or a stranger."};
  cli.set_version_flag("--version", "zentoro " ZENTORO_VERSION, "Print the version and exit");
  cli.add_flag("--headless", options.headless, "Run without a window or audio");
  cli.add_flag("--control", options.control, "Read automation commands on standard input (see docs/automation.md)");
  cli.add_option("--clock", clock, "real (default) or manual: frames run only when the automation asks")
      ->check(CLI::IsMember({"real", "manual"}));
  cli.add_option("--profile", profile, "Folder of the player's stored data (default: " + DefaultProfile().string() + ")");
  cli.add_option("--log-file", options.logFile, "Also write the debug log to this file");
  cli.add_option("--screen", screen, "Screen to open first (default: Splash)");
  // Kept apart from network because its being empty decides later whether Network::Configure is
  // given a fixed server or the port of the device's own one.
  std::string server;
  std::uint16_t hostPort = Net::DEFAULT_PORT;
  Net::ConnectionSettings network;
  cli.add_option("--server", server,
                 "Multiplayer server as HOST:PORT, or wss://HOST[:PORT][/PATH] behind a TLS proxy; when given it wins "
                 "over the server address on the profile (default: that address, or when it is blank this device's "
                 "own server, started inside the app when none listens on --host-port)");
  cli.add_option("--host-port", hostPort,
                 "Port of this device's own server (default: " + std::to_string(Net::DEFAULT_PORT) +
                     "; 0 picks a free one, the log and the profile say which)");
  cli.add_option("--app-id", network.AppId, "Application id presented to the server (default: " +
                                                std::string(Net::DEFAULT_APP_ID) + ")");
  // CLI11 reports --help and --version as exceptions derived from ParseError, so they are caught
  // first; in the last handler they would print an error and return 2.
  try {
    cli.parse(argc, argv);
  } catch (const CLI::CallForHelp& e) {
    return cli.exit(e);
  } catch (const CLI::CallForVersion& e) {
    return cli.exit(e);
  } catch (const CLI::ParseError& e) {
    std::cerr << "zentoro: " << e.what() << "\nRun 'zentoro --help' for the list of flags.\n";
    return 2;
  }

  if (!server.empty()) {
    // The returned text says what is wrong with the address and is empty when it could be read, in
    // which case network has been filled in.
    if (std::string problem = Net::ReadServerAddress(server, network); !problem.empty()) {
      std::cerr << "zentoro: --server takes HOST:PORT, ws://HOST:PORT or wss://HOST[:PORT][/PATH], not '" << server
                << "': " << problem << "\n";
      return 2;
    }
  }
  // Together with --control this makes Application::Run step frames only on command; without
  // --control its loop runs frames by itself even with the manual clock.
  options.manualClock = clock == "manual";
  // An empty --profile is treated like a missing one.
  options.profile = profile.empty() ? DefaultProfile() : std::filesystem::path(profile);
  std::string looked;
  options.assetFolder = AssetFolder(looked);
  if (options.assetFolder.empty()) {
    std::cerr << "zentoro: cannot find the assets folder (looked in " << looked
              << "); set ZENTORO_ASSETS to the folder of the pictures, sounds and fonts\n";
    return 1;
  }
  options.firstScreen = screen;
  Engine::Log::Init(options.logFile);
  Engine::Log::Info("assets folder {}", options.assetFolder);

  RegisterScreens();
  // Checked here so that a mistyped name ends the program before the network is configured or a
  // window opens.
  if (!Engine::Runtime::Get().HasScreen(screen)) {
    std::cerr << "zentoro: there is no screen named '" << screen << "'\n";
    return 2;
  }
  // The own server starts with the menu, once the profile's choice of
  // server can be read.
  if (server.empty()) Network::Configure(network, false, hostPort);
  else Network::Configure(network, true);
  Network::ServiceEveryFrame();
  int code = Engine::Application::Run(options);
  // Reached also when the backend could not start and Run returned 1, so the network is shut down
  // on both ways out of Run.
  Network::Shutdown();
  return code;
}
