// The headless driver: the game with no window, at a fixed frame duration,
// for a set number of frames, with a script of timed inputs, JSON snapshots
// and screenshots. Tests, benchmarks and bug reports all run it.
//
//   kage --headless --scene game --frames 600 --seed 7 --data-dir /tmp/kage
//        --script jump.json --dump out.json --screenshot last.png
//
// The formats are in docs/headless.md.
#pragma once

#include <filesystem>
#include <optional>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/Clock.h"
#include "app/Dump.h"
#include "app/Script.h"

namespace kage {

class Runtime;
struct CommandLine;

struct HeadlessRun {
  long frames = 0;
  double dt = 1.0 / 60.0;          // real duration of every frame
  std::vector<ScriptStep> script;
  bool dumpEnd = false;            // add the final snapshot, "end"
  std::filesystem::path screenshot;  // rendered after the last frame, when set
  int screenshotWidth = 1280, screenshotHeight = 720;  // every screenshot's pixels
  std::optional<DateTime> clock;   // the wall clock of frame 1; it moves on by dt a frame
};

struct HeadlessResult {
  DumpJson dumps = DumpJson::array();  // the snapshots, in the order taken
  bool failed = false;                             // a screenshot could not be written
};

// Runs the frames on a runtime whose scene is loaded. Script steps whose
// moment never came are logged as warnings at the end.
HeadlessResult playHeadless(Runtime& runtime, const HeadlessRun& run);

// `kage --headless ...` from its command line: reads the script, starts the
// game, plays it and writes the dump. Returns the exit code; errors are one
// line on stderr.
int runHeadless(const CommandLine& line);

}  // namespace kage
