// Moving enemies on real physics: the hopper's ground probe, its 1.5 s lock
// (waiting on the ground after a short hop, hopping again on landing after a
// long one, standing still on anything that is not ground, counting game
// time only), the crawler at 0.4 and the ball at 4 units per second to the
// left whatever their vertical motion, the ball's 3 s life, and shuriken
// kills that stay the base enemy's.
//
// The course has ground on the "Ground" layer at x in [-50, 50] and a floor
// on another layer at x in [200, 300], both with their top at y = 0 and no
// friction, so horizontal speeds are the enemies' own.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>
#include <nlohmann/json.hpp>

#include "core/Fields.h"
#include "GameTest.h"
#include "enemies/BallEnemy.h"
#include "enemies/JumpEnemy.h"
#include "enemies/TrapEnemy.h"
#include "animation/Animator.h"
#include "game/SavedKeys.h"
#include "game/Tags.h"
#include "physics/Physics.h"
#include "core/Runtime.h"
#include "services/SaveStore.h"

namespace kage {
namespace {

namespace fs = std::filesystem;

const fs::path kAssets = fs::path(KAGE_FIXTURES) / "spawners_assets";
const fs::path kCourse = fs::path(KAGE_FIXTURES) / "moving_course.json";

constexpr double kFrame = Time::kDefaultFrame;
constexpr double kJumpLock = 1.5;
constexpr float kCrawlSpeed = -0.4f;
constexpr float kBallSpeed = -4;
constexpr double kBallLife = 3;
constexpr float kGravity = 9.81f;
constexpr float kNear = 1e-4f;

// Where a hopper (0.8 high) or a crawler (0.4 high) rests on the ground.
constexpr float kHopperRest = 0.4f;
constexpr float kCrawlerRest = 0.2f;
constexpr float kOnGroundX = 0;
constexpr float kOnFloorX = 250;

class MovingEnemiesTest : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    start(kAssets, kCourse);
  }

  Object* place(const char* templateName, Vec3 at, Vec2 velocity = {}) {
    const Template* t = rt_->templateNamed(templateName);
    EXPECT_NE(t, nullptr) << templateName;
    if (!t) return nullptr;
    Object* o = rt_->instantiate(*t, at);
    EXPECT_NE(o, nullptr) << templateName;
    if (Body* b = o ? o->get<Body>() : nullptr) b->setVelocity(velocity);
    return o;
  }
};

// ---- JumpEnemy ----------------------------------------------------------

// What one frame of a hopper looked like once it was over.
struct HopperFrame {
  double time;
  bool grounded;
  bool locked;
  bool touchingGround;
  Vec2 velocity;
};

struct HopCase {
  const char* name;
  float groundX;          // where it is put: on ground or on the other floor
  float JumpForce;
  Vec2 startVelocity;
  int wantJumps;          // hops in kWatch seconds
  bool waitsOnGround;     // a hop shorter than the lock ends in a wait
};

class HopperTest : public MovingEnemiesTest, public ::testing::WithParamInterface<HopCase> {};

