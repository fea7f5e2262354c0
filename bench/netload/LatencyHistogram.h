#pragma once

#include <cstdint>
#include <vector>

namespace NetLoad {

/// Counts of durations in microseconds: exact to 1 µs below 10 ms, to 100 µs
/// below 1 s, and one bucket for anything longer. Cheap enough to add to
/// on every received event.
class LatencyHistogram {
 public:
  LatencyHistogram();

  void Add(std::int64_t micros);
  void Merge(const LatencyHistogram& other);
  /// The duration, in microseconds, that `fraction` of the samples do not
  /// exceed (the upper edge of its bucket); 0 with no samples, 1,000,000
  /// when it falls among those of a second or more.
  double Percentile(double fraction) const;

 private:
  std::vector<std::uint64_t> buckets;
  std::uint64_t count = 0;
};

}  // namespace NetLoad
