// Layer animation/: state machines of sprite frames and collider poses.
// Uses core/ and physics/.
//
// Animation: a small state machine driven by named boolean parameters and
// triggers. Each state shows a flip-book of sprite frames and may reshape
// the object's box collider (the crouched pose really ducks).
//
// Scene data:
//
//   { "type": "Animator",
//     "states": [
//       { "name": "run", "frames": ["ninja/run1", "ninja/run2"], "fps": 10 },
//       { "name": "jump", "frames": ["ninja/jump"] },
//       { "name": "crouch", "frames": ["ninja/crouch"],
//         "collider": { "size": [0.8, 0.9], "offset": [0, -0.45] } },
//       { "name": "hit", "frames": ["ninja/hit1", "ninja/hit2"], "fps": 8, "loop": false } ],
//     "initial": "run",                          optional: the first state by default
//     "transitions": [
//       { "from": "run", "to": "jump", "when": { "jump": true } },
//       { "from": "jump", "to": "run", "when": { "jump": false } },
//       { "from": "run", "to": "crouch", "when": { "crouch": true, "jump": false } },
//       { "from": "crouch", "to": "run", "when": { "crouch": false } },
//       { "from": "any", "to": "hit", "trigger": "hurt" },
//       { "from": "hit", "to": "run", "after": 0.5 } ],
//     "parameters": { "jump": false },           optional starting values
//     "collider": "" }                           optional: which BoxCollider the
//                                                 states reshape (an object path;
//                                                 by default the first one on
//                                                 this object, looked for at
//                                                 creation and first frame)
//
// How it runs:
//
// - A transition fires when everything it asks holds at once: every "when"
//   parameter has its value, its "trigger" is set, and at least "after"
//   seconds of game time were spent in the state. The first transition in
//   the list that holds wins. "from": "any" leaves any state but the one it
//   leads to, so a held parameter does not restart its state every frame.
// - Transitions are looked at every frame (after the frame's game time is
//   counted) and at once after setBool and setTrigger, so a change made by a
//   component shows in the same frame whatever the hook order. One look may
//   chain several transitions, at most kMaxTransitionsPerStep.
// - A parameter not in "parameters" is created by the first setBool or by a
//   transition that reads it, false until set; getBool of an unknown name is
//   false.
// - A trigger stays set until a transition that uses it fires, which clears
//   it, or until resetTrigger.
// - Entering a state starts its time at 0. Game time drives everything, so
//   an animation stops while the time scale is 0 and while its object is
//   hidden; a hidden animator keeps its state and parameters.
// - A state with a "collider" sets that box on the collider when it is
//   entered; entering a state without one gives the collider back the box it
//   had before the first override.
//
// Snapshots show "state" (the current state's name), "frame" (the sprite
// shown), "parameters" (every boolean with its live value) and "triggers"
// (the names set), beside the graph as loaded.
//
// Bad data is a FieldError that fails the scene load. The scene loader reads
// a component's keys in name order ("initial", "parameters", "states",
// "transitions"), so loading the states checks the initial state, and
// loading the transitions checks them against the states. What only shows
// once everything is in place (a template's transitions left naming states
// that a scene replaced) is logged when the animator is created, and the
// transitions concerned never fire.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/Component.h"
#include "core/Codec.h"
#include "core/Math.h"
#include "core/Ref.h"

namespace kage {

class BoxCollider;

// A box that a state puts on the collider while it lasts.
struct AnimatorBox {
  Vec2 size{1, 1};
  Vec2 offset;
  friend bool operator==(const AnimatorBox&, const AnimatorBox&) = default;
};

// Frames per second of a state whose data gives none.
inline constexpr float kAnimatorDefaultFps = 10;

struct AnimatorState {
  std::string name;
  std::vector<std::string> frames;  // sprite names, shown in turn
  float fps = kAnimatorDefaultFps;  // 0 holds the first frame
  bool loop = true;                 // false: holds the last frame once played
  std::optional<AnimatorBox> collider;
};

struct AnimatorCondition {
  std::string parameter;
  bool value = true;
};

struct AnimatorTransition {
  std::string from;  // a state name, or kAnyState
  std::string to;
  std::vector<AnimatorCondition> when;
  std::string trigger;         // "" when none
  std::optional<float> after;  // seconds of game time in the state
};

// Starting values of the boolean parameters, and their live values in
// snapshots: { "jump": false, "crouch": false }.
struct AnimatorParameters {
  struct Value {
    std::string name;
    bool value = false;
  };
  std::vector<Value> values;
};

template <>
struct Codec<AnimatorState> {
  static void load(AnimatorState& v, const Json& j, const LoadContext& ctx);
  static void save(const AnimatorState& v, Json& out);
};
template <>
struct Codec<AnimatorTransition> {
  static void load(AnimatorTransition& v, const Json& j, const LoadContext& ctx);
  static void save(const AnimatorTransition& v, Json& out);
};
template <>
struct Codec<AnimatorParameters> {
  static void load(AnimatorParameters& v, const Json& j, const LoadContext& ctx);
  static void save(const AnimatorParameters& v, Json& out);
};

class Animator;

// One part of an animator's graph as its field table sees it: loading it
// hands the new value to the animator, which checks it against the rest of
// the graph before taking it.
template <class V>
struct AnimatorField {
  V value{};
  Animator* owner = nullptr;
};

class Animator : public Component {
  KAGE_COMPONENT(Animator)
 public:
  static constexpr const char* kAnyState = "any";
  // A cycle of transitions that all hold (a -> b -> a) would otherwise spin
  // for ever; real graphs chain two or three at most.
  static constexpr int kMaxTransitionsPerStep = 8;

