// The animation controller: states chosen by boolean parameters, triggers
// and exit times; flip-book frames; the crouch collider override; and the
// scene data that describes a graph, good and bad.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>
#include <nlohmann/json.hpp>

#include "animation/Animator.h"
#include "core/Fields.h"
#include "core/Log.h"
#include "physics/Physics.h"
#include "core/Runtime.h"

namespace kage {
namespace {

namespace fs = std::filesystem;

// A fresh assets and data directory per test, removed afterwards.
struct TempDir {
  // `mkdtemp` writes the unique name over the X characters in place, so it needs the string's own
  // writable buffer. The two subfolders are made here because the tests write files with
  // `ofstream`, which creates no directories.
  TempDir() {
    std::string pattern = (fs::temp_directory_path() / "kage-animator-XXXXXX").string();
    path = mkdtemp(pattern.data());
    fs::create_directories(path / "scenes");
    fs::create_directories(path / "templates");
  }
  ~TempDir() { fs::remove_all(path); }
  // A copy would name the same directory, and whichever of the two was destroyed first would
  // delete it under the other.
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  fs::path path;
};

// Paths resolve from the top of the running scene, as in a scene file.
class TestContext : public LoadContext {
 public:
  // Keeps a reference to the runtime, which must therefore outlive the context; the path is held
  // as a copy.
  TestContext(Runtime& rt, fs::path assets) : rt_(rt), assets_(std::move(assets)) {}
  Object* object(std::string_view path) const override { return rt_.findPath(path); }
  // No template can be found through this context, which serves only the fields loaded one by one.
  // The test with a template loads a whole scene through the runtime instead.
  const Template* templateNamed(std::string_view) const override { return nullptr; }
  int layerNamed(std::string_view name) const override { return rt_.layerNamed(name); }
  const fs::path& assets() const override { return assets_; }

 private:
  Runtime& rt_;
  fs::path assets_;
};

// The ninja's graph: run, jump, crouch (a lower box) and a short hit pose.
const char* const kNinja = R"({
  "states": [
    { "name": "run", "frames": ["ninja/run1", "ninja/run2", "ninja/run3", "ninja/run4"], "fps": 10 },
    { "name": "jump", "frames": ["ninja/jump"] },
    { "name": "crouch", "frames": ["ninja/crouch"], "collider": { "size": [1, 1], "offset": [0, -0.5] } },
    { "name": "hit", "frames": ["ninja/hit1", "ninja/hit2"], "loop": false }
  ],
  "initial": "run",
  "transitions": [
    { "from": "run", "to": "jump", "when": { "jump": true } },
    { "from": "jump", "to": "run", "when": { "jump": false } },
    { "from": "run", "to": "crouch", "when": { "crouch": true, "jump": false } },
    { "from": "crouch", "to": "run", "when": { "crouch": false } },
    { "from": "crouch", "to": "jump", "when": { "jump": true } },
    { "from": "any", "to": "hit", "trigger": "hurt" },
    { "from": "hit", "to": "run", "after": 0.5 }
  ]
})";

// Offers two ways to an animator: its fields loaded directly, for most tests, and scene files
// written to the temporary directory, for what depends on creation order or on a failing load.
// States entered are recorded in `entered`, so a test can see those passed through within a single
// call as well as the final one.
class AnimatorTest : public ::testing::Test {
 protected:
  // One temporary directory serves as both of the runtime's directories. The log is shared by the
  // whole process, so it is emptied here for tests that count warnings exactly; the destructor
  // turns the echo back on for the tests that follow.
  AnimatorTest() : rt({dir.path, dir.path}), ctx(rt, dir.path) {
    Log::clear();
    Log::setEcho(false);
  }
  ~AnimatorTest() override { Log::setEcho(true); }

