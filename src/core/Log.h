// The game's log: debug, info, warning and error lines. Every line is kept
// in memory, so that tests and headless dumps can read what the game said;
// lines from info up are also written to stderr. Debug lines (what a
// component reports every frame) stay out of the terminal unless asked for
// (setEchoLevel, kage --verbose).
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kage {

enum class LogLevel { Debug, Info, Warning, Error };

const char* toString(LogLevel level);

struct LogLine {
  LogLevel level;
  std::string text;
  long frame;  // the runtime's frame counter when the line was written, or -1
};

class Log {
 public:
  static void debug(std::string text);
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
  // The lowest level echoed (Info by default; Debug shows every line).
  static void setEchoLevel(LogLevel level);
  // Whether a line of that level goes to stderr when echo is on.
  static bool echoes(LogLevel level);
  // The frame counter stamped on new lines; set by the runtime.
  static void setFrame(long frame);
};

}  // namespace kage
