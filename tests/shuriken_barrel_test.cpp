// The ninja's shuriken and the explosive barrel: the throw speed taken once
// from the ninja's speed, the height left to the body, the spin, the 1.5 s
// life; what stops a shuriken (obstacles, enemy projectiles, enemies) and
// what it flies through; barrels set off by a shuriken, by two at once, and
// by the ninja with and without the shield.
//
// Shurikens are thrown by the real ninja (shuriken_run.json, starting speed
// 9) or, where no ninja is wanted, copied from their template into an empty
// range (shuriken_range.json) at the base speed. Every contact comes from
// the physics.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <ostream>
#include <string>
#include <nlohmann/json.hpp>

#include "core/Fields.h"
#include "GameTest.h"
#include "enemies/Barril.h"
#include "enemies/Enemy.h"
#include "enemies/Shuriken.h"
#include "core/Input.h"
#include "core/Log.h"
#include "game/Tags.h"
#include "physics/Physics.h"
#include "core/Runtime.h"
#include "run/Player.h"
#include "run/PlayerPowerup.h"

namespace kage {
namespace {

namespace fs = std::filesystem;

const fs::path kAssets = fs::path(KAGE_FIXTURES) / "pickups_assets";
const fs::path kRun = fs::path(KAGE_FIXTURES) / "shuriken_run.json";
const fs::path kRange = fs::path(KAGE_FIXTURES) / "shuriken_range.json";

constexpr int kSettleFrames = 30;
constexpr int kMaxFrames = 180;
constexpr float kGravity = -9.81f;
constexpr float kNear = 1e-4f;
constexpr double kFrame = Time::kDefaultFrame;

// The smallest turn from `from` to `to`, in degrees.
float turn(float from, float to) {
  float d = std::fmod(to - from, 360.0f);
  if (d > 180) d -= 360;
  if (d < -180) d += 360;
  return d;
}

class ShurikenBarrelTest : public GameTest {
 protected:
  void load(const fs::path& scene) {
    makeRuntime(kAssets);
    ASSERT_TRUE(rt_->loadSceneFileNow(scene)) << rt_->lastError();
    frames(kSettleFrames);
  }

  Player& player() const { return *playerObject()->get<Player>(); }

