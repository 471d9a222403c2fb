// Ranged enemies: the mage and the shuriken thrower fire when the player is
// strictly within 10 units (in x, y and z, ahead or behind), once per 5
// seconds of game time; where their projectiles appear (the mage's three
// heights, the thrower's fixed spot, always at depth 0); the thrower's
// "Shoot"; the projectiles flying left and going at the end of their lives;
// what a projectile does to the player through its "DestroyShuriken" child;
// and a killed ranged enemy leaving its projectiles in flight.
//
// A shot is seen as a new top-level object tagged "Projectile" (the fixture
// templates' tag): it is looked for after every frame, before its first
// frame has moved it from where it was made.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <ostream>
#include <set>
#include <string>
#include <vector>
#include <nlohmann/json.hpp>

#include "core/Fields.h"
#include "GameTest.h"
#include "enemies/EnemyMago.h"
#include "enemies/EnemyShurikenMove.h"
#include "enemies/PowerMageEnemy.h"
#include "enemies/ShotEnemy.h"
#include "animation/Animator.h"
#include "core/Log.h"
#include "game/SavedKeys.h"
#include "game/Tags.h"
#include "physics/Physics.h"
#include "core/Random.h"
#include "core/Runtime.h"
#include "run/Player.h"
#include "services/SaveStore.h"

namespace kage {
namespace {

namespace fs = std::filesystem;

const fs::path kAssets = fs::path(KAGE_FIXTURES) / "ranged_assets";
const fs::path kFixtures = fs::path(KAGE_FIXTURES);

constexpr const char* kShotTag = "Projectile";
constexpr const char* kNoHudLine = "UiManager is null!";
constexpr float kNear = 1e-4f;
// Where the tests put the enemy; off depth 0 so that the projectiles' depth
// shows.
const Vec3 kEnemyAt{20, 1, 0.5f};
// A shot lands in the first frame after the reload has run out, so each
// reload adds a frame (1/60 s) to the nominal 5 seconds.
constexpr double kShotTimeSlack = 0.1;

struct Kind {
  const char* name;
  const char* enemy;       // template
  float projectileDx;      // from the enemy
  std::vector<float> dys;  // the heights a projectile may appear at
};

void PrintTo(const Kind& k, std::ostream* os) { *os << k.name; }

const Kind kMage{"Mage", "Mage", 0.7f, {0.2f, 0.7f, -0.3f}};
const Kind kThrower{"Thrower", "Thrower", -0.5f, {0.2f}};

struct Shot {
  ObjectId id;
  double time;
  long frame;
  Vec3 at;
};

class RangedTest : public GameTest {
 protected:
  Runtime& load(const char* scene) {
    shots_.clear();
    seen_.clear();
    return start(kAssets, kFixtures / scene);
  }

  Object* spawn(const char* name, Vec3 at) {
    const Template* t = rt_->templateNamed(name);
    EXPECT_NE(t, nullptr) << name;
    if (!t) return nullptr;
    Object* o = rt_->instantiate(*t, at);
    EXPECT_NE(o, nullptr) << name;
    return o;
  }

  void frame() {
    rt_->frame();
    for (auto& o : rt_->objects())
      if (!o->parent() && o->tag() == kShotTag && seen_.insert(o->id()).second)
        shots_.push_back({o->id(), rt_->time().now(), rt_->time().frame(), o->position()});
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) frame();
  }
  void runUntil(double t) {
    while (rt_->time().now() < t) frame();
  }

  // Error lines, but for the missing HUD: the fixture scenes have none, and
  // the player asks for it.
  static std::vector<std::string> errors() {
    std::vector<std::string> out;
    for (const LogLine& l : Log::lines())
      if (l.level == LogLevel::Error && l.text != kNoHudLine) out.push_back(l.text);
    return out;
  }

