#include "app/Script.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <fstream>
#include <sstream>
#include <unordered_map>
#include <string_view>
#include <nlohmann/json.hpp>

#include "core/DataFile.h"
#include "core/Fields.h"
#include "core/Log.h"
#include "core/Runtime.h"
#include "ui/Pointer.h"

namespace kage {
namespace {

using Json = nlohmann::json;
using Action = ScriptStep::Action;

// Game time is a running sum of frame durations; a step at 0.5 s must not
// miss frame 30 of 1/60 s for the last bit of a double.
constexpr double kTimeTolerance = 1e-9;
// The final snapshot's label; a script may not take it.
constexpr const char* kEndLabel = "end";
constexpr std::uint64_t kMaxFrame = static_cast<std::uint64_t>(std::numeric_limits<long>::max());

struct ActionKey {
  const char* name;
  Action action;
};
constexpr ActionKey kActions[] = {
    {"keyDown", Action::KeyDown}, {"keyUp", Action::KeyUp},   {"press", Action::Press},
    {"release", Action::Release}, {"click", Action::Click},   {"dump", Action::Dump},
    {"screenshot", Action::Screenshot}, {"padDown", Action::PadDown}, {"padUp", Action::PadUp},
    {"window", Action::Window},
};

struct PadName {
  const char* name;
  int button;
};
constexpr PadName kPadNames[] = {{"A", Pad::A},         {"B", Pad::B},       {"X", Pad::X},
                                 {"Y", Pad::Y},         {"Back", Pad::Back}, {"Start", Pad::Start},
                                 {"Up", Pad::Up},       {"Down", Pad::Down}, {"Left", Pad::Left},
                                 {"Right", Pad::Right}};
// What a "window" step can do to the game's window.
constexpr const char* kFocusLost = "focusLost";

std::string allPadNames() {
  std::string out;
  for (auto& p : kPadNames) out += (out.empty() ? "" : ", ") + std::string(p.name);
  return out;
}

std::string allKeyNames() {
  std::string out;
  for (std::size_t i = 0; i < static_cast<std::size_t>(Key::Count); ++i)
    out += (i ? ", " : "") + std::string(keyName(static_cast<Key>(i)));
  return out;
}

std::string allActionNames() {
  std::string out;
  for (auto& a : kActions) out += (out.empty() ? "\"" : ", \"") + std::string(a.name) + "\"";
  return out;
}

std::string formatSeconds(double s) {
  std::ostringstream out;
  out << s;
  return out.str();
}

ScriptStep parseStep(const Json& j, int number) {
  auto fail = [&](const std::string& why) -> ScriptError {
    return ScriptError("step " + std::to_string(number) + ": " + why);
  };
  if (!j.is_object()) throw fail("a step is an object such as {\"frame\": 10, \"keyDown\": \"Z\"}, got " + describeJson(j));

  ScriptStep step;
  step.number = number;
  const char* actionKey = nullptr;
  for (auto& [key, value] : j.items()) {
    if (key == "frame") {
      // JSON reads positive whole numbers as unsigned and negative ones as
      // signed; both must land in 1..LONG_MAX.
      bool ok = value.is_number_unsigned()
                    ? value.get<std::uint64_t>() >= 1 && value.get<std::uint64_t>() <= kMaxFrame
                    : value.is_number_integer() && value.get<std::int64_t>() >= 1;
      if (!ok) throw fail("\"frame\" must be a whole frame number from 1, got " + describeJson(value));
      step.frame = value.get<long>();
    } else if (key == "time") {
      if (!value.is_number() || !std::isfinite(value.get<double>()) || value.get<double>() < 0)
        throw fail("\"time\" must be 0 or more seconds of game time, got " + describeJson(value));
      step.time = value.get<double>();
    } else if (key == "comment") {
      // Scripts are JSON, which has no comments of its own.
    } else {
      const ActionKey* found = nullptr;
      for (auto& a : kActions)
        if (key == a.name) found = &a;
      if (!found) throw fail("unknown key \"" + quoteText(key) + "\" (a step has \"frame\" or \"time\" and one of " + allActionNames() + ")");
      if (actionKey) throw fail("one action per step, got \"" + std::string(actionKey) + "\" and \"" + key + "\"");
      actionKey = found->name;
      step.action = found->action;
      if (!value.is_string() || value.get<std::string>().empty())
        throw fail("\"" + key + "\" needs a non-empty text, got " + describeJson(value));
      step.target = value.get<std::string>();
    }
  }
  if (step.frame && step.time) throw fail("give \"frame\" or \"time\", not both");
  if (!step.frame && !step.time) throw fail("no \"frame\" or \"time\" says when it runs");
  if (!actionKey) throw fail("nothing to do: add one of " + allActionNames());

  if (step.action == Action::KeyDown || step.action == Action::KeyUp) {
    auto key = keyNamed(step.target);
    if (!key) throw fail("unknown key \"" + quoteText(step.target) + "\" (keys: " + allKeyNames() + ")");
    step.key = *key;
  }
  if (step.action == Action::PadDown || step.action == Action::PadUp) {
    const PadName* found = nullptr;
    for (auto& p : kPadNames)
      if (step.target == p.name) found = &p;
    if (!found) throw fail("unknown gamepad button \"" + step.target + "\" (buttons: " + allPadNames() + ")");
    step.pad = found->button;
  }
  if (step.action == Action::Window && step.target != kFocusLost)
    throw fail("unknown window event \"" + step.target + "\" (events: " + kFocusLost + ")");
  if (step.action == Action::Dump && step.target == kEndLabel)
    throw fail("the label \"end\" is kept for the snapshot after the last frame");
  return step;
}

}  // namespace

const char* actionName(Action action) {
  for (auto& a : kActions)
    if (a.action == action) return a.name;
  return "?";
}

std::string ScriptStep::describe() const {
  std::string when = frame ? "frame " + std::to_string(*frame) : "time " + formatSeconds(time.value_or(0));
  return "step " + std::to_string(number) + " (" + when + ", " + actionName(action) + " \"" + quoteText(target) + "\")";
}

std::vector<ScriptStep> parseScript(const Json& script) {
  if (!script.is_array())
    throw ScriptError("a script is a list of steps such as [{\"frame\": 10, \"keyDown\": \"Z\"}], got " +
                      describeJson(script));
  std::vector<ScriptStep> steps;
  steps.reserve(script.size());
  std::unordered_map<std::string, int> labels;  // each dump label, by the step that took it
  for (std::size_t i = 0; i < script.size(); ++i) {
    ScriptStep step;
    try {
      step = parseStep(script[i], static_cast<int>(i + 1));
    } catch (const Json::exception& e) {
      // A value read past its checks is a bad step all the same.
      throw ScriptError("step " + std::to_string(i + 1) + ": " + e.what());
    }
    if (step.action == Action::Dump) {
      auto [earlier, fresh] = labels.emplace(step.target, step.number);
      if (!fresh)
        throw ScriptError("step " + std::to_string(step.number) + ": the label \"" + quoteText(step.target) +
                          "\" is already used by step " + std::to_string(earlier->second));
    }
    steps.push_back(std::move(step));
  }
  return steps;
}

std::vector<ScriptStep> readScript(const std::filesystem::path& file) {
  Json j;
  try {
    j = readJsonData(file);
  } catch (const DataError& e) {
    throw ScriptError(e.what());
  }
  try {
    return parseScript(j);
  } catch (const ScriptError& e) {
    throw ScriptError(file.string() + ": " + e.what());
  }
}

// Steps by frame and steps by time each wait in a queue sorted by their
// moment (file order among equals); a frame looks only at the head of each.
// Frames and game time do not map onto each other (the time scale can stop
// time), hence two queues, merged back into file order in each frame.
struct ScriptPlayer::State {
  Runtime* runtime = nullptr;
  bool playing = true;
  std::vector<ScriptStep> steps;
  std::vector<bool> done;
  std::vector<ScriptStep> captures;
  std::vector<std::size_t> byFrame, byTime;  // indices into steps
  std::size_t nextFrame = 0, nextTime = 0;   // heads of the queues
  std::vector<std::size_t> dueNow;           // reused every frame