  // Loads the data into a new Animator through its field table, key by key
  // in the order a scene file is read, then puts it on the object: data in
  // place before the creation step, as when a scene loads.
  Animator& addAnimator(Object& o, const Json& data) {
    // The component is filled while it belongs to no object and is then moved into one, so the
    // object owns it and the returned reference lasts only as long as it stays there. The cast
    // holds because the component was made from Animator's own type.
    auto c = Animator::staticType().make();
    for (auto& [key, value] : data.items()) load(*c, key, value);
    return static_cast<Animator&>(o.addComponent(std::move(c)));
  }
  Animator& ninja(const char* graph = kNinja) {
    // The callback is attached after the animator has been added, so entering the initial state
    // goes unrecorded and `entered` holds later changes only. It points into the fixture and
    // appends to the one shared list, whichever animator calls it.
    auto& a = addAnimator(rt.createObject("Ninja"), Json::parse(graph));
    a.onStateChanged = [this](const AnimatorState& s) { entered.push_back(s.name); };
    return a;
  }
  // Loads one field as a scene file would. A failed `ASSERT` leaves only this function, not the
  // calling test, whereas an exception from the field's loader passes on to the caller, which the
  // tests of bad data rely on.
  void load(Component& c, const std::string& field, const Json& value) {
    const FieldInfo* f = Animator::staticType().field(field);
    ASSERT_NE(f, nullptr) << field;
    f->load(c, value, ctx);
  }
  // Reads a field back through its saver, which also makes the running state, the current frame
  // and the set triggers visible in the form a snapshot has.
  static Json dump(const Component& a, const char* field) { return Animator::staticType().field(field)->save(a); }
  void writeScene(const std::string& name, const std::string& text) {
    std::ofstream(dir.path / "scenes" / (name + ".json")) << text;
  }

  // The order of these members matters: they are built from top to bottom, the runtime needs the
  // directory and the context needs the runtime. Destruction runs the other way, so the directory
  // goes after the runtime that uses it.
  TempDir dir;
  Runtime rt;
  TestContext ctx;
  std::vector<std::string> entered;
};

// The rows are one continuous story for one animator, not separate cases: parameters and state
// carry over. In the third row crouch is still true from the first, so clearing jump leads from
// jump to run and, in the same call, on to crouch.
TEST_F(AnimatorTest, BooleanParametersChooseTheStateAtOnce) {
  struct Step {
    const char* parameter;
    bool value;
    const char* state;
    // Every state entered by this step in order, including those left again at once; empty when
    // the step causes no change.
    std::vector<std::string> entered;
  };
  const Step steps[] = {
      {"crouch", true, "crouch", {"crouch"}},
      {"jump", true, "jump", {"jump"}},
      // Landing while still holding crouch chains through run in one look.
      {"jump", false, "crouch", {"run", "crouch"}},
      {"crouch", false, "run", {"run"}},
      {"jump", true, "jump", {"jump"}},
      {"crouch", true, "jump", {}},  // no way from jump to crouch
      {"crouch", true, "jump", {}},  // setting the same value again changes nothing
      {"jump", false, "crouch", {"run", "crouch"}},
  };
  Animator& a = ninja();
  EXPECT_EQ(a.stateName(), "run");
  rt.frame();
  for (const Step& s : steps) {
    SCOPED_TRACE(std::string(s.parameter) + " = " + (s.value ? "true" : "false"));
    entered.clear();
    a.setBool(s.parameter, s.value);
    EXPECT_EQ(a.getBool(s.parameter), s.value);
    EXPECT_EQ(a.stateName(), s.state) << "visible before the animator's next frame";
    EXPECT_EQ(entered, s.entered);
    // The change was made by `setBool` itself; the frame checks that the animator's own update
    // finds nothing more to do.
    rt.frame();
    EXPECT_EQ(a.stateName(), s.state) << "and it holds over the frame";
  }
}

// Crouch and jump exist from the start because the transitions mention them. Reading an unknown
// name gives false and leaves the list alone, while setting one adds it, even though no transition
// depends on it.
TEST_F(AnimatorTest, ParametersNotDeclaredReadFalseAndAreMadeBySetBool) {
  Animator& a = ninja();
  EXPECT_FALSE(a.getBool("fly"));
  EXPECT_EQ(dump(a, "parameters"), Json::parse(R"({"crouch": false, "jump": false})"))
      << "the parameters the transitions read exist from the start; an unknown name read is not added";
  a.setBool("fly", true);
  EXPECT_TRUE(a.getBool("fly"));
  EXPECT_EQ(a.stateName(), "run");
  EXPECT_EQ(dump(a, "parameters"), Json::parse(R"({"crouch": false, "fly": true, "jump": false})"));
}

