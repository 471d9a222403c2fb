// The runtime's rules, each shown on a small fixture scene: the order of
// creation and first frames, the frame order, removal, time and routines,
// scene loads, lookups, input, and bad scene data.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>
#include <nlohmann/json.hpp>

#include "core/Fields.h"
#include "core/Log.h"
#include "physics/Physics.h"
#include "core/Runtime.h"
#include "core/SceneData.h"

namespace kage {

// Drives a Runtime over small fixture scenes and judges it largely by the order of the strings in
// one shared log, g_events. RuntimeProbe components on the scene objects append to that log from
// their hooks, and a test can hang a callback on a probe to act from inside a frame, for example
// to request a scene load or make a copy. The usual path is to load a scene, clear the log, call
// frame() and compare what was written, so where a test clears the log decides which events its
// expectations cover. Extra Runtimes built inside a test have probes that write to the same log.
std::vector<std::string> g_events;

// Writes every hook it receives to g_events as "hook:label".
class RuntimeProbe : public Component {
  KAGE_COMPONENT(RuntimeProbe)
 public:
  // Names given to field() can be set from scene data under that text. "frames" is registered with
  // state() instead, so scene data that sets it is rejected, which
  // BadSceneDataIsRejectedWithItsMessage relies on.
  static void describe(Fields<RuntimeProbe>& f) {
    f.field("label", &RuntimeProbe::label)
        .field("speed", &RuntimeProbe::speed)
        .field("count", &RuntimeProbe::count)
        .field("target", &RuntimeProbe::target)
        .field("spawn", &RuntimeProbe::spawn)
        .field("mask", &RuntimeProbe::mask)
        .field("peer", &RuntimeProbe::peer)
        .state("frames", &RuntimeProbe::frames);
  }
  std::string label;
  float speed = 0;
  int count = 0;
  ObjectRef target;
  TemplateRef spawn;
  LayerMask mask;
  Ref<RuntimeProbe> peer;
  int frames = 0;
  // Left out of describe(), so only test code can set it. It belongs to one probe instance and
  // goes away with that probe when its scene is replaced.
  std::function<void(RuntimeProbe&)> onEachFrame;

