#pragma once

#include <compare>
#include <cstdint>
#include <optional>
#include <string>

namespace Engine {

/// A length of time in ticks of 100 nanoseconds.
struct TimeSpan {
  int64_t Ticks = 0;

  /// Whole days of the span.
  int Days() const;
  /// The hours, minutes and seconds within the day, as a clock shows them.
  /// Each is truncated towards zero, so a negative span has components of
  /// zero or below, and the seconds drop the fraction of a second.
  int Hours() const;
  int Minutes() const;
  int Seconds() const;

  bool operator==(const TimeSpan&) const = default;
};

/// A moment on the local clock, as the number of 100-nanosecond ticks since
/// 0001-01-01 00:00:00 (proleptic Gregorian calendar), the form in which the
/// app stores times.
///
/// The current time is the system's local time, read once, plus the engine's
/// real time since then (Time::realTime). On the manual clock it
/// therefore moves only with the frames that tests and automation run, and
/// SetBase fixes where it starts.
class DateTime {
 public:
  static constexpr int64_t TICKS_PER_SECOND = 10'000'000;
  static constexpr int64_t TICKS_PER_MINUTE = 60 * TICKS_PER_SECOND;
  static constexpr int64_t TICKS_PER_HOUR = 60 * TICKS_PER_MINUTE;
  static constexpr int64_t TICKS_PER_DAY = 24 * TICKS_PER_HOUR;
  /// The last tick of 9999-12-31, the latest moment a DateTime holds.
  static constexpr int64_t MAX_TICKS = 3'155'378'975'999'999'999;

  DateTime() = default;
  explicit DateTime(int64_t ticks) : ticks(ticks) {}

  /// The start of a second of a valid local calendar date.
  static DateTime FromLocal(int year, int month, int day, int hour = 0, int minute = 0, int second = 0);
  /// The current local time.
  static DateTime Now();
  /// Makes Now() return `local` at real time zero, plus the real time since
  /// (tests and automation). Without a call, the system's local time is read
  /// on first use.
  static void SetBase(DateTime local);
  /// Reads a tick count written by ToString: decimal digits only, within
  /// 0 to MAX_TICKS. Anything else gives no value.
  static std::optional<DateTime> Parse(const std::string& text);

  int64_t Ticks() const { return ticks; }
  /// The tick count as decimal text.
  std::string ToString() const;

  DateTime AddHours(int hours) const { return DateTime(ticks + hours * TICKS_PER_HOUR); }
  DateTime AddMinutes(int minutes) const { return DateTime(ticks + minutes * TICKS_PER_MINUTE); }
  DateTime AddSeconds(int seconds) const { return DateTime(ticks + seconds * TICKS_PER_SECOND); }

  TimeSpan operator-(DateTime other) const { return {ticks - other.ticks}; }
  auto operator<=>(const DateTime&) const = default;

 private:
  int64_t ticks = 0;
};

}  // namespace Engine
