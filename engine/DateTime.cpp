/*
 * Represents local time as one tick count and derives the current time from a base plus the
 * engine's real time. The base is filled by SetBase or by the first call of Now, whichever comes
 * first, and only SetBase replaces it afterwards. Later changes to the system's clock or time zone
 * therefore do not show in Now.
 */
#include "engine/DateTime.h"

#include <charconv>
#include <chrono>
#include <cmath>
#include <ctime>

#include "engine/Log.h"
#include "engine/Time.h"

namespace Engine {
namespace {

std::optional<int64_t> base;  // local ticks at real time zero

int64_t RealTicks() { return std::llround(Time::realTime * DateTime::TICKS_PER_SECOND); }

int64_t SystemLocalTicks() {
  using namespace std::chrono;
  auto now = system_clock::now();
  // Rounds down rather than towards zero, so the fraction taken below is never negative.
  auto whole = floor<seconds>(now);
  std::time_t t = static_cast<std::time_t>(whole.time_since_epoch().count());
  std::tm local{};
  if (!localtime_r(&t, &local)) {
    Log::Error("the system's local time cannot be read; using UTC");
    gmtime_r(&t, &local);
  }
  // A tick is 100 nanoseconds, so a quarter of a second gives 2,500,000.
  int64_t fraction = duration_cast<nanoseconds>(now - whole).count() / 100;
  // `tm` counts years from 1900 and months from 0.
  return DateTime::FromLocal(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min,
                             local.tm_sec)
             .Ticks() +
         fraction;
}

}  // namespace

int TimeSpan::Days() const { return static_cast<int>(Ticks / DateTime::TICKS_PER_DAY); }
// The remainder leaves out whole days: a span of 90,061 seconds is 25 hours, shown as 1 day, 1
// hour, 1 minute and 1 second.
int TimeSpan::Hours() const { return static_cast<int>(Ticks / DateTime::TICKS_PER_HOUR % 24); }
int TimeSpan::Minutes() const { return static_cast<int>(Ticks / DateTime::TICKS_PER_MINUTE % 60); }
int TimeSpan::Seconds() const { return static_cast<int>(Ticks / DateTime::TICKS_PER_SECOND % 60); }

DateTime DateTime::FromLocal(int year, int month, int day, int hour, int minute, int second) {
  using namespace std::chrono;
  // sys_days counts from 1970, so this day is subtracted to make 0001-01-01 day 0.
  constexpr sys_days EPOCH = sys_days{std::chrono::year{1} / January / 1};
  sys_days date{std::chrono::year{year} / std::chrono::month{static_cast<unsigned>(month)} /
                std::chrono::day{static_cast<unsigned>(day)}};
  int64_t days = (date - EPOCH).count();
  return DateTime(days * TICKS_PER_DAY + hour * TICKS_PER_HOUR + minute * TICKS_PER_MINUTE +
                  second * TICKS_PER_SECOND);
}

DateTime DateTime::Now() {
  // Takes off the real time already passed: if the first call comes at 3 seconds, the base lies 3
  // seconds before the system time, and the sum gives the system time again.
  if (!base) base = SystemLocalTicks() - RealTicks();
  return DateTime(*base + RealTicks());
}

void DateTime::SetBase(DateTime local) { base = local.ticks; }

std::optional<DateTime> DateTime::Parse(const std::string& text) {
  // The digit check comes first because from_chars would accept a leading minus sign.
  if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos) return std::nullopt;
  int64_t value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // Values too large for 64 bits arrive as an error, and those that fit but exceed MAX_TICKS are
  // refused by the comparison.
  if (error != std::errc() || end != text.data() + text.size() || value > MAX_TICKS) return std::nullopt;
  return DateTime(value);
}

std::string DateTime::ToString() const { return std::to_string(ticks); }

}  // namespace Engine
