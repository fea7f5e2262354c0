#pragma once

#include <cstdint>
#include <random>

namespace DropFour {

// A small, fast pseudo-random generator (SplitMix64: an addition and two
// multiply-xorshift rounds per number). Each search tree owns one, so trees
// on different threads never share a state. A draw from a range takes half
// a number: the high half first, then the low half of the same number.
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
  // plain remainder: multiply 32 bits into 64 and reject the uneven tail.
  int Below(int count) {
    auto n = static_cast<std::uint32_t>(count);
    std::uint64_t m = std::uint64_t{Half()} * n;
    auto low = static_cast<std::uint32_t>(m);
    if (low < n) {
      std::uint32_t threshold = (0u - n) % n;
      while (low < threshold) {
        m = std::uint64_t{Half()} * n;
        low = static_cast<std::uint32_t>(m);
      }
    }
    return static_cast<int>(m >> 32);
  }

 private:
  // The next 32 bits: the high half of a new number, keeping the low half
  // for the call after.
  std::uint32_t Half() {
    if (halfLeft) {
      halfLeft = false;
      return spare;
    }
    std::uint64_t z = Next();
    spare = static_cast<std::uint32_t>(z);
    halfLeft = true;
    return static_cast<std::uint32_t>(z >> 32);
  }

  std::uint64_t state;
  std::uint32_t spare = 0;
  bool halfLeft = false;
};

}  // namespace DropFour
