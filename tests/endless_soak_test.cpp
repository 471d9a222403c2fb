// The endless game scene (assets/scenes/game.json): ten minutes of it
// played by the autoplay with no window, and the rules its blocks are built
// to.
//
// The soak. The autoplay plays the ninja through the same keys a player
// presses (it jumps, crouches under what hangs low and throws at what it
// can hit), with the game's own rules: nothing keeps the ninja alive but
// its play, so it has to get past every obstacle, pit, enemy and shot for
// ten minutes, up to nearly twice the starting speed. Killed enemies drop
// boxes, barrels blow up, coins and pickups are taken, all as in a real run.
//
// Every second of the run the live objects are counted against bounds worked
// out from the scene itself (how many blocks fit between the clean-up point
// and the generation point, what the block templates carry at most, how many
// blocks the ninja passes in a spawned object's lifetime at its current
// speed), and every object the run created is checked against its lifetime:
// effects, boxes, pickups, projectiles, enemies and blocks must all be gone
// in time, so one that never goes fails within seconds of its due time.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include <nlohmann/json.hpp>

#include "GameTest.h"
#include "core/Fields.h"
#include "enemies/BallEnemy.h"
#include "enemies/BoxShuriken.h"
#include "enemies/Enemy.h"
#include "enemies/EnemyMago.h"
#include "enemies/EnemyShurikenMove.h"
#include "enemies/PowerMageEnemy.h"
#include "enemies/ShotEnemy.h"
#include "game/Tags.h"
#include "level/MapGenerator.h"
#include "level/PlatformeDestroyer.h"
#include "level/SpawnEnemysTeste.h"
#include "level/SpawnPoweup.h"
#include "pickups/Coin.h"
#include "animation/Animator.h"
#include "core/Log.h"
#include "render/Particles.h"
#include "physics/Physics.h"
#include "core/Random.h"
#include "core/Runtime.h"
#include "core/Template.h"
#include "core/Time.h"
#include "run/Player.h"

namespace kage {
namespace {

constexpr const char* kScene = "game";
constexpr std::uint64_t kSeed = 20240611;
constexpr double kSoakSeconds = 600;
// How often the run is looked at, seconds of game time.
constexpr double kCheckEvery = 1;
// The longest any effect of the level lives: the pick-up effects of the
// power-ups and boxes, and an enemy's effect after running into the ninja.
constexpr double kEffectLifetime = 5;
// Untaken boxes expire this long after they drop (their template's glint
// removes them).
constexpr double kBoxLifetime = 20;
// The mage's power and the boulder fly this long.
constexpr double kProjectileLifetime = 3;
// The ninja's own shurikens.
constexpr double kShurikenLifetime = 1.5;
// Hit effects of the ninja's shurikens: one throw per half second, each
// effect gone within a second.
constexpr int kHitEffects = 2;
// A ranged enemy has at most this many projectiles in flight: they live 3 s
// and it fires every 5 s.
constexpr int kProjectilesPerEnemy = 1;
constexpr double kForever = std::numeric_limits<double>::infinity();

// What one block template carries at most, read from its data.
struct Contents {
  int coins = 0;
  int enemyPoints = 0;
  int powerupPoints = 0;
  int barrels = 0;
};

void countIn(Runtime& rt, const nlohmann::json& object, Contents& c) {
  if (object.contains("template")) {
    const Template* t = rt.templateNamed(object["template"].get<std::string>());
    if (t) countIn(rt, *t->root, c);
  }
  for (const auto& component : object.value("components", nlohmann::json::array())) {
    const std::string type = component.value("type", "");
    if (type == "Coin") ++c.coins;
    if (type == "SpawnEnemysTeste") ++c.enemyPoints;
    if (type == "SpawnPoweup") ++c.powerupPoints;
    if (type == "Barril") ++c.barrels;
  }
  for (const auto& child : object.value("children", nlohmann::json::array())) countIn(rt, child, c);
}

bool isEffect(const Object& o) {
  // A box glints while it waits; that burst is the box, not an effect.
  return o.get<ParticleBurst>() && !o.get<BoxShuriken>();
}

struct Census {
  int blocks = 0;
  int coins = 0;
  int enemies = 0;
  int projectiles = 0;
  int boxes = 0;
  int pickups = 0;
  int effects = 0;
  std::size_t objects = 0;
};

// Blocks are known by their roots' names, so that a block that lost its
// clean-up still counts.
Census take(const Runtime& rt, const std::set<std::string>& blockNames) {
  Census c;
  c.objects = rt.objects().size();
  for (const auto& o : rt.objects()) {
    if (!o->parent() && blockNames.count(o->name())) ++c.blocks;
    if (o->get<Coin>()) ++c.coins;
    if (o->get<Enemy>()) ++c.enemies;
    if (o->tag() == kProjectileTag) ++c.projectiles;
    if (o->get<BoxShuriken>()) ++c.boxes;
    if (o->tag() == kPickupTag) ++c.pickups;
    if (isEffect(*o)) ++c.effects;
  }
  return c;
}

class EndlessSoakTest : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    Random::seed(kSeed);
  }
};

