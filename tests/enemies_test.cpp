// Enemies: lives taken by shurikens, the one death they end in (box, effect,
// kill, sound), running into the player, the shield that breaks and knocks
// the enemy back, the shielded enemy's root going with it, and the shuriken
// box's count and pick-up show. Contacts come from real physics: shurikens
// and the player are dynamic bodies moved onto the enemies or placed on them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>
#include <nlohmann/json.hpp>

#include "core/Fields.h"
#include "GameTest.h"
#include "enemies/BoxShuriken.h"
#include "enemies/Enemy.h"
#include "enemies/EscudoEnemy.h"
#include "enemies/ShieldEnemy.h"
#include "animation/Animator.h"
#include "core/Log.h"
#include "game/SavedKeys.h"
#include "game/Tags.h"
#include "physics/Physics.h"
#include "core/Runtime.h"
#include "services/SaveStore.h"

namespace kage {
namespace {

namespace fs = std::filesystem;

const fs::path kAssets = fs::path(KAGE_FIXTURES) / "enemies_assets";
const fs::path kFixtures = fs::path(KAGE_FIXTURES);

constexpr int kSavedKills = 4;
constexpr float kNear = 1e-3f;
// Enough frames for anything in these scenes to fly to its target.
constexpr int kMaxFrames = 120;

class EnemiesTest : public GameTest {
 protected:
  Runtime& load(const char* scene) { return start(kAssets, kFixtures / scene); }

  // A player's shuriken at `at`, flying right at `speed`.
  ObjectRef shuriken(Vec3 at, float speed = 0) {
    const Template* t = rt_->templateNamed("Shuriken");
    EXPECT_NE(t, nullptr);
    if (!t) return {};
    Object* s = rt_->instantiate(*t, at);
    EXPECT_NE(s, nullptr);
    if (!s) return {};
    s->get<Body>()->setVelocity({speed, 0});
    return s;
  }

