// What the frame loop keeps instead of searching: the on-screen controls in
// view (enlisted when created or shown, dropped when hidden or removed),
// references that resolve through a slot and its generation, and the script
// player's queues of steps.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "GameTest.h"
#include "app/Script.h"
#include "audio/Audio.h"
#include "core/Input.h"

namespace kage {
namespace {

struct Marker : Component {
  KAGE_COMPONENT(Marker)
 public:
  static void describe(Fields<Marker>&) {}
};

// Makes a held control in its per-frame step and removes it in the same
// step, once.
struct ControlFlash : Component {
  KAGE_COMPONENT(ControlFlash)
 public:
  static void describe(Fields<ControlFlash>&) {}
  bool done = false;
  void onFrame() override {
    if (done) return;
    done = true;
    Object& o = runtime().createObject("Flash");
    auto& c = o.add<OnScreenControl>();
    c.button = "Flash";
    c.press();
    runtime().remove(o);
  }
};

}  // namespace
}  // namespace kage

#include "core/Fields.h"

namespace kage {

KAGE_REGISTER(Marker)
KAGE_REGISTER(ControlFlash)

namespace {

class LeanFrameTest : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    makeRuntime(dir_ / "assets");
  }
  OnScreenControl& control(Object& o, const char* button) {
    auto& c = o.add<OnScreenControl>();
    c.button = button;
    return c;
  }
  bool held(const char* button) const { return rt_->input().buttonHeld(button); }
};