TEST_F(EndlessSoakTest, TenMinutesUnderAutoplayStayBounded) {
  rt_ = std::make_unique<Runtime>(Runtime::Options{KAGE_SOURCE_ASSETS, dataDir(), /*autoplay=*/true});
  Runtime& rt = *rt_;
  ASSERT_TRUE(rt.loadSceneNow(kScene)) << rt.lastError();

  // The streaming geometry, from the scene.
  MapGenerator* generator = rt.findComponent<MapGenerator>();
  ASSERT_NE(generator, nullptr);
  ASSERT_FALSE(generator->TheBlockOfMap.empty());
  Object* ahead = generator->GenerationPoint.get();
  Object* behind = rt.find("PlatformerDestructionPoint");
  ASSERT_NE(ahead, nullptr);
  ASSERT_NE(behind, nullptr);
  const float pitch = MapGenerator::kBlockWidth + generator->distanceBetween;
  const float span = ahead->position().x - behind->position().x;
  ASSERT_GT(span, 0);
  // Block centres lie between the clean-up point and a pitch past the
  // generation point; one more for a block sitting on the boundary.
  const int blockBound = static_cast<int>(std::floor(span / pitch)) + 2;

  Contents most;
  std::set<std::string> blockNames;
  for (TemplateRef t : generator->TheBlockOfMap) {
    ASSERT_TRUE(t);
    blockNames.insert(t->root->value("name", "Object"));
    Contents c;
    countIn(rt, *t->root, c);
    most.coins = std::max(most.coins, c.coins);
    most.enemyPoints = std::max(most.enemyPoints, c.enemyPoints);
    most.powerupPoints = std::max(most.powerupPoints, c.powerupPoints);
    most.barrels = std::max(most.barrels, c.barrels);
  }
  // The opening stretch is not a streamed block: what it holds comes on top.
  const int openingEnemies = static_cast<int>(rt.findComponents<Enemy>().size());
  const int openingCoins = static_cast<int>(rt.findComponents<Coin>().size());
  Object* start = rt.find("Player");
  ASSERT_NE(start, nullptr);
  ASSERT_NE(start->get<Player>(), nullptr);
  const float startX = start->position().x;
  const float startSpeed = start->get<Player>()->Speed;
  ASSERT_GT(startSpeed, 0);
  // A block lives while it travels from a pitch past the generation point
  // to the clean-up point, at least at the starting speed.
  const double blockLifetime = (span + pitch) / startSpeed;
  std::set<ObjectId> scene;
  for (const auto& o : rt.objects()) scene.insert(o->id());

  // How long an object the run created may live; kForever for what lives
  // and goes with its block or its owner.
  auto lifetimeOf = [&](const Object& o) {
    if (isEffect(o)) return kEffectLifetime;
    if (o.get<BoxShuriken>()) return kBoxLifetime;
    if (o.tag() == kPickupTag) return SpawnPoweup::kPickupLifetime;
    if (o.tag() == kProjectileTag || o.get<PowerMageEnemy>() || o.get<BallEnemy>()) return kProjectileLifetime;
    if (auto* star = o.get<EnemyShurikenMove>()) return static_cast<double>(star->LifeTime);
    if (o.tag() == kShurikenTag) return kShurikenLifetime;
    if (o.get<Enemy>()) return SpawnEnemysTeste::kEnemyLifetime;
    if (!o.parent()) return blockNames.count(o.name()) ? blockLifetime : SpawnEnemysTeste::kEnemyLifetime;
    return kForever;
  };
  // Blocks created in the last `seconds` at the ninja's speed now (the
  // speed only grows, so the current one is the highest so far).
  auto blocksIn = [&](double seconds, float speed) {
    return static_cast<int>(std::ceil(speed * seconds / pitch)) + blockBound;
  };

  std::unordered_map<ObjectId, double> firstSeen;
  Census peak;
  float distance = 0;
  double nextCheck = kCheckEvery;
  while (rt.time().now() < kSoakSeconds) {
    Object* ninja = rt.find("Player");
    ASSERT_NE(ninja, nullptr) << "the autoplay died after " << rt.time().now() << " s, at x = " << distance;
    distance = ninja->position().x;
    rt.frame();

    const double now = rt.time().now();
    if (now < nextCheck) continue;
    nextCheck += kCheckEvery;
    const Player* player = ninja->get<Player>();
    ASSERT_NE(player, nullptr);
    const float speed = player->Speed;
    SCOPED_TRACE("at " + std::to_string(now) + " s, speed " + std::to_string(speed));

    // Nothing outlives its time (first seen at most one look after it was
    // made).
    std::unordered_map<ObjectId, double> seen;
    for (const auto& o : rt.objects()) {
      if (scene.count(o->id())) continue;
      const double since = firstSeen.count(o->id()) ? firstSeen[o->id()] : now;
      seen[o->id()] = since;
      const double lifetime = lifetimeOf(*o);
      EXPECT_LE(now - since, lifetime + kCheckEvery) << o->path() << " outlived its " << lifetime << " s";
    }
    firstSeen = std::move(seen);

    // And what lives at once stays within what the blocks can hold.
    const int enemyBound = most.enemyPoints * blocksIn(SpawnEnemysTeste::kEnemyLifetime, speed) + openingEnemies;
    const int effectEvents = most.coins + most.enemyPoints + most.barrels + most.powerupPoints;
    const int effectBound =
        effectEvents * blocksIn(kEffectLifetime, speed) + openingCoins + openingEnemies + kHitEffects;
    const Census c = take(rt, blockNames);
    EXPECT_LE(c.blocks, blockBound);
    EXPECT_LE(c.coins, most.coins * blockBound + openingCoins);
    EXPECT_LE(c.enemies, enemyBound);
    EXPECT_LE(c.projectiles, kProjectilesPerEnemy * enemyBound);
    EXPECT_LE(c.boxes, most.enemyPoints * blocksIn(kBoxLifetime, speed) + openingEnemies);
    EXPECT_LE(c.pickups, 1);
    EXPECT_LE(c.effects, effectBound);
    if (HasFailure()) return;

    peak.blocks = std::max(peak.blocks, c.blocks);
    peak.enemies = std::max(peak.enemies, c.enemies);
    peak.effects = std::max(peak.effects, c.effects);
    peak.objects = std::max(peak.objects, c.objects);
  }

  // The run really went on for the whole time, through the streamed level.
  ASSERT_NE(rt.find("Player"), nullptr);
  // The speed only grows, so the ninja covers at least its starting speed's worth.
  EXPECT_GE(distance - startX, startSpeed * static_cast<float>(kSoakSeconds)) << "the ninja was held up";
  EXPECT_GE(peak.blocks, 2) << "no blocks were streamed";
  EXPECT_GT(peak.enemies, 0) << "no spawn point ever placed an enemy";
  EXPECT_GT(peak.effects, 0) << "nothing was ever picked up or destroyed";
  EXPECT_EQ(Log::count(LogLevel::Error), 0);
  RecordProperty("distance", std::to_string(distance));
  RecordProperty("peakObjects", std::to_string(peak.objects));
}