  Enemy* enemy(const char* path) const {
    Object* o = rt_->findPath(path);
    return o ? o->get<Enemy>() : nullptr;
  }
};

void expectAt(const Object& o, Vec3 want) {
  Vec3 p = o.position();
  EXPECT_NEAR(p.x, want.x, kNear) << o.path();
  EXPECT_NEAR(p.y, want.y, kNear) << o.path();
  EXPECT_NEAR(p.z, want.z, kNear) << o.path();
}

// ---- Lives and the kill -------------------------------------------------

struct LivesCase {
  const char* name;
  int vidas;
  int hitsToKill;
};

class EnemiesLivesTest : public EnemiesTest, public ::testing::WithParamInterface<LivesCase> {};

// Shurikens fly in one by one; each is taken out by the enemy. The last one
// kills: one box above the enemy with the enemy's own count (the scene has
// another enemy, earlier in scene order, with a different one), one saved
// kill, the death sound, the effect for 2 seconds.
TEST_P(EnemiesLivesTest, DiesOnTheHitThatTakesItsLastLife) {
  const LivesCase& c = GetParam();
  SaveStore::saveInt(kKillsKey, kSavedKills);
  load("enemies_kills.json");
  ObjectRef target = rt_->find("Target");
  ASSERT_TRUE(target);
  target->get<Enemy>()->vidas = c.vidas;
  frames(1);

  for (int hit = 1; hit <= c.hitsToKill; ++hit) {
    SCOPED_TRACE("hit " + std::to_string(hit));
    ObjectRef s = shuriken({8.5f, 2, 0}, 10);
    ASSERT_TRUE(runUntilGone(s, kMaxFrames)) << "the enemy did not take the shuriken out";
    if (hit == c.hitsToKill) break;
    ASSERT_TRUE(target);
    EXPECT_EQ(target->get<Enemy>()->vidas, c.vidas - hit);
    EXPECT_FALSE(target->get<Enemy>()->dead());
    EXPECT_EQ(tagged(kBoxTag), 0);
    EXPECT_EQ(tagged("DeathEffect"), 0);
    EXPECT_EQ(played("SoundDeath"), 0);
    EXPECT_EQ(SaveStore::loadInt(kKillsKey, 0), kSavedKills);
  }
  // The shuriken and the enemy go at the end of the same frame.
  EXPECT_FALSE(target);
  const double died = rt_->time().now();

  auto boxes = rt_->findAllWithTag(kBoxTag);
  ASSERT_EQ(boxes.size(), 1u);
  expectAt(*boxes[0], {10, 2.5f, 0});
  EXPECT_EQ(boxes[0]->get<BoxShuriken>()->qtdShurikenDrop, 4);
  frames(1);  // the box's own first frame keeps it
  EXPECT_EQ(boxes[0]->get<BoxShuriken>()->qtdShurikenDrop, 4);

  EXPECT_EQ(SaveStore::loadInt(kKillsKey, 0), kSavedKills + 1);
  EXPECT_EQ(played("SoundDeath"), 1);
  auto effects = rt_->findAllWithTag("DeathEffect");
  ASSERT_EQ(effects.size(), 1u);
  expectAt(*effects[0], {10, 2, 0});
  ObjectRef effect = effects[0];

  Enemy* other = enemy("Other");
  ASSERT_NE(other, nullptr);
  EXPECT_EQ(other->vidas, 3);

  runUntil(died + 1.95);
  EXPECT_TRUE(effect);
  runUntil(died + 2.05);
  EXPECT_FALSE(effect);
}

INSTANTIATE_TEST_SUITE_P(Lives, EnemiesLivesTest,
                         ::testing::Values(LivesCase{"ThreeLives", 3, 3}, LivesCase{"OneLife", 1, 1},
                                           LivesCase{"NoLivesInTheTemplate", 0, 1}),
                         [](const auto& p) { return std::string(p.param.name); });

// ---- Several shurikens in one frame --------------------------------------

struct VolleyCase {
  const char* name;
  int vidas;
  int shurikens;  // all reaching the enemy in the same physics step
  int deaths;     // 0 or 1: an enemy dies once
};

class EnemiesVolleyTest : public EnemiesTest, public ::testing::WithParamInterface<VolleyCase> {};

// Every shuriken that reaches the enemy is taken out, also those that arrive
// in the frame it dies in; they give no second box, kill or sound.
TEST_P(EnemiesVolleyTest, AnEnemyDiesOnce) {
  const VolleyCase& c = GetParam();
  SaveStore::saveInt(kKillsKey, kSavedKills);
  load("enemies_kills.json");
  ObjectRef target = rt_->find("Target");
  ASSERT_TRUE(target);
  target->get<Enemy>()->vidas = c.vidas;
  frames(1);

  std::vector<ObjectRef> volley;
  for (int i = 0; i < c.shurikens; ++i) volley.push_back(shuriken({10, 2 + 0.05f * static_cast<float>(i), 0}));
  for (int i = 0; i < kMaxFrames && std::any_of(volley.begin(), volley.end(), [](auto& s) { return bool(s); }); ++i)
    frames(1);
  for (auto& s : volley) EXPECT_FALSE(s) << "a shuriken was left in play";

  EXPECT_EQ(bool(target), c.deaths == 0);
  if (target) {
    EXPECT_EQ(target->get<Enemy>()->vidas, c.vidas - c.shurikens);
  }
  EXPECT_EQ(tagged(kBoxTag), c.deaths);
  EXPECT_EQ(tagged("DeathEffect"), c.deaths);
  EXPECT_EQ(played("SoundDeath"), c.deaths);
  EXPECT_EQ(SaveStore::loadInt(kKillsKey, 0), kSavedKills + c.deaths);
}

INSTANTIATE_TEST_SUITE_P(Volleys, EnemiesVolleyTest,
                         ::testing::Values(VolleyCase{"TwoOnTheLastLife", 1, 2, 1},
                                           VolleyCase{"ThreeOnTwoLives", 2, 3, 1},
                                           VolleyCase{"TwoOnThreeLives", 3, 2, 0}),
                         [](const auto& p) { return std::string(p.param.name); });

// ---- Running into the player ---------------------------------------------

class EnemiesPlayerContactTest : public EnemiesTest, public ::testing::WithParamInterface<const char*> {};

// Shielded or not, the player removes the enemy with the effect (5 seconds)
// and the sound, but nothing drops and no kill is counted.
TEST_P(EnemiesPlayerContactTest, RemovesTheEnemyWithoutKillOrDrop) {
  SaveStore::saveInt(kKillsKey, kSavedKills);
  load("enemies_kills.json");
  ObjectRef target = rt_->find("Target");
  ObjectRef player = playerObject();
  ASSERT_TRUE(target && player);
  player->setTag(GetParam());
  player->get<Body>()->setVelocity({10, 0});
  frames(1);

  ASSERT_TRUE(runUntilGone(target, kMaxFrames));
  const double removed = rt_->time().now();
  EXPECT_TRUE(player) << "the enemy's side leaves the player alone";
  EXPECT_EQ(tagged(kBoxTag), 0);
  EXPECT_EQ(SaveStore::loadInt(kKillsKey, 0), kSavedKills);
  EXPECT_EQ(played("SoundDeath"), 1);
  auto effects = rt_->findAllWithTag("DeathEffect");
  ASSERT_EQ(effects.size(), 1u);
  expectAt(*effects[0], {10, 2, 0});
  ObjectRef effect = effects[0];

  runUntil(removed + 4.95);
  EXPECT_TRUE(effect);
  runUntil(removed + 5.05);
  EXPECT_FALSE(effect);
}

INSTANTIATE_TEST_SUITE_P(Tags, EnemiesPlayerContactTest, ::testing::Values(kPlayerTag, kPlayerImortalTag),
                         [](const auto& p) { return std::string(p.param); });

// The player and the killing shuriken reach the enemy in the same step:
// whichever the physics reports first, the enemy dies once.
TEST_F(EnemiesTest, PlayerAndShurikenInOneStepGiveOneDeath) {
  SaveStore::saveInt(kKillsKey, kSavedKills);
  load("enemies_kills.json");
  ObjectRef target = rt_->find("Target");
  ObjectRef player = playerObject();
  ASSERT_TRUE(target && player);
  target->get<Enemy>()->vidas = 1;
  frames(1);

  player->setPosition({10, 2, 0});
  ObjectRef s = shuriken({10, 2, 0});
  ASSERT_TRUE(runUntilGone(target, kMaxFrames));
  EXPECT_FALSE(s);
  EXPECT_EQ(played("SoundDeath"), 1);
  EXPECT_EQ(tagged("DeathEffect"), 1);
  const int kills = SaveStore::loadInt(kKillsKey, 0) - kSavedKills;
  EXPECT_TRUE(kills == 0 || kills == 1) << kills;
  EXPECT_EQ(tagged(kBoxTag), kills) << "a box goes with a kill and only with one";
}

TEST_F(EnemiesTest, OneShurikenTakesOneLifeThroughSeveralColliders) {
  load("enemies_kills.json");
  ObjectRef target = rt_->find("Target");
  ASSERT_TRUE(target);
  // A second trigger area on the same enemy: one shuriken touches both.
  auto& extra = target->add<BoxCollider>();
  extra.setBox({0.8f, 0.8f}, {0, 0});
  extra.setTrigger(true);
  frames(1);
  ObjectRef s = shuriken({10, 2, 0});
  frames(3);
  EXPECT_FALSE(s);
  ASSERT_TRUE(target);
  EXPECT_EQ(target->get<Enemy>()->vidas, 2);
}

TEST_F(EnemiesTest, KillWithoutRunStateStillDrops) {
  load("enemies_no_manager.json");
  ObjectRef target = rt_->find("Target");
  frames(1);
  ObjectRef s = shuriken({10, 2, 0});
  ASSERT_TRUE(runUntilGone(target, kMaxFrames));
  EXPECT_FALSE(s);
  EXPECT_TRUE(Log::contains("GameManager is null!"));
  EXPECT_FALSE(SaveStore::exists(kKillsKey));
  EXPECT_EQ(tagged(kBoxTag), 1);
  EXPECT_EQ(tagged("DeathEffect"), 1);
  EXPECT_EQ(played("SoundDeath"), 1);
}

// ---- The shield ----------------------------------------------------------

struct KnockBackCase {
  const char* name;
  Vec3 shield;
  float thrust;
  Vec2 impulse;
};

class EnemiesKnockBackTest : public ::testing::TestWithParam<KnockBackCase> {};

// Along the shield's own position seen from the world origin, not along the
// hit; z counts in the length but only x and y push.
TEST_P(EnemiesKnockBackTest, PointsFromTheOriginToTheShield) {
  const KnockBackCase& c = GetParam();
  Vec2 got = EscudoEnemy::KnockBack(c.shield, c.thrust);
  EXPECT_NEAR(got.x, c.impulse.x, 0.01f);
  EXPECT_NEAR(got.y, c.impulse.y, 0.01f);
  EXPECT_FALSE(std::isnan(got.x) || std::isnan(got.y));
}

INSTANTIATE_TEST_SUITE_P(Impulses, EnemiesKnockBackTest,
                         ::testing::Values(KnockBackCase{"DownTheCourse", {30, 4, 0}, 10, {9.91f, 1.32f}},
                                           KnockBackCase{"AtTheOrigin", {0, 0, 0}, 10, {0, 0}},
                                           KnockBackCase{"BelowAndBehind", {-30, -4, 0}, 10, {-9.91f, -1.32f}},
                                           KnockBackCase{"DepthShortensIt", {3, 0, 4}, 10, {6, 0}},
                                           KnockBackCase{"NoThrust", {30, 4, 0}, 0, {0, 0}}),
                         [](const auto& p) { return std::string(p.param.name); });

// The shield stands at (30, 4) with thrust 10; the enemy's root weighs 2.
TEST_F(EnemiesTest, ShieldBreaksOnTheFirstShurikenAndKnocksTheEnemyBack) {
  load("enemies_shield.json");
  ObjectRef root = rt_->find("ShieldedEnemy");
  ObjectRef shield = rt_->findPath("ShieldedEnemy/Escudo");
  ASSERT_TRUE(root && shield);
  expectAt(*shield, {30, 4, 0});
  frames(1);

  ObjectRef s = shuriken({29.95f, 4, 0});
  ASSERT_TRUE(runUntilGone(shield, kMaxFrames));
  Vec2 v = root->get<Body>()->velocity();
  EXPECT_NEAR(v.x, 9.91f / 2, 0.01f);
  EXPECT_NEAR(v.y, 1.32f / 2, 0.01f);
  Animator* anim = root->get<Animator>();
  EXPECT_TRUE(anim->getBool("QuebrarEscudo"));
  EXPECT_EQ(anim->stateName(), "open");
  EXPECT_EQ(played("BrokeShield"), 1);

  EXPECT_TRUE(s) << "the shield leaves the shuriken alone";
  Enemy* body = enemy("ShieldedEnemy/Corpo");
  ASSERT_NE(body, nullptr);
  EXPECT_EQ(body->vidas, 2);
  EXPECT_EQ(played("SoundDeath"), 0);
  EXPECT_EQ(tagged(kBoxTag), 0);

  // Open to hits now: the next shurikens reach the body.
  Vec3 at = rt_->findPath("ShieldedEnemy/Corpo")->position();
  ObjectRef a = shuriken(at), b = shuriken(at);
  ASSERT_TRUE(runUntilGone(root, kMaxFrames));
  EXPECT_FALSE(a);
  EXPECT_FALSE(b);
  EXPECT_EQ(tagged(kBoxTag), 1);
  EXPECT_EQ(played("SoundDeath"), 1);
  EXPECT_EQ(played("BrokeShield"), 1);
}

struct ShieldDeathCase {
  const char* name;
  const char* target;  // where the killing shurikens land
  std::vector<const char*> removed;
  std::vector<const char*> kept;
};

class EnemiesShieldDeathTest : public EnemiesTest, public ::testing::WithParamInterface<ShieldDeathCase> {};

TEST_P(EnemiesShieldDeathTest, TakesItsRootAlong) {
  const ShieldDeathCase& c = GetParam();
  SaveStore::saveInt(kKillsKey, kSavedKills);
  load("enemies_shield.json");
  Object* target = rt_->findPath(c.target);
  ASSERT_NE(target, nullptr);
  const int lives = target->get<ShieldEnemy>()->vidas;
  const int drop = target->get<ShieldEnemy>()->QuantidadeDrop;
  Vec3 at = target->position();
  frames(1);

  std::vector<ObjectRef> volley;
  for (int i = 0; i < lives; ++i) volley.push_back(shuriken(at));
  frames(10);
  for (auto& s : volley) EXPECT_FALSE(s);
  for (const char* path : c.removed) EXPECT_EQ(rt_->findPath(path), nullptr) << path;
  for (const char* path : c.kept) EXPECT_NE(rt_->findPath(path), nullptr) << path;

  auto boxes = rt_->findAllWithTag(kBoxTag);
  ASSERT_EQ(boxes.size(), 1u);
  expectAt(*boxes[0], {at.x, at.y + 0.5f, 0});
  EXPECT_EQ(boxes[0]->get<BoxShuriken>()->qtdShurikenDrop, drop);
  EXPECT_EQ(SaveStore::loadInt(kKillsKey, 0), kSavedKills + 1);
}

INSTANTIATE_TEST_SUITE_P(
    Roots, EnemiesShieldDeathTest,
    ::testing::Values(ShieldDeathCase{"ShieldStillOn",
                                      "ShieldedEnemy/Corpo",
                                      {"ShieldedEnemy", "ShieldedEnemy/Escudo", "ShieldedEnemy/Corpo"},
                                      {"Loner", "Bystander", "GameManager"}},
                      ShieldDeathCase{"WithoutParent", "Loner", {"Loner"}, {"ShieldedEnemy", "Bystander", "GameManager"}}),
    [](const auto& p) { return std::string(p.param.name); });

// ---- The shuriken box ----------------------------------------------------

struct PickCase {
  const char* tag;  // of what runs into the box
  bool picks;
};

class EnemiesBoxPickTest : public EnemiesTest, public ::testing::WithParamInterface<PickCase> {};

// The player (shielded or not) gets the pick-up sound and an effect that
// lasts 5 seconds; taking the box away is the player's own business.
TEST_P(EnemiesBoxPickTest, PlayerContactShowsThePickUp) {
  const PickCase& c = GetParam();
  load("enemies_box.json");
  ObjectRef box = rt_->find("Box");
  ObjectRef toucher = rt_->find("Toucher");
  ASSERT_TRUE(box && toucher);
  toucher->setTag(c.tag);
  toucher->get<Body>()->setVelocity({10, 0});
  frames(1);

  ObjectRef effect;
  for (int i = 0; i < kMaxFrames && !effect; ++i) {
    frames(1);
    effect = rt_->findWithTag("PickEffect");
  }
  EXPECT_TRUE(box) << "the box does not remove itself";
  if (!c.picks) {
    EXPECT_FALSE(effect);
    EXPECT_EQ(played("PowerupSound"), 0);
    return;
  }
  ASSERT_TRUE(effect);
  const double picked = rt_->time().now();
  EXPECT_EQ(played("PowerupSound"), 1);
  expectAt(*effect, {5, 1, 0});
  EXPECT_EQ(tagged("PickEffect"), 1);
  runUntil(picked + 4.95);
  EXPECT_TRUE(effect);
  runUntil(picked + 5.05);
  EXPECT_FALSE(effect);
}

INSTANTIATE_TEST_SUITE_P(Touchers, EnemiesBoxPickTest,
                         ::testing::Values(PickCase{kPlayerTag, true}, PickCase{kPlayerImortalTag, true},
                                           PickCase{kShurikenTag, false}, PickCase{kEnemyTag, false}),
                         [](const auto& p) { return std::string(p.param.tag); });

struct PlacedBoxCase {
  const char* name;
  bool decoyShown;  // tagged "Enemy" with no Enemy part, first in scene order
  bool enemyShown;  // an enemy with QuantidadeDrop 4
  int count;
};

class EnemiesPlacedBoxTest : public EnemiesTest, public ::testing::WithParamInterface<PlacedBoxCase> {};

// A box that no enemy dropped takes its count from the first enemy it finds,
// and keeps its template's (1) when it finds none.
TEST_P(EnemiesPlacedBoxTest, TakesTheCountOfTheFirstEnemyFound) {
  const PlacedBoxCase& c = GetParam();
  load("enemies_box.json");
  rt_->findPath("Decoy")->setActive(c.decoyShown);
  rt_->findPath("Far")->setActive(c.enemyShown);
  frames(1);
  Object* box = rt_->find("Box");
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->get<BoxShuriken>()->qtdShurikenDrop, c.count);
}

INSTANTIATE_TEST_SUITE_P(Lookups, EnemiesPlacedBoxTest,
                         ::testing::Values(PlacedBoxCase{"AnEnemy", false, true, 4},
                                           PlacedBoxCase{"NoEnemy", false, false, 1},
                                           PlacedBoxCase{"FirstTaggedHasNoEnemyPart", true, true, 1}),
                         [](const auto& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace kage