// Follows a trigger through three fates: used at once, kept waiting because its transition cannot
// fire, and kept because no transition asks for it.
TEST_F(AnimatorTest, ATriggerFiresOneTransitionAndIsConsumed) {
  Animator& a = ninja();
  rt.frame(0.1);
  a.setTrigger("hurt");
  EXPECT_EQ(a.stateName(), "hit");
  EXPECT_FALSE(a.getTrigger("hurt")) << "consumed by the transition it fired";
  EXPECT_EQ(dump(a, "triggers"), Json::array());
  rt.frame(0.1);
  rt.frame(0.1);
  // The trigger fired between frames, so the time in "hit" starts at zero and two frames of 0.1 s
  // make 0.2. The tolerance covers rounding in the sum.
  EXPECT_NEAR(a.timeInState(), 0.2, 1e-6);

  // Already in "hit": the transition from any state does not restart it,
  // and the trigger waits, set, for a transition that can use it.
  entered.clear();
  a.setTrigger("hurt");
  EXPECT_EQ(a.stateName(), "hit");
  EXPECT_NEAR(a.timeInState(), 0.2, 1e-6);
  EXPECT_TRUE(a.getTrigger("hurt"));
  EXPECT_EQ(dump(a, "triggers"), Json::array({"hurt"}));
  EXPECT_EQ(entered, std::vector<std::string>{});
  rt.frame(0.1);
  rt.frame(0.1);
  rt.frame(0.1);  // 0.5 s in "hit": back to run, where the waiting trigger fires at once
  // The third of these frames brings the time from 0.2 to 0.5 s, so "hit" gives way to "run"; the
  // waiting trigger then leads from "run" straight back to "hit" within the same frame.
  EXPECT_EQ(entered, (std::vector<std::string>{"run", "hit"}));
  EXPECT_FALSE(a.getTrigger("hurt"));
  // Exactly zero, since "hit" was entered anew after this frame's time had been counted.
  EXPECT_EQ(a.timeInState(), 0);

  // A trigger no transition uses stays set until it is reset.
  a.setTrigger("end");
  // One second is long enough for "hit" to run out and return to "run", so the trigger is seen to
  // survive a transition that does not ask for it.
  for (int i = 0; i < 10; ++i) rt.frame(0.1);
  EXPECT_TRUE(a.getTrigger("end"));
  a.resetTrigger("end");
  EXPECT_FALSE(a.getTrigger("end"));
  EXPECT_EQ(dump(a, "triggers"), Json::array());
}

// "any" in a transition stands for whichever state is current. Each round has its own animator, so
// a parameter set for one start does not carry over to the next.
TEST_F(AnimatorTest, ATransitionFromAnyLeavesEveryOtherState) {
  struct Start {
    const char* setup;  // parameter set to true first
    const char* state;
  };
  for (Start s : {Start{"", "run"}, Start{"jump", "jump"}, Start{"crouch", "crouch"}}) {
    SCOPED_TRACE(s.state);
    Animator& a = ninja();
    // An empty string means that no parameter is needed, because "run" is the initial state.
    if (*s.setup) a.setBool(s.setup, true);
    ASSERT_EQ(a.stateName(), s.state);
    a.setTrigger("hurt");
    EXPECT_EQ(a.stateName(), "hit");
  }
}

// "hit" ends after 0.5 s of game time, and a frame adds 0.1 s times the scale. Scale 1 therefore
// takes 5 frames, 0.5 takes 10, 0.25 takes 20 and 0.2 takes 25; at scale 0 the time stands still
// and the state never ends.
TEST_F(AnimatorTest, ExitTimeCountsGameTimeAtEveryScale) {
  struct Case {
    float scale;
    int framesInHit;  // frames of 0.1 s spent in "hit" before "run"; -1: never
  };
  // At 0.2 a frame lasts a hair under 0.02 s, so the 25th frame only just
  // reaches 0.5 s.
  for (Case k : {Case{1.0f, 5}, Case{0.5f, 10}, Case{0.25f, 20}, Case{0.2f, 25}, Case{0.0f, -1}}) {
    SCOPED_TRACE("time scale " + std::to_string(k.scale));
    Animator& a = ninja();
    rt.time().setScale(k.scale);
    a.setTrigger("hurt");
    int frames = 0;
    // The limit of 100 frames ends the round at scale 0, where the state would hold forever; the
    // slowest of the others needs only 25.
    while (a.stateName() == "hit" && frames < 100) {
      rt.frame(0.1);
      ++frames;
      // Sampled at the third frame because every case is still in "hit" by then, the fastest
      // leaving at the fifth.
      if (frames == 3) {
        EXPECT_NEAR(a.timeInState(), 0.3 * k.scale, 1e-5);
      }
    }
    if (k.framesInHit < 0) {
      EXPECT_EQ(a.stateName(), "hit");
    } else {
      EXPECT_EQ(frames, k.framesInHit);
    }
    // The animator is removed so that the next round's frames run with its own alone. The time
    // scale belongs to the runtime and stays until the next round sets it.
    rt.remove(a.object());
  }
}