// ---- The blocks themselves ---------------------------------------------------
//
// What the streamed level promises, checked on the block templates the game
// scene streams, with the ninja's own numbers from the same scene: each block
// is exactly one block wide with its ground on the line the ninja runs on, so
// any two join without a step or a hole; every hole in that ground is closed
// below by an "Obstaculo" catcher (a fall ends the run); every hazard, enemy
// and enemy shot is either low enough to jump or high enough to crouch under;
// the pits and the spacing of what must be jumped fit the ninja's jump at the
// starting speed and at half as fast again; and every enemy spawn point has
// empty slots.

namespace blocks {

// What is left of the jump's height over the tallest hazard jumped.
constexpr float kJumpClearance = 0.5f;
// The gap wanted over a crouched ninja.
constexpr float kCrouchClearance = 0.15f;
// The longest pit still leaves this long to take off in, at the start.
constexpr double kTakeOffWindow = 0.25;
// Landing from one jump and taking off for the next takes at least this.
constexpr double kReaction = 0.25;
// The speed a long run reaches, as a multiple of the starting speed.
constexpr float kLongRunSpeed = 1.5f;
constexpr float kLineTolerance = 0.01f;
constexpr double kStepTolerance = 1e-9;
// No jump lasts anything like this long.
constexpr double kLongestFlight = 10;
constexpr float kFar = -5000;

struct Box {
  float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

Box boxOf(const Collider& c, Vec2 origin) {
  const Vec2 at = c.object().position().xy() + c.offset - origin;
  if (auto* b = dynamic_cast<const BoxCollider*>(&c))
    return {at.x - b->size.x / 2, at.y - b->size.y / 2, at.x + b->size.x / 2, at.y + b->size.y / 2};
  const auto& circle = dynamic_cast<const CircleCollider&>(c);
  return {at.x - circle.radius, at.y - circle.radius, at.x + circle.radius, at.y + circle.radius};
}

template <class F>
void walk(const Object& o, F&& f) {
  f(o);
  for (const Object* child : o.children()) walk(*child, f);
}

std::vector<const Collider*> collidersIn(const Object& root) {
  std::vector<const Collider*> out;
  walk(root, [&](const Object& o) {
    for (const auto& c : o.components())
      if (auto* collider = dynamic_cast<const Collider*>(c.get())) out.push_back(collider);
  });
  return out;
}

// The ninja, from its scene data: its height standing and crouched, and its
// jump.
struct Ninja {
  float width = 0;
  float standing = 0;
  float crouched = 0;
  float speed = 0;
  float jumpForce = 0;
  float jumpTime = 0;
  float gravity = 0;

