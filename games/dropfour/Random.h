#pragma once

#include <cstdint>
#include <random>

namespace DropFour {

// A small, fast pseudo-random generator (SplitMix64: an addition and two
// multiply-xorshift rounds per number). Each search tree owns one, so trees
// on different threads never share a state.
class Random {
 public:
  explicit Random(std::uint64_t seed) : state(seed) {}

  // A generator with a seed of its own, drawn from a per-thread sequence
  // that the system's entropy source seeds once, so that every new one has
  // its own sequence without asking the system every time.
  static Random Fresh() {
    thread_local Random seeds = [] {
      std::random_device device;
      return Random((static_cast<std::uint64_t>(device()) << 32) | device());
    }();
    return Random(seeds.Next());
  }

  std::uint64_t Next() {
    std::uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }

  // Uniform from 0 to count − 1 (count above 0), without the bias of a
  // plain remainder: multiply into 64 bits and reject the uneven tail.
  int Below(int count) {
    auto n = static_cast<std::uint32_t>(count);
    std::uint64_t m = (Next() >> 32) * n;
    auto low = static_cast<std::uint32_t>(m);
    if (low < n) {
      std::uint32_t threshold = (0u - n) % n;
      while (low < threshold) {
        m = (Next() >> 32) * n;
        low = static_cast<std::uint32_t>(m);
      }
    }
    return static_cast<int>(m >> 32);
  }

 private:
  std::uint64_t state;
};

}  // namespace DropFour
