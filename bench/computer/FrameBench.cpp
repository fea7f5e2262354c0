// The frames of whole practice matches against Hard, in the real app: one
// headless zentoro process on the manual clock, its frames paced at 60 a
// second of real time so that the computer thinks as long as it would on a
// phone, the player's side tapped as a person would. Each frame is timed
// from the command to its answer, so a frame that waited for the computer's
// thinking would show as a long one.
//
//   bench_computer_frames [--matches N]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#include "tests/support/AppProcess.h"

namespace {

using Clock = std::chrono::steady_clock;
using nlohmann::json;

struct Frames {
  std::vector<double> ms;
  int matches = 0;
  int over = 0;
};

class Player {
 public:
  explicit Player(const std::filesystem::path& profile)
      : app(AppProcess::AppPath(), AppProcess::ControlArgs(profile)) {
    app.Send("advance 3");
    app.Send("type UsernameInput Bench");
    app.Send("click SubmitButton");
    app.Send("frames 2");
  }

  json Find(const std::string& name) { return app.Send("find " + name)["object"]; }
  bool Active(const std::string& name) {
    json o = Find(name);
    return o.is_object() && o.value("active", false);
  }
  void Tap(const json& rect) {
    int x = static_cast<int>(rect[0].get<double>() + rect[2].get<double>() / 2);
    int y = static_cast<int>(rect[1].get<double>() + rect[3].get<double>() / 2);
    app.Send("pointer " + std::to_string(x) + " " + std::to_string(y));
    app.Send("tap " + std::to_string(x) + " " + std::to_string(y));
  }

  bool Start(int game) {
    app.Send("click GameButton[" + std::to_string(game) + "]");
    app.Send("click PlayComputerButton");
    app.Send("click DifficultyHard");
    app.Send("click ComputerStartButton");
    app.Send("frames 2");
    return app.Send("screen").value("screen", "Menu") != "Menu";
  }

  // One frame, paced to 1/60 s of real time, and its own duration.
  double Frame() {
    auto start = Clock::now();
    app.Send("frames 1");
    double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    auto next = start + std::chrono::microseconds(16667);
    std::this_thread::sleep_until(next);
    return ms;
  }

  // Back to the menu, past the advertisement shown on the way.
  void Home() {
    app.Send("click HomeButton");
    for (int f = 0; f < 60 * 30; ++f) {
      app.Send("frames 1");
      if (Active("AdInterstitialClose")) app.Send("click AdInterstitialClose");
      if (f > 10 && !Active("AdInterstitial") && !Active("AdInterstitialClose")) break;
    }
  }

  AppProcess app;
};

// Plays one match of `game` with `move` making the player's moves.
template <typename Mine, typename Move>
void PlayMatch(Player& player, int game, Frames& frames, Mine mine, Move move) {
  if (!player.Start(game)) {
    std::fprintf(stderr, "game %d: the practice match did not start\n", game);
    return;
  }
  ++frames.matches;
  for (int f = 0; f < 60 * 600; ++f) {
    if (player.Active("GameoverPanel")) {
      ++frames.over;
      break;
    }
    if (f % 6 == 0 && mine()) move();
    frames.ms.push_back(player.Frame());
  }
  std::fprintf(stderr, "match %d of game %d: %s after %zu frames in all\n", frames.matches, game,
               player.Active("GameoverPanel") ? "ended" : "did not end", frames.ms.size());
  player.Home();
}

void Report(const char* name, Frames& frames) {
  std::vector<double>& ms = frames.ms;
  std::sort(ms.begin(), ms.end());
  auto at = [&](double q) { return ms.empty() ? 0.0 : ms[std::min(ms.size() - 1, static_cast<size_t>(q * ms.size()))]; };
  std::printf("| %s | %d of %d | %zu | %.2f | %.2f | %.2f |\n", name, frames.over, frames.matches, ms.size(), at(0.5),
              at(0.99), ms.empty() ? 0.0 : ms.back());
}

}  // namespace

int main(int argc, char** argv) {
  int matches = 2;
  for (int i = 1; i + 1 < argc; ++i)
    if (std::strcmp(argv[i], "--matches") == 0) matches = std::max(1, std::atoi(argv[i + 1]));
  std::filesystem::path profile =
      std::filesystem::temp_directory_path() / ("zentoro-bench-frames-" + std::to_string(getpid()));
  std::filesystem::remove_all(profile);
  Frames drop, tictactoe;
  {
    Player player(profile);
    for (int m = 0; m < matches; ++m) {
      PlayMatch(
          player, 4, drop,
          [&] {
            json piece = player.Find("gameObjectTurn");
            return piece.is_object() && piece.value("active", false) && piece.value("sprite", "") == "drop4_piece_red";
          },
          [&] {
            for (int column : {3, 2, 4, 1, 5, 0, 6}) {
              if (player.Find("Field/Piece[" + std::to_string(column) + ",0]").is_object()) continue;
              player.Tap(player.Find("Field/Cell[" + std::to_string(column) + ",1]")["screenRect"]);
              return;
            }
          });
      const char* boards[] = {"TopLeft", "Top", "TopRight", "Left", "Center", "Right", "BottomLeft", "Bottom", "BottomRight"};
      PlayMatch(
          player, 3, tictactoe, [&] { return !player.Active("HideUI"); },
          [&] {
            for (const char* board : boards)
              for (int cell = 1; cell <= 9; ++cell) {
                json o = player.Find(std::string(board) + "/Cell[" + std::to_string(cell) + "]");
                if (!o.is_object() || !o.value("active", false) || !o.value("interactable", false)) continue;
                player.Tap(o["screenRect"]);
                return;
              }
          });
    }
    player.app.Send("quit");
  }
  std::filesystem::remove_all(profile);
  std::printf("Frames of practice matches against Hard (each frame from its command to its answer, ms)\n\n");
  std::printf("| game | matches ended | frames | median | p99 | longest |\n| --- | --- | --- | --- | --- | --- |\n");
  Report("drop four 7x6", drop);
  Report("ultimate tic-tac-toe", tictactoe);
  return 0;
}
