/*
 * Brings a server and two headless players onto a game's screen, then moves the players' time
 * forward in small alternating steps. Control runs through one-line commands whose answers are
 * awaited, so conditions are read from the players between steps. The constructor stops at the
 * first step that fails, leaving ready false and the reason in problem. A null second pointer
 * means that player is down, and the stepping methods then run the first one alone.
 */
#include "tests/support/MatchProcesses.h"

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <thread>

bool MatchProcesses::LogIn(AppProcess& player, const std::string& name) {
  player.Send("advance 3");
  // A stored profile goes to the menu by itself.
  if (player.Send("screen").value("screen", "") == "Menu") return true;
  player.Send("type UsernameInput " + name);
  player.Send("click SubmitButton");
  player.Send("frames 2");
  return player.Send("screen").value("screen", "") == "Menu";
}

namespace {

// The profile a player stored on an earlier run, as the preference store
// keeps it.
void StoreProfile(const std::filesystem::path& profile, const std::string& name, int coins) {
  std::filesystem::create_directories(profile);
  // The login is JSON kept as a string inside the outer object, hence the two dumps; Coins unpacks
  // the same nesting.
  nlohmann::json login = {{"username", name}, {"avatarId", 0}, {"coins", coins}};
  std::ofstream(profile / "prefs.json") << nlohmann::json{{"Login", login.dump()}}.dump();
}

}  // namespace

bool MatchProcesses::PressPlay(AppProcess& player, Games game) {
  auto select = player.Send("click GameButton[" + std::to_string(static_cast<int>(game)) + "]");
  auto play = player.Send("click PlayButton");
  // Both clicks are sent even if the first fails, and play counts only when the answer names
  // PlayButton as what was hit.
  return select.value("ok", false) && play.value("hit", "") == "PlayButton";
}

MatchProcesses::MatchProcesses(Games game, const std::string& firstName, const std::string& secondName,
                               std::optional<int> secondCoins) {
  // The process id separates test processes, and the clock count separates matches within one
  // process.
  folder = std::filesystem::temp_directory_path() /
           ("zentoro-match-" + std::to_string(getpid()) + "-" +
            std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()));
  std::filesystem::create_directories(folder);
  server = std::make_unique<AppProcess>(AppProcess::ServerPath(), std::vector<std::string>{"--port", "0"});
  int port = server->ListeningPort();
  if (!port) {
    problem = "the server did not start: " + server->ErrorOutput();
    return;
  }
  address = "127.0.0.1:" + std::to_string(port);
  // Must be written before the second app starts on this folder, so that LogIn finds the player on
  // the menu already.
  if (secondCoins) StoreProfile(folder / "second", secondName, *secondCoins);
  first = std::make_unique<AppProcess>(
      AppProcess::AppPath(), AppProcess::ControlArgs(folder / "first", {"--server", address}));
  second = std::make_unique<AppProcess>(
      AppProcess::AppPath(), AppProcess::ControlArgs(folder / "second", {"--server", address}));
  if (!LogIn(*first, firstName) || !LogIn(*second, secondName)) {
    problem = "a player did not reach the menu";
    return;
  }
  if (!PressPlay(*first, game)) {
    problem = "the first player could not press play";
    return;
  }
  // The first player's room must exist before the second one looks for it.
  if (!AdvanceUntil(10, [&] { return IsActive(*first, "LobbyPanel"); })) {
    problem = "the first player never reached the lobby";
    return;
  }
  if (!PressPlay(*second, game)) {
    problem = "the second player could not press play";
    return;
  }
  // Any screen but the menu counts here; GameMatchTest::SetUp checks the exact name.
  auto onGame = [](AppProcess& p) { return p.Send("screen").value("screen", "") != "Menu"; };
  ready = AdvanceUntil(20, [&] { return onGame(*first) && onGame(*second); });
  if (!ready) problem = "the countdown never brought both players onto the game";
}

// The players go before the server, and the folder last, after the processes that worked in it.
// The error code overload keeps a failed removal from throwing out of the destructor.
MatchProcesses::~MatchProcesses() {
  first.reset();
  second.reset();
  if (server) server->Signal(SIGTERM);
  server.reset();
  std::error_code ec;
  std::filesystem::remove_all(folder, ec);
}

void MatchProcesses::KillSecond() {
  second->Signal(SIGKILL);
  second->Wait();
  second.reset();
}

void MatchProcesses::RestartSecond() {
  second = std::make_unique<AppProcess>(AppProcess::AppPath(),
                                        AppProcess::ControlArgs(folder / "second", {"--server", address}));
}

void MatchProcesses::KillServer() {
  server->Signal(SIGKILL);
  server->Wait();
  server.reset();
}

void MatchProcesses::Advance(double seconds) {
  // The small margin keeps rounding in the repeated addition from causing an extra step, so
  // Advance(1) makes twenty.
  for (double done = 0; done < seconds - 1e-9; done += 0.05) {
    first->Send("advance 0.05");
    if (second) second->Send("advance 0.05");
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

// The condition is tested before each step and once more after the last, so one that already holds
// costs no game time.
bool MatchProcesses::AdvanceUntil(double seconds, const std::function<bool()>& condition) {
  for (double done = 0; done < seconds; done += 0.05) {
    if (condition()) return true;
    first->Send("advance 0.05");
    if (second) second->Send("advance 0.05");
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return condition();
}

int MatchProcesses::Coins(AppProcess& player) {
  auto prefs = player.Send("prefs");
  // A login that does not parse gives a discarded value instead of an exception, and so -1, as
  // does one without coins.
  auto login = nlohmann::json::parse(prefs["prefs"].value("Login", "{}"), nullptr, false);
  return login.is_object() ? login.value("coins", -1) : -1;
}

nlohmann::json MatchProcesses::Find(AppProcess& player, const std::string& object) {
  return player.Send("find " + object)["object"];
}

bool MatchProcesses::IsActive(AppProcess& player, const std::string& object) {
  nlohmann::json found = Find(player, object);
  return found.is_object() && found.value("active", false);
}
