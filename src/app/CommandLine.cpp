/*
 * Turns the program's arguments into a checked CommandLine and then into a running game. One
 * table, options(), drives both parsing and help: parseCommandLine finds the row for an argument
 * and lets its setter store the value, and usageText prints the same rows. A single value is
 * checked by its setter as it is read, while checks between options wait until the whole line is
 * known. startGame then sets up the process-wide services, builds the Runtime after them and loads
 * the scene last.
 */
#include "app/CommandLine.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string_view>
#include <system_error>

#include "core/Log.h"
#include "core/compat/Charconv.h"
#include "core/Random.h"
#include "core/Runtime.h"
#include "core/Time.h"
#include "ui/Focus.h"
#include "services/Http.h"
#include "services/RewardedVideo.h"
#include "services/SaveStore.h"

namespace kage {
namespace {

// --dt above the runtime's longest frame would be clamped without a word.
constexpr double kMaxDt = Time::kMaxFrame;
// A frame count that could not be run in any reasonable time is a typo.
constexpr long kMaxFrames = 100'000'000;
constexpr int kMaxScreenshotSide = 8192;

// Decides in which kind of run parseCommandLine accepts an option: Window is refused with
// --headless, Headless is refused without it, and Any passes in both.
enum class Mode { Any, Window, Headless };

struct Option {
  const char* name;
  const char* value;  // the value's name in --help; nullptr: a flag
  Mode mode;
  std::string help;
  std::function<void(CommandLine&, const std::string& value)> set;
};

// from_chars stops at the first character it cannot use, so the end pointer must also reach the
// end of the text: "10x" reads 10 and is still refused.
long parseFrames(const std::string& v) {
  long n = 0;
  auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), n);
  if (ec != std::errc() || end != v.data() + v.size() || n < 0 || n > kMaxFrames)
    throw CommandLineError("--frames: expected a whole number of frames from 0 to " + std::to_string(kMaxFrames) +
                           ", got \"" + v + "\"");
  return n;
}

double parseSeconds(const char* option, const std::string& v) {
  double s = 0;
  auto [end, ec] = compat::from_chars(v.data(), v.data() + v.size(), s);
  if (ec != std::errc() || end != v.data() + v.size() || !std::isfinite(s))
    throw CommandLineError(std::string(option) + ": expected a number of seconds, got \"" + v + "\"");
  return s;
}

// Reads into an unsigned 64-bit number, for which from_chars takes no minus sign: "-1" is an error
// and does not wrap round to a huge seed.
std::uint64_t parseSeed(const std::string& v) {
  std::uint64_t n = 0;
  auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), n);
  if (v.empty() || ec != std::errc() || end != v.data() + v.size())
    throw CommandLineError("--seed: expected a whole number from 0 to 18446744073709551615, got \"" + v + "\"");
  return n;
}

// Refuses an empty text because an empty path in CommandLine means that the option was not given;
// "--dump=" would otherwise be dropped without a word.
std::filesystem::path parsePath(const char* option, const std::string& v) {
  if (v.empty()) throw CommandLineError(std::string(option) + ": expected a path, got an empty text");
  return v;
}