  // The ninja throws with X; returns the shuriken, whose first frame is the
  // next one.
  ObjectRef throwOne() {
    rt_->input().keyDown(Key::X);
    rt_->frame();
    rt_->input().keyUp(Key::X);
    return rt_->findWithTag(kShurikenTag);
  }
};

// ---- Flight -----------------------------------------------------------------

struct FlightCase {
  const char* name;
  const char* shuriken;  // the template the ninja throws
  float gravityScale;    // the template's
};

std::ostream& operator<<(std::ostream& os, const FlightCase& c) { return os << c.name; }

class PlayerShurikenFlightTest : public ShurikenBarrelTest, public ::testing::WithParamInterface<FlightCase> {};

// Thrown at run speed S, the shuriken flies at 7 + S and keeps that speed
// after the ninja speeds up; its height is its body's own business (the
// falling template falls by gravity, the level one stays level); it spins
// 10 degrees every frame.
TEST_P(PlayerShurikenFlightTest, SpeedIsFixedAtTheThrowAndHeightIsLeftToTheBody) {
  const FlightCase& c = GetParam();
  load(kRun);
  player().Shuriken = rt_->templateNamed(c.shuriken);
  ObjectRef s = throwOne();
  ASSERT_TRUE(s);
  const float atThrow = player().Speed;
  ASSERT_NEAR(atThrow, 9, 0.01f);

  rt_->frame();  // the shuriken's first frame
  const Body& body = *s->get<Body>();
  const float speed = Shuriken::kBaseThrowSpeed + atThrow;
  EXPECT_FLOAT_EQ(body.velocity().x, speed);

  player().Speed = 30;
  float vy = body.velocity().y;
  float rotation = s->rotation();
  for (int f = 0; f < 40; ++f) {
    rt_->frame();
    ASSERT_TRUE(s);
    EXPECT_FLOAT_EQ(body.velocity().x, speed) << "frame " << f;
    EXPECT_NEAR(turn(rotation, s->rotation()), Shuriken::kSpinPerFrame, kNear) << "frame " << f;
    rotation = s->rotation();
  }
  // 40 frames of 1/60 s hold 33 or 34 physics steps of 0.02 s.
  const float step = kGravity * c.gravityScale * static_cast<float>(Time::kFixedStep);
  const float fall = body.velocity().y - vy;
  EXPECT_NEAR(fall, 33.5f * step, std::fabs(step) / 2 + kNear);
}

INSTANTIATE_TEST_SUITE_P(Shuriken, PlayerShurikenFlightTest,
                         ::testing::Values(FlightCase{"Level", "PlayerShuriken", 0},
                                           FlightCase{"Falling", "FallingShuriken", 1}),
                         [](const ::testing::TestParamInfo<FlightCase>& p) { return std::string(p.param.name); });

// A shuriken that hits nothing is gone 1.5 s after its first frame, about
// 24 units on at 16 units per second.
TEST_F(ShurikenBarrelTest, AShurikenThatHitsNothingLastsOneAndAHalfSeconds) {
  load(kRun);
  ObjectRef s = throwOne();
  ASSERT_TRUE(s);
  rt_->frame();
  const double first = rt_->time().now();
  const float start = s->position().x;
  const float speed = s->get<Body>()->velocity().x;
  float last = start;
  while (s && rt_->time().now() < first + 3) {
    last = s->position().x;
    rt_->frame();
  }
  ASSERT_FALSE(s);
  EXPECT_NEAR(rt_->time().now() - first, Shuriken::kLifetime, kFrame / 2);
  EXPECT_NEAR(last - start, speed * Shuriken::kLifetime, 0.5f);
  EXPECT_EQ(tagged("HitEffect"), 0);
}

// With no object named "Player" the shuriken flies at the base speed.
TEST_F(ShurikenBarrelTest, WithoutANinjaItFliesAtTheBaseSpeed) {
  load(kRange);
  ObjectRef s = copyOf("PlayerShuriken", {0, 0, 0});
  ASSERT_TRUE(s);
  frames(2);
  ASSERT_TRUE(s);
  EXPECT_FLOAT_EQ(s->get<Body>()->velocity().x, Shuriken::kBaseThrowSpeed);
}

// ---- What stops it -------------------------------------------------------------

struct TargetCase {
  const char* name;
  const char* target;  // template, put 3 units ahead
  bool stops;          // the shuriken is gone at the end of the contact frame
};

std::ostream& operator<<(std::ostream& os, const TargetCase& c) { return os << c.name; }

class PlayerShurikenTargetTest : public ShurikenBarrelTest, public ::testing::WithParamInterface<TargetCase> {};

// Obstacles, enemy projectiles and enemies stop the shuriken with one hit
// effect where it struck (the enemy takes a life and removes it); the target
// itself stays. Anything else it flies through without a trace.
TEST_P(PlayerShurikenTargetTest, StopsOnlyAtWhatItShould) {
  const TargetCase& c = GetParam();
  load(kRange);
  constexpr float kTargetX = 3;
  ObjectRef target = copyOf(c.target, {kTargetX, 0, 0});
  ObjectRef s = copyOf("PlayerShuriken", {0, 0, 0});
  ASSERT_TRUE(target && s);
  float last = 0;
  for (int f = 0; f < kMaxFrames && s && s->position().x < kTargetX + 1; ++f) {
    last = s->position().x;
    rt_->frame();
  }
  EXPECT_TRUE(target);
  if (c.stops) {
    ASSERT_FALSE(s) << "flew on";
    EXPECT_LT(last, kTargetX);
    ASSERT_EQ(tagged("HitEffect"), 1);
    const Vec3 hit = rt_->findWithTag("HitEffect")->position();
    EXPECT_GT(hit.x, kTargetX - 0.6f);
    EXPECT_LT(hit.x, kTargetX);
    EXPECT_NEAR(hit.y, 0, kNear);
  } else {
    ASSERT_TRUE(s) << "stopped";
    EXPECT_EQ(tagged("HitEffect"), 0);
  }
  if (Enemy* enemy = target ? target->get<Enemy>() : nullptr) {
    EXPECT_EQ(enemy->vidas, 2);
  }
  // The hit effect's lifetime is its template's.
  frames(kMaxFrames);
  EXPECT_EQ(tagged("HitEffect"), c.stops ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(Shuriken, PlayerShurikenTargetTest,
                         ::testing::Values(TargetCase{"Obstacle", "Obstacle", true},
                                           TargetCase{"EnemyProjectile", "Projectile", true},
                                           TargetCase{"Enemy", "Enemy", true},
                                           TargetCase{"UntaggedTrigger", "Crate", false},
                                           TargetCase{"ShurikenBox", "Box", false}),
                         [](const ::testing::TestParamInfo<TargetCase>& p) { return std::string(p.param.name); });

// ---- Barrels ---------------------------------------------------------------------

struct BarrelCase {
  const char* name;
  int shurikens;      // thrown side by side into the barrel
  bool soundRegistry;
};

std::ostream& operator<<(std::ostream& os, const BarrelCase& c) { return os << c.name; }

class BarrilShurikenTest : public ShurikenBarrelTest, public ::testing::WithParamInterface<BarrelCase> {};

// A shuriken sets the barrel off: the explosion sound (when there is a
// registry), one explosion 1.1 above the barrel at depth 0, barrel and
// shuriken gone in the same frame, no hit effect, no box. Two shurikens that
// reach it in the same physics step both go, but it explodes once.
TEST_P(BarrilShurikenTest, AShurikenSetsTheBarrelOff) {
  const BarrelCase& c = GetParam();
  load(kRange);
  if (c.soundRegistry) {
    ASSERT_TRUE(copyOf("AudioManager", {0, 0, 0}));
  }
  const Vec3 at{3, 0.4f, 2};
  ObjectRef barrel = copyOf("Barrel", at);
  ObjectRef thrown[2];
  for (int i = 0; i < c.shurikens; ++i) thrown[i] = copyOf("PlayerShuriken", {0, 0.4f + 0.05f * i, 0});
  ASSERT_TRUE(runUntilGone(barrel, kMaxFrames)) << "never went off";
  for (int i = 0; i < c.shurikens; ++i) EXPECT_FALSE(thrown[i]) << "shuriken " << i;
  EXPECT_EQ(played("explosion"), c.soundRegistry ? 1 : 0);
  ASSERT_EQ(tagged("Explosion"), 1);
  const Vec3 e = rt_->findWithTag("Explosion")->position();
  EXPECT_NEAR(e.x, at.x, kNear);
  EXPECT_NEAR(e.y, at.y + Barril::kExplosionHeight, kNear);
  EXPECT_EQ(e.z, 0);
  EXPECT_EQ(tagged("HitEffect"), 0);
  EXPECT_EQ(tagged(kBoxTag), 0);
  EXPECT_EQ(Log::count(LogLevel::Error), 0);
}

INSTANTIATE_TEST_SUITE_P(Barrel, BarrilShurikenTest,
                         ::testing::Values(BarrelCase{"OneShuriken", 1, true},
                                           BarrelCase{"TwoInOneStep", 2, true},
                                           BarrelCase{"NoSoundRegistry", 1, false}),
                         [](const ::testing::TestParamInfo<BarrelCase>& p) { return std::string(p.param.name); });

// The ninja running into a barrel sets it off (sound, explosion 1.1 above,
// barrel gone) and dies of it unless the shield runs.
TEST_F(ShurikenBarrelTest, TheNinjaSetsTheBarrelOffAndOnlyTheShieldSavesIt) {
  struct Case {
    const char* name;
    bool shielded;
  };
  const Case cases[] = {{"unshielded", false}, {"shielded", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    load(kRun);
    if (c.shielded) {
      PlayerPowerup& pp = *playerObject()->get<PlayerPowerup>();
      pp.isInvencible = true;
      pp.StartTimeCounter(PlayerPowerup::kShield, 15);
    }
    Vec3 at = playerObject()->position() + Vec3{3, 0, 0};
    at.y = 0.4f;
    ObjectRef barrel = copyOf("Barrel", at);
    ObjectRef ninja = playerObject();
    ASSERT_TRUE(runUntilGone(barrel, kMaxFrames)) << "never went off";
    EXPECT_EQ(played("explosion"), 1);
    ASSERT_EQ(tagged("Explosion"), 1);
    const Vec3 e = rt_->findWithTag("Explosion")->position();
    EXPECT_NEAR(e.x, at.x, kNear);
    EXPECT_NEAR(e.y, at.y + Barril::kExplosionHeight, kNear);
    EXPECT_EQ(e.z, 0);
    EXPECT_EQ(static_cast<bool>(ninja), c.shielded);
    EXPECT_EQ(played("death"), c.shielded ? 0 : 1);
  }
}

}  // namespace
}  // namespace kage