  std::vector<Shot> shots_;
  std::set<ObjectId> seen_;
};

void expectNear(Vec3 got, Vec3 want, float tolerance = kNear) {
  EXPECT_NEAR(got.x, want.x, tolerance);
  EXPECT_NEAR(got.y, want.y, tolerance);
  EXPECT_NEAR(got.z, want.z, tolerance);
}

// Whether a projectile sits where `kind` makes them, for an enemy at `enemy`.
void expectMadeBy(const Kind& kind, Vec3 enemy, Vec3 at) {
  EXPECT_NEAR(at.x, enemy.x + kind.projectileDx, kNear);
  EXPECT_TRUE(std::any_of(kind.dys.begin(), kind.dys.end(),
                          [&](float dy) { return std::abs(at.y - (enemy.y + dy)) < kNear; }))
      << "made at height " << at.y - enemy.y << " above the enemy";
  EXPECT_EQ(at.z, 0) << "projectiles fly at depth 0";
}

class RangedKindTest : public RangedTest, public ::testing::WithParamInterface<Kind> {};

// ---- Range ---------------------------------------------------------------

struct RangeCase {
  const char* name;
  Vec3 player;  // relative to the enemy
  bool fires;
};

// Strictly inside 10 units, measured in x, y and z; the direction does not
// matter.
const RangeCase kRanges[] = {
    {"JustInside", {-9.99f, 0, 0}, true},
    {"AtTen", {-10, 0, 0}, false},
    {"FarAhead", {-40, 0, 0}, false},
    {"AlreadyPassed", {9.99f, 0, 0}, true},
    {"PassedAtTen", {10, 0, 0}, false},
    {"DiagonalAtTen", {-6, 8, 0}, false},
    {"DiagonalInside", {-6, 7.99f, 0}, true},
    {"DepthAtTen", {-6, 0, 8}, false},
    {"DepthInside", {-6, 0, 7.99f}, true},
};

// The first frame in range fires; out of range nothing comes until the
// player steps inside, and then the shot comes in that very frame.
TEST_P(RangedKindTest, FiresOnlyWithinTenUnits) {
  const Kind& kind = GetParam();
  for (const RangeCase& c : kRanges) {
    SCOPED_TRACE(c.name);
    load("ranged_range.json");
    Object* player = playerObject();
    ASSERT_NE(player, nullptr);
    player->setPosition(kEnemyAt + c.player);
    ASSERT_NE(spawn(kind.enemy, kEnemyAt), nullptr);

    frame();
    ASSERT_EQ(shots_.size(), c.fires ? 1u : 0u);
    if (c.fires) expectMadeBy(kind, kEnemyAt, shots_[0].at);
    frames(60);
    EXPECT_EQ(shots_.size(), c.fires ? 1u : 0u) << "reloading, or still out of range";

    if (!c.fires) {
      player->setPosition(kEnemyAt + Vec3{-9.99f, 0, 0});
      frame();
      ASSERT_EQ(shots_.size(), 1u) << "the player stepped inside";
      EXPECT_EQ(shots_[0].frame, rt_->time().frame());
      expectMadeBy(kind, kEnemyAt, shots_[0].at);
    }
    EXPECT_EQ(errors(), std::vector<std::string>{});
  }
}

// ---- Reload --------------------------------------------------------------

struct Leg {
  double from;  // game time
  bool inRange;
};

struct ReloadCase {
  const char* name;
  std::vector<Leg> legs;
  std::vector<double> shots;  // game times, within kShotTimeSlack
  double pauseAt = -1;        // game time at which the game is paused, if any
  int pauseFrames = 0;
};

// Over (just under) 12 seconds: a shot at the first ready frame in range,
// 5 seconds of game time between shots, a reload that runs out while the
// player is away firing as soon as the player is back.
const ReloadCase kReloads[] = {
    {"StaysInRange", {{0, true}}, {0, 5, 10}},
    {"NeverInRange", {{0, false}}, {}},
    {"EntersLate", {{0, false}, {3, true}}, {3, 8}},
    {"AwayWhenTheReloadEnds", {{0, true}, {1, false}, {7, true}}, {0, 7}},
    {"BackBeforeTheReloadEnds", {{0, true}, {4, false}, {4.5, true}}, {0, 5, 10}},
    {"BackJustAfter", {{0, true}, {4, false}, {6, true}}, {0, 6, 11}},
    // Five real seconds of pause in the middle of the first reload: game
    // time stands still, so the shots come at the same game times.
    {"PauseStopsTheReload", {{0, true}}, {0, 5, 10}, 2, 300},
};
constexpr double kReloadRun = 11.9;

TEST_P(RangedKindTest, FiresOncePerFiveSecondsInRange) {
  const Kind& kind = GetParam();
  for (const ReloadCase& c : kReloads) {
    SCOPED_TRACE(c.name);
    load("ranged_range.json");
    Object* player = playerObject();
    ASSERT_NE(player, nullptr);
    ASSERT_NE(spawn(kind.enemy, kEnemyAt), nullptr);
    bool paused = false;
    while (rt_->time().now() < kReloadRun) {
      // Where the player stands in the frame about to run.
      const double next = rt_->time().now() + Time::kDefaultFrame;
      bool inRange = false;
      for (const Leg& leg : c.legs)
        if (next >= leg.from) inRange = leg.inRange;
      player->setPosition(kEnemyAt + Vec3{inRange ? -5.f : -15.f, 0, 0});
      if (!paused && c.pauseAt >= 0 && rt_->time().now() >= c.pauseAt) {
        paused = true;
        const std::size_t before = shots_.size();
        rt_->time().setScale(0);
        frames(c.pauseFrames);
        rt_->time().setScale(1);
        EXPECT_EQ(shots_.size(), before) << "fired during the pause";
      }
      frame();
    }
    ASSERT_EQ(shots_.size(), c.shots.size());
    for (std::size_t i = 0; i < c.shots.size(); ++i) {
      EXPECT_NEAR(shots_[i].time, c.shots[i], kShotTimeSlack) << "shot " << i;
      expectMadeBy(kind, kEnemyAt, shots_[i].at);
    }
    EXPECT_EQ(errors(), std::vector<std::string>{});
  }
}

// ---- Killing a ranged enemy ----------------------------------------------

// The kill is the base enemy's (box above it, one kill saved, the enemy
// gone, its reload with it); what it fired before stays in flight until its
// own end.
TEST_P(RangedKindTest, KilledEnemyLeavesItsProjectileFlying) {
  const Kind& kind = GetParam();
  load("ranged_range.json");
  playerObject()->setPosition(kEnemyAt + Vec3{-8, 0, 0});
  ObjectRef enemy = spawn(kind.enemy, kEnemyAt);
  ASSERT_TRUE(enemy);
  frame();
  ASSERT_EQ(shots_.size(), 1u);
  ObjectRef projectile = rt_->objectById(shots_[0].id);
  frames(10);
  ASSERT_TRUE(projectile);

  ObjectRef shuriken = spawn("Shuriken", enemy->position());
  for (int i = 0; i < 10 && enemy; ++i) frame();
  ASSERT_FALSE(enemy) << "one shuriken takes its only life";
  EXPECT_FALSE(shuriken);
  auto boxes = rt_->findAllWithTag(kBoxTag);
  ASSERT_EQ(boxes.size(), 1u);
  expectNear(boxes[0]->position(), {kEnemyAt.x, kEnemyAt.y + 0.5f, 0});
  EXPECT_EQ(SaveStore::loadInt(kKillsKey, 0), 1);
  EXPECT_TRUE(projectile) << "a projectile in flight outlives its enemy";

  runUntil(6);
  EXPECT_EQ(shots_.size(), 1u);
  EXPECT_FALSE(projectile) << "gone at the end of its own life";
  EXPECT_EQ(errors(), std::vector<std::string>{});
}

// ---- What a projectile does to the player --------------------------------

// Fired at a player 5 units to the enemy's left. An unshielded player dies
// and takes the whole projectile with it, and nothing is fired at a dead
// player; a shielded one only strips the "DestroyShuriken" child, the rest
// flies on harmlessly to the end of its life, and the enemy fires again.
TEST_P(RangedKindTest, ProjectileReachesThePlayer) {
  const Kind& kind = GetParam();
  for (const char* tag : {kPlayerTag, kPlayerImortalTag}) {
    SCOPED_TRACE(tag);
    const bool shielded = std::string(tag) == kPlayerImortalTag;
    load("ranged_contact.json");
    ObjectRef player = playerObject();
    ASSERT_TRUE(player);
    player->setTag(tag);
    ASSERT_NE(spawn(kind.enemy, {20, 1, 0}), nullptr);
    frame();
    ASSERT_EQ(shots_.size(), 1u);
    ObjectRef projectile = rt_->objectById(shots_[0].id);
    ObjectRef hit = projectile->find("Hit");
    ASSERT_TRUE(hit);

    for (int i = 0; i < 180 && hit; ++i) frame();
    ASSERT_FALSE(hit) << "never reached the player";
    EXPECT_EQ(bool(player), shielded);
    EXPECT_EQ(bool(projectile), shielded);
    if (shielded) {
      const float x = projectile->position().x;
      frames(10);
      ASSERT_TRUE(projectile);
      EXPECT_LT(projectile->position().x, x) << "still flying left";
    }

    runUntil(8);
    EXPECT_FALSE(projectile);
    EXPECT_EQ(shots_.size(), shielded ? 2u : 1u);
    EXPECT_EQ(errors(), std::vector<std::string>{});
  }
}

INSTANTIATE_TEST_SUITE_P(Kinds, RangedKindTest, ::testing::Values(kMage, kThrower),
                         [](const auto& p) { return std::string(p.param.name); });

// ---- No player to aim at -------------------------------------------------

// No object named "Player", or one without the Player part: the enemies
// never fire.
TEST_F(RangedTest, NoPlayerNoFire) {
  for (const char* scene : {"ranged_no_player.json", "ranged_player_without_part.json"}) {
    SCOPED_TRACE(scene);
    load(scene);
    runUntil(6);
    EXPECT_TRUE(shots_.empty());
    for (auto* m : rt_->findComponents<EnemyMago>()) EXPECT_FALSE(m->reloading());
    for (auto* s : rt_->findComponents<ShotEnemy>()) EXPECT_FALSE(s->reloading());
    EXPECT_EQ(rt_->findComponents<EnemyMago>().size(), 1u);
    EXPECT_EQ(rt_->findComponents<ShotEnemy>().size(), 1u);
    EXPECT_EQ(errors(), std::vector<std::string>{});
  }
}

// ---- The mage's heights --------------------------------------------------

// Sixty mages around the player, three casts each: every power 0.7 units to
// the right of a mage at one of its three heights, each height about a third
// of the time.
TEST_F(RangedTest, MageCastsAtThreeHeights) {
  Random::seed(20240611);
  load("ranged_range.json");
  playerObject()->setPosition({15, 1, 0});
  constexpr int kMages = 60;
  std::vector<float> xs;
  for (int i = 0; i < kMages; ++i) {
    xs.push_back(16 + 0.1f * static_cast<float>(i));
    ASSERT_NE(spawn("Mage", {xs.back(), 1, 0}), nullptr);
  }
  runUntil(10.5);
  ASSERT_EQ(shots_.size(), 3u * kMages);

  std::map<float, int> perMage;
  std::map<int, int> perHeight;
  for (const Shot& s : shots_) {
    auto mage = std::find_if(xs.begin(), xs.end(), [&](float x) { return std::abs(s.at.x - (x + 0.7f)) < kNear; });
    ASSERT_NE(mage, xs.end()) << "a power at x " << s.at.x << " belongs to no mage";
    ++perMage[*mage];
    expectMadeBy(kMage, {*mage, 1, 0}, s.at);
    for (std::size_t h = 0; h < kMage.dys.size(); ++h)
      if (std::abs(s.at.y - 1 - kMage.dys[h]) < kNear) ++perHeight[static_cast<int>(h)];
  }
  for (auto& [x, n] : perMage) EXPECT_EQ(n, 3) << "mage at " << x;
  // 180 draws: a third is 60, with a spread of about 6.
  for (int h = 0; h < 3; ++h) {
    EXPECT_GE(perHeight[h], 40) << "height " << kMage.dys[static_cast<std::size_t>(h)];
    EXPECT_LE(perHeight[h], 80) << "height " << kMage.dys[static_cast<std::size_t>(h)];
  }
}

// The mage takes one number from the generator every frame, firing or not,
// and a cast uses the one of its own frame: after a reseed the casts in
// frames 1, 302 and 603 sit at the heights of draws 1, 302 and 603.
TEST_F(RangedTest, MageDrawsEveryFrame) {
  constexpr std::uint64_t kSeed = 77;
  Random::seed(kSeed);
  load("ranged_range.json");
  playerObject()->setPosition(kEnemyAt + Vec3{-5, 0, 0});
  ASSERT_NE(spawn("Mage", kEnemyAt), nullptr);
  runUntil(10.5);
  ASSERT_EQ(shots_.size(), 3u);

  Random::seed(kSeed);
  std::vector<int> draws;
  for (long i = 0; i < shots_.back().frame; ++i) draws.push_back(Random::range(0, 3));
  for (const Shot& s : shots_) {
    SCOPED_TRACE("frame " + std::to_string(s.frame));
    const float dy = kMage.dys[static_cast<std::size_t>(draws[static_cast<std::size_t>(s.frame - 1)])];
    EXPECT_NEAR(s.at.y, kEnemyAt.y + dy, kNear);
  }
}

// ---- The thrower's "Shoot" -----------------------------------------------

// True from the throw's frame for 0.3 seconds, at every throw; the animator
// shows the throw meanwhile.
TEST_F(RangedTest, ThrowerShootsForAThirdOfASecond) {
  load("ranged_range.json");
  playerObject()->setPosition(kEnemyAt + Vec3{-5, 0, 0});
  Object* thrower = spawn("Thrower", kEnemyAt);
  ASSERT_NE(thrower, nullptr);
  Animator* anim = thrower->get<Animator>();
  ASSERT_NE(anim, nullptr);

  for (std::size_t round = 0; round < 2; ++round) {
    SCOPED_TRACE("throw " + std::to_string(round));
    while (shots_.size() <= round && rt_->time().now() < 12) {
      EXPECT_FALSE(anim->getBool("Shoot")) << "at " << rt_->time().now();
      frame();
    }
    ASSERT_EQ(shots_.size(), round + 1);
    const double thrown = shots_[round].time;
    EXPECT_TRUE(anim->getBool("Shoot"));
    EXPECT_EQ(anim->stateName(), "throw");
    runUntil(thrown + 0.28);
    EXPECT_TRUE(anim->getBool("Shoot"));
    runUntil(thrown + 0.32);
    EXPECT_FALSE(anim->getBool("Shoot"));
    EXPECT_EQ(anim->stateName(), "idle");
  }
}

// ---- Projectiles in flight -----------------------------------------------

struct FlightCase {
  const char* name;
  const char* projectile;  // template
  float speed;             // to the left
  double lifetime;         // from the first frame
  bool hasBody;
  bool falls;              // its template leaves it to gravity
};

// Left at a constant speed whatever the vertical motion does, and gone at
// the end of its life having touched nothing; without a body it only goes
// at the end of its life.
const FlightCase kFlights[] = {
    {"MagePower", "MagePower", 4, PowerMageEnemy::kLifetime, true, false},
    {"MagePowerFalling", "FallingPower", 4, PowerMageEnemy::kLifetime, true, true},
    {"MagePowerWithoutBody", "BarePower", 0, PowerMageEnemy::kLifetime, false, false},
    {"EnemyShuriken", "EnemyShuriken", 6, 2.5, true, false},
    {"EnemyShurikenFalling", "FallingShuriken", 6, 2.5, true, true},
    {"EnemyShurikenWithoutBody", "BareShuriken", 0, 2.5, false, false},
};

void PrintTo(const FlightCase& c, std::ostream* os) { *os << c.name; }

class RangedFlightTest : public RangedTest, public ::testing::WithParamInterface<FlightCase> {};

TEST_P(RangedFlightTest, FliesLeftAndGoesAtTheEndOfItsLife) {
  const FlightCase& c = GetParam();
  load("ranged_flight.json");
  const Vec3 start{0, 5, 0};
  ObjectRef p = spawn(c.projectile, start);
  ASSERT_TRUE(p);
  frame();  // its first frame
  const double born = rt_->time().now();

  runUntil(born + 0.5);
  ASSERT_TRUE(p);
  const Vec3 a = p->position();
  runUntil(born + 1.5);
  ASSERT_TRUE(p);
  const Vec3 b = p->position();
  EXPECT_NEAR(a.x - b.x, c.speed, 0.1f) << "units to the left in one second";
  if (Body* body = p->get<Body>()) {
    EXPECT_FLOAT_EQ(body->velocity().x, -c.speed);
    if (c.falls) {
      EXPECT_LT(body->velocity().y, -5) << "the vertical motion is left to gravity";
      EXPECT_LT(b.y, a.y - 2);
    } else {
      EXPECT_NEAR(b.y, start.y, kNear);
    }
  } else {
    EXPECT_FALSE(c.hasBody);
    expectNear(b, start);
  }

  runUntil(born + c.lifetime - 0.05);
  EXPECT_TRUE(p);
  runUntil(born + c.lifetime + 0.05);
  EXPECT_FALSE(p);
  EXPECT_EQ(errors(), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Projectiles, RangedFlightTest, ::testing::ValuesIn(kFlights),
                         [](const auto& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace kage
