// Autoplay: with the runtime's autoplay option on, the ninja gets past a low
// obstacle by jumping, under a high one by crouching, over a pit, through an
// enemy too tall to jump by shooting it, over a shielded enemy without
// wasting a shuriken, past hoppers, a projectile meeting it at stakes, a
// ledge over the path and a log just past a pit at a late-run speed, and
// along a short course of all of them, at several frame rates; it does all
// that through the keys (Z, Down, X) a player presses, pressing Z only on
// the ground, and keeps shurikens back from barrels when few are left. With
// the option off the same scenes end at their first hazard and no key is
// ever pressed. The command line turns it on; a scene change leaves no key
// held.
//
// The scenes are small fixture courses with the real Player components and
// real physics (tests/fixtures/autoplay_*.json); the hazards are plain
// trigger boxes tagged as the game tags them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>
#include <nlohmann/json.hpp>

#include "core/Fields.h"
#include "GameTest.h"
#include "animation/Animator.h"
#include "app/CommandLine.h"
#include "core/Input.h"
#include "core/Log.h"
#include "game/Tags.h"
#include "physics/Physics.h"
#include "core/Random.h"
#include "core/Runtime.h"
#include "tools/Autoplay.h"
#include "run/Player.h"

namespace kage {
namespace {

namespace fs = std::filesystem;

const fs::path kAssets = fs::path(KAGE_FIXTURES) / "autoplay_assets";

// The ninja stands when it rises or falls no faster than this.
constexpr float kStandingSpeed = 0.5f;

fs::path scene(const char* name) { return fs::path(KAGE_FIXTURES) / (std::string("autoplay_") + name + ".json"); }

// What one run showed, frame by frame.
struct Outcome {
  bool alive = true;
  float x = 0;          // the ninja's last position
  float top = 0;        // the highest it got
  bool zHeld = false;   // Z latched as held in some frame
  bool downHeld = false;
  bool xPressed = false;
  bool crouched = false;  // the crouched pose was shown
  bool anyKey = false;
  int airPresses = 0;  // frames Z went down while the ninja was off the ground
  int kills = 0;  // enemies gone
  int throws = 0;
  int crouches = 0;
  int jumps = 0;
};

class AutoplayTest : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    Random::seed(7);
  }

  Runtime& load(const char* name, bool autoplay) {
    rt_.reset();
    rt_ = std::make_unique<Runtime>(Runtime::Options{kAssets, dataDir(), autoplay});
    EXPECT_TRUE(rt_->loadSceneFileNow(scene(name))) << rt_->lastError();
    return *rt_;
  }

  // Runs until the ninja passes `endX` or dies, or `seconds` of game time.
  Outcome play(float endX, double seconds, double dt = Time::kDefaultFrame) {
    Outcome r;
    const std::size_t enemies = rt_->findAllWithTag(kEnemyTag).size();
    const double end = rt_->time().now() + seconds;
    while (rt_->time().now() < end) {
      // Where the ninja stood when the keys for this frame were pressed.
      bool standing = false;
      if (Object* p = playerObject()) {
        const Body* body = p->get<Body>();
        standing = p->get<Player>()->IsGrounded && body && std::fabs(body->velocity().y) < kStandingSpeed;
      }
      rt_->frame(dt);
      const Input& in = rt_->input();
      if (in.keyPressed(Key::Z) && !standing) ++r.airPresses;
      r.zHeld |= in.keyHeld(Key::Z);
      r.downHeld |= in.keyHeld(Key::Down);
      r.xPressed |= in.keyPressed(Key::X);
      for (Key k : {Key::Z, Key::X, Key::Down, Key::Up, Key::Left, Key::Right, Key::Space, Key::C})
        r.anyKey |= in.keyHeld(k);
      Object* p = playerObject();
      if (!p || p->get<Player>()->dead()) {
        r.alive = false;
        break;
      }
      r.x = p->position().x;
      r.top = std::max(r.top, p->position().y);
      if (auto* anim = p->get<Animator>()) r.crouched |= anim->stateName() == "crouch";
      if (r.x > endX) break;
    }
    // Running into an enemy kills the ninja too, so on a run that lives on
    // every enemy gone was shot.
    r.kills = static_cast<int>(enemies - rt_->findAllWithTag(kEnemyTag).size());
    if (Autoplay* a = rt_->findComponent<Autoplay>()) {
      r.throws = a->throws;
      r.crouches = a->crouches;
      r.jumps = a->jumps;
    }
    return r;
  }

};