// Frames of a hopper over a few seconds. A hop is the frame the lock comes
// on: then the vertical speed is JumpForce, the horizontal one untouched and
// "TouchingGround" false; hops are at least 1.5 s apart; the first one is in
// the enemy's first frame when it stands on ground. After a short hop it
// rests on the ground until the lock ends (hopping within two frames of
// it); after a long one it hops in the frame it lands.
TEST_P(HopperTest, HopsAtMostOncePerLock) {
  const HopCase& c = GetParam();
  constexpr double kWatch = 8;
  ObjectRef hopper = place("Hopper", {c.groundX, kHopperRest, 0}, c.startVelocity);
  ASSERT_TRUE(hopper);
  auto* enemy = hopper->get<JumpEnemy>();
  auto* anim = hopper->get<Animator>();
  auto* body = hopper->get<Body>();
  enemy->JumpForce = c.JumpForce;

  std::vector<HopperFrame> frames;
  std::vector<std::size_t> hops;
  while (rt_->time().now() < kWatch) {
    rt_->frame();
    ASSERT_TRUE(hopper);
    frames.push_back({rt_->time().now(), enemy->IsGrounded, enemy->CanJumpAgain, anim->getBool("TouchingGround"),
                      body->velocity()});
    const bool wasLocked = frames.size() > 1 && frames[frames.size() - 2].locked;
    if (enemy->CanJumpAgain && !wasLocked) hops.push_back(frames.size() - 1);
    EXPECT_EQ(frames.back().touchingGround, frames.back().grounded) << "at " << frames.back().time;
  }

  ASSERT_EQ(static_cast<int>(hops.size()), c.wantJumps);
  if (hops.empty()) {
    for (const HopperFrame& f : frames) EXPECT_FALSE(f.grounded || f.touchingGround) << "at " << f.time;
    return;
  }
  EXPECT_EQ(hops.front(), 0u) << "standing on ground, it hops in its first frame";
  const double flight = 2 * c.JumpForce / kGravity;
  for (std::size_t k = 0; k < hops.size(); ++k) {
    const HopperFrame& hop = frames[hops[k]];
    SCOPED_TRACE("hop at " + std::to_string(hop.time));
    EXPECT_FLOAT_EQ(hop.velocity.y, c.JumpForce);
    EXPECT_NEAR(hop.velocity.x, c.startVelocity.x, kNear) << "a hop keeps the horizontal speed";
    EXPECT_FALSE(hop.grounded);
    EXPECT_FALSE(hop.touchingGround);
    if (k == 0) continue;
    const double gap = hop.time - frames[hops[k - 1]].time;
    EXPECT_GE(gap, kJumpLock - 1e-6);
    const HopperFrame& before = frames[hops[k] - 1];
    if (c.waitsOnGround) {
      // The lock ends after the frame's own steps, so the frame before the
      // hop finds it standing and just unlocked, and the one before that
      // standing and locked.
      EXPECT_LE(gap, kJumpLock + 2 * kFrame);
      const HopperFrame& waiting = frames[hops[k] - 2];
      EXPECT_TRUE(waiting.grounded && waiting.locked) << "it should have waited on the ground";
      EXPECT_TRUE(before.grounded);
      EXPECT_NEAR(before.velocity.y, 0, 0.05);
    } else {
      EXPECT_NEAR(gap, flight, 3 * kFrame) << "it should hop again as it lands";
      EXPECT_FALSE(before.grounded) << "it should not have waited on the ground";
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Hops, HopperTest,
    // A 4 u/s hop lasts 0.82 s, an 8.5 u/s one 1.73 s; 8 s hold 6 locks
    // (hops at 0, 1.52, 3.03 ... 7.58) or 5 long flights (0 ... 6.9).
    ::testing::Values(HopCase{"ShortHopWaitsOnTheGround", kOnGroundX, 4, {0, 0}, 6, true},
                      HopCase{"ShortHopRunningRight", kOnGroundX, 4, {1.5f, 0}, 6, true},
                      HopCase{"LongHopHopsOnLanding", kOnGroundX, 8.5f, {0, 0}, 5, false},
                      HopCase{"LongHopRunningLeft", kOnGroundX, 8.5f, {-1, 0}, 5, false},
                      HopCase{"StandingOnAnotherLayer", kOnFloorX, 4, {0, 0}, 0, false}),
    [](const auto& p) { return std::string(p.param.name); });

// A pause while it waits on the ground holds the lock: no hop however long
// the game stands still, and the next one comes 1.5 s of game time after
// the last.
TEST_F(MovingEnemiesTest, TheHopLockCountsGameTimeOnly) {
  constexpr double kWaiting = 1.2;  // landed from the first hop, still locked
  constexpr int kPausedFrames = 180;
  ObjectRef hopper = place("Hopper", {kOnGroundX, kHopperRest, 0});
  ASSERT_TRUE(hopper);
  auto* enemy = hopper->get<JumpEnemy>();
  rt_->frame();
  ASSERT_TRUE(enemy->CanJumpAgain);
  const double firstHop = rt_->time().now();

  while (rt_->time().now() < firstHop + kWaiting) rt_->frame();
  ASSERT_TRUE(enemy->IsGrounded);
  ASSERT_TRUE(enemy->CanJumpAgain);

  rt_->time().setScale(0);
  for (int i = 0; i < kPausedFrames; ++i) {
    rt_->frame();
    ASSERT_TRUE(enemy->CanJumpAgain) << "the lock ended during the pause";
    ASSERT_TRUE(enemy->IsGrounded);
  }
  rt_->time().setScale(1);

  while (enemy->CanJumpAgain) rt_->frame();
  rt_->frame();
  ASSERT_TRUE(enemy->CanJumpAgain) << "it did not hop when the lock ended";
  EXPECT_NEAR(rt_->time().now() - firstHop, kJumpLock, 2 * kFrame);
}

// ---- TrapEnemy and BallEnemy ----------------------------------------------

struct DriftCase {
  const char* name;
  const char* mover;  // the enemy's template
  const char* twin;   // the same body without the enemy
  float speed;        // the enemy's own horizontal speed
  Vec3 at;
  Vec2 startVelocity;
};

class DriftTest : public MovingEnemiesTest, public ::testing::WithParamInterface<DriftCase> {};

// Every frame ends with the enemy's horizontal speed its own, so it covers
// that speed per second; its height follows the physics exactly as a twin
// body's does beside it (resting, falling, thrown up, landing).
TEST_P(DriftTest, MovesLeftAtItsOwnSpeedAndFallsFreely) {
  const DriftCase& c = GetParam();
  constexpr double kWatch = 2.5;
  constexpr float kTwinOffset = 20;
  // Fixed steps fall on either side of the watch's ends: one step's travel.
  const float kDistanceTolerance = std::fabs(c.speed) * static_cast<float>(Time::kFixedStep) + 1e-3f;
  constexpr float kHeightTolerance = 1e-3f;
  ObjectRef mover = place(c.mover, c.at, c.startVelocity);
  ObjectRef twin = place(c.twin, {c.at.x + kTwinOffset, c.at.y, c.at.z}, c.startVelocity);
  ASSERT_TRUE(mover && twin);

  rt_->frame();
  const Vec3 start = mover->position();
  const double started = rt_->time().now();
  float highest = start.y, lowest = start.y;
  while (rt_->time().now() < started + kWatch) {
    rt_->frame();
    ASSERT_TRUE(mover);
    SCOPED_TRACE("at " + std::to_string(rt_->time().now()));
    EXPECT_FLOAT_EQ(mover->get<Body>()->velocity().x, c.speed);
    EXPECT_NEAR(mover->position().y, twin->position().y, kHeightTolerance);
    highest = std::max(highest, mover->position().y);
    lowest = std::min(lowest, mover->position().y);
  }
  const double elapsed = rt_->time().now() - started;
  EXPECT_NEAR(mover->position().x - start.x, c.speed * elapsed, kDistanceTolerance);
  // The twin check means something only if the height did change where the
  // case says it moves.
  if (c.at.y > 1 || c.startVelocity.y > 0) {
    EXPECT_GT(highest - lowest, 1);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Movers, DriftTest,
    ::testing::Values(
        DriftCase{"CrawlerOnTheGround", "Crawler", "CrawlerTwin", kCrawlSpeed, {-5, kCrawlerRest, 0}, {0, 0}},
        DriftCase{"CrawlerPushedRight", "Crawler", "CrawlerTwin", kCrawlSpeed, {-5, kCrawlerRest, 0}, {3, 0}},
        DriftCase{"CrawlerFalling", "Crawler", "CrawlerTwin", kCrawlSpeed, {-5, 6, 0}, {0, 0}},
        DriftCase{"CrawlerThrownUp", "Crawler", "CrawlerTwin", kCrawlSpeed, {-5, kCrawlerRest, 0}, {0, 6}},
        DriftCase{"BallRolling", "Ball", "BallTwin", kBallSpeed, {5, 0.3f, 0}, {0, 0}},
        DriftCase{"BallFalling", "Ball", "BallTwin", kBallSpeed, {5, 6, 0}, {2, 0}}),
    [](const auto& p) { return std::string(p.param.name); });

// A ball made well into the run lives 3 seconds from its own first frame,
// untouched, and rolls about 12 units meanwhile.
TEST_F(MovingEnemiesTest, ABallGoesThreeSecondsAfterItsFirstFrame) {
  while (rt_->time().now() < 1.3) rt_->frame();
  ObjectRef ball = place("Ball", {20, 0.3f, 0});
  ASSERT_TRUE(ball);
  rt_->frame();
  ASSERT_TRUE(ball);
  const double firstFrame = rt_->time().now();
  const float startX = ball->position().x;
  float lastX = startX;

  while (ball) {
    ASSERT_LT(rt_->time().now(), firstFrame + kBallLife - 1e-6) << "the ball outlived its 3 seconds";
    lastX = ball->position().x;
    rt_->frame();
  }
  EXPECT_GE(rt_->time().now(), firstFrame + kBallLife - 1e-6) << "the ball went before its 3 seconds";
  EXPECT_NEAR(lastX - startX, kBallSpeed * kBallLife, 0.15f);
}

// ---- Kills ----------------------------------------------------------------

class MovingKillTest : public MovingEnemiesTest, public ::testing::WithParamInterface<const char*> {};

// Hop or crawl, the base enemy's rules hold: the first shuriken takes one of
// two lives and is taken out, the second kills with the death sound (the
// enemy's set-up found the sound registry), a box half a unit above and one
// saved kill. It stands on the floor that is not ground, where the hopper
// keeps still. Its body has one collider: every collider of a body that a
// shuriken overlaps is a contact of its own, each taking a life.
TEST_P(MovingKillTest, ShurikensKillItAsAnyEnemy) {
  constexpr int kMaxFrames = 10;
  constexpr int kSettleFrames = 30;
  ObjectRef enemy = place(GetParam(), {kOnFloorX, kHopperRest + 0.1f, 0});
  ASSERT_TRUE(enemy);
  for (int i = 0; i < kSettleFrames; ++i) rt_->frame();
  Enemy* e = enemy->get<Enemy>();
  ASSERT_NE(e, nullptr);
  ASSERT_EQ(e->vidas, 2);

  Vec3 diedAt;
  for (int hit = 1; hit <= 2; ++hit) {
    SCOPED_TRACE("hit " + std::to_string(hit));
    ObjectRef shuriken = place("Shuriken", enemy->position());
    for (int i = 0; i < kMaxFrames && shuriken; ++i) {
      diedAt = enemy->position();
      rt_->frame();
    }
    ASSERT_FALSE(shuriken) << "the enemy did not take the shuriken out";
    if (hit == 1) {
      ASSERT_TRUE(enemy);
      EXPECT_EQ(e->vidas, 1);
    }
  }
  EXPECT_FALSE(enemy);
  EXPECT_EQ(SaveStore::loadInt(kKillsKey, 0), 1);
  const auto& sounds = rt_->soundsPlayed();
  EXPECT_EQ(std::count_if(sounds.begin(), sounds.end(), [](const PlayedSound& s) { return s.clip == "SoundDeath"; }),
            1);
  std::vector<Object*> boxes = rt_->findAllWithTag(kBoxTag);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NEAR(boxes.front()->position().x, diedAt.x, 0.02f);
  EXPECT_NEAR(boxes.front()->position().y, diedAt.y + 0.5f, 0.02f);
}

INSTANTIATE_TEST_SUITE_P(Enemies, MovingKillTest, ::testing::Values("Hopper", "Crawler"),
                         [](const auto& p) { return std::string(p.param); });

}  // namespace
}  // namespace kage