  // A jump held for `hold` seconds, stepped as the game steps it: the ninja
  // sets its upward speed once a frame while the jump is held, and the
  // physics moves it in fixed steps in between.
  struct Flight {
    double peak = 0;  // of the feet
    double air = 0;   // seconds from take-off to landing
  };
  Flight fly(double hold) const {
    const double frame = Time::kDefaultFrame, step = Time::kFixedStep;
    // The take-off frame sets the speed and already counts as held.
    double y = 0, vy = jumpForce, counter = jumpTime - frame, held = frame, owed = 0, t = 0;
    Flight f;
    while (t < kLongestFlight) {
      owed += frame;
      while (owed >= step - kStepTolerance) {
        owed -= step;
        vy -= gravity * step;
        y += vy * step;
        t += step;
        f.peak = std::max(f.peak, y);
        if (y <= 0 && vy < 0) {
          f.air = t;
          return f;
        }
      }
      if (held < hold - kStepTolerance && counter > 0) {
        vy = jumpForce;
        counter -= frame;
        held += frame;
      }
    }
    return f;
  }
  // The longest jump, worked out once.
  Flight longest;
  const Flight& full() const { return longest; }
  // The shortest hold whose jump tops `height` by kJumpClearance.
  Flight lowestOver(float height) const {
    for (double hold = Time::kDefaultFrame; hold < jumpTime; hold += Time::kDefaultFrame)
      if (fly(hold).peak >= height + kJumpClearance) return fly(hold);
    return full();
  }
  bool jumpable(const Box& b) const { return b.y1 + kJumpClearance <= full().peak; }
  bool crouchable(const Box& b) const { return b.y0 >= crouched + kCrouchClearance; }
};

Ninja readNinja(Runtime& rt) {
  Ninja n;
  Object* o = rt.find("Player");
  if (!o || !o->get<Player>() || !o->get<Body>() || !o->get<BoxCollider>() || !o->get<Animator>()) return n;
  const Player& p = *o->get<Player>();
  n.speed = p.Speed;
  n.jumpForce = p.JumpForce;
  n.jumpTime = p.jumpTime;
  n.gravity = -rt.physics().gravity().y * o->get<Body>()->gravityScale;
  // The crouched pose is the box the animator's crouch state puts on the
  // main collider.
  const BoxCollider* main = o->get<BoxCollider>();
  const AnimatorBox* crouch = nullptr;
  for (const AnimatorState& s : o->get<Animator>()->states())
    if (s.collider && (!crouch || s.collider->size.y < crouch->size.y)) crouch = &*s.collider;
  float feet = 1e9f, top = -1e9f, low = -1e9f, x0 = 1e9f, x1 = -1e9f;
  for (const Collider* c : collidersIn(*o)) {
    const Box b = boxOf(*c, {});
    feet = std::min(feet, b.y0);
    top = std::max(top, b.y1);
    x0 = std::min(x0, b.x0);
    x1 = std::max(x1, b.x1);
    if (c == main && crouch) {
      const float centre = main->object().position().y + crouch->offset.y;
      low = std::max(low, centre + crouch->size.y / 2);
    } else {
      low = std::max(low, b.y1);
    }
  }
  n.width = x1 - x0;
  n.standing = top - feet;
  n.crouched = low - feet;
  n.longest = n.fly(n.jumpTime);
  return n;
}

// What a block asks of the ninja, read from a copy of it placed far from the
// run; the tests below judge it.
struct GroundPiece {
  std::string path;
  bool trigger = false;
  bool onLine = false;  // its top is the block's ground line
  bool smoothTop = false;
};
struct Hazard {
  std::string path;
  Box box;
};
struct Pit {
  float from = 0, to = 0;
  bool closed = false;  // a catcher spans it below
};
struct SpawnList {
  std::string path;
  std::vector<TemplateRef> list;
};
struct Survey {
  bool placed = false;
  bool cleanedUp = false;  // carries the clean-up that removes it behind the run
  std::vector<GroundPiece> ground;
  std::vector<Box> line;  // the ground line, left to right
  std::vector<Pit> pits;
  // Triggers tagged "Obstaculo" or "Barril" that a standing ninja meets.
  std::vector<Hazard> hazards;
  std::vector<SpawnList> enemyPoints;
  std::vector<SpawnList> powerupPoints;
  // Where something must be jumped, x from the block's centre, in order.
  std::vector<float> mustJump;
  // The top of the tallest hazard that cannot be crouched under.
  float tallest = 0;
};

Survey survey(Runtime& rt, const Ninja& ninja, TemplateRef t, float place) {
  Survey s;
  Object* block = t ? rt.instantiate(t, {place, 0, 0}) : nullptr;
  if (!block) return s;
  s.placed = true;
  s.cleanedUp = block->get<PlatformeDestroyer>() != nullptr;
  const Vec2 origin{place, 0};
  const int ground = rt.layerNamed("Ground");

  // The ground line: solid boxes on the ground layer whose top is the
  // block's line.
  std::vector<Box> catchers;
  for (const Collider* c : collidersIn(*block)) {
    const Box b = boxOf(*c, origin);
    const Object& o = c->object();
    if (o.layer() == ground) {
      auto* box = dynamic_cast<const BoxCollider*>(c);
      const bool onLine = std::abs(b.y1) < kLineTolerance;
      s.ground.push_back({o.path(), c->isTrigger, onLine, box && box->smoothTop});
      if (onLine) s.line.push_back(b);
      continue;
    }
    if (!c->isTrigger) continue;
    if (o.tag() == kObstacleTag && b.y1 < 0) {
      catchers.push_back(b);
      continue;
    }
    if ((o.tag() == kObstacleTag || o.tag() == kBarrelTag) && b.y0 < ninja.standing) {
      s.hazards.push_back({o.path(), b});
      if (!ninja.crouchable(b)) {
        s.mustJump.push_back((b.x0 + b.x1) / 2);
        s.tallest = std::max(s.tallest, b.y1);
      }
    }
  }
  std::sort(s.line.begin(), s.line.end(), [](const Box& a, const Box& b) { return a.x0 < b.x0; });
  if (!s.line.empty()) {
    float reach = s.line.front().x1;
    for (std::size_t i = 1; i < s.line.size(); ++i) {
      const float a = reach, b = s.line[i].x0;
      reach = std::max(reach, s.line[i].x1);
      if (b <= a + kLineTolerance) continue;
      const bool closed = std::any_of(catchers.begin(), catchers.end(), [&](const Box& c) {
        return c.x0 <= a + kLineTolerance && c.x1 >= b - kLineTolerance;
      });
      s.pits.push_back({a, b, closed});
      s.mustJump.push_back((a + b) / 2);
    }
  }

  // Enemy spawn points: what one places must be jumped (the mage is
  // crouched under, but the point is where it stands).
  walk(*block, [&](const Object& o) {
    if (auto* point = o.get<SpawnEnemysTeste>()) {
      s.enemyPoints.push_back({o.path(), point->Enemy});
      s.mustJump.push_back(o.position().x - origin.x + point->DistanceFromSpawn.x);
    }
    if (auto* point = o.get<SpawnPoweup>()) s.powerupPoints.push_back({o.path(), point->PowerUp});
  });
  std::sort(s.mustJump.begin(), s.mustJump.end());
  return s;
}

// What an enemy a spawn point may place brings: its own hazards and the
// shots it fires, each as the ninja meets it.
struct EnemyReach {
  bool placed = false;
  std::vector<Hazard> hazards;  // colliders tagged "Enemy" or "Obstaculo"
  struct Shot {
    std::string name;
    float height = 0;  // where it leaves the enemy
    bool placed = false;
    std::vector<Box> boxes;  // its colliders tagged "DestroyShuriken"
  };
  std::vector<Shot> shots;
};

EnemyReach reachOf(Runtime& rt, TemplateRef e, float place) {
  EnemyReach r;
  Object* enemy = rt.instantiate(e, {place, 0, 0});
  if (!enemy) return r;
  r.placed = true;
  std::vector<std::pair<TemplateRef, Vec2>> shots;
  walk(*enemy, [&](const Object& o) {
    const Vec2 at = o.position().xy();
    if (auto* thrower = o.get<ShotEnemy>())
      shots.push_back({thrower->EnemyShuriken, at + Vec2{ShotEnemy::kShurikenOffsetX, ShotEnemy::kShurikenOffsetY}});
    if (auto* mage = o.get<EnemyMago>())
      for (float h : EnemyMago::kPowerHeights) shots.push_back({mage->EnemyPower, at + Vec2{EnemyMago::kPowerOffsetX, h}});
  });
  for (const Collider* c : collidersIn(*enemy))
    if (c->object().tag() == kEnemyTag || c->object().tag() == kObstacleTag)
      r.hazards.push_back({c->object().path(), boxOf(*c, {place, 0})});
  for (const auto& [shot, at] : shots) {
    EnemyReach::Shot seen;
    seen.height = at.y;
    Object* flying = shot ? rt.instantiate(shot, {at.x, at.y, 0}) : nullptr;
    if (flying) {
      seen.name = shot->name;
      seen.placed = true;
      for (const Collider* c : collidersIn(*flying))
        if (c->object().tag() == kProjectileTag) seen.boxes.push_back(boxOf(*c, {place, 0}));
    }
    r.shots.push_back(std::move(seen));
  }
  return r;
}

}  // namespace blocks

// The game scene loaded as it stands, with the ninja's numbers read from it.
class EndlessBlocksTest : public EndlessSoakTest {
 protected:
  void SetUp() override {
    EndlessSoakTest::SetUp();
    startNamed(KAGE_SOURCE_ASSETS, kScene);
    ninja_ = blocks::readNinja(*rt_);
    ASSERT_GT(ninja_.speed, 0);
    ASSERT_GT(ninja_.gravity, 0);
    ASSERT_GT(ninja_.crouched, 0);
    ASSERT_LT(ninja_.crouched, ninja_.standing);
    generator_ = rt_->findComponent<MapGenerator>();
    ASSERT_NE(generator_, nullptr);
  }

