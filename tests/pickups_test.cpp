// Power-up pickups: what each of the three switches on and for how long (its
// flag, its timer, its identifier, the shield's tag), the sound, the effect
// and its 5 s, the pickup gone; which contacts take a pickup (only the
// ninja's own object, with any of its colliders, shielded or not, once) and
// which pass through it; and what still works without the sound registry or
// without a ninja on the pickup's first frame.
//
// The ninja is the real one (Player, PlayerPowerup, the timer bar) running
// along a ground box; pickups are copies of their templates put in its way,
// and every contact comes from the physics.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <ostream>
#include <set>
#include <string>
#include <vector>
#include <nlohmann/json.hpp>

#include "core/Fields.h"
#include "GameTest.h"
#include "game/Tags.h"
#include "pickups/PowerUp.h"
#include "pickups/PowerUpPickups.h"
#include "core/Log.h"
#include "physics/Physics.h"
#include "core/Runtime.h"
#include "run/Player.h"
#include "run/PlayerPowerup.h"

namespace kage {
namespace {

namespace fs = std::filesystem;

const fs::path kAssets = fs::path(KAGE_FIXTURES) / "pickups_assets";
const fs::path kScene = fs::path(KAGE_FIXTURES) / "pickups_run.json";

constexpr int kSettleFrames = 30;
// Far more than the ninja needs to reach a pickup 2 units ahead.
constexpr int kMaxFrames = 120;
// Timers and removals land within a frame of their time.
constexpr double kMargin = 0.05;

// Who touched what: every contact heard by the object it sits on.
struct Heard {
  std::string tag;
  const Collider* own;
};
std::vector<Heard> g_heard;

}  // namespace

class PickupsContactProbe : public Component {
  KAGE_COMPONENT(PickupsContactProbe)
 public:
  static void describe(Fields<PickupsContactProbe>&) {}
  void onTrigger(const Contact& c) override { g_heard.push_back({c.tag, c.own}); }
};
KAGE_REGISTER(PickupsContactProbe)

namespace {

int heard(const std::string& tag) {
  return static_cast<int>(std::count_if(g_heard.begin(), g_heard.end(), [&](const Heard& h) { return h.tag == tag; }));
}

class PowerUpPickupsTest : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    g_heard.clear();
  }
  void TearDown() override {
    GameTest::TearDown();
    g_heard.clear();
  }

  // Loads the scene and lets the ninja land and run; the log starts after
  // that (a fresh save store warns of every default it hands out).
  void load() {
    makeRuntime(kAssets);
    ASSERT_TRUE(rt_->loadSceneFileNow(kScene)) << rt_->lastError();
    frames(kSettleFrames);
    Log::clear();
  }
  PlayerPowerup& powerup() const { return *playerObject()->get<PlayerPowerup>(); }

  // A copy of a template `ahead` units in front of the ninja and `up` above.
  ObjectRef place(const char* templateName, float ahead, float up = 0) {
    Vec3 at = playerObject()->position();
    at.x += ahead;
    at.y += up;
    return copyOf(templateName, at);
  }

  // Frames until the ninja has taken `pickup` (it is gone); false if it
  // never does.
  bool runUntilTaken(const ObjectRef& pickup) { return runUntilGone(pickup, kMaxFrames); }
};

// ---- What each pickup gives -----------------------------------------------

struct PickupCase {
  const char* name;
  const char* pickup;  // template
  bool PlayerPowerup::*flag;
  int id;
  float duration;
};

std::ostream& operator<<(std::ostream& os, const PickupCase& c) { return os << c.name; }

const bool PlayerPowerup::*const kFlags[] = {&PlayerPowerup::canDoubleJump, &PlayerPowerup::CoinMagnet,
                                              &PlayerPowerup::isInvencible};

class PowerUpPickupTakenTest : public PowerUpPickupsTest, public ::testing::WithParamInterface<PickupCase> {};

