// Coins: the magnet's pull (reach strictly below 3.5 units measured in x, y
// and z, 7 units per second of game time, landing on the player and never
// past it), what happens when the magnet ends or the player goes, and the
// contact rule: which colliders count a coin, which only take it away, which
// leave it alone, and that a coin counts once however many of the player's
// colliders touch it in one step.
//
// coin_magnet.json has a bare "Player" with its power-up state and no
// colliders, so that nothing but the magnet moves a coin. coin_collect.json
// has a still ninja with colliders spread around it (its main trigger, a
// solid box, two overlapping triggers, a "Player"-tagged child without the
// Player part) and an enemy and a shuriken nearby, each far from the others
// so that a coin dropped on one touches nothing else.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <ostream>
#include <set>
#include <string>
#include <vector>
#include <nlohmann/json.hpp>

#include "core/Fields.h"
#include "GameTest.h"
#include "game/Tags.h"
#include "pickups/Coin.h"
#include "core/Log.h"
#include "core/Random.h"
#include "core/Runtime.h"
#include "run/PlayerPowerup.h"
#include "run/gameManager.h"

namespace kage {
namespace {

namespace fs = std::filesystem;

const fs::path kAssets = fs::path(KAGE_FIXTURES) / "level_assets";
const fs::path kMagnetScene = fs::path(KAGE_FIXTURES) / "coin_magnet.json";
const fs::path kCollectScene = fs::path(KAGE_FIXTURES) / "coin_collect.json";

constexpr float kMagnetSpeed = 7;
constexpr float kRange = 3.5f;
constexpr float kNear = 1e-4f;
constexpr float kPickVolume = 0.5f;
constexpr double kEffectLifetime = 2;

float length3(Vec3 v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }

class CoinTest : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    Random::seed(99);
  }

  Runtime& load(const fs::path& scene) {
    start(kAssets, scene);
    frames(2);
    return *rt_;
  }

  Object& player() const { return *playerObject(); }
  PlayerPowerup& powerup() const { return *player().get<PlayerPowerup>(); }
  ObjectRef dropCoin(Vec3 at) { return copyOf("Coin", at); }
  int coinSounds() const { return playedStartingWith("coin"); }
  int runCoins() const { return gameManager::Instance()->QuantidadeAtualMoedas; }
  int effects() const { return tagged("CoinEffect"); }
};

// ---- The magnet -------------------------------------------------------------

struct MagnetCase {
  const char* name;
  Vec3 offset;  // the coin's place relative to the player
  bool magnet;
  double frame;  // seconds per frame
  bool attracted;
};
void PrintTo(const MagnetCase& c, std::ostream* os) { *os << c.name; }

class CoinMagnetTest : public CoinTest, public ::testing::WithParamInterface<MagnetCase> {};

// Frame by frame: a coin out of reach (or with the magnet off) never moves;
// one in reach comes 7 × the frame's duration closer along the straight line
// to the player, and lands exactly on the player when less than one step is
// left.
TEST_P(CoinMagnetTest, PullsOnlyWithinReachAndNeverOvershoots) {
  const MagnetCase& c = GetParam();
  load(kMagnetScene);
  powerup().CoinMagnet = c.magnet;
  const Vec3 target = player().position();
  const Vec3 start = target + c.offset;
  ObjectRef coin = dropCoin(start);
  ASSERT_TRUE(coin);

  const float distance0 = length3(c.offset);
  const float step = kMagnetSpeed * static_cast<float>(c.frame);
  const int needed = static_cast<int>(std::ceil(distance0 / step));
  float previous = distance0;
  for (int i = 0; i < needed + 5; ++i) {
    rt_->frame(c.frame);
    ASSERT_TRUE(coin);
    const Vec3 at = coin->position();
    if (!c.attracted) {
      EXPECT_EQ(at, start) << "frame " << i;
      continue;
    }
    const float left = length3(at - target);
    if (previous <= step) {
      EXPECT_EQ(at, target) << "frame " << i << ": not landed on the player";
    } else {
      EXPECT_NEAR(left, previous - step, kNear) << "frame " << i;
      // Still on the line from where it started to the player.
      const Vec3 dir = (at - target) * (1 / left);
      const Vec3 dir0 = c.offset * (1 / distance0);
      EXPECT_NEAR(length3(dir - dir0), 0, 1e-3f) << "frame " << i;
    }
    previous = left;
  }
  if (c.attracted) {
    EXPECT_EQ(coin->position(), target);
  }
  EXPECT_EQ(coin->get<Coin>()->rangeCollect, kRange);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CoinMagnetTest,
    ::testing::Values(
        MagnetCase{"MagnetOffRightNextToThePlayer", {0.5f, 0, 0}, false, 1.0 / 60, false},
        MagnetCase{"ExactlyAtTheReach", {3.5f, 0, 0}, true, 1.0 / 60, false},
        MagnetCase{"JustInsideTheReach", {3.49f, 0, 0}, true, 1.0 / 60, true},
        MagnetCase{"BehindAndAbove", {-2, 2, 0}, true, 1.0 / 60, true},
        MagnetCase{"ThirtyFramesPerSecond", {3, 0, 0}, true, 1.0 / 30, true},
        MagnetCase{"LessThanOneStepAway", {0.05f, -0.02f, 0}, true, 1.0 / 60, true},
        // Reach counts depth too: 3 across and 2 deep is 3.6 away.
        MagnetCase{"OutOfReachInDepth", {3, 0, 2}, true, 1.0 / 60, false},
        MagnetCase{"PulledInDepth", {0, 0.5f, 1}, true, 1.0 / 60, true}),
    [](const ::testing::TestParamInfo<MagnetCase>& p) { return std::string(p.param.name); });

