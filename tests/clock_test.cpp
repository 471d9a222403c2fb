// The calendar clock: the round-trip text form of date-times, the fixed
// clock of tests and headless runs, and the machine's local offset.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>

#include "core/Clock.h"

namespace kage {
namespace {

constexpr std::int64_t kTicksPerSecond = TimeSpan::kTicksPerSecond;
constexpr std::int64_t kTicksPerDay = 86'400 * kTicksPerSecond;

// The UTC instant of a calendar date and time, worked out by the C library
// so that our own calendar code is checked against an independent one.
std::int64_t utcTicksOf(int year, int month, int day, int hour = 0, int minute = 0, int second = 0) {
  std::tm t{};
  t.tm_year = year - 1900;
  t.tm_mon = month - 1;
  t.tm_mday = day;
  t.tm_hour = hour;
  t.tm_min = minute;
  t.tm_sec = second;
  return static_cast<std::int64_t>(timegm(&t)) * kTicksPerSecond;
}

// Sets TZ for one test and puts the old one back afterwards.
class ZoneGuard {
 public:
  explicit ZoneGuard(const char* zone) {
    if (const char* old = std::getenv("TZ")) saved_ = old;
    setenv("TZ", zone, 1);
    tzset();
  }
  ~ZoneGuard() {
    if (saved_) setenv("TZ", saved_->c_str(), 1);
    else unsetenv("TZ");
    tzset();
  }
  ZoneGuard(const ZoneGuard&) = delete;
  ZoneGuard& operator=(const ZoneGuard&) = delete;

