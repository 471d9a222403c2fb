/*
 * Keeps the log in one process-wide state that the static Log methods share. The four level
 * methods pass through write, which echoes the line if allowed and then stores it with the current
 * frame. Echo settings affect stderr only: contains and count search the stored lines, whatever
 * was echoed, until clear empties them.
 */
#include "core/Log.h"

#include <cstdio>

namespace kage {
namespace {

struct LogState {
  std::vector<LogLine> lines;
  bool echo = true;
  LogLevel echoLevel = LogLevel::Info;
  long frame = -1;
};

LogState& state() {
  // Built on first use, so logging also works while other statics are still being set up.
  static LogState s;
  return s;
}

}  // namespace

const char* toString(LogLevel level) {
  switch (level) {
    case LogLevel::Debug: return "debug";
    case LogLevel::Info: return "info";
    case LogLevel::Warning: return "warning";
    case LogLevel::Error: return "error";
  }
  return "info";
}

void Log::debug(std::string text) { write(LogLevel::Debug, std::move(text)); }
void Log::info(std::string text) { write(LogLevel::Info, std::move(text)); }
void Log::warning(std::string text) { write(LogLevel::Warning, std::move(text)); }
void Log::error(std::string text) { write(LogLevel::Error, std::move(text)); }

void Log::write(LogLevel level, std::string text) {
  auto& s = state();
  // Must come before the push below, which moves text away.
  if (s.echo && echoes(level)) std::fprintf(stderr, "[%s] %s\n", toString(level), text.c_str());
  s.lines.push_back({level, std::move(text), s.frame});
}

const std::vector<LogLine>& Log::lines() { return state().lines; }
void Log::clear() { state().lines.clear(); }
void Log::setEcho(bool on) { state().echo = on; }
void Log::setFrame(long frame) { state().frame = frame; }
void Log::setEchoLevel(LogLevel level) { state().echoLevel = level; }
// Relies on LogLevel being declared from least to most severe: with Warning set, Info is refused
// and Error passes.
bool Log::echoes(LogLevel level) { return level >= state().echoLevel; }

bool Log::contains(std::string_view text) {
  for (const auto& l : state().lines)
    if (l.text.find(text) != std::string::npos) return true;
  return false;
}

bool Log::contains(LogLevel level, std::string_view text) {
  for (const auto& l : state().lines)
    if (l.level == level && l.text.find(text) != std::string::npos) return true;
  return false;
}

int Log::count(LogLevel level) {
  int n = 0;
  // The comparison adds 1 for a match and 0 otherwise.
  for (const auto& l : state().lines) n += l.level == level;
  return n;
}

}  // namespace kage