  void sortSteps() {
    for (std::size_t i = 0; i < steps.size(); ++i) (steps[i].frame ? byFrame : byTime).push_back(i);
    std::stable_sort(byFrame.begin(), byFrame.end(),
                     [&](std::size_t a, std::size_t b) { return *steps[a].frame < *steps[b].frame; });
    std::stable_sort(byTime.begin(), byTime.end(),
                     [&](std::size_t a, std::size_t b) { return *steps[a].time < *steps[b].time; });
    dueNow.reserve(steps.size());
  }

  void inputPhase() {
    if (!playing) return;
    const Time& t = runtime->time();
    dueNow.clear();
    while (nextFrame < byFrame.size() && t.frame() >= *steps[byFrame[nextFrame]].frame)
      dueNow.push_back(byFrame[nextFrame++]);
    while (nextTime < byTime.size() && t.now() + kTimeTolerance >= *steps[byTime[nextTime]].time)
      dueNow.push_back(byTime[nextTime++]);
    // The steps of one frame, whatever their moments, go in file order.
    std::sort(dueNow.begin(), dueNow.end());
    for (std::size_t i : dueNow) {
      done[i] = true;
      if (steps[i].isCapture())
        captures.push_back(steps[i]);
      else
        run(steps[i]);
    }
  }