  void note(const char* hook) { g_events.push_back(std::string(hook) + ":" + label); }
  void onCreate() override { note("create"); }
  void onFirstFrame() override { note("first"); }
  void onFixedStep() override { note("fixed"); }
  // The note is written before the callback runs, so whatever the callback causes lands in the log
  // right after this probe's own "frame:" entry. The test of copies made mid-frame depends on that
  // order.
  void onFrame() override {
    ++frames;
    note("frame");
    if (onEachFrame) onEachFrame(*this);
  }
  void onShow() override { note("show"); }
  void onHide() override { note("hide"); }
  void onRemove() override { note("remove"); }
};
KAGE_REGISTER(RuntimeProbe)

namespace {

const std::filesystem::path kAssets = std::filesystem::path(KAGE_FIXTURES) / "runtime";

// Returns the logged events that start with the prefix, in their logged order. rfind with position
// 0 can match only at the start of the text. "fixed:C" would also match a label such as "Child",
// so a prefix with a label needs labels that don't begin alike in the scene used.
std::vector<std::string> only(const std::string& prefix) {
  std::vector<std::string> out;
  for (auto& e : g_events)
    if (e.rfind(prefix, 0) == 0) out.push_back(e);
  return out;
}

class RuntimeTest : public ::testing::Test {
 protected:
  // The runtime is built before this body runs, so the log and messages start empty for the test
  // even if construction wrote something. Echo is turned off for expected errors and turned on
  // again in the destructor, because the setting is shared beyond this fixture.
  RuntimeTest() : rt({kAssets, std::filesystem::temp_directory_path()}) {
    g_events.clear();
    Log::clear();
    Log::setEcho(false);
  }
  ~RuntimeTest() override { Log::setEcho(true); }
  // Dereferences both lookups without a check, so the path must name an existing object that
  // carries a probe. It uses findPath, which also reaches hidden objects.
  RuntimeProbe& probe(const char* path) { return *rt.findPath(path)->get<RuntimeProbe>(); }
  Runtime rt;
};

TEST_F(RuntimeTest, SceneLoadRunsEveryCreationBeforeAnyFirstFrame) {
  ASSERT_TRUE(rt.loadSceneNow("first"));
  // Creation has already happened when loadSceneNow returns, with no frame run yet. The hidden
  // object of this scene is absent from the list because it is not created until shown.
  EXPECT_EQ(g_events, (std::vector<std::string>{"create:A", "create:B", "create:Child"}));
  rt.frame();
  EXPECT_EQ(only("first"), (std::vector<std::string>{"first:A", "first:B", "first:Child"}));

  // A load requested mid-frame happens at the end of it, and again creation
  // comes first for the whole new scene.
  g_events.clear();
  // The callback lives on a probe of the scene being left, so it cannot fire again after the load.
  probe("A").onEachFrame = [&](RuntimeProbe&) { rt.loadScene("second"); };
  rt.frame();
  EXPECT_EQ(rt.sceneName(), "second");
  EXPECT_EQ(rt.sceneIndex(), 1);
  // The old scene's hooks from this frame come earlier in the log, so only the last two entries
  // are compared: the new scene's creations end the frame.
  auto tail = std::vector<std::string>(g_events.end() - 2, g_events.end());
  EXPECT_EQ(tail, (std::vector<std::string>{"create:C", "create:D"}));
  g_events.clear();
  rt.frame();
  EXPECT_EQ(only("first"), (std::vector<std::string>{"first:C", "first:D"}));
}

TEST_F(RuntimeTest, SceneDataReachesFieldsAndReferences) {
  ASSERT_TRUE(rt.loadSceneNow("first"));
  auto& b = probe("B");
  EXPECT_EQ(b.object().tag(), "Hero");
  EXPECT_EQ(b.object().layer(), 2);
  EXPECT_EQ(b.mask.bits, 0b110u);
  // A is created before B and its child, so both of A's references point forward to objects that
  // come later in the scene.
  EXPECT_EQ(probe("A").target.get(), rt.findPath("B/Child"));
  EXPECT_EQ(probe("A").peer.get(), &b) << "a component reference finds its component while the scene is built";
  ASSERT_TRUE(b.spawn);
  EXPECT_EQ(b.spawn->name, "spark");
  // Children move with their parent.
  EXPECT_EQ(rt.findPath("B/Child")->position(), Vec3(1.5f, 2, 0));
  // The child sits 0.5 to the right of B: B at (1, 2, 0) gives (1.5, 2, 0), and moving B to (10,
  // 0, 0) gives (10.5, 0, 0).
  b.object().setPosition({10, 0, 0});
  EXPECT_EQ(rt.findPath("B/Child")->position(), Vec3(10.5f, 0, 0));
}

TEST_F(RuntimeTest, ACopyMadeMidFrameIsCreatedAtOnceAndStartsNextFrame) {
  ASSERT_TRUE(rt.loadSceneNow("first"));
  rt.frame();
  Object* copy = nullptr;
  probe("B").onEachFrame = [&](RuntimeProbe& p) {
    // The guard limits this to one copy. B's callback runs again in the second frame below, and
    // another copy there would add its own creation to the log.
    if (!copy) copy = rt.instantiate(p.spawn, {4, 5, 6});
  };
  g_events.clear();
  rt.frame();
  ASSERT_NE(copy, nullptr);
  auto at = std::find(g_events.begin(), g_events.end(), "frame:B");
  ASSERT_NE(at + 1, g_events.end());
  EXPECT_EQ(*(at + 1), "create:spark") << "created at once, inside the frame that made it";
  EXPECT_TRUE(only("frame:spark").empty()) << "no hooks for a copy before its first frame";
  EXPECT_EQ(copy->position(), Vec3(4, 5, 6));
  EXPECT_EQ(copy->rotation(), 0) << "copies are made with no rotation";
  EXPECT_EQ(copy->get<RuntimeProbe>()->target.get(), copy->find("Tail")) << "template paths are relative to its root";
  // The tail keeps its offset of (-1, 0, 0) from the copy's root, so a root at (4, 5, 6) puts it
  // at (3, 5, 6).
  EXPECT_EQ(copy->find("Tail")->position(), Vec3(3, 5, 6));

  g_events.clear();
  rt.frame();
  // First frame at the start of the frame, before that frame's fixed steps.
  ASSERT_FALSE(g_events.empty());
  EXPECT_EQ(g_events.front(), "first:spark");
}

// A template whose data is bad makes no copy when the game asks for one:
// one error names the file, the object and the field, and the scene goes
// on untouched.
TEST_F(RuntimeTest, ACopyOfABadTemplateIsRefusedWithItsMessage) {
  ASSERT_TRUE(rt.loadSceneNow("first"));
  rt.frame();
  const std::size_t before = rt.objects().size();
  // The template is found by name although its data is bad; the error appears only when a copy is
  // asked for, which is why the messages are cleared after this lookup.
  const Template* misnamed = rt.templateNamed("misnamed");
  ASSERT_NE(misnamed, nullptr);
  Log::clear();
  g_events.clear();
  EXPECT_EQ(rt.instantiate(*misnamed, {1, 2, 3}), nullptr);
  EXPECT_EQ(Log::count(LogLevel::Error), 1);
  EXPECT_TRUE(Log::contains(LogLevel::Error, "misnamed.json: object \"Object\": field \"name\": expected a text"));
  EXPECT_EQ(rt.objects().size(), before);
  EXPECT_TRUE(g_events.empty()) << "no hook of the refused copy ran";
  // One more frame shows that the refused copy was not merely postponed.
  rt.frame();
  EXPECT_TRUE(only("create:misnamed").empty());
}

TEST_F(RuntimeTest, FrameOrderIsInputFirstFixedFrameRoutinesRenderEnd) {
  ASSERT_TRUE(rt.loadSceneNow("second"));
  rt.onPhase(Runtime::Phase::Input, [] { g_events.push_back("input"); });
  rt.onPhase(Runtime::Phase::Render, [] { g_events.push_back("render"); });
  auto& c = probe("C");
  // The routine never returns by itself. It is started before the first frame and logs once per
  // frame, which fixes the place of routines between the frame hooks and rendering.
  c.startRoutine([]() -> Routine {
    for (;;) {
      co_await nextFrame();
      g_events.push_back("routine");
    }
  }());
  rt.frame(0.02);  // exactly one fixed step
  // The log was not cleared after loading, so the two creations come first. A frame of 0.02 s is
  // needed for the fixed hooks to show: a frame of 1/60 s is shorter than one fixed step.
  EXPECT_EQ(g_events, (std::vector<std::string>{"create:C", "create:D", "input", "first:C", "first:D", "fixed:C",
                                                "fixed:D", "frame:C", "frame:D", "routine", "render"}));
  g_events.clear();
  rt.remove(c.object());
  rt.frame(0.02);
  // C was marked for removal before this frame, yet it gets its fixed step, its frame hook and its
  // routine. Its removal hook comes last, after rendering.
  EXPECT_EQ(g_events, (std::vector<std::string>{"input", "fixed:C", "fixed:D", "frame:C", "frame:D", "routine",
                                                "render", "remove:C"}));
}

TEST_F(RuntimeTest, RemovalTakesEffectAtTheEndOfTheFrameWithChildren) {
  ASSERT_TRUE(rt.loadSceneNow("first"));
  rt.frame();
  Object* b = rt.find("B");
  // Taken before the removal so that it can be checked after the object is gone. A plain pointer
  // could not be tested that way.
  ObjectRef childRef(rt.findPath("B/Child"));
  rt.remove(*b);
  EXPECT_TRUE(b->removed());
  EXPECT_EQ(rt.find("B"), b) << "a removed object lives until the end of its frame";
  g_events.clear();
  rt.frame();
  EXPECT_NE(std::find(g_events.begin(), g_events.end(), "frame:B"), g_events.end());
  // Removing the parent takes the child along, and the child hears of it first, so a child's
  // removal hook still runs before its parent's.
  EXPECT_EQ(only("remove"), (std::vector<std::string>{"remove:Child", "remove:B"}));
  EXPECT_EQ(rt.find("B"), nullptr);
  EXPECT_EQ(rt.findPath("B/Child"), nullptr);
  EXPECT_FALSE(childRef) << "references to a destroyed object read as none";
}

TEST_F(RuntimeTest, DelayedRemovalCountsGameTime) {
  ASSERT_TRUE(rt.loadSceneNow("second"));
  rt.remove(*rt.find("C"), 1.0);
  // Frames default to 1/60 s, so 59 of them make about 0.983 s, just short of the delay, and the
  // next one reaches 1 s.
  for (int i = 0; i < 59; ++i) rt.frame();
  EXPECT_NE(rt.find("C"), nullptr);
  rt.frame();
  EXPECT_EQ(rt.find("C"), nullptr) << "gone at the end of the frame in which 1 s has passed";

  rt.remove(*rt.find("D"), 0.5);
  rt.time().setScale(0);
  // At normal speed 100 frames would be about 1.67 s, well past the 0.5 s delay, so only the zero
  // time scale keeps D alive.
  for (int i = 0; i < 100; ++i) rt.frame();
  EXPECT_NE(rt.find("D"), nullptr) << "a paused game keeps its timed removals waiting";
}

TEST_F(RuntimeTest, WaitsCountGameTimeAtEveryScale) {
  struct Case {
    float scale;
    int framesToResume;  // -1: never within 1000 frames
  };
  // At scale 0.4 each frame adds 0.4/60 s of game time, so a wait of 1 s takes 150 frames. A new
  // runtime per case keeps the clock and scale of one case out of the next.
  for (Case k : {Case{1.0f, 60}, Case{0.4f, 150}, Case{0.0f, -1}}) {
    Runtime local({kAssets, std::filesystem::temp_directory_path()});
    ASSERT_TRUE(local.loadSceneNow("second"));
    local.time().setScale(k.scale);
    bool resumed = false;
    // The flag is passed as a parameter, not captured. Captures live in the lambda object, a
    // temporary that is gone before the routine resumes, while parameters are kept in the
    // coroutine's own frame.
    local.find("C")->get<RuntimeProbe>()->startRoutine([](bool& done) -> Routine {
      co_await wait(1.0);
      done = true;
    }(resumed));
    int frames = 0;
    while (!resumed && frames < 1000) {
      local.frame();
      ++frames;
    }
    EXPECT_EQ(resumed ? frames : -1, k.framesToResume) << "time scale " << k.scale;
  }
}

TEST_F(RuntimeTest, FixedStepsFollowGameTime) {
  struct Case {
    double frame;
    float scale;
    int frames;
    int fixedSteps;
  };
  // The fixed step is 0.02 s: sixty frames of 1/60 s make 1 s and so 50 steps, and half speed
  // makes 25. Two frames of 0.5 s count as 0.1 s each, which gives 0.2 s and 10 steps instead of
  // 50.
  for (Case k : {Case{1.0 / 60, 1, 60, 50}, Case{1.0 / 60, 0.5f, 60, 25}, Case{1.0 / 60, 0, 60, 0},
                 Case{0.5, 1, 2, 10} /* frames longer than 0.1 s count as 0.1 s */}) {
    Runtime local({kAssets, std::filesystem::temp_directory_path()});
    ASSERT_TRUE(local.loadSceneNow("second"));
    local.time().setScale(k.scale);
    g_events.clear();
    for (int i = 0; i < k.frames; ++i) local.frame(k.frame);
    EXPECT_EQ(static_cast<int>(only("fixed:C").size()), k.fixedSteps) << k.frame << " s frames at scale " << k.scale;
  }
}

TEST_F(RuntimeTest, RoutinesEndWithTheirObjectAndPauseWhileHidden) {
  ASSERT_TRUE(rt.loadSceneNow("second"));
  int ticks = 0;
  auto counting = [](int& n) -> Routine {
    for (;;) {
      co_await nextFrame();
      ++n;
    }
  };
  probe("C").startRoutine(counting(ticks));
  EXPECT_EQ(ticks, 0);
  rt.frame();
  EXPECT_EQ(ticks, 1) << "a routine resumes from the frame after it started";
  rt.find("C")->setActive(false);
  rt.frame();
  EXPECT_EQ(ticks, 1);
  // find skips hidden objects, so C has to be reached by path to be shown again.
  rt.findPath("C")->setActive(true);
  rt.frame();
  EXPECT_EQ(ticks, 2);
  rt.remove(*rt.find("C"));
  rt.frame();
  // The first frame still resumes the routine and brings the count to 3; this second one proves
  // that it does not run on after its object is destroyed.
  rt.frame();
  EXPECT_EQ(ticks, 3) << "it ran in the frame of removal, then ended";
}

// A routine that starts others while it runs (a chain of timed steps) grows
// the runtime's list under its own feet; every one of them still runs, each
// from the frame after it started (under ASan, a list that moved while the
// routine ran shows here).
TEST_F(RuntimeTest, ARoutineMayStartRoutinesWhileItRuns) {
  ASSERT_TRUE(rt.loadSceneNow("second"));
  RuntimeProbe& c = probe("C");
  // Enough starts within one resume to make a growing list very likely to reallocate while the
  // routine that causes it is still running.
  constexpr int kStarted = 64;
  int ran = 0;
  auto leaf = [](int& n) -> Routine {
    co_await nextFrame();
    ++n;
  };
  c.startRoutine([](RuntimeProbe& owner, int& n, auto& child) -> Routine {
    co_await nextFrame();
    for (int i = 0; i < kStarted; ++i) owner.startRoutine(child(n));
    co_await nextFrame();
    ++n;
  }(c, ran, leaf));
  rt.frame();
  EXPECT_EQ(ran, 0);
  rt.frame();
  // The 64 started routines each add one in this frame, and the starting routine adds one after
  // its own second wait, which makes 65.
  EXPECT_EQ(ran, kStarted + 1);
}

TEST_F(RuntimeTest, HiddenObjectsRunNoHooksAndAreNotFound) {
  ASSERT_TRUE(rt.loadSceneNow("first"));
  rt.frame();
  EXPECT_EQ(rt.find("Hidden"), nullptr);
  EXPECT_NE(rt.findPath("Hidden"), nullptr);
  EXPECT_TRUE(only("create:Hidden").empty()) << "creation waits until the object is first shown";

  rt.findPath("Hidden")->setActive(true);
  // Checked before any frame runs: creation happens inside setActive itself, while the first-frame
  // hook waits for the next frame.
  EXPECT_EQ(only("create:Hidden").size(), 1u);
  rt.frame();
  EXPECT_EQ(only("first:Hidden").size(), 1u);

  // Hiding a parent hides the child from hooks and lookups.
  rt.find("B")->setActive(false);
  // One hide for B and one for its child, although only B was switched off.
  EXPECT_EQ(only("hide").size(), 2u);
  g_events.clear();
  rt.frame();
  EXPECT_TRUE(only("frame:B").empty());
  EXPECT_TRUE(only("frame:Child").empty());
  EXPECT_EQ(rt.find("Child"), nullptr);
  EXPECT_EQ(rt.findWithTag("Hero"), nullptr);
  // The two left are A and the object named Hidden, which was shown earlier in this test; B and
  // its child are skipped while B is hidden.
  EXPECT_EQ(rt.findComponents<RuntimeProbe>().size(), 2u);
  rt.findPath("B")->setActive(true);
  EXPECT_EQ(only("show").size(), 2u);
  EXPECT_EQ(rt.findWithTag("Hero"), rt.find("B"));
}

TEST_F(RuntimeTest, MovingUnderAHiddenParentHidesTheObject) {
  ASSERT_TRUE(rt.loadSceneNow("first"));
  rt.frame();
  Object* a = rt.find("A");
  Object* hidden = rt.findPath("Hidden");
  g_events.clear();
  // Nothing calls setActive on A here. Its visibility follows from its parent, so detaching it
  // below is enough to show it again.
  a->setParent(hidden);
  EXPECT_EQ(g_events, (std::vector<std::string>{"hide:A"}));
  EXPECT_EQ(rt.find("A"), nullptr);
  a->setParent(nullptr);
  EXPECT_EQ(g_events.back(), "show:A");
  EXPECT_EQ(rt.find("A"), a);
}

TEST_F(RuntimeTest, KeptObjectsSurviveSceneLoads) {
  ASSERT_TRUE(rt.loadSceneNow("first"));
  rt.keepAcrossLoads(*rt.find("B"));
  // Loads by index, where 1 is "second" in this asset set. The swap happens at the end of the
  // following frame, not in this call.
  rt.loadScene(1);
  rt.frame();
  EXPECT_EQ(rt.sceneName(), "second");
  EXPECT_NE(rt.find("B"), nullptr);
  EXPECT_NE(rt.find("Child"), nullptr);
  // B was kept and its child with it, but A was not, so it is destroyed with the old scene.
  EXPECT_EQ(rt.find("A"), nullptr);
  // "Hidden" was never shown, so it was never created and hears nothing.
  EXPECT_EQ(only("remove"), (std::vector<std::string>{"remove:A"}));
}

TEST_F(RuntimeTest, LookupsFindTheFirstShownMatch) {
  ASSERT_TRUE(rt.loadSceneNow("first"));
  EXPECT_EQ(rt.find("Child"), rt.findPath("B/Child"));
  EXPECT_EQ(rt.findComponent<RuntimeProbe>(), rt.find("A")->get<RuntimeProbe>());
  Object* b = rt.find("B");
  // The search in children and the search in parents both begin with the object itself, so an
  // object that has the component gets its own one back.
  EXPECT_EQ(b->getInChildren<RuntimeProbe>(), b->get<RuntimeProbe>());
  EXPECT_EQ(rt.findPath("B/Child")->getInParent<RuntimeProbe>(), rt.findPath("B/Child")->get<RuntimeProbe>());
  EXPECT_EQ(rt.findAllWithTag("Hero").size(), 1u);
}

TEST_F(RuntimeTest, KeysAndVirtualButtons) {
  ASSERT_TRUE(rt.loadSceneNow("second"));
  Object& jump = rt.createObject("Jump");
  auto& control = jump.add<OnScreenControl>();
  control.button = "Jump";
  Input& in = rt.input();

  in.keyDown(Key::Z);
  // The control is pressed once and never released in this test, so the button stays held while
  // "pressed" is true for a single frame only.
  control.press();
  rt.frame();
  EXPECT_TRUE(in.keyPressed(Key::Z));
  EXPECT_TRUE(in.keyHeld(Key::Z));
  EXPECT_TRUE(in.buttonPressed("Jump"));
  EXPECT_TRUE(in.buttonHeld("Jump"));
  rt.frame();
  EXPECT_FALSE(in.keyPressed(Key::Z));
  EXPECT_TRUE(in.keyHeld(Key::Z));
  EXPECT_FALSE(in.buttonPressed("Jump"));
  EXPECT_TRUE(in.buttonHeld("Jump"));

  // Renamed at run time (the tutorial does this), the control drives the
  // new name; named "" it drives nothing.
  control.button = "Other";
  rt.frame();
  EXPECT_FALSE(in.buttonHeld("Jump"));
  EXPECT_TRUE(in.buttonHeld("Other"));
  control.button = "";
  rt.frame();
  EXPECT_FALSE(in.buttonHeld(""));
  EXPECT_FALSE(in.buttonHeld("Other"));

  // A tap between two frames still counts for one frame.
  in.keyUp(Key::Z);
  rt.frame();
  in.keyDown(Key::X);
  in.keyUp(Key::X);
  // The key went down and up before this frame began. The press is still reported for it, so a
  // quick tap is not lost between frames.
  rt.frame();
  EXPECT_TRUE(in.keyPressed(Key::X));
  EXPECT_FALSE(in.keyHeld(Key::Z));
  rt.frame();
  EXPECT_FALSE(in.keyHeld(Key::X));
}

// Tests (and tools) may hold two runtimes at once. An object's id is its own
// in the whole process, and a reference keeps to the object it was made
// for whichever runtime is current: it never reads another runtime's object
// that happens to carry the same number, and reads null once its own is gone.
TEST_F(RuntimeTest, AReferenceKeepsToItsOwnRuntimesObject) {
  // References to a live and to a destroyed object are prepared before a second runtime exists, so
  // later ids could be mistaken for either if they were reused.
  Object& mine = rt.createObject("Mine");
  auto& mineProbe = mine.add<RuntimeProbe>();
  Object& gone = rt.createObject("Gone");
  auto& goneProbe = gone.add<RuntimeProbe>();
  const ObjectRef toMine(&mine), toGone(&gone);
  const Ref<RuntimeProbe> toMineProbe(&mineProbe), toGoneProbe(&goneProbe);
  rt.remove(gone);
  rt.frame();
  ASSERT_EQ(toGone.get(), nullptr);

  // Declared outside the block so that it outlives the second runtime and can be read after that
  // runtime is destroyed.
  ObjectRef toTheirs;
  {
    Runtime other({kAssets, std::filesystem::temp_directory_path()});
    // Building a runtime makes it the current one, so a reference that looked its object up in the
    // current runtime would fail the checks below.
    ASSERT_EQ(&Runtime::current(), &other);
    std::vector<Object*> theirs;
    for (const char* name : {"T1", "T2", "T3", "T4"}) {
      theirs.push_back(&other.createObject(name));
      theirs.back()->add<RuntimeProbe>();
      EXPECT_NE(theirs.back()->id(), mine.id());
      EXPECT_NE(theirs.back()->id(), toGone.id());
    }
    EXPECT_EQ(toMine.get(), &mine);
    EXPECT_EQ(toMineProbe.get(), &mineProbe);
    EXPECT_EQ(toGone.get(), nullptr);
    EXPECT_EQ(toGoneProbe.get(), nullptr);

    toTheirs = theirs.front();
    EXPECT_EQ(toTheirs.get(), theirs.front());
    EXPECT_EQ(other.objectById(mine.id()), nullptr) << "a runtime finds only its own objects by id";
  }
  // Its runtime gone, the other's reference reads null; ours still reads ours.
  EXPECT_EQ(toTheirs.get(), nullptr);
  EXPECT_EQ(toMine.get(), &mine);
  EXPECT_EQ(toMineProbe.get(), &mineProbe);
}

// Bad scene data: one clear error naming the file, the object and the
// field; the scene does not start and the running one goes on.
TEST_F(RuntimeTest, BadSceneDataIsRejectedWithItsMessage) {
  struct Case {
    const char* name;
    const char* text;
    // Fragments that must each appear somewhere in the error, in no fixed order, so the wording
    // between them can change. Nested objects are named by path, as in "X/Y".
    std::vector<std::string> message;
  };
  const Case cases[] = {
      {"malformed", R"({"objects": [ {"name": "X", )", {"bad.json", "malformed JSON"}},
      {"unknown component", R"({"objects": [{"name": "X", "components": [{"type": "Nope"}]}]})",
       {"bad.json", "object \"X\"", "unknown component \"Nope\""}},
      {"unknown field", R"({"objects": [{"name": "X", "components": [{"type": "RuntimeProbe", "sped": 1}]}]})",
       {"object \"X\"", "\"RuntimeProbe\"", "unknown field \"sped\""}},
      {"wrong type", R"({"objects": [{"name": "X", "children": [{"name": "Y",
          "components": [{"type": "RuntimeProbe", "speed": "fast"}]}]}]})",
       {"object \"X/Y\"", "field \"speed\"", "expected a number"}},
      {"whole number", R"({"objects": [{"name": "X", "components": [{"type": "RuntimeProbe", "count": 1.5}]}]})",
       {"field \"count\"", "whole number"}},
      {"dangling reference", R"({"objects": [{"name": "X", "components": [{"type": "RuntimeProbe", "target": "X/Nobody"}]}]})",
       {"field \"target\"", "no object \"X/Nobody\""}},
      {"missing template", R"({"objects": [{"name": "X", "components": [{"type": "RuntimeProbe", "spawn": "nothing"}]}]})",
       {"field \"spawn\"", "no template \"nothing\""}},
      {"unknown layer", R"({"objects": [{"name": "X", "layer": "Sky"}]})", {"object \"X\"", "layer"}},
      {"game-kept field", R"({"objects": [{"name": "X", "components": [{"type": "RuntimeProbe", "frames": 3}]}]})",
       {"field \"frames\"", "cannot be set in scene data"}},
      {"unknown key", R"({"objects": [{"name": "X", "colour": 1}]})", {"unknown key \"colour\""}},
  };
  // Provides the running scene that must survive the failed loads; its name and its object C are
  // checked after each one.
  ASSERT_TRUE(rt.loadSceneNow("second"));
  // The process id in the name keeps test processes running at the same time from writing over
  // each other's file.
  auto dir = std::filesystem::temp_directory_path() / ("kage-bad-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  for (const Case& k : cases) {
    auto file = dir / "bad.json";
    // The stream is a temporary that closes at the end of this statement, so the text is fully
    // written before the loader opens the file. Opening it again for the next case replaces the
    // old content.
    std::ofstream(file) << k.text;
    Log::clear();
    EXPECT_FALSE(rt.loadSceneFileNow(file)) << k.name;
    for (auto& part : k.message) EXPECT_NE(rt.lastError().find(part), std::string::npos) << k.name << ": " << rt.lastError();
    // Messages are cleared for each case, so exactly one error must come from this load; a second
    // message for the same fault would fail here.
    EXPECT_EQ(Log::count(LogLevel::Error), 1) << k.name;
    EXPECT_EQ(rt.sceneName(), "second") << k.name;
    EXPECT_NE(rt.find("C"), nullptr) << k.name;
  }
  std::filesystem::remove_all(dir);
  // A last frame shows that the scene still runs after the rejected loads, and not only that its
  // objects can be found.
  rt.frame();
}

}  // namespace
}  // namespace kage