  static void describe(Fields<Animator>& f);

  // Builds the graph in code (tools and tests); the same checks as scene
  // data, thrown as FieldError, all parts checked together. `initial` ""
  // starts in the first state. Starts over in the initial state.
  void setGraph(std::vector<AnimatorState> states, std::vector<AnimatorTransition> transitions,
                std::string initial = "");

  void setBool(std::string_view name, bool value);
  bool getBool(std::string_view name) const;
  void setTrigger(std::string_view name);
  void resetTrigger(std::string_view name);
  bool getTrigger(std::string_view name) const;

  // The current state; an empty state when the graph has none.
  const AnimatorState& state() const;
  const std::string& stateName() const { return state().name; }
  // Seconds of game time since the current state was entered.
  double timeInState() const { return timeInState_; }
  // The sprite to show now, from the time in the state and its fps; "" when
  // the state has no frames.
  const std::string& currentFrame() const;
  // Index of that frame in state().frames, or -1.
  int frameIndex() const;

  const std::vector<AnimatorState>& states() const { return states_.value; }
  const std::vector<AnimatorTransition>& transitions() const { return transitions_.value; }

  // Called after every transition, with the state just entered.
  std::function<void(const AnimatorState&)> onStateChanged;

  void onCreate() override;
  void onFirstFrame() override;
  void onFrame() override;

 private:
  template <class V, class E>
  friend struct Codec;

  // A transition with its names turned into indices.
  struct Link {
    int from = -1;  // -1: any state
    int to = 0;
    int trigger = -1;
    std::vector<std::pair<int, bool>> when;  // parameter index, wanted value
    double after = 0;
  };

  // Field loads, through Codec<AnimatorField<V>>.
  void accept(AnimatorField<std::vector<AnimatorState>>& field, std::vector<AnimatorState> states);
  void accept(AnimatorField<std::vector<AnimatorTransition>>& field, std::vector<AnimatorTransition> transitions);
  void accept(AnimatorField<std::string>& field, std::string initial);
  void accept(AnimatorField<AnimatorParameters>& field, AnimatorParameters parameters);

  int stateIndex(std::string_view name) const;
  int parameterIndex(std::string_view name);
  int triggerIndex(std::string_view name);
  // Rebuilds the links and starts over in the initial state; what cannot be
  // resolved is kept in problems_.
  void resolve();
  bool holds(const Link& link) const;
  void evaluate();
  void enter(int state);
  void applyBox();

  AnimatorField<std::vector<AnimatorState>> states_{{}, this};
  AnimatorField<std::vector<AnimatorTransition>> transitions_{{}, this};
  AnimatorField<std::string> initial_{{}, this};
  AnimatorField<AnimatorParameters> parameters_{{}, this};
  Ref<BoxCollider> collider_;

  std::vector<AnimatorParameters::Value> triggers_;  // value: set
  std::vector<Link> links_;
  std::vector<std::string> problems_;
  int current_ = -1;
  double timeInState_ = 0;
  std::optional<AnimatorBox> appliedBox_;  // on the collider now; none: its own box
  AnimatorBox ownBox_;                     // its own box, kept while overridden
  bool evaluating_ = false;
  bool warnedCycle_ = false;
};

template <class V>
struct Codec<AnimatorField<V>> {
  static void load(AnimatorField<V>& f, const Json& j, const LoadContext& ctx) {
    V v{};
    Codec<V>::load(v, j, ctx);
    f.owner->accept(f, std::move(v));
  }
  static void save(const AnimatorField<V>& f, Json& out) { Codec<V>::save(f.value, out); }
};

}  // namespace kage