// No limit on how many coins move at once: a ring of coins all close in.
TEST_F(CoinTest, EveryCoinInReachMovesAtOnce) {
  load(kMagnetScene);
  powerup().CoinMagnet = true;
  const Vec3 centre = player().position();
  std::vector<ObjectRef> coins;
  for (int i = 0; i < 8; ++i) {
    const float a = static_cast<float>(i) * 0.785398f;
    coins.push_back(dropCoin(centre + Vec3{2 * std::cos(a), 2 * std::sin(a), 0}));
  }
  frames(1);
  for (ObjectRef& coin : coins) EXPECT_NEAR(length3(coin->position() - centre), 2 - kMagnetSpeed / 60, kNear);
}

// When the magnet's timer ends the coins stop where they are; they do not
// return to their places.
TEST_F(CoinTest, CoinsStopWhereTheyAreWhenTheMagnetEnds) {
  load(kMagnetScene);
  powerup().CoinMagnet = true;
  powerup().StartTimeCounter(PlayerPowerup::kCoinMagnet, 0.25f);
  const Vec3 target = player().position();
  const Vec3 start = target + Vec3{3.4f, 0, 0};
  ObjectRef coin = dropCoin(start);
  frames(30);
  ASSERT_FALSE(powerup().CoinMagnet);
  const Vec3 stopped = coin->position();
  // About a quarter of a second of pull (give or take the frame the coin
  // started on and the frame the timer ended in).
  EXPECT_NEAR(stopped.x - start.x, -kMagnetSpeed * 0.25f, 2 * kMagnetSpeed / 60);
  frames(60);
  EXPECT_EQ(coin->position(), stopped);
}

// Game time stops the pull: a paused frame moves nothing.
TEST_F(CoinTest, NoPullWhilePaused) {
  load(kMagnetScene);
  powerup().CoinMagnet = true;
  const Vec3 start = player().position() + Vec3{1, 0, 0};
  ObjectRef coin = dropCoin(start);
  rt_->time().setScale(0);
  frames(30);
  EXPECT_EQ(coin->position(), start);
  rt_->time().setScale(1);
  frames(1);
  EXPECT_NE(coin->position(), start);
}

// With the player removed (death) the coins no longer look at it; with no
// "Player" when the coin starts, the coin never moves at all.
TEST_F(CoinTest, NoPlayerNoPull) {
  load(kMagnetScene);
  powerup().CoinMagnet = true;
  const Vec3 near = player().position() + Vec3{1, 0, 0};
  ObjectRef coin = dropCoin(near);
  frames(1);
  ASSERT_NE(coin->position(), near);
  rt_->remove(player());
  frames(1);
  const Vec3 left = coin->position();
  frames(30);
  EXPECT_EQ(coin->position(), left);
  EXPECT_EQ(coin->get<Coin>()->playerPosition.get(), nullptr);

  load(kMagnetScene);
  powerup().CoinMagnet = true;
  Object& somebody = player();
  somebody.setName("Somebody");
  ObjectRef lonely = dropCoin(somebody.position() + Vec3{1, 0, 0});
  const Vec3 at = lonely->position();
  frames(30);
  EXPECT_EQ(lonely->position(), at);
  EXPECT_EQ(lonely->get<Coin>()->playerPosition.get(), nullptr);
}

// ---- Contacts ---------------------------------------------------------------

enum class Spot { MainTrigger, SolidBox, TwoTriggers, TaggedChild, Enemy, Shuriken };

struct ContactCase {
  const char* name;
  Spot spot;
  bool shielded;
  int counted;   // coins added to the run
  bool removed;  // the coin is gone
};
void PrintTo(const ContactCase& c, std::ostream* os) { *os << c.name; }

class CoinContactTest : public CoinTest, public ::testing::WithParamInterface<ContactCase> {
 protected:
  Vec3 where(Spot s) const {
    const Vec3 p = player().position();
    switch (s) {
      case Spot::MainTrigger: return p;
      case Spot::SolidBox: return p + Vec3{-5, 0, 0};
      case Spot::TwoTriggers: return p + Vec3{10, 0, 0};
      case Spot::TaggedChild: return rt_->findPath("Player/Blade")->position();
      case Spot::Enemy: return rt_->find("Walker")->position();
      case Spot::Shuriken: return rt_->find("Star")->position();
    }
    return p;
  }
};

