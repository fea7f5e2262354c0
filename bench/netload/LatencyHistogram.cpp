/*
 * Sorts durations into a fixed array of buckets, fine ones first, then coarse ones and a last one
 * for the rest. Add and Merge only increase counts, and Percentile walks the buckets upwards until
 * enough samples are seen.
 */
#include "LatencyHistogram.h"

#include <algorithm>
#include <cmath>

namespace NetLoad {

namespace {

constexpr std::int64_t FINE_LIMIT = 10'000;
constexpr std::int64_t COARSE_STEP = 100;
constexpr std::int64_t COARSE_LIMIT = 1'000'000;
constexpr std::size_t FINE_BUCKETS = FINE_LIMIT;
constexpr std::size_t COARSE_BUCKETS = (COARSE_LIMIT - FINE_LIMIT) / COARSE_STEP;

}  // namespace

LatencyHistogram::LatencyHistogram() : buckets(FINE_BUCKETS + COARSE_BUCKETS + 1) {}

void LatencyHistogram::Add(std::int64_t micros) {
  micros = std::max<std::int64_t>(micros, 0);
  // 250 µs goes to bucket 250. 10,250 µs goes to 10,000 + 250 / 100 = 10,002, whose upper edge
  // Percentile reports as 10,300.
  std::size_t index = micros < FINE_LIMIT    ? static_cast<std::size_t>(micros)
                      : micros < COARSE_LIMIT ? FINE_BUCKETS + static_cast<std::size_t>((micros - FINE_LIMIT) / COARSE_STEP)
                                              : buckets.size() - 1;
  ++buckets[index];
  ++count;
}

void LatencyHistogram::Merge(const LatencyHistogram& other) {
  for (std::size_t i = 0; i < buckets.size(); ++i) {
    buckets[i] += other.buckets[i];
  }
  count += other.count;
}

double LatencyHistogram::Percentile(double fraction) const {
  if (count == 0) {
    return 0;
  }
  // The rank of the wanted sample, rounded up: 0.99 of 250 samples is 247.5, so the 248th.
  // Clamping to at least 1 keeps a fraction of 0 from matching an empty first bucket.
  auto wanted = static_cast<std::uint64_t>(std::ceil(fraction * static_cast<double>(count)));
  wanted = std::clamp<std::uint64_t>(wanted, 1, count);
  std::uint64_t seen = 0;
  for (std::size_t i = 0; i < buckets.size(); ++i) {
    seen += buckets[i];
    if (seen >= wanted) {
      if (i < FINE_BUCKETS) {
        return static_cast<double>(i + 1);
      }
      if (i < buckets.size() - 1) {
        return static_cast<double>(FINE_LIMIT + static_cast<std::int64_t>(i - FINE_BUCKETS + 1) * COARSE_STEP);
      }
      break;
    }
  }
  return static_cast<double>(COARSE_LIMIT);
}

}  // namespace NetLoad
