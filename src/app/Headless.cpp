/*
 * Turns a parsed command line into a run without a window and an exit code. runHeadless checks the
 * script and the dump path before it starts the game, then hands the runtime to playHeadless,
 * which steps the frames and gathers snapshots in memory. The dump file is written once, after the
 * last frame.
 */
#include "app/Headless.h"

#include <cstdio>
#include <fstream>
#include <string>

#include "audio/Audio.h"
#include "app/CommandLine.h"
#include "app/Dump.h"
#include "core/Log.h"
#include "core/Runtime.h"
#include "render/Screenshot.h"

namespace kage {
namespace {

// Script parsing refuses this label to a script's own dump steps, so it marks the final snapshot
// alone.
constexpr const char* kEndLabel = "end";

bool takeScreenshot(Runtime& runtime, const HeadlessRun& run, const std::filesystem::path& file,
                    const std::string& who) {
  std::string error;
  if (saveScreenshot(runtime, file, &error, run.screenshotWidth, run.screenshotHeight)) return true;
  Log::error(who + ": cannot write the screenshot " + file.string() + ": " + oneLine(error));
  return false;
}

void fail(const std::string& why) { std::fprintf(stderr, "kage: %s\n", oneLine(why).c_str()); }

}  // namespace

HeadlessResult playHeadless(Runtime& runtime, const HeadlessRun& run) {
  HeadlessResult result;
  ScriptPlayer player(runtime, run.script);
  for (long f = 1; f <= run.frames; ++f) {
    // Set before the frame runs, so that the frame sees its own time. Working from the start
    // rather than adding dt each time keeps rounding from piling up: at dt 0.5, frame 5 is 4 * 0.5
    // = 2 seconds past run.clock.
    if (run.clock) Clock::fix(*run.clock + TimeSpan::fromSeconds(static_cast<double>(f - 1) * run.dt));
    runtime.frame(run.dt);
    // No one listens, but sounds must still end when they would.
    Audio::advance(runtime.time().unscaledDelta());
    // Emptied after every frame, since a capture taken later would show a later state. A failed
    // screenshot marks the result but does not stop the run.
    for (const ScriptStep& s : player.takeCaptures()) {
      if (s.action == ScriptStep::Action::Dump)
        result.dumps.push_back(snapshot(runtime, s.target));
      else if (!takeScreenshot(runtime, run, s.target, "Script " + s.describe()))
        result.failed = true;
    }
  }
  for (const ScriptStep& s : player.pending())
    Log::warning("Script " + s.describe() + " did not run: the run ended at frame " +
                 std::to_string(runtime.time().frame()));
  if (!run.screenshot.empty() && !takeScreenshot(runtime, run, run.screenshot, "--screenshot")) result.failed = true;
  if (run.dumpEnd) result.dumps.push_back(snapshot(runtime, kEndLabel));
  return result;
}

int runHeadless(const CommandLine& line) {
  HeadlessRun run;
  run.frames = line.frameCount();
  run.dt = line.dt;
  run.screenshot = line.screenshot;
  run.screenshotWidth = line.screenshotWidth;
  run.screenshotHeight = line.screenshotHeight;
  run.clock = line.clock;
  run.dumpEnd = !line.dump.empty();

  if (!line.script.empty()) {
    try {
      run.script = readScript(line.script);
    } catch (const ScriptError& e) {
      fail(e.what());
      return kExitUsage;
    }
    // Only snapshots need the dump file; a script with just screenshots runs without one.
    if (line.dump.empty())
      for (auto& s : run.script)
        if (s.action == ScriptStep::Action::Dump) {
          fail(line.script.string() + ": " + s.describe() + " takes a snapshot, but no --dump FILE is given");
          return kExitUsage;
        }
  }
  if (!line.dump.empty()) {
    // Better to hear now than after a long run that the dump has nowhere to go.
    std::ofstream probe(line.dump, std::ios::binary | std::ios::app);
    // Append mode creates a missing file but leaves an existing one's contents alone.
    if (!probe) {
      fail("--dump: cannot write " + line.dump.string());
      return kExitUsage;
    }
  }

  std::unique_ptr<Runtime> runtime;
  try {
    runtime = startGame(line);
  } catch (const CommandLineError& e) {
    fail(e.what());
    return kExitUsage;
  }

  HeadlessResult result = playHeadless(*runtime, run);
  // A failed screenshot sets the exit code, yet the dump is still written below.
  int code = result.failed ? kExitFailed : kExitOk;
  if (!line.dump.empty()) {
    std::string error;
    if (!writeDumpFile(line.dump, result.dumps, &error)) {
      fail(error);
      code = kExitFailed;
    }
  }
  return code;
}

}  // namespace kage