// Only a trigger collider on the object with the Player part counts a coin;
// any other collider of a "Player"/"PlayerImortal" object takes it without
// counting; other tags leave it be. A coin counts once, shield or not, even
// when two of the ninja's triggers touch it in the same physics step (a coin
// worth two would be a plain fault, so the shield's guard covers both tags).
TEST_P(CoinContactTest, CountsOnlyFromThePlayersTriggerAndOnlyOnce) {
  const ContactCase& c = GetParam();
  load(kCollectScene);
  if (c.shielded) {
    powerup().isInvencible = true;
    powerup().StartTimeCounter(PlayerPowerup::kShield, 15);
    frames(1);
    ASSERT_EQ(player().tag(), kPlayerImortalTag);
  }
  ASSERT_EQ(runCoins(), 0);

  ObjectRef coin = dropCoin(where(c.spot));
  ASSERT_TRUE(coin);
  frames(3);
  EXPECT_EQ(runCoins(), c.counted);
  EXPECT_EQ(!coin, c.removed);
  EXPECT_EQ(coinSounds(), c.counted);
  EXPECT_EQ(effects(), c.counted);
  EXPECT_FALSE(Log::contains(LogLevel::Error, "")) << "unexpected error in the log";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CoinContactTest,
    ::testing::Values(ContactCase{"PlayersTrigger", Spot::MainTrigger, false, 1, true},
                      ContactCase{"ShieldedPlayersTrigger", Spot::MainTrigger, true, 1, true},
                      ContactCase{"ShieldedTwoTriggersInOneStep", Spot::TwoTriggers, true, 1, true},
                      ContactCase{"TwoTriggersInOneStep", Spot::TwoTriggers, false, 1, true},
                      ContactCase{"SolidColliderTakesWithoutCounting", Spot::SolidBox, false, 0, true},
                      ContactCase{"ShieldedSolidCollider", Spot::SolidBox, true, 0, true},
                      ContactCase{"ChildWithoutThePlayerPart", Spot::TaggedChild, false, 0, true},
                      ContactCase{"ShieldedChildWithoutThePlayerPart", Spot::TaggedChild, true, 0, true},
                      ContactCase{"EnemyPassesThrough", Spot::Enemy, false, 0, false},
                      ContactCase{"ShurikenPassesThrough", Spot::Shuriken, false, 0, false}),
    [](const ::testing::TestParamInfo<ContactCase>& p) { return std::string(p.param.name); });

// The pick-up sound is one of the first two clips only (the coin's list has
// three), free-standing at half volume, drawn at random; the effect stands
// where the coin was for 2 seconds.
TEST_F(CoinTest, PickUpSoundAndEffect) {
  load(kCollectScene);
  std::set<std::string> clips;
  constexpr int kCoins = 40;
  for (int i = 0; i < kCoins; ++i) {
    ObjectRef coin = dropCoin(player().position());
    frames(2);
    ASSERT_FALSE(coin) << "coin " << i;
  }
  EXPECT_EQ(runCoins(), kCoins);
  ASSERT_EQ(coinSounds(), kCoins);
  for (const PlayedSound& s : rt_->soundsPlayed()) {
    if (s.clip.rfind("coin", 0) != 0) continue;
    clips.insert(s.clip);
    EXPECT_EQ(s.object, "");
    EXPECT_FLOAT_EQ(s.volume, kPickVolume);
  }
  EXPECT_EQ(clips, (std::set<std::string>{"coin1", "coin2"}));

  // One more, timed from its pick-up.
  load(kCollectScene);
  const Vec3 at = player().position();
  dropCoin(at);
  for (int i = 0; i < 3 && effects() == 0; ++i) frames(1);
  ASSERT_EQ(effects(), 1);
  ObjectRef effect = rt_->findWithTag("CoinEffect");
  EXPECT_EQ(effect->position(), at);
  const double picked = rt_->time().now();
  while (rt_->time().now() < picked + kEffectLifetime - 0.05) frames(1);
  EXPECT_TRUE(effect);
  frames(6);
  EXPECT_FALSE(effect);
}

// With no run state in the scene the accessor says so; the coin is still
// taken, with its sound and effect, but counted nowhere.
TEST_F(CoinTest, WithoutTheRunStateTheCoinStillGoes) {
  load(kCollectScene);
  rt_->remove(*rt_->find("GameManager"));
  frames(1);
  ObjectRef coin = dropCoin(player().position());
  frames(2);
  EXPECT_FALSE(coin);
  EXPECT_TRUE(Log::contains("GameManager is null!"));
  EXPECT_EQ(coinSounds(), 1);
  EXPECT_EQ(effects(), 1);
}

// The magnet draws a coin into the ninja's trigger, which counts it once.
TEST_F(CoinTest, AnAttractedCoinIsCollectedOnce) {
  load(kCollectScene);
  powerup().CoinMagnet = true;
  ObjectRef coin = dropCoin(player().position() + Vec3{3, 0.2f, 0});
  frames(60);
  EXPECT_FALSE(coin);
  EXPECT_EQ(runCoins(), 1);
  EXPECT_EQ(coinSounds(), 1);
}

}  // namespace
}  // namespace kage