// One hazard (or a course) per scene, and what getting past it takes.
enum class Want { No, Yes, Either };

struct Course {
  const char* name;
  float firstHazard;  // the near edge of the first hazard
  float end;          // past every hazard
  Want jumps, crouches, throws;
  double dt;
};

constexpr double k30 = 1.0 / 30;
constexpr double k144 = 1.0 / 144;
constexpr Want No = Want::No, Yes = Want::Yes, Either = Want::Either;

const Course kCourses[] = {
    // A low obstacle: jumped.
    {"low", 19, 30, Yes, No, No, Time::kDefaultFrame},
    {"low", 19, 30, Yes, No, No, k30},
    {"low", 19, 30, Yes, No, No, k144},
    // A log hanging from far up, its bottom above the crouched head: crouched under.
    {"high", 19, 30, No, Yes, No, Time::kDefaultFrame},
    {"high", 19, 30, No, Yes, No, k30},
    // An enemy too tall to jump: shot.
    {"enemy", 23.5f, 30, No, No, Yes, Time::kDefaultFrame},
    // A pit three units wide over a catcher: jumped.
    {"pit", 20, 30, Yes, No, No, Time::kDefaultFrame},
    // An enemy behind a shield that stops shurikens: jumped, no shuriken spent.
    {"shielded", 23, 30, Yes, No, No, Time::kDefaultFrame},
    // Hoppers, low enough to be hard to hit, that go up without warning.
    {"hopper", 23.5f, 100, Yes, No, Either, Time::kDefaultFrame},
    // A projectile that could be crouched under, meeting the ninja just
    // before stakes: crouching would leave no room to jump them.
    {"crossing", 17, 30, Yes, No, No, Time::kDefaultFrame},
    // At a late-run speed: stakes just past a ledge over the path, whose
    // underside stops a jump taken beneath it ...
    {"ledge", 25, 40, Yes, No, No, Time::kDefaultFrame},
    // ... and a log hanging just past a pit: the hop over the pit comes
    // down right before it.
    {"pitlog", 40, 60, Yes, Yes, No, Time::kDefaultFrame},
    {"pitlog", 40, 60, Yes, Yes, No, k30},
    // Each of them, barrels, pairs close together and a projectile flying at
    // the ninja.
    {"course", 19, 260, Yes, Yes, Yes, Time::kDefaultFrame},
    {"course", 19, 260, Yes, Yes, Yes, k30},
};

void expectWant(bool did, Want want, const char* what) {
  if (want != Want::Either) {
    EXPECT_EQ(did, want == Want::Yes) << what;
  }
}

TEST_F(AutoplayTest, GetsPastEachHazardThroughThePlayersKeys) {
  for (const Course& c : kCourses) {
    SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(static_cast<int>(1 / c.dt + 0.5)) + " frames a second");
    load(c.name, true);
    const Outcome r = play(c.end, 60, c.dt);
    EXPECT_TRUE(r.alive) << "died at x = " << r.x;
    EXPECT_GT(r.x, c.end);
    // Jumping is done with Z, crouching with Down, throwing with X.
    expectWant(r.top > 1.5f, c.jumps, "went up");
    expectWant(r.zHeld, c.jumps, "held Z");
    expectWant(r.jumps > 0, c.jumps, "counted a jump");
    expectWant(r.crouched, c.crouches, "took the crouched pose");
    expectWant(r.downHeld, c.crouches, "held Down");
    expectWant(r.crouches > 0, c.crouches, "counted a crouch");
    expectWant(r.xPressed, c.throws, "pressed X");
    expectWant(r.throws > 0, c.throws, "counted a throw");
    expectWant(r.kills > 0, c.throws, "shot an enemy");
    // Z goes down only with the ninja on its feet: a press in the air is a
    // double jump when that power-up runs.
    EXPECT_EQ(r.airPresses, 0);
  }
}