  // Controls are found by their object's name whether shown or not: the
  // tutorial hides and shows them, and a script may press one regardless.
  OnScreenControl* control(const std::string& name) const {
    for (auto& o : runtime->objects())
      if (o->name() == name && !o->removed())
        if (auto* c = o->get<OnScreenControl>()) return c;
    return nullptr;
  }

  void run(const ScriptStep& s) {
    switch (s.action) {
      case Action::KeyDown: runtime->input().keyDown(s.key); return;
      case Action::KeyUp: runtime->input().keyUp(s.key); return;
      case Action::Press:
      case Action::Release: {
        OnScreenControl* c = control(s.target);
        if (!c) {
          Log::error("Script " + s.describe() + ": no on-screen control named \"" + s.target + "\"");
          return;
        }
        if (s.action == Action::Press)
          c->press();
        else
          c->release();
        return;
      }
      case Action::Click: click(s); return;
      case Action::PadDown: gamepadButton(*runtime, s.pad, true); return;
      case Action::PadUp: gamepadButton(*runtime, s.pad, false); return;
      case Action::Window: windowFocusLost(*runtime); return;
      case Action::Dump:
      case Action::Screenshot: return;  // handed to the caller
    }
  }

  void click(const ScriptStep& s) {
    Object* o = runtime->findPath(s.target);
    if (!o) {
      Log::error("Script " + s.describe() + ": no object at that path");
      return;
    }
    // A player cannot click what is not on the screen; a script that does
    // would show behaviour the game never has.
    if (!o->active()) {
      Log::error("Script " + s.describe() + ": the button is hidden");
      return;
    }
    bool any = false;
    for (std::size_t i = 0; i < o->components().size(); ++i)
      if (auto* c = dynamic_cast<Clickable*>(o->components()[i].get())) {
        any = true;
        if (!c->click()) Log::warning("Script " + s.describe() + ": the button refused the click");
      }
    if (!any) Log::error("Script " + s.describe() + ": \"" + o->path() + "\" has no button");
  }
};

ScriptPlayer::ScriptPlayer(Runtime& runtime, std::vector<ScriptStep> steps) : state_(std::make_shared<State>()) {
  state_->runtime = &runtime;
  state_->steps = std::move(steps);
  state_->done.assign(state_->steps.size(), false);
  state_->sortSteps();
  runtime.onPhase(Runtime::Phase::Input, [state = state_] { state->inputPhase(); });
}

ScriptPlayer::~ScriptPlayer() { state_->playing = false; }

std::vector<ScriptStep> ScriptPlayer::takeCaptures() {
  std::vector<ScriptStep> out;
  out.swap(state_->captures);
  return out;
}

std::vector<ScriptStep> ScriptPlayer::pending() const {
  std::vector<ScriptStep> out;
  for (std::size_t i = 0; i < state_->steps.size(); ++i)
    if (!state_->done[i]) out.push_back(state_->steps[i]);
  return out;
}

}  // namespace kage