// The frame shown is the time in the state times fps, rounded down, then wrapped for a loop or
// held at the last frame for a single play. 22 steps of 0.05 s at 10 fps give 11, which wraps to 2
// in a loop of three; 20 steps give 10, held at 3 in a single play of four.
TEST_F(AnimatorTest, FlipBookFramesFollowTheTimeInTheState) {
  struct Case {
    const char* name;
    float fps;
    bool loop;
    int frameCount;
    int steps;  // game frames, of `step` seconds each
    double step;
    int shown;
  };
  const Case cases[] = {
      {"first frame on entry", 10, true, 4, 0, 0.05, 0},
      {"0.25 s at 10 fps is the third frame", 10, true, 4, 5, 0.05, 2},
      {"0.3 s at 10 fps is the fourth frame", 10, true, 4, 6, 0.05, 3},
      // 0.02 s frames sum to a hair under 0.3 s.
      {"0.3 s in short frames is the fourth frame too", 10, true, 4, 15, 0.02, 3},
      {"a loop wraps to the start", 10, true, 4, 9, 0.05, 0},
      {"a loop wraps over many turns", 10, true, 3, 22, 0.05, 2},
      {"a single play part way", 10, false, 4, 3, 0.05, 1},
      {"a single play holds its last frame", 10, false, 4, 20, 0.05, 3},
      {"4 fps", 4, true, 2, 6, 0.05, 1},
      {"0 fps holds the first frame", 0, true, 3, 10, 0.05, 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    AnimatorState s;
    s.name = "spin";
    s.fps = k.fps;
    s.loop = k.loop;
    for (int i = 0; i < k.frameCount; ++i) s.frames.push_back("spin" + std::to_string(i));
    Animator& a = rt.createObject("Spinner").add<Animator>();
    // No initial state is named, so the animator starts in the first one of the list.
    a.setGraph({s}, {});
    for (int i = 0; i < k.steps; ++i) rt.frame(k.step);
    EXPECT_EQ(a.frameIndex(), k.shown);
    EXPECT_EQ(a.currentFrame(), s.frames[static_cast<std::size_t>(k.shown)]);
    EXPECT_EQ(dump(a, "frame"), s.frames[static_cast<std::size_t>(k.shown)]);
    rt.remove(a.object());
  }

  // Two ways to have nothing to show: no graph at all, and a state whose frame list is empty. Both
  // give an empty frame name, and the second an index of -1, so callers must check the index
  // before using it on the list.
  Animator& blank = rt.createObject("Blank").add<Animator>();
  EXPECT_EQ(blank.currentFrame(), "") << "no graph";
  blank.setGraph({AnimatorState{"still", {}, 10, true, {}}}, {});
  rt.frame();
  EXPECT_EQ(blank.stateName(), "still");
  EXPECT_EQ(blank.currentFrame(), "") << "a state with no frames";
  EXPECT_EQ(blank.frameIndex(), -1);
}

// Three frames of 0.05 s make 0.15 s, which is the second picture of "run" at 10 fps. Entering
// "hit" starts again from zero, so its first picture shows at once and its second after a further
// 0.1 s, whatever time "run" had reached.
TEST_F(AnimatorTest, AStateChangeRestartsItsFlipBook) {
  Animator& a = ninja();
  for (int i = 0; i < 3; ++i) rt.frame(0.05);
  EXPECT_EQ(a.currentFrame(), "ninja/run2");
  a.setTrigger("hurt");
  EXPECT_EQ(a.currentFrame(), "ninja/hit1");
  rt.frame(0.05);
  rt.frame(0.05);
  EXPECT_EQ(a.currentFrame(), "ninja/hit2");
}

// Each row is a field value that must be refused with a message naming the faulty part, so that
// whoever wrote the data can find it. Misspelt keys such as "fsp" and "wen" are refused as well,
// not ignored.
TEST_F(AnimatorTest, BadGraphDataIsRefusedNamingTheFault) {
  const Json ninjaStates = Json::parse(kNinja)["states"];
  struct Case {
    const char* field;
    const char* value;
    // A fragment the error must contain. The rest of the wording is free to change.
    const char* mentions;
  };
  const Case cases[] = {
      {"transitions", R"([{"from": "run", "to": "fly"}])", "\"fly\""},
      {"transitions", R"([{"from": "fly", "to": "run"}])", "\"fly\""},
      {"transitions", R"([{"from": "run", "to": "jump"}, {"from": "jump", "to": "Run"}])", "item 1"},
      {"transitions", R"([{"from": "run", "to": "any"}])", "\"any\""},
      {"transitions", R"([{"from": "run"}])", "\"to\""},
      {"transitions", R"([{"from": "run", "to": "jump", "when": {"jump": 1}}])", "\"jump\""},
      {"transitions", R"([{"from": "run", "to": "jump", "when": ["jump"]}])", "\"when\""},
      {"transitions", R"([{"from": "run", "to": "jump", "after": -1}])", "\"after\""},
      {"transitions", R"([{"from": "run", "to": "jump", "trigger": ""}])", "\"trigger\""},
      {"transitions", R"([{"from": "run", "to": "jump", "wen": {"jump": true}}])", "\"wen\""},
      {"transitions", R"({"from": "run", "to": "jump"})", "a list"},
      {"states", R"([{"name": "run", "fsp": 10}])", "\"fsp\""},
      {"states", R"([{"frames": ["a"]}])", "\"name\""},
      {"states", R"([{"name": ""}])", "\"name\""},
      {"states", R"([{"name": "run"}, {"name": "run"}])", "second state named \"run\""},
      {"states", R"([{"name": "any"}])", "\"any\""},
      {"states", R"([{"name": "run", "fps": -2}])", "\"fps\""},
      {"states", R"([{"name": "run", "frames": "run1"}])", "\"frames\""},
      {"states", R"([{"name": "run", "collider": {"offset": [0, 1]}}])", "\"size\""},
      {"states", R"([{"name": "run", "collider": {"size": [1, 0]}}])", "\"size\""},
      {"states", R"([{"name": "run", "collider": {"size": [1, 1], "centre": [0, 0]}}])", "\"centre\""},
      // The initial state was read before the states it must be among.
      {"states", R"([{"name": "walk"}])", "\"run\""},
      {"parameters", R"({"jump": "yes"})", "\"jump\""},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(std::string(k.field) + ": " + k.value);
    // A fresh component for every case, so nothing accepted in one can influence the next. It is
    // never added to an object: the faults must be found while loading.
    auto c = Animator::staticType().make();
    load(*c, "initial", "run");
    // Transitions are checked against the states already loaded, so a valid set goes in first.
    // When the states themselves are on trial they are left out, and the case's value is the first
    // set the component sees.
    if (std::string(k.field) != "states") load(*c, "states", ninjaStates);
    try {
      load(*c, k.field, Json::parse(k.value));
      // Reached only when the load did not throw. It records a failure without ending the test, so
      // the remaining cases still run.
      ADD_FAILURE() << "accepted";
    } catch (const FieldError& e) {
      EXPECT_NE(std::string(e.what()).find(k.mentions), std::string::npos) << e.what();
    }
  }
}

// `setGraph` must refuse what the field loader refuses: a transition to an unknown state, an
// unknown initial state, two states of one name, and an initial state when there are no states at
// all.
TEST_F(AnimatorTest, GraphsBuiltInCodeAreCheckedToo) {
  Animator& a = rt.createObject("Coded").add<Animator>();
  AnimatorState run{"run", {"r"}, 10, true, {}};
  AnimatorTransition toFly{"run", "fly", {}, "", {}};
  try {
    a.setGraph({run}, {toFly});
    ADD_FAILURE() << "accepted";
  } catch (const FieldError& e) {
    EXPECT_NE(std::string(e.what()).find("\"fly\""), std::string::npos) << e.what();
  }
  EXPECT_THROW(a.setGraph({run}, {}, "fly"), FieldError);
  EXPECT_THROW(a.setGraph({run, run}, {}), FieldError);
  EXPECT_THROW(a.setGraph({}, {}, "run"), FieldError);
  // None of the four graphs was accepted, so the animator still has no state. A graph has to be
  // checked as a whole before any of it is taken over.
  EXPECT_EQ(a.stateName(), "") << "a refused graph leaves the animator as it was";
}

// With "spin" true both transitions always hold, so following them until nothing applies would
// never end. The limit per step stops the chase.
TEST_F(AnimatorTest, ACycleOfTransitionsIsCutAndReportedOnce) {
  Animator& a = ninja(R"({
    "states": [{ "name": "a" }, { "name": "b" }],
    "transitions": [
      { "from": "a", "to": "b", "when": { "spin": true } },
      { "from": "b", "to": "a", "when": { "spin": true } }
    ]
  })");
  a.setBool("spin", true);
  // All of these changes happen inside the single `setBool` call, and the callback hears of each
  // one until the limit is reached.
  EXPECT_EQ(entered.size(), static_cast<std::size_t>(Animator::kMaxTransitionsPerStep));
  // The condition still holds in these frames, so the cycle is met again, yet the number of
  // warnings must stay at one and not grow with every frame.
  for (int i = 0; i < 5; ++i) rt.frame();
  EXPECT_EQ(Log::count(LogLevel::Warning), 1);
  EXPECT_TRUE(Log::contains(LogLevel::Warning, "cycle"));
}

