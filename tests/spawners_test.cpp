// Spawn points on the map blocks: the enemy point's shares (one draw of the
// game's generator per point, empty slots placing nothing), where its enemy
// stands and how long it lives, and the power-up point's rule that no pickup
// appears while a power-up runs or a pickup lies in the scene, with the 15 s
// life of an untaken pickup. The spawn points are copied into a small scene
// as a block would carry them; their first frame does the work.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/Fields.h"
#include "GameTest.h"
#include "game/Tags.h"
#include "level/SpawnEnemysTeste.h"
#include "level/SpawnPoweup.h"
#include "core/Random.h"
#include "core/Runtime.h"
#include "core/Template.h"
#include "run/PlayerPowerup.h"

namespace kage {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

const fs::path kAssets = fs::path(KAGE_FIXTURES) / "spawners_assets";
const fs::path kFixtures = fs::path(KAGE_FIXTURES);

constexpr float kNear = 1e-4f;
constexpr double kFrame = Time::kDefaultFrame;
constexpr double kEnemyLifetime = 30;
constexpr double kPickupLifetime = 15;

// A spawn point as a map block carries it, written in code so that a table
// can give its list.
Template spawnPoint(const char* type, const char* listField, json list) {
  json component = {{"type", type}, {listField, std::move(list)}};
  return Template{std::string("SpawnPoint"), fs::path(),
                  std::make_shared<const json>(json{{"name", "SpawnPoint"}, {"components", {component}}})};
}
Template enemyPoint(json list) { return spawnPoint("SpawnEnemysTeste", "Enemy", std::move(list)); }
Template powerupPoint(json list) { return spawnPoint("SpawnPoweup", "PowerUp", std::move(list)); }

class SpawnersTest : public GameTest {
 public:
  Runtime& load(const char* scene) { return start(kAssets, kFixtures / scene); }

  Object* place(const Template& t, Vec3 at) {
    Object* o = rt_->instantiate(t, at);
    EXPECT_NE(o, nullptr);
    return o;
  }
  Object* place(const char* templateName, Vec3 at) {
    const Template* t = rt_->templateNamed(templateName);
    EXPECT_NE(t, nullptr) << templateName;
    return t ? place(*t, at) : nullptr;
  }

  // Every object with the tag, shown or hidden.
  std::vector<Object*> allTagged(const char* tag) const {
    std::vector<Object*> out;
    for (auto& o : rt_->objects())
      if (o->tag() == tag && !o->removed()) out.push_back(o.get());
    return out;
  }
  // The object with the tag standing at `at`, or nullptr.
  Object* taggedAt(const char* tag, Vec3 at) const {
    for (Object* o : allTagged(tag)) {
      Vec3 p = o->position();
      if (std::fabs(p.x - at.x) < kNear && std::fabs(p.y - at.y) < kNear && std::fabs(p.z - at.z) < kNear) return o;
    }
    return nullptr;
  }

  PlayerPowerup& powerups() const {
    Object* player = playerObject();
    EXPECT_NE(player, nullptr);
    PlayerPowerup* p = player ? player->get<PlayerPowerup>() : nullptr;
    EXPECT_NE(p, nullptr);
    return *p;
  }
  // What a pickup does when it is taken: its flag, then its timer.
  void startPowerup(bool PlayerPowerup::*flag, int id, float seconds) {
    powerups().*flag = true;
    powerups().StartTimeCounter(id, seconds);
  }

