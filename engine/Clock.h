#pragma once

#include <chrono>

namespace Engine {

/// The source of real time for the frame loop. Every timer, routine and tween
/// reads the engine's time, which advances only by what the clock reports.
class Clock {
 public:
  virtual ~Clock() = default;
  /// Seconds since the clock was made.
  virtual double Now() const = 0;
  /// Whether frames run by themselves (real clock) or only when told (manual).
  virtual bool IsManual() const = 0;
};

class RealClock : public Clock {
 public:
  RealClock() : start(std::chrono::steady_clock::now()) {}
  double Now() const override {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  bool IsManual() const override { return false; }

 private:
  std::chrono::steady_clock::time_point start;
};

/// Advanced only by tests and the automation interface.
class ManualClock : public Clock {
 public:
  double Now() const override { return now; }
  bool IsManual() const override { return true; }
  void Advance(double seconds) { now += seconds; }

 private:
  double now = 0;
};

}  // namespace Engine
