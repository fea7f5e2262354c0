// Local times as tick counts since 0001-01-01, the components of a
// difference, and a current time that follows the engine's real time.
#include <gtest/gtest.h>

#include "engine/DateTime.h"
#include "engine/Runtime.h"

namespace {

using Engine::DateTime;
using Engine::TimeSpan;

// Ten million ticks, as the day of 864 000 000 000 ticks divided by 86 400 seconds shows.
constexpr int64_t SECOND = DateTime::TICKS_PER_SECOND;

TEST(DateTime, KnownDatesGiveTheirTickCounts) {
  // Expected values: days before the date by proleptic Gregorian ordinal
  // (0001-01-01 is day 0), times 864 000 000 000, plus the time of day.
  struct Case {
    DateTime date;
    int64_t ticks;
  } cases[] = {
      {DateTime::FromLocal(1, 1, 1), 0},
      {DateTime::FromLocal(1970, 1, 1), 719'162LL * 864'000'000'000},
      {DateTime::FromLocal(2024, 2, 29), 638'447'616'000'000'000},
      {DateTime::FromLocal(2026, 12, 22), 639'334'944'000'000'000},
      {DateTime::FromLocal(2026, 12, 22, 13, 45, 30), 639'334'944'000'000'000 + (13 * 3600 + 45 * 60 + 30) * SECOND},
      {DateTime::FromLocal(9999, 12, 31, 23, 59, 59), DateTime::MAX_TICKS - (SECOND - 1)},
  };
  // Besides the count itself, the text form must lead back to the same date. The last case starts
  // the final second of year 9999, which is SECOND - 1 ticks before the greatest count.
  for (const Case& c : cases) {
    EXPECT_EQ(c.date.Ticks(), c.ticks);
    std::optional<DateTime> back = DateTime::Parse(c.date.ToString());
    ASSERT_TRUE(back.has_value()) << c.date.ToString();
    EXPECT_EQ(*back, c.date);
  }
  EXPECT_EQ(DateTime::FromLocal(2026, 12, 22).ToString(), "639334944000000000");
}

// Spaces, signs, other notations and digits outside ASCII are refused. So are the count one past
// MAX_TICKS and a number too long for 64 bits, which must not wrap round into the range.
TEST(DateTime, OnlyDecimalTickCountsParse) {
  for (const char* text : {"", " 1", "1 ", "+1", "-1", "0x10", "1e9", "12.5", "٣", "3155378976000000000",
                           "99999999999999999999"})
    EXPECT_FALSE(DateTime::Parse(text).has_value()) << text;
  EXPECT_EQ(DateTime::Parse("0")->Ticks(), 0);
  EXPECT_EQ(DateTime::Parse("3155378975999999999")->Ticks(), DateTime::MAX_TICKS);
}

// The components are cut toward zero, not rounded down: minus 1 h 2 min 3.7 s gives -1, -2 and -3,
// where rounding down would give -4 seconds. Hours stay below a day, so 27 h becomes 1 day and 3
// h.
TEST(DateTime, DifferencesSplitIntoClockComponents) {
  struct Case {
    int64_t ticks;
    int days, hours, minutes, seconds;
  } cases[] = {
      {(2 * 3600 + 5 * 60) * SECOND, 0, 2, 5, 0},
      {(27 * 3600 + 61) * SECOND + SECOND / 2, 1, 3, 1, 1},
      {SECOND * 9 / 10, 0, 0, 0, 0},
      {-SECOND / 2, 0, 0, 0, 0},
      {-((3600 + 2 * 60 + 3) * SECOND + SECOND * 7 / 10), 0, -1, -2, -3},
  };
  for (const Case& c : cases) {
    TimeSpan span{c.ticks};
    EXPECT_EQ(span.Days(), c.days) << c.ticks;
    EXPECT_EQ(span.Hours(), c.hours) << c.ticks;
    EXPECT_EQ(span.Minutes(), c.minutes) << c.ticks;
    EXPECT_EQ(span.Seconds(), c.seconds) << c.ticks;
  }
  // Two hours from 23:00 on the last of December cross the day, the month and the year at once.
  DateTime start = DateTime::FromLocal(2026, 12, 31, 23, 0, 0);
  EXPECT_EQ(start.AddHours(2).AddMinutes(5).AddSeconds(7) - start, TimeSpan{(2 * 3600 + 5 * 60 + 7) * SECOND});
  EXPECT_EQ(start.AddHours(2), DateTime::FromLocal(2027, 1, 1, 1, 0, 0));
}

TEST(DateTime, NowFollowsTheEnginesRealTime) {
  Engine::Runtime::Reset();
  DateTime base = DateTime::FromLocal(2026, 12, 22);
  DateTime::SetBase(base);
  EXPECT_EQ(DateTime::Now(), base);
  // The two frames add 1.75 s, which is 17 500 000 ticks; both steps are exact in binary, so the
  // comparison needs no tolerance.
  Engine::Runtime::Get().Frame(1.5);
  Engine::Runtime::Get().Frame(0.25);
  EXPECT_EQ(DateTime::Now() - base, TimeSpan{17'500'000});
  Engine::Runtime::Reset();
}

}  // namespace