// Built on the first call and never changed after, so pointers to its rows stay valid for the
// whole run. --help has to stay the first row, because optionNamed answers "-h" with front().
const std::vector<Option>& options() {
  static const std::vector<Option> table = {
      {"--help", nullptr, Mode::Any, "print this help and exit", [](CommandLine& c, auto&) { c.help = true; }},
      {"--headless", nullptr, Mode::Any, "run with no window, at a fixed frame duration (see below)",
       [](CommandLine& c, auto&) { c.headless = true; }},
      {"--scene", "NAME", Mode::Any, "start in assets/scenes/NAME.json (default: the first scene of build.json)",
       [](CommandLine& c, const std::string& v) {
         if (v.empty()) throw CommandLineError("--scene: expected a scene name, got an empty text");
         c.scene = v;
       }},
      {"--scene-file", "PATH", Mode::Any, "start in the scene file PATH, wherever it is",
       [](CommandLine& c, const std::string& v) { c.sceneFile = parsePath("--scene-file", v); }},
      {"--seed", "N", Mode::Any, "seed the random generator (default: from the clock)",
       [](CommandLine& c, const std::string& v) { c.seed = parseSeed(v); }},
      {"--data-dir", "DIR", Mode::Any,
       "keep saved keys and service files in DIR, made when missing\n"
       "                       (default: $XDG_DATA_HOME/kage, or ~/.local/share/kage)",
       [](CommandLine& c, const std::string& v) { c.dataDir = parsePath("--data-dir", v); }},
      {"--assets", "DIR", Mode::Any, "read scenes, templates, sprites and sounds from DIR\n"
                                     "                       (default: the assets/ folder of the source tree)",
       [](CommandLine& c, const std::string& v) { c.assets = parsePath("--assets", v); }},
      {"--autoplay", nullptr, Mode::Any,
       "the ninja plays itself through the player's controls (jumps,\n"
       "                       crouches and throws by looking ahead)",
       [](CommandLine& c, auto&) { c.autoplay = true; }},
      {"--verbose", nullptr, Mode::Any,
       "also print the log's debug lines (what components report every\n"
       "                       frame, such as the tutorial's step counter)",
       [](CommandLine& c, auto&) { c.verbose = true; }},
      {"--reachability-url", "URL", Mode::Any,
       "the page fetched to check the network before a rewarded video\n"
       "                       (default: " + std::string(Http::kDefaultReachabilityUrl) + ")",
       [](CommandLine& c, const std::string& v) {
         if (!Http::isWebAddress(v))
           throw CommandLineError("--reachability-url: expected an http:// or https:// address, got \"" + v + "\"");
         c.reachabilityUrl = v;
       }},
      {"--ads", "OUTCOME", Mode::Any,
       "force every rewarded video to end so: finished, skipped, failed,\n"
       "                       or unready (never ready); default: the sponsor card plays\n"
       "                       and its close button or its countdown decides",
       [](CommandLine& c, const std::string& v) {
         auto mode = RewardedVideo::parseMode(v);
         if (!mode || v == "stand-in")
           throw CommandLineError("--ads: expected finished, skipped, failed or unready, got \"" + v + "\"");
         c.ads = *mode;
       }},
      {"--fullscreen", nullptr, Mode::Window, "start in full screen (F11 or Alt+Enter toggles it)",
       [](CommandLine& c, auto&) { c.fullscreen = true; }},
      {"--frames", "N", Mode::Headless, "run N frames",
       [](CommandLine& c, const std::string& v) { c.frames = parseFrames(v); }},
      {"--seconds", "S", Mode::Headless,
       "run the fewest frames of --dt that cover S seconds of frame\n"
       "                       time (not game time: a paused game still uses up frames)",
       [](CommandLine& c, const std::string& v) {
         double s = parseSeconds("--seconds", v);
         if (s < 0) throw CommandLineError("--seconds: expected 0 or more seconds, got \"" + v + "\"");
         c.seconds = s;
       }},
      {"--dt", "S", Mode::Headless, "the fixed real duration of a frame (default 1/60 s; at most 0.1)",
       [](CommandLine& c, const std::string& v) {
         double s = parseSeconds("--dt", v);
         // frameCount divides by dt, so zero must not get through. The 0.1 in the message and in
         // the help is typed by hand and has to follow kMaxDt.
         if (!(s > 0) || s > kMaxDt)
           throw CommandLineError("--dt: expected a frame duration above 0 and at most 0.1 seconds, got \"" + v +
                                  "\"");
         c.dt = s;
       }},
      {"--script", "FILE", Mode::Headless, "play the timed inputs of FILE (docs/headless.md)",
       [](CommandLine& c, const std::string& v) { c.script = parsePath("--script", v); }},
      {"--dump", "FILE", Mode::Headless, "write the script's snapshots and a last one, \"end\", to FILE",
       [](CommandLine& c, const std::string& v) { c.dump = parsePath("--dump", v); }},
      {"--screenshot", "FILE", Mode::Headless, "render the last frame to the PNG file FILE",
       [](CommandLine& c, const std::string& v) { c.screenshot = parsePath("--screenshot", v); }},
      {"--screenshot-size", "WxH", Mode::Headless, "the pixel size of screenshots (default 1280x720)",
       [](CommandLine& c, const std::string& v) {
         int w = 0, h = 0;
         char x = 0, rest = 0;
         // Exactly three conversions mean a number, one character and a number with nothing behind
         // them. "1600x720" gives 3, "1600x720p" fills rest as well and gives 4, and "1600" gives
         // 1.
         if (std::sscanf(v.c_str(), "%d%c%d%c", &w, &x, &h, &rest) != 3 || x != 'x' || w < 16 || h < 16 ||
             w > kMaxScreenshotSide || h > kMaxScreenshotSide)
           throw CommandLineError("--screenshot-size: expected a size such as 1600x720, from 16 to " +
                                  std::to_string(kMaxScreenshotSide) + " pixels a side, got \"" + v + "\"");
         c.screenshotWidth = w;
         c.screenshotHeight = h;
       }},
      {"--clock", "DATETIME", Mode::Headless,
       "fix the wall clock at DATETIME (e.g. 2026-01-02T10:00:00+01:00)\n"
       "                       at the first frame; it moves on by --dt each frame",
       [](CommandLine& c, const std::string& v) {
         auto at = DateTime::parseRoundTrip(v);
         if (!at)
           throw CommandLineError("--clock: expected a date and time such as 2026-01-02T10:00:00+01:00, got \"" +
                                  v + "\"");
         c.clock = *at;
       }},
  };
  return table;
}