TEST_F(AutoplayTest, DoesNothingWithTheOptionOff) {
  for (const char* name : {"low", "high", "enemy", "pit", "shielded", "hopper", "crossing", "ledge", "pitlog", "course"}) {
    SCOPED_TRACE(name);
    const Course& c = *std::find_if(std::begin(kCourses), std::end(kCourses),
                                    [&](const Course& k) { return std::string(k.name) == name; });
    load(name, false);
    const Outcome r = play(c.end, 60);
    EXPECT_FALSE(r.alive);
    // It dies at the first hazard, never having jumped, crouched or thrown.
    EXPECT_GT(r.x, c.firstHazard - 1.5f);
    EXPECT_LT(r.x, c.firstHazard + 4);
    EXPECT_FALSE(r.anyKey);
    EXPECT_LT(r.top, 1.0f);
    EXPECT_FALSE(r.crouched);
    EXPECT_EQ(rt_->findComponent<Autoplay>()->action, "");
  }
}

TEST_F(AutoplayTest, ShootsBarrelsOnlyWithShurikensToSpare) {
  // By the course's first barrel (x = 100) the ninja has shot the enemy at
  // 60 and taken the box it dropped: 5 - 1 + 2 = 6 shurikens. Barrels are
  // shot only with more than barrelReserve left, and jumped otherwise.
  for (int reserve : {5, 6}) {
    SCOPED_TRACE(reserve);
    load("course", true);
    rt_->findComponent<Autoplay>()->barrelReserve = reserve;
    const Outcome r = play(104, 60);
    ASSERT_TRUE(r.alive) << "died at x = " << r.x;
    const bool shot = reserve < 6;
    EXPECT_EQ(rt_->find("Barrel 1") == nullptr, shot);
    EXPECT_EQ(r.throws, shot ? 2 : 1);
    EXPECT_EQ(playerObject()->get<Player>()->quantidadeShuriken, shot ? 5 : 6);
  }
}

TEST_F(AutoplayTest, LetsGoOfItsKeysWhenItsSceneGoes) {
  // Crouched under the log, the scene is left: Down must not stay held into
  // the next one.
  load("high", true);
  for (int i = 0; i < 600 && rt_->findComponent<Autoplay>()->action != "crouch"; ++i) rt_->frame();
  ASSERT_EQ(rt_->findComponent<Autoplay>()->action, "crouch");
  rt_->frame();
  ASSERT_TRUE(rt_->input().keyHeld(Key::Down));
  ASSERT_TRUE(rt_->loadSceneFileNow(scene("low")));
  rt_->frame();
  EXPECT_FALSE(rt_->input().keyHeld(Key::Down));
}

TEST_F(AutoplayTest, TheCommandLineTurnsItOn) {
  // --autoplay is a flag for the window and headless runs alike, and it
  // reaches the runtime's options, which the component reads.
  struct Line {
    std::vector<std::string> args;
    bool autoplay;
  };
  const std::string file = scene("low").string();
  const std::string data = (dir_ / "cli").string();
  const Line lines[] = {
      {{"--headless", "--frames", "1", "--scene-file", file, "--data-dir", data, "--assets", kAssets.string()}, false},
      {{"--headless", "--frames", "1", "--autoplay", "--scene-file", file, "--data-dir", data, "--assets",
        kAssets.string()},
       true},
      {{"--autoplay", "--scene-file", file, "--data-dir", data, "--assets", kAssets.string()}, true},
  };
  for (const Line& l : lines) {
    const CommandLine line = parseCommandLine(l.args);
    EXPECT_EQ(line.autoplay, l.autoplay);
    std::unique_ptr<Runtime> rt = startGame(line);
    // It speaks up again once the scene is in; the test stays quiet.
    Log::setEcho(false);
    ASSERT_TRUE(rt);
    EXPECT_EQ(rt->options().autoplay, l.autoplay);
    for (int i = 0; i < 5; ++i) rt->frame();
    EXPECT_EQ(rt->findComponent<Autoplay>()->action.empty(), !l.autoplay);
  }
  EXPECT_THROW(parseCommandLine({"--autoplay=yes"}), CommandLineError);
  EXPECT_NE(usageText().find("--autoplay"), std::string::npos);
}

}  // namespace
}  // namespace kage
