#pragma once

#include <algorithm>
#include <chrono>

namespace Net {

/// How long the client waits before its attempt-th try (1, 2, ...) to get
/// a broken connection back: half a second, doubling up to four seconds.
constexpr std::chrono::milliseconds ReconnectDelay(int attempt) {
  constexpr int FIRST_MS = 500;
  constexpr int LONGEST_MS = 4000;
  int ms = FIRST_MS;
  for (int i = 1; i < attempt && ms < LONGEST_MS; ++i) {
    ms *= 2;
  }
  return std::chrono::milliseconds(std::min(ms, LONGEST_MS));
}

}  // namespace Net
