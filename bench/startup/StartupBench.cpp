// Time from process start to the first presented frame, and peak memory, of
// the zentoro app, headless and in a window (on a virtual display when no
// display is set). The first answer of the automation interface comes only
// after the first frame has been presented, so its arrival marks that frame.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace {

struct Run {
  double seconds = -1;
  double peakMegabytes = 0;
};

Run StartOnce(bool headless) {
  auto profile = std::filesystem::temp_directory_path() / ("zentoro-bench-" + std::to_string(getpid()));
  std::filesystem::remove_all(profile);
  std::string app = std::string(ZENTORO_BINARY_DIR) + "/zentoro";
  std::vector<std::string> args{app, "--control", "--clock", "manual", "--profile", profile.string()};
  if (headless) args.push_back("--headless");

  int toChild[2], fromChild[2];
  if (pipe(toChild) != 0 || pipe(fromChild) != 0) return {};
  auto start = std::chrono::steady_clock::now();
  pid_t pid = fork();
  if (pid == 0) {
    dup2(toChild[0], 0);
    dup2(fromChild[1], 1);
    int null = open("/dev/null", O_WRONLY);
    dup2(null, 2);
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    execv(app.c_str(), argv.data());
    _exit(127);
  }
  close(toChild[0]);
  close(fromChild[1]);
  const char command[] = "screen\n";
  (void)!write(toChild[1], command, sizeof command - 1);
  pollfd p{fromChild[0], POLLIN, 0};
  Run run;
  if (poll(&p, 1, 20000) > 0) {
    run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  const char quit[] = "quit\n";
  (void)!write(toChild[1], quit, sizeof quit - 1);
  close(toChild[1]);
  int status = 0;
  rusage usage{};
  wait4(pid, &status, 0, &usage);
  close(fromChild[0]);
  run.peakMegabytes = usage.ru_maxrss / 1024.0;
  std::filesystem::remove_all(profile);
  return run;
}

// A virtual display for the windowed runs when none is set.
bool EnsureDisplay() {
  if (const char* d = std::getenv("DISPLAY"); d && *d) return true;
  if (!std::filesystem::exists("/usr/bin/Xvfb")) return false;
  static pid_t xvfb = [] {
    pid_t pid = fork();
    if (pid == 0) {
      int null = open("/dev/null", O_WRONLY);
      dup2(null, 1);
      dup2(null, 2);
      execl("/usr/bin/Xvfb", "Xvfb", ":87", "-screen", "0", "1024x1200x24", "-nolisten", "tcp", nullptr);
      _exit(127);
    }
    std::atexit([] { kill(xvfb, SIGTERM); });
    std::this_thread::sleep_for(std::chrono::milliseconds(800));
    return pid;
  }();
  setenv("DISPLAY", ":87", 1);
  return xvfb > 0;
}

void Startup(benchmark::State& state, bool headless) {
  if (!headless && !EnsureDisplay()) {
    state.SkipWithError("no display and no Xvfb");
    return;
  }
  double peak = 0;
  for (auto _ : state) {
    Run run = StartOnce(headless);
    if (run.seconds < 0) {
      state.SkipWithError("the app did not answer");
      return;
    }
    state.SetIterationTime(run.seconds);
    peak = std::max(peak, run.peakMegabytes);
  }
  state.counters["peak_MB"] = peak;
}

}  // namespace

BENCHMARK_CAPTURE(Startup, headless, true)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK_CAPTURE(Startup, window, false)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK_MAIN();