TEST_F(AnimatorTest, SnapshotsShowTheStateTheParametersAndTheTriggers) {
  Animator& a = ninja();
  a.setBool("crouch", true);
  // No transition uses "end", so it stays set and can be seen in the dump; "hurt" would be
  // consumed and change the state.
  a.setTrigger("end");
  EXPECT_EQ(dump(a, "state"), "crouch");
  EXPECT_EQ(dump(a, "frame"), "ninja/crouch");
  EXPECT_EQ(dump(a, "parameters"), Json::parse(R"({"crouch": true, "jump": false})"));
  EXPECT_EQ(dump(a, "triggers"), Json::array({"end"}));
  // The graph dumps as it reads, so a snapshot can be loaded back.
  auto copy = Animator::staticType().make();
  // The order counts: the transitions can be loaded only when the states they name are there.
  for (const char* f : {"initial", "states", "transitions"}) load(*copy, f, dump(a, f));
  EXPECT_EQ(dump(*copy, "states"), dump(a, "states"));
  EXPECT_EQ(dump(*copy, "transitions"), dump(a, "transitions"));
  // Equality with the source text means that saving writes only the keys a transition was given
  // and adds no defaults for the rest.
  EXPECT_EQ(dump(*copy, "transitions"), Json::parse(kNinja)["transitions"]);
}

