// Headless scripts: timed inputs and captures, played into a running game.
//
// A script is a JSON list of steps. Each step names its moment, either a
// frame number or a game time, and one thing to do:
//
//   [ {"frame": 10,  "keyDown": "Z"},
//     {"time": 0.5,  "keyUp": "Z"},
//     {"frame": 12,  "press": "Jump"},        an on-screen control, by object name
//     {"frame": 40,  "release": "Jump"},
//     {"frame": 60,  "click": "Canvas/Pause/Continue"},  a button, by object path
//     {"frame": 60,  "dump": "after-jump"},   a snapshot into --dump, by label
//     {"frame": 90,  "screenshot": "jump.png"} ]
//
// A step runs in the input phase of the first frame whose number has reached
// "frame" (frames count from 1), or whose game time (Time::now(), the time
// at the end of that frame) has reached "time"; steps due in one frame run in
// the order of the file. Inputs take effect in that frame. "dump" and
// "screenshot" are captured once that frame has ended (after its removals
// and scene loads), so that they show what the frame did.
//
// The form of every step is checked before the run starts (ScriptError).
// A target that is missing when its step runs (no such control, no button
// at that path) is logged as an error and the run goes on.
//
// docs/headless.md is the full description.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/Input.h"

namespace kage {

class Runtime;

// A script that cannot be played; what() names the step ("step 3: ...").
struct ScriptError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

struct ScriptStep {
  enum class Action { KeyDown, KeyUp, Press, Release, Click, Dump, Screenshot, PadDown, PadUp, Window };

  int number = 0;  // its place in the file, from 1
  std::optional<long> frame;
  std::optional<double> time;
  Action action = Action::KeyDown;
  Key key = Key::Z;    // KeyDown, KeyUp
  int pad = 0;         // PadDown, PadUp: the game controller button (Pointer.h's Pad)
  std::string target;  // the control's name, the button's path, the label or the file

  bool isCapture() const { return action == Action::Dump || action == Action::Screenshot; }
  // "step 3 (frame 10, keyDown \"Z\")", for log lines.
  std::string describe() const;
};

const char* actionName(ScriptStep::Action action);

// Reads the steps of a script. Throws ScriptError naming the step at fault.
std::vector<ScriptStep> parseScript(const nlohmann::json& script);
// The same from a file; the error also names the file.
std::vector<ScriptStep> readScript(const std::filesystem::path& file);

// Plays a script into a runtime through its input phase. Dump and screenshot
// steps are handed back to the caller, who takes them after each frame
// (takeCaptures) and does them.
class ScriptPlayer {
 public:
  ScriptPlayer(Runtime& runtime, std::vector<ScriptStep> steps);
  ~ScriptPlayer();
  ScriptPlayer(const ScriptPlayer&) = delete;
  ScriptPlayer& operator=(const ScriptPlayer&) = delete;

  // The capture steps that fell due in the frames since the last call, in
  // the order they fell due.
  std::vector<ScriptStep> takeCaptures();
  // The steps that have not run yet, in file order.
  std::vector<ScriptStep> pending() const;

 private:
  struct State;
  // Shared with the runtime's input hook, which may outlive the player.
  std::shared_ptr<State> state_;
};

}  // namespace kage