// Returns a pointer into the static table, or nullptr for an unknown name. Since "-h" maps to the
// same row as "--help", giving both counts as giving one option twice.
const Option* optionNamed(std::string_view name) {
  for (auto& o : options())
    if (name == o.name) return &o;
  if (name == "-h") return &options().front();
  return nullptr;
}

}  // namespace

long CommandLine::frameCount() const {
  if (frames) return *frames;
  if (seconds) {
    // A whisker below the exact count, so that 0.3 s of 0.1 s frames is 3
    // frames and not 4 for a rounding error.
    double n = std::ceil(*seconds / dt - 1e-9);
    if (n <= 0) return 0;
    // Beyond kMaxFrames the parser refuses it; only keep the cast defined.
    return n > static_cast<double>(kMaxFrames) ? kMaxFrames + 1 : static_cast<long>(n);
  }
  return 0;
}

// Works in two passes: the first stores each value in order, the second checks the options against
// each other. A bad value throws in the first pass, even with --help on the same line.
CommandLine parseCommandLine(const std::vector<std::string>& args) {
  CommandLine line;
  std::vector<const Option*> given;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    std::string name = arg;
    std::optional<std::string> value;
    // Splits at the first '=' only, so "--scene-file=a=b" gives the value "a=b". Arguments without
    // the two dashes are not split, so "-h=1" is looked up whole and refused.
    if (auto eq = arg.find('='); arg.rfind("--", 0) == 0 && eq != std::string::npos) {
      name = arg.substr(0, eq);
      value = arg.substr(eq + 1);
    }
    const Option* option = optionNamed(name);
    if (!option) {
      if (arg.rfind("-", 0) == 0) throw CommandLineError("unknown option " + name);
      throw CommandLineError("unexpected argument \"" + arg + "\"");
    }
    for (const Option* g : given)
      if (g == option) throw CommandLineError(std::string(option->name) + " is given twice");
    given.push_back(option);
    if (option->value) {
      if (!value) {
        if (i + 1 >= args.size()) throw CommandLineError(std::string(option->name) + " needs a value " + option->value);
        // Takes the next argument as it stands, even one that begins with dashes: after "--scene",
        // "--help" is a scene name. Advancing i keeps the loop from reading it again as an option.
        value = args[++i];
      }
    } else if (value) {
      throw CommandLineError(std::string(option->name) + " takes no value");
    }
    option->set(line, value.value_or(""));
  }
  // Help skips the checks between options, so "--help --frames 5" is accepted although --headless
  // is not there.
  if (line.help) return line;

  // Runs after the loop because the order on the line is free: "--frames 60 --headless" is valid
  // although --frames comes first.
  for (const Option* o : given) {
    if (o->mode == Mode::Headless && !line.headless)
      throw CommandLineError(std::string(o->name) + " needs --headless");
    if (o->mode == Mode::Window && line.headless)
      throw CommandLineError(std::string(o->name) + " is for the window; a headless run has none");
  }
  if (!line.scene.empty() && !line.sceneFile.empty())
    throw CommandLineError("--scene and --scene-file cannot go together: give one scene to start in");
  // Exactly one of the two lengths is required. With both, frameCount would ignore --seconds; with
  // neither, it would return 0.
  if (line.headless) {
    if (line.frames && line.seconds) throw CommandLineError("--frames and --seconds cannot go together");
    if (!line.frames && !line.seconds) throw CommandLineError("--headless needs --frames N or --seconds S");
    // Only --seconds can trip this, as parseFrames has already capped --frames. A billion seconds
    // at the default dt is 60 billion frames, which frameCount reports as kMaxFrames + 1.
    if (line.frameCount() > kMaxFrames)
      throw CommandLineError("--seconds: that is more than " + std::to_string(kMaxFrames) + " frames of --dt");
  }
  return line;
}

std::string usageText() {
  std::string out =
      "Kage, a ninja endless runner.\n"
      "\n"
      "usage: kage [options]              play in a window\n"
      "       kage --headless [options]   run with no window, for tests, benchmarks and bug reports\n"
      "\n"
      "options:\n";
  for (auto& o : options()) {
    std::string left = std::string("  ") + o.name;
    if (o.value) left += std::string(" ") + o.value;
    // Pads the left part to 23 columns, or to one space past its own length when that is more: "
    // --scene NAME" is 14 long and grows to 23, "  --reachability-url URL" is 24 long and grows to
    // 25.
    left.resize(std::max<std::size_t>(left.size() + 1, 23), ' ');
    out += left;
    if (o.mode == Mode::Headless) out += "[headless] ";
    if (o.mode == Mode::Window) out += "[window] ";
    out += o.help;
    out += "\n";
  }
  out +=
      "\n"
      "A headless run needs --frames or --seconds. Every value may also be written\n"
      "--option=value. Exit codes: 0 done; 1 the run went through but a screenshot\n"
      "or the dump could not be written; 2 a bad command line, a missing file, bad\n"
      "scene data or a bad script (one line on stderr says which).\n"
      "The script and dump formats are in docs/headless.md.\n";
  return out;
}