// ---- Through scene files ------------------------------------------------------

std::string ninjaScene(const char* components) {
  return std::string(R"({ "objects": [ { "name": "Player", "position": [0, 0], "components": [ )") + components +
         " ] } ] }";
}

TEST_F(AnimatorTest, TheCrouchedStateLowersTheBoxAndStandingRestoresIt) {
  Json animator = Json::parse(kNinja);
  animator["type"] = "Animator";
  // Crouch is true in the scene data, so the animator begins lowered before any frame has run, at
  // a time when the collider is still to come.
  animator["parameters"] = {{"crouch", true}};
  // The animator comes before the collider it changes, so the collider is
  // not yet created when the animator is.
  writeScene("crouch", ninjaScene((animator.dump() + R"(, { "type": "BoxCollider", "size": [1, 2] })").c_str()));
  ASSERT_TRUE(rt.loadSceneNow("crouch")) << rt.lastError();
  Object& player = *rt.find("Player");
  auto& a = *player.get<Animator>();
  auto& box = *player.get<BoxCollider>();
  EXPECT_EQ(a.stateName(), "crouch") << "starting parameters apply from creation";
  rt.frame();

  const LayerMask all{~0u};
  // A point only the standing box covers. Standing, 1 by 2 around the origin, it reaches from -1
  // to 1 in height; crouched, 1 by 1 moved down by 0.5, from -1 to 0. A circle of radius 0.1 at
  // 0.8 touches the first and clears the second, while the feet stay at -1 in both.
  const Vec2 head{0, 0.8f};
  struct Pose {
    bool crouch;
    Vec2 size, offset;
    bool headHit;
  };
  // Each pose is taken twice, so the test also catches an original size that is lost or altered
  // after the first time it is restored.
  for (Pose p : {Pose{true, {1, 1}, {0, -0.5f}, false}, Pose{false, {1, 2}, {0, 0}, true},
                 Pose{true, {1, 1}, {0, -0.5f}, false}, Pose{false, {1, 2}, {0, 0}, true}}) {
    SCOPED_TRACE(p.crouch ? "crouched" : "standing");
    a.setBool("crouch", p.crouch);
    // The collider's fields change within `setBool`, whereas the physics world is asked only after
    // a frame has run.
    EXPECT_EQ(box.size, p.size);
    EXPECT_EQ(box.offset, p.offset);
    rt.frame();
    EXPECT_EQ(rt.physics().overlapCircle(head, 0.1f, all), p.headHit) << "the world's shape follows the box";
  }

  // A collider given to the object after the animator is found on the
  // animator's first frame.
  Json data = Json::parse(kNinja);
  data["parameters"] = {{"crouch", true}};
  Object& late = rt.createObject("Late");
  addAnimator(late, data);
  auto& lateBox = late.add<BoxCollider>();
  // Set before the frame that lets the animator find the box, so 1 by 2 is the size it starts from
  // when it lowers the box to 1 by 1.
  lateBox.size = {1, 2};
  rt.frame();
  EXPECT_EQ(lateBox.size, (Vec2{1, 1}));
}

