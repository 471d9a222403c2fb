#include "core/Clock.h"

#include <chrono>
#include <cstdio>
#include <ctime>

namespace kage {
namespace {

constexpr std::int64_t kTicksPerSecond = TimeSpan::kTicksPerSecond;
constexpr std::int64_t kTicksPerMinute = 60 * kTicksPerSecond;
constexpr std::int64_t kTicksPerDay = 24 * 60 * kTicksPerMinute;
// Days from 0001-01-01 to 1970-01-01 in the proleptic Gregorian calendar.
constexpr std::int64_t kDaysFromYearOneToEpoch = 719'162;
// A full Gregorian cycle: 400 years of 365 days plus 97 leap days.
constexpr std::int64_t kDaysPer400Years = 146'097;
// The round-trip form writes exactly this many digits of a second.
constexpr int kFractionDigits = 7;
// The widest offsets in use anywhere (Kiribati, Baker Island) stay within
// fourteen hours; anything wider is not a real zone.
constexpr int kMaxOffsetMinutes = 14 * 60;

constexpr int kDaysBeforeMonth[12] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
constexpr int kDaysInMonth[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

// Integer division rounding toward minus infinity: instants before 1970 (and
// the year 1 above all) must land on the day and second they belong to.
constexpr std::int64_t floorDiv(std::int64_t a, std::int64_t b) {
  std::int64_t q = a / b;
  if (a % b != 0 && ((a < 0) != (b < 0))) --q;
  return q;
}

constexpr bool isLeapYear(std::int64_t y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

constexpr int daysInMonth(std::int64_t y, int m) {
  return m == 2 && isLeapYear(y) ? 29 : kDaysInMonth[m - 1];
}

// Days from 0001-01-01 to January 1 of year y. The leap days before y are
// those of the years 1 .. y-1; floor division keeps this right for year 0
// and earlier, which a negative offset on the year 1 can reach.
constexpr std::int64_t daysBeforeYear(std::int64_t y) {
  const std::int64_t past = y - 1;
  return 365 * past + floorDiv(past, 4) - floorDiv(past, 100) + floorDiv(past, 400);
}

// Days from 1970-01-01 to the given date (month 1..12, day 1..31).
constexpr std::int64_t daysFromCivil(std::int64_t y, int m, int d) {
  const std::int64_t leapDay = m > 2 && isLeapYear(y) ? 1 : 0;
  return daysBeforeYear(y) + kDaysBeforeMonth[m - 1] + leapDay + (d - 1) - kDaysFromYearOneToEpoch;
}

struct Civil {
  std::int64_t year;
  int month;
  int day;
};

// The inverse of daysFromCivil. The year is first guessed from the mean
// Gregorian year, which is never off by more than one, then settled against
// daysBeforeYear itself so that the two can never disagree.
constexpr Civil civilFromDays(std::int64_t days) {
  const std::int64_t sinceYearOne = days + kDaysFromYearOneToEpoch;
  std::int64_t y = 1 + floorDiv(sinceYearOne * 400, kDaysPer400Years);
  while (daysBeforeYear(y) > sinceYearOne) --y;
  while (daysBeforeYear(y + 1) <= sinceYearOne) ++y;
  int dayOfYear = static_cast<int>(sinceYearOne - daysBeforeYear(y));
  int m = 1;
  while (dayOfYear >= daysInMonth(y, m)) {
    dayOfYear -= daysInMonth(y, m);
    ++m;
  }
  return {y, m, dayOfYear + 1};
}

static_assert(daysFromCivil(1970, 1, 1) == 0);
static_assert(daysFromCivil(1, 1, 1) == -kDaysFromYearOneToEpoch);
static_assert(civilFromDays(-kDaysFromYearOneToEpoch).year == 1);

std::optional<DateTime>& fixedInstant() {
  static std::optional<DateTime> fixed;
  return fixed;
}

int machineOffsetMinutes(std::int64_t utcTicks) {
  const std::time_t seconds = static_cast<std::time_t>(floorDiv(utcTicks, kTicksPerSecond));
  std::tm local{};
  if (localtime_r(&seconds, &local) == nullptr) return 0;
  return static_cast<int>(local.tm_gmtoff / 60);
}

// Reads exactly `count` decimal digits at `pos`, advancing past them.
bool readDigits(std::string_view text, std::size_t& pos, int count, int& value) {
  if (pos + static_cast<std::size_t>(count) > text.size()) return false;
  value = 0;
  for (int i = 0; i < count; ++i) {
    const char c = text[pos + static_cast<std::size_t>(i)];
    if (c < '0' || c > '9') return false;
    value = value * 10 + (c - '0');
  }
  pos += static_cast<std::size_t>(count);
  return true;
}

bool readChar(std::string_view text, std::size_t& pos, char expected) {
  if (pos >= text.size() || text[pos] != expected) return false;
  ++pos;
  return true;
}

}  // namespace

DateTime DateTime::zero() { return {daysFromCivil(1, 1, 1) * kTicksPerDay, 0}; }

std::string DateTime::roundTrip() const {
  int offset = offsetMinutes;
  std::int64_t local = 0;
  if (__builtin_add_overflow(utcTicks, static_cast<std::int64_t>(offset) * kTicksPerMinute, &local)) {
    // Only instants some 29 000 years away get here: show them in UTC
    // rather than wrap around.
    offset = 0;
    local = utcTicks;
  }
  const std::int64_t days = floorDiv(local, kTicksPerDay);
  const std::int64_t ofDay = local - days * kTicksPerDay;
  const Civil date = civilFromDays(days);
  const std::int64_t seconds = ofDay / kTicksPerSecond;
  const std::int64_t fraction = ofDay % kTicksPerSecond;
  const std::int64_t offsetAbs = offset < 0 ? -static_cast<std::int64_t>(offset) : offset;

  char text[192];
  std::snprintf(text, sizeof text, "%04lld-%02d-%02dT%02lld:%02lld:%02lld.%0*lld%c%02lld:%02lld",
                static_cast<long long>(date.year), date.month, date.day,
                static_cast<long long>(seconds / 3600), static_cast<long long>(seconds / 60 % 60),
                static_cast<long long>(seconds % 60), kFractionDigits, static_cast<long long>(fraction),
                offset < 0 ? '-' : '+', static_cast<long long>(offsetAbs / 60),
                static_cast<long long>(offsetAbs % 60));
  return text;
}

std::optional<DateTime> DateTime::parseRoundTrip(std::string_view text) {
  std::size_t pos = 0;
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
  if (!readDigits(text, pos, 4, year) || !readChar(text, pos, '-') || !readDigits(text, pos, 2, month) ||
      !readChar(text, pos, '-') || !readDigits(text, pos, 2, day) || !readChar(text, pos, 'T') ||
      !readDigits(text, pos, 2, hour) || !readChar(text, pos, ':') || !readDigits(text, pos, 2, minute) ||
      !readChar(text, pos, ':') || !readDigits(text, pos, 2, second))
    return std::nullopt;
  if (month < 1 || month > 12 || day < 1 || day > daysInMonth(year, month) || hour > 23 || minute > 59 ||
      second > 59)
    return std::nullopt;

  std::int64_t fraction = 0;
  if (pos < text.size() && text[pos] == '.') {
    ++pos;
    int digits = 0;
    while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9') {
      if (++digits > kFractionDigits) return std::nullopt;
      fraction = fraction * 10 + (text[pos] - '0');
      ++pos;
    }
    if (digits == 0) return std::nullopt;
    for (; digits < kFractionDigits; ++digits) fraction *= 10;
  }

  int offset = 0;
  if (readChar(text, pos, 'Z')) {
    offset = 0;
  } else {
    if (pos >= text.size() || (text[pos] != '+' && text[pos] != '-')) return std::nullopt;
    const bool negative = text[pos] == '-';
    ++pos;
    int offsetHours = 0, offsetMins = 0;
    if (!readDigits(text, pos, 2, offsetHours) || !readChar(text, pos, ':') ||
        !readDigits(text, pos, 2, offsetMins) || offsetMins > 59)
      return std::nullopt;
    offset = offsetHours * 60 + offsetMins;
    if (offset > kMaxOffsetMinutes) return std::nullopt;
    if (negative) offset = -offset;
  }
  if (pos != text.size()) return std::nullopt;

  const std::int64_t local = daysFromCivil(year, month, day) * kTicksPerDay +
                             (hour * 3600LL + minute * 60LL + second) * kTicksPerSecond + fraction;
  return DateTime{local - static_cast<std::int64_t>(offset) * kTicksPerMinute, offset};
}

DateTime Clock::now() {
  if (const auto& fixed = fixedInstant()) return *fixed;
  using Ticks = std::chrono::duration<std::int64_t, std::ratio<1, kTicksPerSecond>>;
  const std::int64_t ticks =
      std::chrono::duration_cast<Ticks>(std::chrono::system_clock::now().time_since_epoch()).count();
  return {ticks, machineOffsetMinutes(ticks)};
}

void Clock::fix(DateTime at) { fixedInstant() = at; }

void Clock::reset() { fixedInstant().reset(); }

int Clock::localOffsetMinutes(std::int64_t utcTicks) {
  if (const auto& fixed = fixedInstant()) return fixed->offsetMinutes;
  return machineOffsetMinutes(utcTicks);
}

}  // namespace kage