  // Each copy goes 100 units further from the run than the one before.
  float nextPlace() { return place_ -= 100; }

  // Every block the generator streams, surveyed in its order.
  std::vector<blocks::Survey> surveyAll() {
    std::vector<blocks::Survey> all;
    for (TemplateRef t : generator_->TheBlockOfMap) all.push_back(blocks::survey(*rt_, ninja_, t, nextPlace()));
    return all;
  }

  blocks::Ninja ninja_;
  MapGenerator* generator_ = nullptr;
  float place_ = blocks::kFar;
};

// The blocks the game scene streams, in its order.
constexpr const char* kBlocks[] = {"blocks/CoinRun",  "blocks/SpikeArc", "blocks/StakesPair", "blocks/SmallPit",
                                   "blocks/WidePit",  "blocks/LowBeams", "blocks/Barrels",    "blocks/Ambush",
                                   "blocks/Sniper",   "blocks/Ledge",    "blocks/PitAndLog",  "blocks/TwinPits",
                                   "blocks/Gauntlet", "blocks/Shrine"};

// The table below is the generator's list: a block added to the scene is
// checked too.
TEST_F(EndlessBlocksTest, TheTableHoldsEveryBlockTheGameStreams) {
  std::vector<std::string> streamed;
  for (TemplateRef t : generator_->TheBlockOfMap) streamed.push_back(t ? t->name : "(empty slot)");
  EXPECT_EQ(streamed, std::vector<std::string>(std::begin(kBlocks), std::end(kBlocks)));
}

class EndlessBlockTest : public EndlessBlocksTest, public ::testing::WithParamInterface<const char*> {};

// One block: one block wide with its ground, seam-free, on the running line;
// every pit closed below and narrow enough to jump; every hazard jumped or
// crouched under; every enemy point with empty slots and something to place;
// every power-up pickup tagged so that the spawner sees it.
TEST_P(EndlessBlockTest, JoinsClosesItsPitsAndFitsTheJump) {
  using namespace blocks;
  TemplateRef t = rt_->templateNamed(GetParam());
  ASSERT_TRUE(t);
  const float half = MapGenerator::kBlockWidth / 2;
  const Survey s = survey(*rt_, ninja_, t, nextPlace());
  ASSERT_TRUE(s.placed);
  EXPECT_TRUE(s.cleanedUp) << "never cleaned up";

  for (const GroundPiece& g : s.ground) {
    EXPECT_FALSE(g.trigger) << g.path << ": a trigger on the ground layer counts as ground";
    if (g.onLine) {
      EXPECT_TRUE(g.smoothTop) << g.path << " would catch the runner at its seams";
    }
  }
  ASSERT_FALSE(s.line.empty()) << "no ground";
  EXPECT_NEAR(s.line.front().x0, -half, kLineTolerance) << "a step or hole where blocks meet";
  EXPECT_NEAR(s.line.back().x1, half, kLineTolerance) << "a step or hole where blocks meet";
  // A pit: closed below, and narrow enough to leave time to take off.
  const double longest = ninja_.speed * (ninja_.full().air - kTakeOffWindow);
  for (const Pit& pit : s.pits) {
    EXPECT_TRUE(pit.closed) << "the pit from " << pit.from << " to " << pit.to << " has no catcher below it";
    EXPECT_LE(pit.to - pit.from + ninja_.width, longest)
        << "the pit from " << pit.from << " to " << pit.to << " is too wide to jump";
  }
  for (const Hazard& h : s.hazards)
    EXPECT_TRUE(ninja_.jumpable(h.box) || ninja_.crouchable(h.box))
        << h.path << " spans " << h.box.y0 << " to " << h.box.y1 << ": neither jumped nor crouched under";

  // Not every enemy point holds an enemy.
  for (const SpawnList& point : s.enemyPoints) {
    const auto& list = point.list;
    EXPECT_TRUE(std::any_of(list.begin(), list.end(), [](TemplateRef e) { return !e; }))
        << point.path << " fills every point";
    EXPECT_TRUE(std::any_of(list.begin(), list.end(), [](TemplateRef e) { return bool(e); }))
        << point.path << " never places anything";
  }
  for (const SpawnList& point : s.powerupPoints) {
    EXPECT_FALSE(point.list.empty()) << point.path;
    for (TemplateRef p : point.list) {
      ASSERT_TRUE(p) << point.path << " has an empty slot";
      EXPECT_EQ(p->root->value("tag", ""), kPickupTag) << p->name << " would be placed again and again";
    }
  }
  EXPECT_EQ(Log::count(LogLevel::Error), 0);
}

INSTANTIATE_TEST_SUITE_P(GameScene, EndlessBlockTest, ::testing::ValuesIn(kBlocks),
                         [](const ::testing::TestParamInfo<const char*>& p) {
                           return std::string(p.param).substr(std::string("blocks/").size());
                         });

// Every enemy a spawn point may place, and every shot it fires, is jumped
// or crouched under.
TEST_F(EndlessBlocksTest, EveryEnemyAndShotIsJumpedOrCrouchedUnder) {
  using namespace blocks;
  for (const Survey& s : surveyAll())
    for (const SpawnList& point : s.enemyPoints)
      for (TemplateRef e : point.list) {
        if (!e) continue;
        SCOPED_TRACE(e->name);
        const EnemyReach r = reachOf(*rt_, e, nextPlace());
        ASSERT_TRUE(r.placed);
        for (const Hazard& h : r.hazards)
          EXPECT_TRUE(ninja_.jumpable(h.box) || ninja_.crouchable(h.box))
              << h.path << " spans " << h.box.y0 << " to " << h.box.y1;
        for (const EnemyReach::Shot& shot : r.shots) {
          ASSERT_TRUE(shot.placed);
          for (const Box& b : shot.boxes)
            EXPECT_TRUE(b.y0 >= ninja_.standing || ninja_.jumpable(b) || ninja_.crouchable(b))
                << shot.name << " at " << shot.height << " spans " << b.y0 << " to " << b.y1;
        }
      }
  EXPECT_EQ(Log::count(LogLevel::Error), 0);
}

// What must be jumped lies far enough apart, within a block and across any
// two blocks, to land from one jump and take off for the next at half as
// fast again as the start, with the hold the tallest hazard (of any block or
// enemy) needs.
TEST_F(EndlessBlocksTest, WhatMustBeJumpedLeavesTimeToLandAndTakeOff) {
  using namespace blocks;
  const std::vector<Survey> all = surveyAll();
  float tallest = 0;
  for (const Survey& s : all) {
    ASSERT_TRUE(s.placed);
    tallest = std::max(tallest, s.tallest);
    for (const SpawnList& point : s.enemyPoints)
      for (TemplateRef e : point.list) {
        if (!e) continue;
        for (const Hazard& h : reachOf(*rt_, e, nextPlace()).hazards)
          if (!ninja_.crouchable(h.box)) tallest = std::max(tallest, h.box.y1);
      }
  }
  const float half = MapGenerator::kBlockWidth / 2;
  const float fast = ninja_.speed * kLongRunSpeed;
  const double spacing = fast * (ninja_.lowestOver(tallest).air + kReaction);
  for (std::size_t i = 0; i < all.size(); ++i) {
    SCOPED_TRACE(generator_->TheBlockOfMap[i]->name);
    const std::vector<float>& jumps = all[i].mustJump;
    for (std::size_t k = 1; k < jumps.size(); ++k) EXPECT_GE(jumps[k] - jumps[k - 1], spacing);
    if (jumps.empty()) continue;
    for (std::size_t j = 0; j < all.size(); ++j) {
      if (all[j].mustJump.empty()) continue;
      EXPECT_GE(half - jumps.back() + all[j].mustJump.front() + half, spacing)
          << "followed by " << generator_->TheBlockOfMap[j]->name;
    }
  }
  EXPECT_EQ(Log::count(LogLevel::Error), 0);
}

}  // namespace
}  // namespace kage
