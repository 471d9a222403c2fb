// Wall-clock date and time with the local UTC offset, and time spans.
// Game timing is not here (see Time.h): this is the calendar the save store
// and the menu's video timer use.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kage {

// A span of time with 100-nanosecond resolution.
struct TimeSpan {
  std::int64_t ticks = 0;  // 100 ns each

  static constexpr std::int64_t kTicksPerSecond = 10'000'000;
  static TimeSpan fromSeconds(double s) { return {static_cast<std::int64_t>(s * kTicksPerSecond)}; }
  static TimeSpan fromMinutes(double m) { return fromSeconds(m * 60.0); }
  double totalSeconds() const { return static_cast<double>(ticks) / kTicksPerSecond; }
  double totalMinutes() const { return totalSeconds() / 60.0; }
  friend auto operator<=>(TimeSpan, TimeSpan) = default;
};

// An instant, with the UTC offset it was observed in.
struct DateTime {
  std::int64_t utcTicks = 0;  // 100 ns since 1970-01-01T00:00:00Z
  int offsetMinutes = 0;      // local time = UTC + offset

  // The round-trip text form: "2026-12-23T10:03:58.1234567+01:00", local
  // time with seven fraction digits and the offset.
  std::string roundTrip() const;
  // Reads the round-trip form (fraction digits and offset as written; "Z"
  // means UTC). Returns nothing when the text is not a date-time.
  static std::optional<DateTime> parseRoundTrip(std::string_view text);
  // Year 1, January 1, 00:00:00 at offset 0: what an unreadable saved
  // date-time reads as.
  static DateTime zero();

  // Compares instants; the offset plays no part.
  friend bool operator==(const DateTime& a, const DateTime& b) { return a.utcTicks == b.utcTicks; }
  friend auto operator<=>(const DateTime& a, const DateTime& b) { return a.utcTicks <=> b.utcTicks; }
  friend TimeSpan operator-(const DateTime& a, const DateTime& b) { return {a.utcTicks - b.utcTicks}; }
  friend DateTime operator+(const DateTime& a, TimeSpan s) { return {a.utcTicks + s.ticks, a.offsetMinutes}; }
};

class Clock {
 public:
  // The local date and time now, or the fixed instant when one is set.
  static DateTime now();
  // Fixes the clock (tests, headless runs); reset() returns to real time.
  static void fix(DateTime at);
  static void reset();
  // The local UTC offset of this machine at the given instant, in minutes.
  // While the clock is fixed, the fixed instant's offset stands for the
  // machine's zone, so that a fixed run reads the same on every machine.
  static int localOffsetMinutes(std::int64_t utcTicks);
};

}  // namespace kage
