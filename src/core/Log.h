// The game's log: info, warning and error lines. Every line is written to
// stderr and kept in memory, so that tests and headless dumps can read what
// the game said.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kage {

enum class LogLevel { Info, Warning, Error };

const char* toString(LogLevel level);

struct LogLine {
  LogLevel level;
  std::string text;
  long frame;  // the runtime's frame counter when the line was written, or -1
};

class Log {
 public:
  static void info(std::string text);
  static void warning(std::string text);
  static void error(std::string text);
  static void write(LogLevel level, std::string text);

  static const std::vector<LogLine>& lines();
  static void clear();
  // True when some line of the given level (any level by default) holds text.
  static bool contains(std::string_view text);
  static bool contains(LogLevel level, std::string_view text);
  static int count(LogLevel level);

  // Echo to stderr (on by default; tests and benchmarks may turn it off).
  static void setEcho(bool on);
  // The frame counter stamped on new lines; set by the runtime.
  static void setFrame(long frame);
};

}  // namespace kage