// Each case builds a control, holds it, then does something to it before
// the next frame; that frame and the one after say whether the control drove
// its button. A removed object lives to the end of its frame, so a control
// removed before a frame is still heard in it, and never after.
TEST_F(LeanFrameTest, ControlsDriveTheirButtonsExactlyWhileCreatedAndShown) {
  struct Case {
    const char* name;
    bool startHidden;          // the control's object is hidden when it is made
    bool underHiddenParent;    // ... or its parent is
    void (*then)(Runtime&, Object& control, Object* parent);
    bool heldNext;   // in the frame that follows
    bool heldLater;  // in the frame after that
  };
  const Case cases[] = {
      {"made and shown", false, false, [](Runtime&, Object&, Object*) {}, true, true},
      {"made hidden", true, false, [](Runtime&, Object&, Object*) {}, false, false},
      {"made hidden, then shown", true, false, [](Runtime&, Object& c, Object*) { c.setActive(true); }, true, true},
      {"under a hidden parent", false, true, [](Runtime&, Object&, Object*) {}, false, false},
      {"under a hidden parent, then shown", false, true,
       [](Runtime&, Object&, Object* p) { p->setActive(true); }, true, true},
      {"hidden", false, false, [](Runtime&, Object& c, Object*) { c.setActive(false); }, false, false},
      {"hidden through its parent", false, false, [](Runtime&, Object&, Object* p) { p->setActive(false); }, false, false},
      {"hidden and shown again", false, false,
       [](Runtime&, Object& c, Object*) {
         c.setActive(false);
         c.setActive(true);
         c.setActive(false);
         c.setActive(true);
       },
       true, true},
      {"moved under a hidden object", false, false,
       [](Runtime& rt, Object& c, Object*) {
         Object& hidden = rt.createObject("Hidden");
         hidden.setActive(false);
         c.setParent(&hidden);
       },
       false, false},
      // Removed, it still exists until the end of the frame; after that the
      // input phase must not reach it.
      {"removed", false, false, [](Runtime& rt, Object& c, Object*) { rt.remove(c); }, true, false},
      {"parent removed", false, false, [](Runtime& rt, Object&, Object* p) { rt.remove(*p); }, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Object& parent = rt_->createObject("Canvas");
    Object& o = rt_->createObject("Jump", &parent);
    ObjectRef parentRef = &parent, jumpRef = &o;
    if (c.underHiddenParent) parent.setActive(false);
    if (c.startHidden) o.setActive(false);
    control(o, "Jump").press();
    c.then(*rt_, o, &parent);
    frames(1);
    EXPECT_EQ(held("Jump"), c.heldNext);
    frames(1);
    EXPECT_EQ(held("Jump"), c.heldLater);
    if (Object* p = parentRef.get()) rt_->remove(*p);
    if (Object* j = jumpRef.get()) rt_->remove(*j);
    frames(2);
    EXPECT_FALSE(held("Jump"));
  }
}

// Made and removed within one frame, before any input phase saw it: no
// input phase ever reaches it.
TEST_F(LeanFrameTest, AControlMadeAndRemovedInOneFrameIsNeverHeld) {
  Object& flash = rt_->createObject("Flasher");
  flash.add<ControlFlash>();
  for (int f = 0; f < 3; ++f) {
    frames(1);
    EXPECT_FALSE(held("Flash")) << "frame " << f + 1;
  }
  EXPECT_EQ(rt_->find("Flash"), nullptr);
  // A control added to an object already on its way out goes with it.
  Object& late = rt_->createObject("Crouch");
  rt_->remove(late);
  control(late, "Crouch").press();
  frames(1);
  EXPECT_TRUE(held("Crouch")) << "it lives to the end of its frame";
  frames(1);
  EXPECT_FALSE(held("Crouch"));
  // A control that stays is still heard.
  Object& kept = rt_->createObject("Shuriken");
  control(kept, "Shuriken").press();
  frames(1);
  EXPECT_TRUE(held("Shuriken"));
}

TEST_F(LeanFrameTest, AReferenceToARemovedObjectReadsNothingWhenItsSlotIsTakenAgain) {
  Object& first = rt_->createObject("First");
  Marker& mark = first.add<Marker>();
  const std::uint32_t slot = first.slot();
  ObjectRef object = &first;
  Ref<Marker> component = &mark;
  ASSERT_EQ(object.get(), &first);
  ASSERT_EQ(component.get(), &mark);

  rt_->remove(first);
  EXPECT_EQ(object.get(), &first) << "a removed object lives until the end of its frame";
  frames(1);
  EXPECT_EQ(object.get(), nullptr);
  EXPECT_EQ(component.get(), nullptr);

  // The next object takes the freed slot; the old references stay empty.
  Object& second = rt_->createObject("Second");
  Marker& secondMark = second.add<Marker>();
  ASSERT_EQ(second.slot(), slot) << "the test needs the slot to be reused";
  EXPECT_EQ(object.get(), nullptr);
  EXPECT_EQ(component.get(), nullptr);
  EXPECT_FALSE(object);
  EXPECT_EQ(ObjectRef(&second).get(), &second);
  EXPECT_EQ(Ref<Marker>(&secondMark).get(), &secondMark);
  EXPECT_EQ(ObjectRef().get(), nullptr);
  EXPECT_EQ(Ref<Marker>().get(), nullptr);
}

TEST_F(LeanFrameTest, ReferencesEmptyWhenTheirSceneGoesAndResolveInTheirOwnRuntime) {
  Object& here = rt_->createObject("Here");
  ObjectRef ref = &here;
  {
    // A newer runtime is the current one; the reference still finds its
    // object in the runtime it lives in.
    Runtime other(Runtime::Options{dir_ / "assets", dataDir()});
    Object& there = other.createObject("There");
    ObjectRef otherRef = &there;
    EXPECT_EQ(ref.get(), &here);
    EXPECT_EQ(otherRef.get(), &there);
    rt_->remove(here);
    rt_->frame();
    EXPECT_EQ(ref.get(), nullptr);
    other.createObject("Takes the slot");
    EXPECT_EQ(ref.get(), nullptr);
    EXPECT_EQ(otherRef.get(), &there);
  }
  // Objects of a runtime that is gone read nothing.
  Object& kept = rt_->createObject("Kept");
  ObjectRef keptRef = &kept;
  rt_.reset();
  EXPECT_EQ(keptRef.get(), nullptr);
}

// Steps due in the same frame run in the order of the file, whatever their
// moments and however the file orders them; the log shows the order, since
// a press of a control that is not there is logged with its step.
TEST_F(LeanFrameTest, StepsOfOneFrameRunInFileOrder) {
  auto steps = parseScript(nlohmann::json::parse(R"([
      {"time": 0.05, "press": "E"},
      {"frame": 3, "press": "A"},
      {"time": 0.02, "press": "B"},
      {"frame": 1, "press": "G"},
      {"frame": 3, "press": "C"},
      {"time": 0.04, "press": "D"},
      {"frame": 2, "dump": "two"},
      {"time": 0.03, "dump": "three"},
      {"frame": 4, "press": "F"},
      {"time": 1, "press": "Never"}])"));
  ScriptPlayer player(*rt_, steps);
  std::vector<std::string> order;
  std::vector<std::string> captured;
  for (int f = 0; f < 4; ++f) {
    Log::clear();
    rt_->frame(Time::kDefaultFrame);
    for (const auto& line : Log::lines()) {
      auto at = line.text.find("control named \"");
      if (at != std::string::npos) order.push_back(std::to_string(f + 1) + ":" + line.text.substr(at + 15, 1));
    }
    for (const auto& s : player.takeCaptures()) captured.push_back(std::to_string(f + 1) + ":" + s.target);
  }
  // Frame 3 ends at 0.05 s: E and D, due by their time, run where the file
  // has them among A and C, due by their frame.
  EXPECT_EQ(order, (std::vector<std::string>{"1:G", "2:B", "3:E", "3:A", "3:C", "3:D", "4:F"}));
  EXPECT_EQ(captured, (std::vector<std::string>{"2:two", "2:three"}));
  ASSERT_EQ(player.pending().size(), 1u);
  EXPECT_EQ(player.pending()[0].target, "Never");
}

// A long game keeps no record of its sounds; tests and dumps do.
TEST_F(LeanFrameTest, TheSoundsPlayedAreKeptOnlyWhenSomeoneReadsThem) {
  const AudioClip& beep = Audio::addClip("lean-frame-beep", std::vector<std::int16_t>(64, 100));
  for (bool record : {true, false}) {
    SCOPED_TRACE(record ? "recorded" : "not recorded");
    rt_.reset();
    rt_ = std::make_unique<Runtime>(Runtime::Options{dir_ / "assets", dataDir(), false, record});
    Object& o = rt_->createObject("Speaker");
    auto& source = o.add<AudioSource>();
    source.setClip(&beep);
    for (int i = 0; i < 3; ++i) {
      source.Play();
      source.PlayOneShot(&beep);
      Audio::playAt(&beep, {});
      frames(1);
    }
    EXPECT_EQ(rt_->soundsPlayed().size(), record ? 9u : 0u);
  }
}

}  // namespace
}  // namespace kage