  // Puts a power-up spawn point at `at`, lets its first frame run, and tells
  // whether it placed a pickup there. The point itself is cleared away.
  bool pointPlacesPickup(Vec3 at, json list = json{"PickupA", "PickupB"}) {
    Template t = powerupPoint(std::move(list));
    ObjectRef point = place(t, at);
    rt_->frame();
    if (point) rt_->remove(*point);
    return taggedAt(kPickupTag, at) != nullptr;
  }
};

// ---- Enemy spawn points -------------------------------------------------

struct ShareCase {
  const char* name;
  json slots;
  std::uint64_t seed;
};

class EnemySharesTest : public SpawnersTest, public ::testing::WithParamInterface<ShareCase> {};

// Thousands of spawn points, a batch per frame: each slot of the list, empty
// ones included, comes up about once in n, so a template in two slots comes
// up twice as often and an empty slot's share places nothing.
TEST_P(EnemySharesTest, EachSlotComesUpOnceInN) {
  const ShareCase& c = GetParam();
  constexpr int kBatches = 20;
  constexpr int kPointsPerBatch = 200;
  constexpr int kPoints = kBatches * kPointsPerBatch;
  constexpr double kShareTolerance = 0.03;

  load("spawners_empty.json");
  Template point = enemyPoint(c.slots);
  Random::seed(c.seed);

  std::map<std::string, int> placed;
  int nothing = 0;
  for (int batch = 0; batch < kBatches; ++batch) {
    std::vector<Object*> points;
    for (int k = 0; k < kPointsPerBatch; ++k) points.push_back(place(point, {static_cast<float>(k), 0, 0}));
    rt_->frame();
    int enemies = 0;
    for (Object* e : allTagged(kEnemyTag)) {
      ++placed[e->name()];
      ++enemies;
      rt_->remove(*e);
    }
    ASSERT_LE(enemies, kPointsPerBatch) << "a spawn point placed more than one enemy";
    nothing += kPointsPerBatch - enemies;
    for (Object* p : points)
      if (p) rt_->remove(*p);
    rt_->frame();
  }

  // The shares the list stands for: each slot is 1/n.
  std::map<std::string, double> want;
  double wantNothing = c.slots.empty() ? 1 : 0;
  for (auto& slot : c.slots) {
    const double share = 1.0 / static_cast<double>(c.slots.size());
    if (slot.is_null())
      wantNothing += share;
    else
      want[slot.get<std::string>()] += share;
  }
  for (auto& [name, share] : want)
    EXPECT_NEAR(placed[name] / static_cast<double>(kPoints), share, kShareTolerance) << name;
  for (auto& [name, count] : placed) EXPECT_TRUE(want.count(name)) << name << " placed " << count << " times";
  EXPECT_NEAR(nothing / static_cast<double>(kPoints), wantNothing, kShareTolerance);
  if (wantNothing == 0) {
    EXPECT_EQ(nothing, 0);
  } else if (wantNothing == 1) {
    EXPECT_EQ(nothing, kPoints);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Lists, EnemySharesTest,
    ::testing::Values(ShareCase{"ThreeTemplatesAndAnEmptySlot", json{"EnemyA", "EnemyB", "EnemyC", nullptr}, 11},
                      ShareCase{"OnlyEmptySlots", json{nullptr, nullptr, nullptr}, 12},
                      ShareCase{"ATemplateInTwoSlots", json{"EnemyA", nullptr, "EnemyA", "EnemyB"}, 13},
                      ShareCase{"OneTemplate", json{"EnemyC"}, 14},
                      ShareCase{"EmptyList", json::array(), 15}),
    [](const auto& p) { return std::string(p.param.name); });

// Each point makes exactly one draw of the game's generator over the whole
// list, empty slots included, so a seeded run places the same enemies again.
TEST_F(SpawnersTest, EachEnemyPointDrawsOnceFromTheSeededGenerator) {
  constexpr int kPoints = 60;
  constexpr std::uint64_t kSeed = 2024;
  const json slots = {"EnemyA", "EnemyB", nullptr, "EnemyC"};

  load("spawners_empty.json");
  Template point = enemyPoint(slots);
  Random::seed(kSeed);
  std::vector<std::string> got;
  for (int i = 0; i < kPoints; ++i) {
    ObjectRef p = place(point, {static_cast<float>(i), 0, 0});
    rt_->frame();
    std::vector<Object*> enemies = allTagged(kEnemyTag);
    ASSERT_LE(enemies.size(), 1u);
    got.push_back(enemies.empty() ? "" : enemies.front()->name());
    for (Object* e : enemies) rt_->remove(*e);
    if (p) rt_->remove(*p);
    rt_->frame();
  }

  Random::seed(kSeed);
  std::vector<std::string> want;
  for (int i = 0; i < kPoints; ++i) {
    const json& slot = slots[static_cast<std::size_t>(Random::range(0, static_cast<int>(slots.size())))];
    want.push_back(slot.is_null() ? "" : slot.get<std::string>());
  }
  EXPECT_EQ(got, want);
}

// The enemy stands at the point plus DistanceFromSpawn, upright, as an
// object of its own: removing its block leaves it, and it goes 30 seconds
// after it was placed, not sooner, with the runner long gone past it. The
// point places it once.
TEST_F(SpawnersTest, AnEnemyOutlivesItsBlockForThirtySeconds) {
  load("spawners_empty.json");
  runUntil(2);
  ObjectRef block = place("EnemyBlock", {100, 0, 0});
  ASSERT_TRUE(block);
  rt_->frame();
  const double placedAt = rt_->time().now();

  std::vector<Object*> enemies = allTagged(kEnemyTag);
  ASSERT_EQ(enemies.size(), 1u);
  ObjectRef enemy = enemies.front();
  EXPECT_EQ(enemy->name(), "EnemyA");
  EXPECT_EQ(enemy->parent(), nullptr);
  EXPECT_NEAR(enemy->position().x, 105.5f, kNear);
  EXPECT_NEAR(enemy->position().y, 2.5f, kNear);
  EXPECT_NEAR(enemy->position().z, 2.0f, kNear);
  EXPECT_NEAR(enemy->rotation(), 0, kNear);

  rt_->remove(*block);
  rt_->frame();
  EXPECT_FALSE(block);
  ASSERT_TRUE(enemy);

  while (enemy) {
    ASSERT_LT(rt_->time().now(), placedAt + kEnemyLifetime - 1e-6) << "the enemy outlived its 30 seconds";
    EXPECT_EQ(allTagged(kEnemyTag).size(), 1u) << "the spawn point acted again";
    rt_->frame();
  }
  EXPECT_GE(rt_->time().now(), placedAt + kEnemyLifetime - 1e-6) << "the enemy went before its 30 seconds";
}

// ---- Power-up spawn points ----------------------------------------------

struct PickupCase {
  const char* name;
  const char* scene;
  json list;
  std::function<void(SpawnersTest&)> prepare;
  bool places;
};

class PickupRuleTest : public SpawnersTest, public ::testing::WithParamInterface<PickupCase> {};

void magnetRuns(SpawnersTest& t);
void pickupLies(SpawnersTest& t);
void hiddenPickupLies(SpawnersTest& t);

// One point, one first frame: it places a pickup at its own position exactly
// when no power-up runs and no shown pickup lies in the scene.
TEST_P(PickupRuleTest, PlacesOnlyWhenNoPowerupRunsAndNoPickupLies) {
  const PickupCase& c = GetParam();
  const Vec3 kAt{3, 4, 0};
  load(c.scene);
  rt_->frame();
  if (c.prepare) c.prepare(*this);
  rt_->frame();
  const std::size_t before = allTagged(kPickupTag).size();

  const bool placed = pointPlacesPickup(kAt, c.list);
  EXPECT_EQ(placed, c.places);
  EXPECT_EQ(allTagged(kPickupTag).size(), before + (c.places ? 1 : 0));
  if (Object* pickup = taggedAt(kPickupTag, kAt)) {
    EXPECT_EQ(pickup->parent(), nullptr);
    EXPECT_NEAR(pickup->rotation(), 0, kNear);
  }
}

void magnetRuns(SpawnersTest& t) { t.startPowerup(&PlayerPowerup::CoinMagnet, PlayerPowerup::kCoinMagnet, 20); }
void pickupLies(SpawnersTest& t) { t.place("PickupB", {-40, 0, 0}); }
void hiddenPickupLies(SpawnersTest& t) {
  if (Object* p = t.place("PickupB", {-40, 0, 0})) p->setActive(false);
}

INSTANTIATE_TEST_SUITE_P(
    Conditions, PickupRuleTest,
    ::testing::Values(
        PickupCase{"NothingRunsAndNothingLies", "spawners_run.json", json{"PickupA", "PickupB"}, nullptr, true},
        PickupCase{"APowerupRuns", "spawners_run.json", json{"PickupA", "PickupB"}, magnetRuns, false},
        PickupCase{"APickupLies", "spawners_run.json", json{"PickupA", "PickupB"}, pickupLies, false},
        PickupCase{"BothHold", "spawners_run.json", json{"PickupA"},
                   [](SpawnersTest& test) {
                     magnetRuns(test);
                     pickupLies(test);
                   },
                   false},
        PickupCase{"AHiddenPickupIsNotLyingAbout", "spawners_run.json", json{"PickupA"}, hiddenPickupLies, true},
        PickupCase{"NoPlayer", "spawners_empty.json", json{"PickupA", "PickupB"}, nullptr, false},
        PickupCase{"APlayerWithoutPowerupState", "spawners_bare_player.json", json{"PickupA"}, nullptr, false},
        PickupCase{"AnEmptyList", "spawners_run.json", json::array(), nullptr, false},
        PickupCase{"AnEmptySlotDrawn", "spawners_run.json", json{nullptr}, nullptr, false}),
    [](const auto& p) { return std::string(p.param.name); });

// Two points on one block act in the same frame: the first one's pickup is
// already lying about when the second looks.
TEST_F(SpawnersTest, OneBlockWithTwoPointsPlacesOnePickup) {
  load("spawners_run.json");
  rt_->frame();
  place("TwinPowerupBlock", {50, 0, 0});
  rt_->frame();
  EXPECT_EQ(allTagged(kPickupTag).size(), 1u);
  EXPECT_NE(taggedAt(kPickupTag, {55, 2, 0}), nullptr) << "the first point in scene order places it";
}

// The magnet runs for 20 seconds (TempoPowerup 0.05): no point places a
// pickup. The first point after it ends places one, on its own; it outlives
// its block, keeps every later point from placing another, and goes 15
// seconds after it was placed; the next point then places a new one.
TEST_F(SpawnersTest, NoPickupDuringAPowerupOrWhileOneLies) {
  constexpr double kMagnet = 20;
  constexpr int kProbeFrames = 30;  // a point every half second
  load("spawners_run.json");
  rt_->frame();
  startPowerup(&PlayerPowerup::CoinMagnet, PlayerPowerup::kCoinMagnet, static_cast<float>(kMagnet));
  const double started = rt_->time().now();

  float x = 0;
  while (powerups().CoinMagnet) {
    EXPECT_FLOAT_EQ(powerups().TempoPowerup, 1.0f / static_cast<float>(kMagnet));
    EXPECT_FALSE(pointPlacesPickup({x += 1, 2, 0})) << "at " << rt_->time().now();
    for (int i = 0; i < kProbeFrames && powerups().CoinMagnet; ++i) rt_->frame();
  }
  EXPECT_NEAR(rt_->time().now(), started + kMagnet, 2 * kFrame);
  EXPECT_EQ(powerups().TempoPowerup, 0);
  ASSERT_TRUE(allTagged(kPickupTag).empty());

  // The first point after the end, on a block that goes at once.
  ObjectRef block = place("PowerupBlock", {200, 0, 0});
  rt_->frame();
  const double placedAt = rt_->time().now();
  ObjectRef pickup = taggedAt(kPickupTag, {210, 2, 0});
  ASSERT_TRUE(pickup) << "no pickup after the power-up ended";
  EXPECT_EQ(pickup->parent(), nullptr);
  EXPECT_NEAR(pickup->rotation(), 0, kNear);
  rt_->remove(*block);

  while (pickup) {
    ASSERT_LT(rt_->time().now(), placedAt + kPickupLifetime - 1e-6) << "the pickup outlived its 15 seconds";
    EXPECT_FALSE(pointPlacesPickup({x += 1, 2, 0})) << "a second pickup at " << rt_->time().now();
    // The probe's frame may be the one at whose end the old pickup goes.
    EXPECT_EQ(allTagged(kPickupTag).size(), pickup ? 1u : 0u);
    for (int i = 0; i < kProbeFrames && pickup; ++i) rt_->frame();
  }
  EXPECT_GE(rt_->time().now(), placedAt + kPickupLifetime - 1e-6) << "the pickup went before its 15 seconds";
  EXPECT_TRUE(pointPlacesPickup({x += 1, 2, 0})) << "no new pickup once the old one was gone";
}

struct TakenCase {
  const char* name;
  bool PlayerPowerup::*flag;
  int id;
  float seconds;
};

class PickupTakenTest : public SpawnersTest, public ::testing::WithParamInterface<TakenCase> {};

// Taking the lying pickup removes it and starts its power-up: for the
// power-up's whole time no point places a pickup although none lies about;
// the first point after it ends does.
TEST_P(PickupTakenTest, NoPickupUntilTheTakenPowerupEnds) {
  const TakenCase& c = GetParam();
  constexpr int kProbeFrames = 30;
  load("spawners_run.json");
  rt_->frame();
  float x = 0;
  ASSERT_TRUE(pointPlacesPickup({x += 1, 2, 0}));
  runUntil(rt_->time().now() + 3);

  // Taken: what the pickup does on contact with the ninja.
  ObjectRef pickup = allTagged(kPickupTag).front();
  rt_->remove(*pickup);
  startPowerup(c.flag, c.id, c.seconds);
  const double started = rt_->time().now();
  rt_->frame();
  ASSERT_FALSE(pickup);

  while (powerups().*c.flag) {
    EXPECT_FALSE(pointPlacesPickup({x += 1, 2, 0})) << "at " << rt_->time().now();
    for (int i = 0; i < kProbeFrames && powerups().*c.flag; ++i) rt_->frame();
  }
  EXPECT_NEAR(rt_->time().now(), started + c.seconds, 2 * kFrame);
  EXPECT_TRUE(pointPlacesPickup({x += 1, 2, 0})) << "no pickup after the power-up ended";
}

INSTANTIATE_TEST_SUITE_P(
    Powerups, PickupTakenTest,
    ::testing::Values(TakenCase{"DoubleJump", &PlayerPowerup::canDoubleJump, PlayerPowerup::kDoubleJump, 25},
                      TakenCase{"CoinMagnet", &PlayerPowerup::CoinMagnet, PlayerPowerup::kCoinMagnet, 20},
                      TakenCase{"Shield", &PlayerPowerup::isInvencible, PlayerPowerup::kShield, 15}),
    [](const auto& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace kage