// Through a scene file the refusal appears as a false return and a stored message, not as an
// exception. The message has to name both the field and the missing state.
TEST_F(AnimatorTest, AGraphThatNamesAMissingStateFailsTheSceneLoad) {
  writeScene("bad", ninjaScene(R"({ "type": "Animator", "states": [{ "name": "run" }],
                                    "transitions": [{ "from": "run", "to": "fly" }] })"));
  EXPECT_FALSE(rt.loadSceneNow("bad"));
  EXPECT_NE(rt.lastError().find("\"transitions\""), std::string::npos) << rt.lastError();
  EXPECT_NE(rt.lastError().find("\"fly\""), std::string::npos) << rt.lastError();
}

TEST_F(AnimatorTest, TransitionsLeftBehindByReplacedStatesAreLoggedAndInert) {
  // A scene gives a template's animator new states but keeps its
  // transitions, which still name the old ones.
  std::ofstream(dir.path / "templates" / "runner.json") << R"({ "name": "Runner", "components": [
    { "type": "Animator", "states": [{ "name": "run" }, { "name": "jump" }],
      "transitions": [{ "from": "run", "to": "jump", "when": { "jump": true } }] } ] })";
  // Only the states are replaced. The template's transition from "run" to "jump" stays, although
  // neither of those states exists any more.
  writeScene("override", R"({ "objects": [ { "template": "runner", "components": [
    { "type": "Animator", "states": [{ "name": "walk" }, { "name": "hop" }] } ] } ] })");
  // The load succeeds here, unlike that of a component whose own data names a missing state: the
  // leftover transition is reported as an error in the log and the scene still runs.
  ASSERT_TRUE(rt.loadSceneNow("override")) << rt.lastError();
  EXPECT_TRUE(Log::contains(LogLevel::Error, "\"run\" to \"jump\"")) << "the stale transition is named";
  auto& a = *rt.find("Runner")->get<Animator>();
  EXPECT_EQ(a.stateName(), "walk");
  // This is the condition of the leftover transition. Meeting it must neither move the animator
  // nor send it to a state that is gone.
  a.setBool("jump", true);
  rt.frame();
  EXPECT_EQ(a.stateName(), "walk");
}

}  // namespace
}  // namespace kage