// Running into the pickup: its own identifier and duration set on its first
// frame; the sound, its flag alone switched on, the timer at 1 / duration,
// the bar shown, the effect, the pickup gone at the end of that frame. The
// effect goes 5 s later; the flag stays on until the duration has passed
// and then goes off (a timer started with another identifier would clear
// another flag); the shield also holds the tag "PlayerImortal" meanwhile.
TEST_P(PowerUpPickupTakenTest, SwitchesOnItsPowerUpForItsDuration) {
  const PickupCase& c = GetParam();
  load();
  ObjectRef pickup = place(c.pickup, 2);
  ASSERT_TRUE(pickup);
  rt_->frame();
  ASSERT_TRUE(pickup) << "taken before it was reached";
  const PowerUp* component = pickup->get<PowerUp>();
  ASSERT_NE(component, nullptr);
  EXPECT_EQ(component->ID, c.id);
  EXPECT_FLOAT_EQ(component->TempoPowerup, c.duration);
  EXPECT_EQ(component->PlayerPowerup.get(), &powerup());
  EXPECT_FALSE(powerup().*c.flag);
  const Vec3 lay = pickup->position();

  ASSERT_TRUE(runUntilTaken(pickup));
  const double taken = rt_->time().now();
  for (auto flag : kFlags) EXPECT_EQ(powerup().*flag, flag == c.flag);
  EXPECT_FLOAT_EQ(powerup().TempoPowerup, 1 / c.duration);
  EXPECT_EQ(played("powerup"), 1);
  EXPECT_TRUE(rt_->findPath("Canvas/PowerupBar")->active());
  EXPECT_EQ(playerObject()->tag(), c.id == PlayerPowerup::kShield ? kPlayerImortalTag : kPlayerTag);
  ASSERT_EQ(tagged("PickEffect"), 1);
  const Vec3 effect = rt_->findWithTag("PickEffect")->position();
  EXPECT_EQ(effect.x, lay.x);
  EXPECT_EQ(effect.y, lay.y);

  runFor(PowerUp::kParticleLifetime - kMargin);
  EXPECT_EQ(tagged("PickEffect"), 1);
  runFor(2 * kMargin);
  EXPECT_EQ(tagged("PickEffect"), 0);

  runFor(taken + c.duration - kMargin - rt_->time().now());
  EXPECT_TRUE(powerup().*c.flag) << "ended early";
  runFor(2 * kMargin);
  for (auto flag : kFlags) EXPECT_FALSE(powerup().*flag);
  EXPECT_EQ(powerup().TempoPowerup, 0);
  EXPECT_EQ(playerObject()->tag(), kPlayerTag);
  EXPECT_FALSE(rt_->findPath("Canvas/PowerupBar")->active());
  EXPECT_EQ(played("powerup"), 1);
  EXPECT_EQ(Log::count(LogLevel::Error), 0);
  EXPECT_EQ(Log::count(LogLevel::Warning), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Pickups, PowerUpPickupTakenTest,
    ::testing::Values(PickupCase{"DoubleJump", "DoubleJumpPickup", &PlayerPowerup::canDoubleJump, 0, 25},
                      PickupCase{"CoinMagnet", "CoinMagnetPickup", &PlayerPowerup::CoinMagnet, 1, 20},
                      PickupCase{"Shield", "ShieldPickup", &PlayerPowerup::isInvencible, 2, 15}),
    [](const ::testing::TestParamInfo<PickupCase>& p) { return std::string(p.param.name); });

// While the shield runs the ninja is tagged "PlayerImortal" and still takes
// pickups; the new power-up's timer becomes the last one started.
TEST_F(PowerUpPickupsTest, AShieldedNinjaTakesPickups) {
  load();
  powerup().isInvencible = true;
  powerup().StartTimeCounter(PlayerPowerup::kShield, ShieldPowerup::kDuration);
  ASSERT_EQ(playerObject()->tag(), kPlayerImortalTag);
  ObjectRef pickup = place("CoinMagnetPickup", 2);
  ASSERT_TRUE(runUntilTaken(pickup));
  EXPECT_TRUE(powerup().CoinMagnet);
  EXPECT_TRUE(powerup().isInvencible);
  EXPECT_FLOAT_EQ(powerup().TempoPowerup, 1 / CoinMagnetPowerup::kDuration);
  EXPECT_EQ(played("powerup"), 1);
}

// ---- Which contacts take a pickup ------------------------------------------

struct IntruderCase {
  const char* name;
  const char* tag;
};

std::ostream& operator<<(std::ostream& os, const IntruderCase& c) { return os << c.name; }

class PowerUpPickupIntruderTest : public PowerUpPickupsTest, public ::testing::WithParamInterface<IntruderCase> {};

// Something other than the ninja passes right through a pickup lying above
// the ninja's path: the contact happens (the intruder hears it), but the
// pickup stays, unspent, and nothing is switched on. A collider that wears
// the ninja's tag without carrying the Player part is not the ninja.
TEST_P(PowerUpPickupIntruderTest, PassesThroughAndLeavesThePickup) {
  const IntruderCase& c = GetParam();
  load();
  constexpr float kHeight = 5;  // out of the ninja's reach
  ObjectRef pickup = place("ShieldPickup", 4, kHeight);
  ObjectRef intruder = place("Walker", 2, kHeight);
  ASSERT_TRUE(pickup && intruder);
  intruder->setTag(c.tag);
  intruder->add<PickupsContactProbe>();
  intruder->get<Body>()->setVelocity({10, 0});
  const float beyond = pickup->position().x + 1;
  for (int f = 0; f < kMaxFrames && intruder->position().x < beyond; ++f) rt_->frame();
  ASSERT_GE(intruder->position().x, beyond);

  EXPECT_EQ(heard(kPickupTag), 1) << "the intruder never touched the pickup";
  ASSERT_TRUE(pickup);
  EXPECT_FALSE(pickup->get<PowerUp>()->taken());
  for (auto flag : kFlags) EXPECT_FALSE(powerup().*flag);
  EXPECT_EQ(powerup().TempoPowerup, 0);
  EXPECT_EQ(playerObject()->tag(), kPlayerTag);
  EXPECT_EQ(played("powerup"), 0);
  EXPECT_EQ(tagged("PickEffect"), 0);
}

INSTANTIATE_TEST_SUITE_P(Pickups, PowerUpPickupIntruderTest,
                         ::testing::Values(IntruderCase{"PlayerTagWithoutPlayerPart", kPlayerTag},
                                           IntruderCase{"ShieldTagWithoutPlayerPart", kPlayerImortalTag},
                                           IntruderCase{"Enemy", kEnemyTag}, IntruderCase{"Shuriken", kShurikenTag},
                                           IntruderCase{"Untagged", "Untagged"}),
                         [](const ::testing::TestParamInfo<IntruderCase>& p) { return std::string(p.param.name); });

// Any collider of the ninja's object takes a pickup, trigger or solid; and a
// pickup touched by two of them in the same physics step is taken once: one
// sound, one effect.
TEST_F(PowerUpPickupsTest, AnyOfTheNinjasCollidersTakesAPickupOnce) {
  struct Case {
    const char* name;
    float sensorRadius;  // a trigger circle added to the ninja's own object
    float sensorUp;      // its offset above the body
    float pickupAhead;
    float pickupUp;
    int contacts;  // how many of the ninja's colliders touch the pickup
  };
  const Case cases[] = {
      {"the solid box", 0, 0, 2, 0, 1},
      {"a trigger alone", 0.3f, 3, 2, 3, 1},
      {"two colliders in one step", 0.8f, 0, 0, 0, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    load();
    g_heard.clear();
    Object& ninja = *playerObject();
    ninja.add<PickupsContactProbe>();
    if (c.sensorRadius > 0) {
      auto sensor = std::make_unique<CircleCollider>();
      sensor->radius = c.sensorRadius;
      sensor->offset = {0, c.sensorUp};
      sensor->isTrigger = true;
      ninja.addComponent(std::move(sensor));
    }
    ObjectRef pickup = place("DoubleJumpPickup", c.pickupAhead, c.pickupUp);
    ASSERT_TRUE(runUntilTaken(pickup));

    std::set<const Collider*> touching;
    for (const Heard& h : g_heard)
      if (h.tag == kPickupTag) touching.insert(h.own);
    EXPECT_EQ(static_cast<int>(touching.size()), c.contacts);
    EXPECT_TRUE(powerup().canDoubleJump);
    EXPECT_EQ(played("powerup"), 1);
    EXPECT_EQ(tagged("PickEffect"), 1);
  }
}

// ---- Missing pieces ----------------------------------------------------------

// Without the sound registry the pickup still works, silently.
TEST_F(PowerUpPickupsTest, WithoutTheSoundRegistryThePickupStillWorks) {
  load();
  rt_->remove(*rt_->find("AudioManager"));
  rt_->frame();
  ASSERT_EQ(rt_->find("AudioManager"), nullptr);
  ObjectRef pickup = place("CoinMagnetPickup", 2);
  ASSERT_TRUE(runUntilTaken(pickup));
  EXPECT_TRUE(powerup().CoinMagnet);
  EXPECT_FLOAT_EQ(powerup().TempoPowerup, 1 / CoinMagnetPowerup::kDuration);
  EXPECT_EQ(tagged("PickEffect"), 1);
  EXPECT_EQ(played("powerup"), 0);
}

// A pickup that found no object named "Player" on its first frame has no
// power-up state to switch on: the ninja running into it later takes
// nothing, and the pickup stays.
TEST_F(PowerUpPickupsTest, WithoutANinjaOnItsFirstFrameAPickupGivesNothing) {
  load();
  playerObject()->setName("Elsewhere");
  ObjectRef pickup = rt_->instantiate(*rt_->templateNamed("ShieldPickup"), rt_->find("Elsewhere")->position() +
                                                                               Vec3{2, 0, 0});
  rt_->frame();
  rt_->find("Elsewhere")->setName("Player");
  ASSERT_TRUE(pickup);
  EXPECT_EQ(pickup->get<PowerUp>()->PlayerPowerup.get(), nullptr);
  const float beyond = pickup->position().x + 1;
  for (int f = 0; f < kMaxFrames && playerObject()->position().x < beyond; ++f) rt_->frame();
  ASSERT_GE(playerObject()->position().x, beyond);

  EXPECT_TRUE(pickup);
  EXPECT_FALSE(powerup().isInvencible);
  EXPECT_EQ(powerup().TempoPowerup, 0);
  EXPECT_EQ(playerObject()->tag(), kPlayerTag);
  EXPECT_EQ(played("powerup"), 0);
  EXPECT_EQ(tagged("PickEffect"), 0);
}

}  // namespace
}  // namespace kage