std::filesystem::path defaultAssets() { return KAGE_SOURCE_ASSETS; }

std::string oneLine(std::string text) {
  for (char& ch : text)
    if (ch == '\n' || ch == '\r') ch = ' ';
  return text;
}

// The order matters: the assets folder and scene file are checked before the data directory is
// made, and the static services are set before the Runtime exists. The caller owns the Runtime it
// gets back, with its scene loaded.
std::unique_ptr<Runtime> startGame(const CommandLine& line, const std::function<void()>& beforeScene) {
  namespace fs = std::filesystem;
  fs::path assets = line.assets.empty() ? defaultAssets() : line.assets;
  std::error_code ec;
  // With the error_code form, a path that cannot be examined counts as missing; the throwing form
  // would let a filesystem_error out in place of the one-line message.
  if (!fs::is_directory(assets, ec)) throw CommandLineError("no assets folder at " + assets.string());
  if (!line.sceneFile.empty() && !fs::is_regular_file(line.sceneFile, ec))
    throw CommandLineError("--scene-file: no such file: " + line.sceneFile.string());

  fs::path dataDir = line.dataDir.empty() ? fs::path(SaveStore::defaultDirectory()) : line.dataDir;
  if (dataDir.empty())
    throw CommandLineError("no folder for saved data: neither HOME nor XDG_DATA_HOME is an absolute path; "
                           "give --data-dir DIR");
  // An existing directory is no error for create_directories, so ec and not its return value tells
  // whether this worked.
  fs::create_directories(dataDir, ec);
  if (ec || !fs::is_directory(dataDir))
    throw CommandLineError("cannot make the data directory " + dataDir.string() +
                           (ec ? ": " + ec.message() : std::string(": a file is in the way")));
  SaveStore::setDirectory(dataDir.string());
  // What a crash in the middle of a save left behind.
  SaveStore::sweepTemporaries();

  Log::setEchoLevel(line.verbose ? LogLevel::Debug : LogLevel::Info);
  if (line.seed) Random::seed(*line.seed);
  Http::setReachabilityUrl(line.reachabilityUrl);
  RewardedVideo::setMode(line.ads);
  RewardedVideo::reset();
  if (line.clock) Clock::fix(*line.clock);

  // The start-up log is held back: when the scene cannot start, the one
  // line that says why is all the player should read.
  Log::setEcho(false);
  std::size_t firstLine = Log::lines().size();
  // Only a dump reads the sounds played; a long run keeps none otherwise.
  auto runtime = std::make_unique<Runtime>(Runtime::Options{assets, dataDir, line.autoplay, !line.dump.empty()});
  enableKeyboardFocus(*runtime);
  // By value: the reason may live in the runtime that goes first.
  auto fail = [&](std::string why) {
    // Destroys the Runtime while the echo is still off, so anything it logs on the way out does
    // not add to the one error line.
    runtime.reset();
    Log::setEcho(true);
    throw CommandLineError(oneLine(why));
  };

  if (line.sceneFile.empty() && line.scene.empty() && runtime->buildList().empty()) {
    fs::path list = assets / "scenes" / "build.json";
    std::string why = fs::exists(list, ec) ? list.string() + " lists no scene" : "there is no " + list.string();
    // The first error logged since this start replaces the general reason, and the break skips the
    // later ones. Lines from before firstLine are not searched.
    for (std::size_t i = firstLine; i < Log::lines().size(); ++i)
      if (Log::lines()[i].level == LogLevel::Error) {
        why = Log::lines()[i].text;
        break;
      }
    fail("no scene to start: " + why + " (or give --scene NAME)");
  }
  if (beforeScene) beforeScene();
  bool loaded = false;
  if (!line.sceneFile.empty())
    loaded = runtime->loadSceneFileNow(line.sceneFile);
  else if (!line.scene.empty())
    loaded = runtime->loadSceneNow(line.scene);
  else
    loaded = runtime->loadSceneNow(runtime->buildList().front());
  if (!loaded) fail(runtime->lastError());

  const auto& lines = Log::lines();
  // Prints the held-back lines while the echo is still off and turns it on afterwards, so they
  // come before whatever is logged next.
  for (std::size_t i = firstLine; i < lines.size(); ++i)
    if (Log::echoes(lines[i].level))
      std::fprintf(stderr, "[%s] %s\n", toString(lines[i].level), lines[i].text.c_str());
  Log::setEcho(true);
  return runtime;
}

}  // namespace kage
