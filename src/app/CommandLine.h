// Layer app/: the program around the game: command line, window,
// headless driver, scripts, dumps, main(). Uses every layer up to services/,
// and no game code: the game arrives as scene data.
//
// The command line of `kage`: what it asks for, read into one plain struct.
//
//   kage [--scene NAME | --scene-file PATH] [--seed N] [--data-dir DIR]
//        [--assets DIR] [--autoplay] [--verbose] [--reachability-url URL]
//        [--ads finished|skipped|failed|unready] [--fullscreen]
//   kage --headless (--frames N | --seconds S) [--dt S] [--script FILE]
//        [--dump FILE] [--screenshot FILE] [--screenshot-size WxH] [--clock DATETIME] + the above
//
// Parsing checks the form of every value and which options go together; it
// touches no file. Whether the files are there is checked when the game
// starts (startGame), with the same one-line errors and exit code 2.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/Clock.h"
#include "services/RewardedVideo.h"

namespace kage {

class Runtime;

// A command line that cannot be run: an unknown option, a missing or bad
// value, options that do not go together. what() is one line, with no
// "kage:" in front.
struct CommandLineError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Exit codes of the process.
inline constexpr int kExitOk = 0;
inline constexpr int kExitFailed = 1;  // the run went through but something it was asked for failed
inline constexpr int kExitUsage = 2;   // bad command line, missing file, bad scene data or script

struct CommandLine {
  bool help = false;
  bool headless = false;

  // Where to start: a scene of assets/scenes by name, a scene file anywhere,
  // or (neither) the first scene of the build list.
  std::string scene;
  std::filesystem::path sceneFile;

  std::optional<std::uint64_t> seed;
  std::filesystem::path dataDir;  // empty: the save store's default directory
  std::filesystem::path assets;   // empty: the source tree's assets/
  bool autoplay = false;          // the ninja plays itself
  bool verbose = false;           // the log's debug lines go to stderr too
  std::string reachabilityUrl;    // empty: Http::kDefaultReachabilityUrl
  RewardedVideo::Mode ads = RewardedVideo::Mode::StandIn;  // forced video outcomes

  // Window.
  bool fullscreen = false;

  // Headless.
  std::optional<long> frames;
  std::optional<double> seconds;  // of frame time, rounded up to whole frames of dt
  double dt = 1.0 / 60.0;
  std::filesystem::path script;
  std::filesystem::path dump;
  std::filesystem::path screenshot;
  int screenshotWidth = 1280, screenshotHeight = 720;  // pixels of every screenshot
  std::optional<DateTime> clock;  // fixed wall clock at the first frame

  // How many frames a headless run lasts: --frames, or the fewest frames of
  // dt that cover --seconds.
  long frameCount() const;
};

// Reads the arguments (without the program name). Throws CommandLineError.
CommandLine parseCommandLine(const std::vector<std::string>& args);

// The text of `kage --help`.
std::string usageText();

// The first half of every run, window or headless: the data directory (made
// when missing) and the save store pointed at it, the seed, the network
// settings (reachability address, video outcomes), the runtime on
// the assets, and the first scene loaded. Throws CommandLineError with a
// one-line message when any of it fails (a missing assets folder, a scene
// file that is not there, a scene whose data is bad, no scene to start).
// Log lines written while the scene loads are echoed once it has loaded.
// `beforeScene` runs once everything but the scene load has succeeded (the
// window starts its sound there, so that what a scene plays on creation is
// heard).
std::unique_ptr<Runtime> startGame(const CommandLine& line, const std::function<void()>& beforeScene = {});

// The assets folder used when --assets is not given.
std::filesystem::path defaultAssets();

// Makes an error text fit on one line.
std::string oneLine(std::string text);

}  // namespace kage
