#pragma once

#include <cstddef>
#include <functional>

namespace NetLoad {

/// Starts items one after another with at most `limit` in their setup at
/// once, so that a burst of thousands of connects does not overflow the
/// server's accept queue. Used on one client thread only.
class Launcher {
 public:
  Launcher(std::size_t count, int limit, std::function<void(std::size_t)> start)
      : count(count), limit(limit), start(std::move(start)) {}

  /// Starts as many as the limit allows.
  void Fill() {
    while (!Stopped && inSetup < limit && next < count) {
      ++inSetup;
      start(next++);
    }
  }
  /// One setup is over, whichever way it went; the next may start.
  void Settled() {
    --inSetup;
    Fill();
  }

  /// Set while tearing down: nothing more starts.
  bool Stopped = false;

 private:
  std::size_t count;
  int limit;
  std::function<void(std::size_t)> start;
  std::size_t next = 0;
  int inSetup = 0;
};

}  // namespace NetLoad
