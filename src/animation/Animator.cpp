/*
 * Turns scene data or a graph built in code into a state machine and runs it on game time. Loaded
 * parts go from the codecs to accept, which stores them and calls resolve; resolve turns state,
 * parameter and trigger names into vector indices, so that the check of a link compares no
 * strings. Changed parameters, set triggers and new frames lead to evaluate, which picks the links
 * that hold and passes through enter to the collider box. Links keep indices into the states,
 * parameters and triggers, so replacing or reordering any of these needs another resolve.
 */
#include "animation/Animator.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <utility>
#include <nlohmann/json.hpp>

#include "core/Fields.h"
#include "core/Log.h"
#include "physics/Physics.h"
#include "core/Runtime.h"

namespace kage {
namespace {

// Game time is summed from float frame durations; this absorbs the rounding
// so that ten frames of 0.1 s reach an exit time of 1 s, and 0.3 s at 10 fps
// shows frame 3.
constexpr double kTimeTolerance = 1e-6;

std::string inQuotes(std::string_view s) { return "\"" + std::string(s) + "\""; }

// Refuses a misspelt key instead of ignoring it: a state with "frame" fails with a message that
// lists the five keys a state may hold.
void onlyKeys(const Json& j, std::initializer_list<std::string_view> keys, const char* what) {
  for (auto& [key, value] : j.items()) {
    bool known = false;
    for (auto k : keys) known |= k == key;
    if (known) continue;
    std::string list;
    for (auto k : keys) list += (list.empty() ? "" : ", ") + inQuotes(k);
    throw FieldError("unknown key " + inQuotes(key) + " in " + what + " (it may hold " + list + ")");
  }
}

// Puts the key in front of a nested error, so that messages read as a path, such as "collider":
// "size": and then the reason. A missing key would raise the JSON library's own exception rather
// than a FieldError, so callers test for optional keys first.
template <class V>
void loadKey(V& v, const Json& j, const char* key, const LoadContext& ctx) {
  try {
    Codec<V>::load(v, j.at(key), ctx);
  } catch (const FieldError& e) {
    throw FieldError(inQuotes(key) + ": " + e.what());
  }
}

std::string nameList(const std::vector<AnimatorState>& states) {
  std::string out;
  for (auto& s : states) out += (out.empty() ? "" : ", ") + inQuotes(s.name);
  return out;
}

bool hasState(const std::vector<AnimatorState>& states, std::string_view name) {
  for (auto& s : states)
    if (s.name == name) return true;
  return false;
}

// Names must be unique because stateIndex returns the first match: a second state of the same name
// could not be reached by a transition.
void checkStates(const std::vector<AnimatorState>& states) {
  for (std::size_t i = 0; i < states.size(); ++i) {
    std::string item = "item " + std::to_string(i) + ": ";
    if (states[i].name == Animator::kAnyState)
      throw FieldError(item + inQuotes(Animator::kAnyState) +
                       " stands for every state in transitions; give this state another name");
    // Comparing with earlier items alone makes the message point at the later of two equal names.
    for (std::size_t k = 0; k < i; ++k)
      if (states[k].name == states[i].name) throw FieldError(item + "a second state named " + inQuotes(states[i].name));
  }
}

// Transitions are only checked once there are states to check them against.
void checkTransitions(const std::vector<AnimatorTransition>& transitions, const std::vector<AnimatorState>& states) {
  if (states.empty()) return;
  for (std::size_t i = 0; i < transitions.size(); ++i) {
    auto& t = transitions[i];
    std::string item = "item " + std::to_string(i) + ": ";
    if (t.from != Animator::kAnyState && !hasState(states, t.from))
      throw FieldError(item + "\"from\": no state " + inQuotes(t.from) + " among " + nameList(states));
    if (!hasState(states, t.to))
      throw FieldError(item + "\"to\": no state " + inQuotes(t.to) + " among " + nameList(states));
  }
}

void checkInitial(const std::string& initial, const std::vector<AnimatorState>& states, const std::string& what) {
  // An empty name is valid and means the first state; without states there is nothing to compare
  // with yet.
  if (states.empty() || initial.empty() || hasState(states, initial)) return;
  throw FieldError(what + inQuotes(initial) + " is not among " + nameList(states));
}

}  // namespace

// ---- Scene data ---------------------------------------------------------------

void Codec<AnimatorState>::load(AnimatorState& v, const Json& j, const LoadContext& ctx) {
  if (!j.is_object())
    throw FieldError("expected a state { \"name\": ..., \"frames\": [...] }, got " + describeJson(j));
  onlyKeys(j, {"name", "frames", "fps", "loop", "collider"}, "a state");
  if (!j.contains("name")) throw FieldError("a state needs a \"name\"");
  // Starts from the defaults, so a key left out gives its default and not what v held before.
  v = AnimatorState();
  loadKey(v.name, j, "name", ctx);
  if (v.name.empty()) throw FieldError("\"name\": a state needs a name");
  if (j.contains("frames")) loadKey(v.frames, j, "frames", ctx);
  for (std::size_t i = 0; i < v.frames.size(); ++i)
    if (v.frames[i].empty()) throw FieldError("\"frames\": item " + std::to_string(i) + ": a sprite name is empty");
  if (j.contains("fps")) {
    loadKey(v.fps, j, "fps", ctx);
    // Written as a negated comparison so that NaN is refused as well as negative numbers. 0 is
    // allowed and holds the first frame.
    if (!(v.fps >= 0)) throw FieldError("\"fps\": expected frames per second of 0 or more, got " + j["fps"].dump());
  }
  if (j.contains("loop")) loadKey(v.loop, j, "loop", ctx);
  if (j.contains("collider")) {
    const Json& c = j["collider"];
    if (!c.is_object())
      throw FieldError("\"collider\": expected { \"size\": [w, h], \"offset\": [x, y] }, got " + describeJson(c));
    try {
      onlyKeys(c, {"size", "offset"}, "a state's collider");
      if (!c.contains("size")) throw FieldError("a collider needs a \"size\"");
      AnimatorBox box;
      loadKey(box.size, c, "size", ctx);
      // Both sides must be above 0; a NaN fails this test too.
      if (!(box.size.x > 0 && box.size.y > 0))
        throw FieldError("\"size\": a box needs a width and a height above 0, got " + c["size"].dump());
      if (c.contains("offset")) loadKey(box.offset, c, "offset", ctx);
      // The box reaches the state once its size and offset have both been read and checked.
      v.collider = box;
    } catch (const FieldError& e) {
      throw FieldError(std::string("\"collider\": ") + e.what());
    }
  }
}

void Codec<AnimatorState>::save(const AnimatorState& v, Json& out) {
  out = [&]() -> Json {
  Json j = Json::object();
  j["name"] = v.name;
  j["frames"] = v.frames;
  j["fps"] = v.fps;
  j["loop"] = v.loop;
  if (v.collider) {
    Json c = Json::object();
    c["size"] = toJson(v.collider->size);
    c["offset"] = toJson(v.collider->offset);
    j["collider"] = c;
  }
  return j;
}();
}

void Codec<AnimatorTransition>::load(AnimatorTransition& v, const Json& j, const LoadContext& ctx) {
  if (!j.is_object())
    throw FieldError("expected a transition { \"from\": ..., \"to\": ..., \"when\": {...} }, got " + describeJson(j));
  onlyKeys(j, {"from", "to", "when", "trigger", "after"}, "a transition");
  v = AnimatorTransition();
  for (const char* key : {"from", "to"}) {
    if (!j.contains(key)) throw FieldError(std::string("a transition needs a ") + inQuotes(key));
    // A reference to the matching member lets both names share the same load and the same empty
    // check.
    std::string& name = std::string_view(key) == "from" ? v.from : v.to;
    loadKey(name, j, key, ctx);
    if (name.empty()) throw FieldError(inQuotes(key) + ": expected a state name, got \"\"");
  }
  // "any" has a meaning as a source only; as a target it would name no single state to enter.
  if (v.to == Animator::kAnyState)
    throw FieldError("\"to\": a transition leads to one state, not to " + inQuotes(Animator::kAnyState));
  if (j.contains("when")) {
    const Json& w = j["when"];
    if (!w.is_object())
      throw FieldError("\"when\": expected { \"parameter\": true or false, ... }, got " + describeJson(w));
    for (auto& [name, value] : w.items()) {
      AnimatorCondition c;
      c.parameter = name;
      try {
        Codec<bool>::load(c.value, value, ctx);
      } catch (const FieldError& e) {
        throw FieldError("\"when\": " + inQuotes(name) + ": " + e.what());
      }
      v.when.push_back(std::move(c));
    }
  }
  if (j.contains("trigger")) {
    loadKey(v.trigger, j, "trigger", ctx);
    if (v.trigger.empty()) throw FieldError("\"trigger\": expected a trigger name, got \"\"");
  }
  if (j.contains("after")) {
    float after = 0;
    loadKey(after, j, "after", ctx);
    if (!(after >= 0)) throw FieldError("\"after\": expected seconds of 0 or more, got " + j["after"].dump());
    // Kept as an optional, so that a given 0 stays distinct from no "after" when the transition is
    // saved.
    v.after = after;
  }
}

void Codec<AnimatorTransition>::save(const AnimatorTransition& v, Json& out) {
  out = [&]() -> Json {
  Json j = Json::object();
  j["from"] = v.from;
  j["to"] = v.to;
  if (!v.when.empty()) {
    Json w = Json::object();
    for (auto& c : v.when) w[c.parameter] = c.value;
    j["when"] = w;
  }
  if (!v.trigger.empty()) j["trigger"] = v.trigger;
  // Tests whether a value is present, not whether it is above 0: an "after" of 0 is written back.
  if (v.after) j["after"] = *v.after;
  return j;
}();
}

void Codec<AnimatorParameters>::load(AnimatorParameters& v, const Json& j, const LoadContext& ctx) {
  if (!j.is_object()) throw FieldError("expected { \"parameter\": true or false, ... }, got " + describeJson(j));
  // The loaded set replaces the former one; nothing is merged.
  v.values.clear();
  for (auto& [name, value] : j.items()) {
    AnimatorParameters::Value p;
    p.name = name;
    try {
      Codec<bool>::load(p.value, value, ctx);
    } catch (const FieldError& e) {
      throw FieldError(inQuotes(name) + ": " + e.what());
    }
    v.values.push_back(std::move(p));
  }
}

void Codec<AnimatorParameters>::save(const AnimatorParameters& v, Json& out) {
  out = [&]() -> Json {
  Json j = Json::object();
  for (auto& p : v.values) j[p.name] = p.value;
  return j;
}();
}

void Animator::describe(Fields<Animator>& f) {
  f.field("states", &Animator::states_)
      .field("initial", &Animator::initial_)
      .field("transitions", &Animator::transitions_)
      .field("parameters", &Animator::parameters_)
      .field("collider", &Animator::collider_)
      .state("state", [](const Animator& a) -> Json { return a.stateName(); })
      .state("frame", [](const Animator& a) -> Json { return a.currentFrame(); })
      .state("triggers", [](const Animator& a) -> Json {
        Json out = Json::array();
        for (auto& t : a.triggers_)
          if (t.value) out.push_back(t.name);
        return out;
      });
}

// Both checks come before the store, so a FieldError leaves the former states and links in place.
void Animator::accept(AnimatorField<std::vector<AnimatorState>>& field, std::vector<AnimatorState> states) {
  checkStates(states);
  // The initial state may have loaded first; the transitions are left to
  // their own load, since a scene that replaces a template's states may
  // replace its transitions right after.
  checkInitial(initial_.value, states, "the initial state ");
  field.value = std::move(states);
  resolve();
}

void Animator::accept(AnimatorField<std::vector<AnimatorTransition>>& field,
                      std::vector<AnimatorTransition> transitions) {
  // Passes when no states are loaded yet; accept for the states then calls resolve, which records
  // the transitions that match nothing.
  checkTransitions(transitions, states_.value);
  field.value = std::move(transitions);
  resolve();
}

// Takes the name unchecked, because the states may load after it. They check it when they arrive,
// and resolve records a name that is still unknown.
void Animator::accept(AnimatorField<std::string>& field, std::string initial) {
  field.value = std::move(initial);
  resolve();
}

void Animator::accept(AnimatorField<AnimatorParameters>& field, AnimatorParameters parameters) {
  // This drops parameters that earlier links had created, so the indices in links_ are stale until
  // resolve adds the missing names again and rebuilds the links.
  field.value = std::move(parameters);
  resolve();
}

// Checks the arguments before touching a member, so a bad graph throws and leaves the running one
// as it was.
void Animator::setGraph(std::vector<AnimatorState> states, std::vector<AnimatorTransition> transitions,
                        std::string initial) {
  auto within = [](const char* part, auto&& check) {
    try {
      check();
    } catch (const FieldError& e) {
      throw FieldError(std::string(part) + ": " + e.what());
    }
  };
  within("states", [&] { checkStates(states); });
  within("transitions", [&] { checkTransitions(transitions, states); });
  within("initial", [&] { checkInitial(initial, states, ""); });
  // The checks above let everything pass when there are no states, so this combination needs its
  // own test.
  if (states.empty() && (!transitions.empty() || !initial.empty()))
    throw FieldError("transitions or an initial state, but no states");
  states_.value = std::move(states);
  transitions_.value = std::move(transitions);
  initial_.value = std::move(initial);
  resolve();
  // resolve sets the initial state without going through enter, so its box must be applied here,
  // before evaluate may move on to another state.
  applyBox();
  evaluate();
}

// ---- Running ------------------------------------------------------------------

int Animator::stateIndex(std::string_view name) const {
  for (std::size_t i = 0; i < states_.value.size(); ++i)
    if (states_.value[i].name == name) return static_cast<int>(i);
  return -1;
}

// Adds an unknown name as false, which can move the vector's storage. Indices stay valid after
// that, but references taken before the call do not.
int Animator::parameterIndex(std::string_view name) {
  auto& values = parameters_.value.values;
  for (std::size_t i = 0; i < values.size(); ++i)
    if (values[i].name == name) return static_cast<int>(i);
  values.push_back({std::string(name), false});
  return static_cast<int>(values.size() - 1);
}

// Works like parameterIndex. Names are not removed when the graph is rebuilt, so a trigger set
// before a new graph arrives is still set after it.
int Animator::triggerIndex(std::string_view name) {
  for (std::size_t i = 0; i < triggers_.size(); ++i)
    if (triggers_[i].name == name) return static_cast<int>(i);
  triggers_.push_back({std::string(name), false});
  return static_cast<int>(triggers_.size() - 1);
}

// Collects problems instead of throwing, because the graph may be half replaced between two field
// loads. Each run clears the list, so onCreate logs what is still wrong with the last graph and
// not a passing mismatch.
void Animator::resolve() {
  const auto& states = states_.value;
  links_.clear();
  problems_.clear();
  if (states.empty() && (!transitions_.value.empty() || !initial_.value.empty()))
    problems_.push_back("it has transitions or an initial state, but no states");
  for (std::size_t i = 0; i < transitions_.value.size() && !states.empty(); ++i) {
    const auto& t = transitions_.value[i];
    Link link;
    // Here -1 can mean either any state or a name not found; the test below looks at the name
    // again to tell them apart.
    link.from = t.from == kAnyState ? -1 : stateIndex(t.from);
    link.to = stateIndex(t.to);
    if ((t.from != kAnyState && link.from < 0) || link.to < 0) {
      problems_.push_back("transition " + std::to_string(i) + " (" + inQuotes(t.from) + " to " + inQuotes(t.to) +
                          ") names a state not among " + nameList(states) + "; it will never fire");
      // Skipped transitions leave no link, so positions in links_ need not match those in
      // transitions_; the order is kept, since the first link that holds wins.
      continue;
    }
    link.trigger = t.trigger.empty() ? -1 : triggerIndex(t.trigger);
    for (auto& c : t.when) link.when.emplace_back(parameterIndex(c.parameter), c.value);
    link.after = t.after.value_or(0.0f);
    links_.push_back(std::move(link));
  }
  current_ = states.empty() ? -1 : 0;
  if (!initial_.value.empty() && !states.empty()) {
    int i = stateIndex(initial_.value);
    // An unknown initial name leaves current_ at 0, the first state, and adds a problem.
    if (i >= 0)
      current_ = i;
    else
      problems_.push_back("the initial state " + inQuotes(initial_.value) + " is not among " + nameList(states) +
                          "; it starts in " + inQuotes(states.front().name));
  }
  timeInState_ = 0;
}

bool Animator::holds(const Link& link) const {
  // A link from any state is barred while its target is current. A link that names its source has
  // no such bar, so one from a state to itself enters that state again and restarts its time.
  if (link.from < 0 ? link.to == current_ : link.from != current_) return false;
  // With "after" 0.5, a summed time of 0.4999995 counts as reached, since adding the tolerance
  // gives 0.5000005.
  if (timeInState_ + kTimeTolerance < link.after) return false;
  if (link.trigger >= 0 && !triggers_[static_cast<std::size_t>(link.trigger)].value) return false;
  for (auto [parameter, wanted] : link.when)
    if (parameters_.value.values[static_cast<std::size_t>(parameter)].value != wanted) return false;
  return true;
}

// Fires links until none holds, scanning from the first link again after each one because the
// current state has changed. An index below 0 means there are no states.
void Animator::evaluate() {
  if (evaluating_ || current_ < 0) return;
  // A change made from onStateChanged is seen by the loop below rather than
  // by a second one nested inside it.
  evaluating_ = true;
  // Clears the flag on every way out, including an exception from onStateChanged; left set, it
  // would block all later evaluation.
  struct Done {
    bool& flag;
    ~Done() { flag = false; }
  } done{evaluating_};
  for (int fired = 0;; ++fired) {
    const Link* next = nullptr;
    for (const Link& l : links_)
      if (holds(l)) {
        next = &l;
        break;
      }
    if (!next) return;
    // Tested after a link is found, so a chain of exactly 8 that then settles gives no warning. If
    // a ninth holds, it is not fired and waits for the next evaluation.
    if (fired == kMaxTransitionsPerStep) {
      // One warning per animator, since a cycle would otherwise log again on each frame.
      if (!warnedCycle_) {
        warnedCycle_ = true;
        Log::warning("Animator on " + inQuotes(object().path()) + ": " + std::to_string(kMaxTransitionsPerStep) +
                     " transitions in one step, stopped in " + inQuotes(stateName()) +
                     "; its transitions go round in a cycle");
      }
      return;
    }
    // next points into links_, which onStateChanged can rebuild through setGraph, so nothing may
    // read it once enter has been called.
    int to = next->to;
    // Cleared before enter, so that a trigger set again from onStateChanged is kept for the next
    // pass of the loop.
    if (next->trigger >= 0) triggers_[static_cast<std::size_t>(next->trigger)].value = false;
    enter(to);
  }
}

void Animator::enter(int state) {
  current_ = state;
  // Time past the exit point is not carried over: with "after" 0.5 and frames of 0.2 s the link
  // fires at 0.6, and the new state starts at 0, not at 0.1.
  timeInState_ = 0;
  // The box changes before the callback, so a listener already sees the new pose's collider.
  applyBox();
  if (onStateChanged) onStateChanged(states_.value[static_cast<std::size_t>(state)]);
}

void Animator::setBool(std::string_view name, bool value) {
  // The index is found first because the lookup may grow the vector; the reference is taken
  // afterwards.
  auto& p = parameters_.value.values[static_cast<std::size_t>(parameterIndex(name))];
  // An unchanged value cannot make a new link hold, so evaluation is skipped. A first call with
  // false still creates the parameter.
  if (p.value == value) return;
  p.value = value;
  evaluate();
}

bool Animator::getBool(std::string_view name) const {
  for (auto& p : parameters_.value.values)
    if (p.name == name) return p.value;
  return false;
}

void Animator::setTrigger(std::string_view name) {
  // Set before evaluating, so a waiting link can use it up within this call. If none holds, it
  // stays set for later.
  triggers_[static_cast<std::size_t>(triggerIndex(name))].value = true;
  evaluate();
}

// Needs no evaluation, because clearing a trigger cannot make a link hold. An unknown name is
// ignored and not created.
void Animator::resetTrigger(std::string_view name) {
  for (auto& t : triggers_)
    if (t.name == name) t.value = false;
}

bool Animator::getTrigger(std::string_view name) const {
  for (auto& t : triggers_)
    if (t.name == name) return t.value;
  return false;
}

const AnimatorState& Animator::state() const {
  // Static because a reference to it is returned; it has an empty name, no frames and no collider.
  static const AnimatorState none;
  return current_ < 0 ? none : states_.value[static_cast<std::size_t>(current_)];
}

// Counts the whole frames played and wraps or clamps them. With three frames at 10 fps, 0.35 s
// gives 3 played: a looping state shows index 0, one that does not loop stays at 2.
int Animator::frameIndex() const {
  const AnimatorState& s = state();
  if (s.frames.empty()) return -1;
  // At 0 fps the first frame is held whatever the time.
  if (!(s.fps > 0)) return 0;
  auto count = static_cast<long long>(s.frames.size());
  auto played = static_cast<long long>(std::floor((timeInState_ + kTimeTolerance) * s.fps));
  return static_cast<int>(s.loop ? played % count : std::min(played, count - 1));
}

const std::string& Animator::currentFrame() const {
  // Static for the same reason as in state(): the caller gets a reference.
  static const std::string none;
  int i = frameIndex();
  return i < 0 ? none : state().frames[static_cast<std::size_t>(i)];
}

// ---- The collider ---------------------------------------------------------------

void Animator::applyBox() {
  // A collider not yet created takes the box now and is built with it.
  BoxCollider* b = collider_.get();
  // appliedBox_ is left alone here, so a later call with a collider still sees the difference and
  // applies the box.
  if (!b) return;
  const std::optional<AnimatorBox>& wanted = state().collider;
  // Two states in a row with equal boxes leave the collider untouched.
  if (wanted == appliedBox_) return;
  // The own box is read only while no override is on. With an own box of 1 by 2, going from a 0.8
  // by 0.9 state to a 0.8 by 0.5 one keeps 1 by 2 as the box to return to; saving again would
  // store 0.8 by 0.9 instead.
  if (!appliedBox_) ownBox_ = {b->size, b->offset};
  const AnimatorBox& use = wanted ? *wanted : ownBox_;
  b->setBox(use.size, use.offset);
  appliedBox_ = wanted;
}

// Logging waits until now because the object's path is needed and the field loads may still have
// mended the graph. A collider already named by the data is kept. Evaluating here lets a link that
// the starting parameters satisfy fire before the first onFrame.
void Animator::onCreate() {
  for (auto& p : problems_) Log::error("Animator on " + inQuotes(object().path()) + ": " + p);
  problems_.clear();
  if (!collider_) collider_ = object().get<BoxCollider>();
  applyBox();
  evaluate();
}

void Animator::onFirstFrame() {
  // A collider added in code after this component.
  if (!collider_) collider_ = object().get<BoxCollider>();
  // Applies the current state's box to a collider found just now; if it was already applied, the
  // call changes nothing.
  applyBox();
}

void Animator::onFrame() {
  // Evaluation follows even when the delta is 0, so links that wait on parameters or triggers can
  // still fire while the time in the state stands still.
  timeInState_ += runtime().time().delta();
  evaluate();
}

KAGE_REGISTER(Animator)

}  // namespace kage