 private:
  std::optional<std::string> saved_;
};

struct RoundTripCase {
  const char* name;
  const char* text;
  int year, month, day, hour, minute, second;  // local time as written
  std::int64_t fraction;                       // in ticks
  int offsetMinutes;
};

const RoundTripCase kRoundTrips[] = {
    {"LocalWinterTime", "2026-12-23T10:03:58.1234567+01:00", 2026, 12, 23, 10, 3, 58, 1'234'567, 60},
    {"Epoch", "1970-01-01T00:00:00.0000000+00:00", 1970, 1, 1, 0, 0, 0, 0, 0},
    {"YearOne", "0001-01-01T00:00:00.0000000+00:00", 1, 1, 1, 0, 0, 0, 0, 0},
    {"YearOneSeenFromTheWest", "0000-12-31T23:00:00.0000000-01:00", 0, 12, 31, 23, 0, 0, 0, -60},
    {"OneTickAfterEpochFromNewYork", "1969-12-31T19:00:00.0000001-05:00", 1969, 12, 31, 19, 0, 0, 1, -300},
    {"HalfHourWestBefore1970", "1900-02-28T23:59:59.9999999-03:30", 1900, 2, 28, 23, 59, 59, 9'999'999, -210},
    {"LeapDayQuarterHourZone", "2000-02-29T12:00:00.5000000+05:45", 2000, 2, 29, 12, 0, 0, 5'000'000, 345},
    {"LastTickOfYear9999", "9999-12-31T23:59:59.9999999+14:00", 9999, 12, 31, 23, 59, 59, 9'999'999, 840},
    {"WidestWestOffset", "2024-03-10T02:30:00.0000000-14:00", 2024, 3, 10, 2, 30, 0, 0, -840},
};

TEST(ClockRoundTrip, FormatsAndParsesTheSameInstant) {
  for (const auto& c : kRoundTrips) {
    SCOPED_TRACE(c.name);
    const std::int64_t local = utcTicksOf(c.year, c.month, c.day, c.hour, c.minute, c.second) + c.fraction;
    const DateTime expected{local - c.offsetMinutes * 60 * kTicksPerSecond, c.offsetMinutes};

    EXPECT_EQ(expected.roundTrip(), c.text);
    const auto parsed = DateTime::parseRoundTrip(c.text);
    ASSERT_TRUE(parsed.has_value());
    EXPECT_EQ(parsed->utcTicks, expected.utcTicks);
    EXPECT_EQ(parsed->offsetMinutes, c.offsetMinutes);
    EXPECT_EQ(parsed->roundTrip(), c.text);
  }
}

TEST(ClockRoundTrip, ZeroIsTheFirstMomentOfYearOne) {
  // Year 1 lies 62 135 596 800 seconds before 1970: the distance between the
  // two epochs that every 100-ns tick count in the wild is measured against.
  EXPECT_EQ(DateTime::zero().utcTicks, -62'135'596'800LL * kTicksPerSecond);
  EXPECT_EQ(DateTime::zero().offsetMinutes, 0);
  EXPECT_EQ(DateTime::zero().roundTrip(), "0001-01-01T00:00:00.0000000+00:00");
}

TEST(ClockRoundTrip, AcceptsShorterFractionsAndUtc) {
  const std::int64_t base = utcTicksOf(2026, 1, 2, 3, 4, 5);
  const struct {
    const char* text;
    std::int64_t utcTicks;
    int offsetMinutes;
  } cases[] = {
      {"2026-01-02T03:04:05Z", base, 0},
      {"2026-01-02T03:04:05+00:00", base, 0},
      {"2026-01-02T03:04:05.1Z", base + 1'000'000, 0},
      {"2026-01-02T03:04:05.123+01:00", base + 1'230'000 - 60 * 60 * kTicksPerSecond, 60},
      {"2026-01-02T03:04:05.000001-00:30", base + 10 + 30 * 60 * kTicksPerSecond, -30},
      {"2026-01-02T03:04:05.9999999Z", base + 9'999'999, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const auto parsed = DateTime::parseRoundTrip(c.text);
    ASSERT_TRUE(parsed.has_value());
    EXPECT_EQ(parsed->utcTicks, c.utcTicks);
    EXPECT_EQ(parsed->offsetMinutes, c.offsetMinutes);
  }
}

TEST(ClockRoundTrip, RejectsMalformedText) {
  const std::string withNul("2026-01-02T03:04:05Z\0", 21);
  const std::string_view rejected[] = {
      "",
      "2026-01-02",
      "2026-01-02T03:04:05",             // no offset
      "2026-1-02T03:04:05Z",             // one-digit month
      "26-01-02T03:04:05Z",              // two-digit year
      "+2026-01-02T03:04:05Z",           // signed year
      "2026-01-02 03:04:05Z",            // space instead of T
      "2026-01-02t03:04:05Z",            // lower-case t
      "2026-01-02T03:04:05z",            // lower-case z
      "2026-01-02T03:04Z",               // no seconds
      "2026-01-02T03:04:05.Z",           // point with no digits
      "2026-01-02T03:04:05.12345678Z",   // eight fraction digits
      "2026-01-02T03:04:05,1Z",          // comma fraction
      "2026-00-10T00:00:00Z",            // month 0
      "2026-13-01T00:00:00Z",            // month 13
      "2026-01-00T00:00:00Z",            // day 0
      "2026-01-32T00:00:00Z",            // day 32
      "2026-04-31T00:00:00Z",            // April has 30 days
      "2026-02-29T00:00:00Z",            // not a leap year
      "1900-02-29T00:00:00Z",            // centuries are not leap years...
      "2026-01-02T24:00:00Z",            // hour 24
      "2026-01-02T23:60:00Z",            // minute 60
      "2026-01-02T23:59:60Z",            // leap seconds are not kept
      "2026-01-02T03:04:05+0100",        // offset without colon
      "2026-01-02T03:04:05+1:00",        // one-digit offset hour
      "2026-01-02T03:04:05+01:60",       // offset minute 60
      "2026-01-02T03:04:05+14:01",       // wider than any zone
      "2026-01-02T03:04:05-15:00",
      "2026-01-02T03:04:05+01:00 ",      // trailing space
      " 2026-01-02T03:04:05Z",           // leading space
      "2026-01-02T03:04:05ZZ",
      "2026-01-02T03:04:05Z+01:00",
      "2026-01-02T03:04:05.1234567",     // fraction but no offset
      "\"2026-01-02T03:04:05Z\"",        // still quoted
      "2O26-01-02T03:04:05Z",            // letter O for zero
      withNul,
  };
  for (const auto text : rejected) {
    SCOPED_TRACE(std::string(text));
    EXPECT_FALSE(DateTime::parseRoundTrip(text).has_value());
  }
  // ...but every fourth century is.
  EXPECT_TRUE(DateTime::parseRoundTrip("2000-02-29T00:00:00Z").has_value());
  EXPECT_TRUE(DateTime::parseRoundTrip("2400-02-29T00:00:00Z").has_value());
}

// Walks day by day through the years where the calendar's rules bite (the
// first years, century and 400-year turns, the end of year 9999) and checks
// every date against a plain day counter.
TEST(ClockRoundTrip, EveryDayAroundTheCalendarsTurnsIsNamedRight) {
  const struct {
    int firstYear, lastYear;
  } windows[] = {{1, 5}, {96, 105}, {396, 405}, {1696, 1705}, {1896, 1905},
                 {1967, 1972}, {1996, 2005}, {2096, 2105}, {2396, 2405}, {9995, 9999}};
  for (const auto& w : windows) {
    int year = w.firstYear, month = 1, day = 1;
    std::int64_t ticks = utcTicksOf(year, 1, 1);
    while (year <= w.lastYear) {
      char date[32];
      std::snprintf(date, sizeof date, "%04d-%02d-%02d", year, month, day);
      const std::string expected = std::string(date) + "T00:00:00.0000000+00:00";
      ASSERT_EQ((DateTime{ticks, 0}.roundTrip()), expected);
      const auto parsed = DateTime::parseRoundTrip(expected);
      ASSERT_TRUE(parsed.has_value()) << expected;
      ASSERT_EQ(parsed->utcTicks, ticks) << expected;

      const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
      const int monthLength[] = {31, leap ? 29 : 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
      if (++day > monthLength[month - 1]) {
        day = 1;
        if (++month > 12) {
          month = 1;
          ++year;
        }
      }
      ticks += kTicksPerDay;
    }
  }
}

TEST(ClockRoundTrip, AgreesWithTheCLibraryAcrossTheWholeRange) {
  const DateTime first = DateTime::zero();
  const DateTime last = *DateTime::parseRoundTrip("9999-12-31T23:59:59.9999999Z");
  // An odd stride in ticks lands on every hour, minute and second over the run.
  const std::int64_t stride = 1009 * kTicksPerDay + 3'723 * kTicksPerSecond + 1'234'567;
  for (std::int64_t ticks = first.utcTicks; ticks <= last.utcTicks; ticks += stride) {
    const std::string text = DateTime{ticks, 0}.roundTrip();
    std::tm t{};
    const std::time_t seconds = static_cast<std::time_t>((ticks - first.utcTicks) / kTicksPerSecond +
                                                         first.utcTicks / kTicksPerSecond);
    ASSERT_NE(gmtime_r(&seconds, &t), nullptr);
    char expected[64];
    std::snprintf(expected, sizeof expected, "%04d-%02d-%02dT%02d:%02d:%02d.%07lld+00:00", t.tm_year + 1900,
                  t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec,
                  static_cast<long long>((ticks - first.utcTicks) % kTicksPerSecond));
    ASSERT_EQ(text, expected);
  }
}

TEST(Clock, FixedClockStandsStillInItsOwnZone) {
  ZoneGuard zone("<+02>-2");
  const DateTime at = *DateTime::parseRoundTrip("2026-05-06T07:08:09.1000000-03:30");
  Clock::fix(at);
  EXPECT_EQ(Clock::now(), at);
  EXPECT_EQ(Clock::now().offsetMinutes, -210);
  EXPECT_EQ(Clock::now().roundTrip(), "2026-05-06T07:08:09.1000000-03:30");
  EXPECT_EQ(Clock::localOffsetMinutes(at.utcTicks + kTicksPerDay * 180), -210);

  Clock::reset();
  EXPECT_EQ(Clock::localOffsetMinutes(at.utcTicks), 120);
}

TEST(Clock, NowIsTheRealTimeInTheMachinesZone) {
  Clock::reset();
  ZoneGuard zone("EST5EDT,M3.2.0,M11.1.0");
  using Ticks = std::chrono::duration<std::int64_t, std::ratio<1, kTicksPerSecond>>;
  auto systemTicks = [] {
    return std::chrono::duration_cast<Ticks>(std::chrono::system_clock::now().time_since_epoch()).count();
  };
  const std::int64_t before = systemTicks();
  const DateTime now = Clock::now();
  const std::int64_t after = systemTicks();
  EXPECT_LE(before, now.utcTicks);
  EXPECT_GE(after, now.utcTicks);
  EXPECT_EQ(now.offsetMinutes, Clock::localOffsetMinutes(now.utcTicks));
  const auto reread = DateTime::parseRoundTrip(now.roundTrip());
  ASSERT_TRUE(reread.has_value());
  EXPECT_EQ(reread->utcTicks, now.utcTicks);
  EXPECT_EQ(reread->offsetMinutes, now.offsetMinutes);
}

TEST(Clock, LocalOffsetIsTheZonesAtThatInstant) {
  Clock::reset();
  const struct {
    const char* zone;
    std::int64_t utcTicks;
    int offsetMinutes;
  } cases[] = {
      {"EST5EDT,M3.2.0,M11.1.0", utcTicksOf(2026, 1, 15, 12), -300},  // winter
      {"EST5EDT,M3.2.0,M11.1.0", utcTicksOf(2026, 7, 1, 12), -240},   // summer time
      {"<+0530>-5:30", utcTicksOf(2026, 7, 1, 12), 330},
      {"<-03>3", utcTicksOf(1969, 12, 31, 23, 59, 59) + 9'000'000, -180},  // before 1970
      {"UTC0", utcTicksOf(2026, 7, 1, 12), 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.zone);
    ZoneGuard zone(c.zone);
    EXPECT_EQ(Clock::localOffsetMinutes(c.utcTicks), c.offsetMinutes);
  }
}

}  // namespace
}  // namespace kage
