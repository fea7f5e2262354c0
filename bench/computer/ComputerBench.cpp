// Whole games between the computer's strengths and two plain players, with
// no screen: the share each wins, then the thinking time of Hard per move.
//
//   bench_computer [--games N] [--timing-games M] [--game tictactoe|dropfour]
//
// The strength games run side by side, one per hardware thread, with every
// tree grown on its game's thread; the choices are the same as with the
// trees on threads of their own, which the timing games then use alone.
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "bench/computer/Contestants.h"

namespace {

using Game = std::function<GameResult(Contestant, Contestant, std::uint64_t, Growing, int)>;

struct Pairing {
  Contestant player;
  Contestant against;
  int won = 0;
  int lost = 0;
  int drawn = 0;
  int refused = 0;
};

// Plays `games` games of each pairing, sides alternating, on all hardware threads.
void PlayAll(const Game& game, std::vector<Pairing>& pairings, int games, std::uint64_t seed) {
  std::atomic<int> next{0};
  int total = static_cast<int>(pairings.size()) * games;
  std::vector<GameResult> results(static_cast<size_t>(total));
  auto work = [&] {
    for (int k = next++; k < total; k = next++) {
      const Pairing& pairing = pairings[k / games];
      bool playerFirst = k % 2 == 0;
      results[k] = playerFirst ? game(pairing.player, pairing.against, seed + k, Growing::Sequential, -1)
                               : game(pairing.against, pairing.player, seed + k, Growing::Sequential, -1);
    }
  };
  std::vector<std::thread> workers;
  for (unsigned t = 0; t < std::max(1u, std::thread::hardware_concurrency()); ++t) workers.emplace_back(work);
  for (std::thread& worker : workers) worker.join();
  for (int k = 0; k < total; ++k) {
    Pairing& pairing = pairings[k / games];
    int playerSide = k % 2 == 0 ? 0 : 1;
    if (!results[k].valid) ++pairing.refused;
    if (results[k].winner < 0)
      ++pairing.drawn;
    else if (results[k].winner == playerSide)
      ++pairing.won;
    else
      ++pairing.lost;
  }
}

double Quantile(std::vector<double> values, double q) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  size_t index = static_cast<size_t>(q * static_cast<double>(values.size() - 1) + 0.5);
  return values[std::min(index, values.size() - 1)];
}

void Report(const char* name, const Game& game, int games, int timingGames) {
  std::vector<Pairing> pairings = {
      {Contestant::Hard, Contestant::Random},   {Contestant::Hard, Contestant::OnePly},
      {Contestant::Hard, Contestant::Easy},     {Contestant::Hard, Contestant::Normal},
      {Contestant::Normal, Contestant::Random}, {Contestant::Normal, Contestant::OnePly},
      {Contestant::Normal, Contestant::Easy},   {Contestant::Easy, Contestant::Random},
      {Contestant::Easy, Contestant::OnePly},
  };
  PlayAll(game, pairings, games, 0x5EED0000u);
  std::printf("\n%s, %d games per row, sides alternating\n\n", name, games);
  std::printf("| player | against | won | lost | drawn | won %% | refused moves |\n");
  std::printf("| --- | --- | ---: | ---: | ---: | ---: | ---: |\n");
  for (const Pairing& p : pairings)
    std::printf("| %s | %s | %d | %d | %d | %.1f | %d |\n", NameOf(p.player).c_str(), NameOf(p.against).c_str(),
                p.won, p.lost, p.drawn, 100.0 * p.won / games, p.refused);
  std::fflush(stdout);

  // Hard against Normal, every tree of Hard on its own thread, one game at a time.
  std::vector<double> times;
  for (int k = 0; k < timingGames; ++k) {
    int hardSide = k % 2;
    GameResult result = hardSide == 0 ? game(Contestant::Hard, Contestant::Normal, 0x71AE0000u + k, Growing::Threaded, 0)
                                      : game(Contestant::Normal, Contestant::Hard, 0x71AE0000u + k, Growing::Threaded, 1);
    times.insert(times.end(), result.milliseconds.begin(), result.milliseconds.end());
  }
  std::printf("\n%s, Hard's thinking time per move over %zu moves of %d games (trees on threads)\n\n", name,
              times.size(), timingGames);
  std::printf("| p50 | p90 | p99 | max |\n| ---: | ---: | ---: | ---: |\n");
  std::printf("| %.1f ms | %.1f ms | %.1f ms | %.1f ms |\n", Quantile(times, 0.5), Quantile(times, 0.9),
              Quantile(times, 0.99), Quantile(times, 1.0));
  std::fflush(stdout);
}

}  // namespace

std::string NameOf(Contestant contestant) {
  switch (contestant) {
    case Contestant::Random:
      return "random";
    case Contestant::OnePly:
      return "one-ply";
    case Contestant::Easy:
      return "Easy";
    case Contestant::Normal:
      return "Normal";
    case Contestant::Hard:
      return "Hard";
  }
  return "?";
}

int main(int argc, char** argv) {
  int games = 200;
  int timingGames = 10;
  std::string only;
  for (int i = 1; i + 1 < argc; i += 2) {
    if (std::strcmp(argv[i], "--games") == 0) games = std::max(2, std::atoi(argv[i + 1]));
    else if (std::strcmp(argv[i], "--timing-games") == 0) timingGames = std::max(0, std::atoi(argv[i + 1]));
    else if (std::strcmp(argv[i], "--game") == 0) only = argv[i + 1];
    else {
      std::fprintf(stderr, "usage: %s [--games N] [--timing-games M] [--game tictactoe|dropfour]\n", argv[0]);
      return 2;
    }
  }
  if (only.empty() || only == "tictactoe") Report("Ultimate tic-tac-toe", PlayTicTacToe, games, timingGames);
  if (only.empty() || only == "dropfour") Report("Drop four, 7 columns x 6 rows", PlayDropFour, games, timingGames);
  return 0;
}
