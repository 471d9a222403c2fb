// The player's timed power-ups and the timer bar: one timer per pickup, the
// bar shown, drained in the power-up's colour and refilled at the end, the
// shield's tag and energy shield (and its animation), power-ups that
// overlap, the pause, and the double jump.
//
// The timers are started the way the pickups start them: the flag set, then
// StartTimeCounter with the power-up's ID and duration.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <nlohmann/json.hpp>

#include "core/Fields.h"
#include "GameTest.h"
#include "animation/Animator.h"
#include "game/Tags.h"
#include "ui/Image.h"
#include "core/Input.h"
#include "core/Log.h"
#include "physics/Physics.h"
#include "core/Runtime.h"
#include "run/ControlShield.h"
#include "run/Player.h"
#include "run/PlayerPowerup.h"
#include "run/UIPowerup.h"

namespace kage {
namespace {

namespace fs = std::filesystem;

const fs::path kAssets = fs::path(KAGE_FIXTURES) / "player_assets";
const fs::path kFixtures = fs::path(KAGE_FIXTURES);

constexpr float kDoubleJumpTime = 25;
constexpr float kMagnetTime = 20;
constexpr float kShieldTime = 15;
constexpr float kJumpForce = 8;  // the scene's
constexpr float kGravityPerStep = -9.81f * static_cast<float>(Time::kFixedStep);
constexpr float kNear = 1e-3f;
// Fill amounts summed over hundreds of frames.
constexpr float kFillNear = 5e-3f;

Color rgb(int r, int g, int b) { return {r / 255.0f, g / 255.0f, b / 255.0f, 1}; }

void expectColour(Color got, Color want) {
  EXPECT_NEAR(got.r, want.r, kNear);
  EXPECT_NEAR(got.g, want.g, kNear);
  EXPECT_NEAR(got.b, want.b, kNear);
  EXPECT_EQ(got.a, 1);
}

class PowerupTest : public GameTest {
 protected:
  Runtime& load(const char* scene = "player_run.json") {
    start(kAssets, kFixtures / scene);
    frames(30);
    t0_ = rt_->time().now();
    return *rt_;
  }

  // Runs until `t` seconds of game time after the load settled.
  void runUntil(double t, double dt = Time::kDefaultFrame) { GameTest::runUntil(t0_ + t, dt); }
  double now() const { return rt_->time().now() - t0_; }

  Player& player() const { return *playerObject()->get<Player>(); }
  PlayerPowerup& powerup() const { return *playerObject()->get<PlayerPowerup>(); }
  float vy() const { return playerObject()->get<Body>()->velocity().y; }
  bool barShown() const { return rt_->findPath("Canvas/PowerupBar")->active(); }
  Image& left() const { return *rt_->findPath("Canvas/PowerupBar/Left")->get<Image>(); }
  Image& right() const { return *rt_->findPath("Canvas/PowerupBar/Right")->get<Image>(); }
  Object& shield() const { return *rt_->findPath("Player/EnergyShield"); }

  void take(int id) {
    PlayerPowerup& p = powerup();
    float time = 0;
    switch (id) {
      case PlayerPowerup::kDoubleJump:
        p.canDoubleJump = true;
        time = kDoubleJumpTime;
        break;
      case PlayerPowerup::kCoinMagnet:
        p.CoinMagnet = true;
        time = kMagnetTime;
        break;
      case PlayerPowerup::kShield:
        p.isInvencible = true;
        time = kShieldTime;
        break;
      default:
        FAIL() << "no power-up " << id;
    }
    p.StartTimeCounter(id, time);
  }

  // Both halves of the bar at `fill`.
  void expectFill(float fill) const {
    EXPECT_NEAR(left().fillAmount(), fill, kFillNear) << "at " << now();
    EXPECT_NEAR(right().fillAmount(), fill, kFillNear) << "at " << now();
  }

  double t0_ = 0;
};

// ---- One power-up at a time ---------------------------------------------

// Each power-up alone: the bar shows in its colour and drains at 1 / its
// duration, empty as the timer ends; then the bar is hidden and full again,
// the flag is down and TempoPowerup is 0.
TEST_F(PowerupTest, AlonePowerupDrainsTheBarOverItsDuration) {
  struct Case {
    const char* name;
    int id;
    float duration;
    Color colour;
    bool PlayerPowerup::*flag;
  };
  const Case cases[] = {
      {"double jump", PlayerPowerup::kDoubleJump, kDoubleJumpTime, rgb(205, 86, 77), &PlayerPowerup::canDoubleJump},
      {"magnet", PlayerPowerup::kCoinMagnet, kMagnetTime, rgb(201, 201, 49), &PlayerPowerup::CoinMagnet},
      {"shield", PlayerPowerup::kShield, kShieldTime, rgb(8, 93, 135), &PlayerPowerup::isInvencible},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    load();
    ASSERT_FALSE(barShown());
    take(c.id);
    EXPECT_TRUE(barShown());
    EXPECT_FLOAT_EQ(powerup().TempoPowerup, 1 / c.duration);

    runUntil(c.duration / 2);
    EXPECT_TRUE(barShown());
    EXPECT_TRUE(powerup().*c.flag);
    expectFill(0.5f);
    expectColour(left().color(), c.colour);
    expectColour(right().color(), c.colour);

    runUntil(c.duration - 0.05);
    EXPECT_TRUE(barShown());
    EXPECT_TRUE(powerup().*c.flag);
    expectFill(0.05f / c.duration);

    runUntil(c.duration);
    EXPECT_FALSE(barShown());
    EXPECT_FALSE(powerup().*c.flag);
    EXPECT_EQ(powerup().TempoPowerup, 0);
    EXPECT_EQ(left().fillAmount(), 1);
    EXPECT_EQ(right().fillAmount(), 1);
  }
}

// The shield: tagged "PlayerImortal" with the energy shield shown for
// exactly 15 s; the shield follows the ninja's jumping and crouching.
TEST_F(PowerupTest, ShieldRetagsThePlayerAndShowsTheEnergyShield) {
  load();
  ASSERT_FALSE(shield().active());
  take(PlayerPowerup::kShield);
  EXPECT_EQ(playerObject()->tag(), kPlayerImortalTag);
  EXPECT_TRUE(shield().active());

  rt_->frame();
  rt_->frame();
  Animator* anim = shield().get<Animator>();
  ASSERT_NE(shield().get<ControlShield>(), nullptr);
  EXPECT_FALSE(anim->getBool("IsJump"));
  EXPECT_FALSE(anim->getBool("IsCrouch"));
  rt_->input().keyDown(Key::Down);
  rt_->frame();
  EXPECT_TRUE(anim->getBool("IsCrouch"));
  rt_->input().keyUp(Key::Down);
  rt_->input().keyDown(Key::Z);
  for (int i = 0; i < 5; ++i) rt_->frame();
  EXPECT_TRUE(anim->getBool("IsJump"));
  EXPECT_FALSE(anim->getBool("IsCrouch"));
  rt_->input().keyUp(Key::Z);

  runUntil(kShieldTime - 0.05);
  EXPECT_EQ(playerObject()->tag(), kPlayerImortalTag);
  EXPECT_TRUE(shield().active());
  runUntil(kShieldTime);
  EXPECT_EQ(playerObject()->tag(), kPlayerTag);
  EXPECT_FALSE(shield().active());
  EXPECT_FALSE(powerup().isInvencible);
}

// ---- Overlapping power-ups -----------------------------------------------------

// Magnet at 0 s, double jump at 5 s: both work; the bar drains twice per
// frame at the double jump's rate, in the double jump's colour (lowest ID,
// drawn last). At 20 s the magnet's end hides the bar and ends the magnet
// only; the double jump works on, with the bar hidden and full, until 30 s.
TEST_F(PowerupTest, MagnetThenDoubleJumpOverlap) {
  load();
  take(PlayerPowerup::kCoinMagnet);
  runUntil(5);
  expectFill(1 - 5 / kMagnetTime);
  take(PlayerPowerup::kDoubleJump);
  EXPECT_FLOAT_EQ(powerup().TempoPowerup, 1 / kDoubleJumpTime);

  runUntil(10);
  expectFill(1 - 5 / kMagnetTime - 2 * 5 / kDoubleJumpTime);
  expectColour(left().color(), rgb(205, 86, 77));
  expectColour(right().color(), rgb(205, 86, 77));
  EXPECT_TRUE(powerup().CoinMagnet);
  EXPECT_TRUE(powerup().canDoubleJump);

  runUntil(20);
  EXPECT_FALSE(barShown());
  EXPECT_FALSE(powerup().CoinMagnet);
  EXPECT_TRUE(powerup().canDoubleJump);
  EXPECT_EQ(powerup().TempoPowerup, 0);

  runUntil(29.95);
  EXPECT_FALSE(barShown());
  EXPECT_EQ(left().fillAmount(), 1);
  EXPECT_EQ(right().fillAmount(), 1);
  EXPECT_TRUE(powerup().canDoubleJump);
  runUntil(30);
  EXPECT_FALSE(powerup().canDoubleJump);
  EXPECT_FALSE(barShown());
}

// Two shields 10 s apart: the first timer ends the shield at 15 s (tag back
// to "Player", shield hidden); the second only hides the bar again at 25 s.
TEST_F(PowerupTest, TwoShieldsEndWithTheFirstTimer) {
  load();
  take(PlayerPowerup::kShield);
  runUntil(10);
  take(PlayerPowerup::kShield);
  EXPECT_EQ(playerObject()->tag(), kPlayerImortalTag);
  runUntil(14.95);
  EXPECT_EQ(playerObject()->tag(), kPlayerImortalTag);
  EXPECT_TRUE(shield().active());
  runUntil(15);
  EXPECT_EQ(playerObject()->tag(), kPlayerTag);
  EXPECT_FALSE(shield().active());
  EXPECT_FALSE(powerup().isInvencible);
  EXPECT_FALSE(barShown());

  // The second timer is still running: a bar shown meanwhile is hidden at
  // its end.
  rt_->findPath("Canvas/PowerupBar")->setActive(true);
  runUntil(24.95);
  EXPECT_TRUE(barShown());
  EXPECT_EQ(playerObject()->tag(), kPlayerTag);
  runUntil(25);
  EXPECT_FALSE(barShown());
}

// Paused, the bar does not drain and no timer advances; the power-up ends
// after its duration of game time.
TEST_F(PowerupTest, PauseStopsTheBarAndTheTimers) {
  load();
  take(PlayerPowerup::kCoinMagnet);
  runUntil(5);
  const float fill = left().fillAmount();
  rt_->time().setScale(0);
  for (int i = 0; i < 600; ++i) rt_->frame();
  EXPECT_EQ(left().fillAmount(), fill);
  EXPECT_EQ(right().fillAmount(), fill);
  EXPECT_TRUE(powerup().CoinMagnet);
  EXPECT_TRUE(barShown());
  rt_->time().setScale(1);
  runUntil(kMagnetTime - 0.05);
  EXPECT_TRUE(powerup().CoinMagnet);
  runUntil(kMagnetTime);
  EXPECT_FALSE(powerup().CoinMagnet);
}

// The bar's own rules: an unknown ID drains but keeps the colour; hiding
// fills both halves again.
TEST_F(PowerupTest, BarKeepsItsColourForAnUnknownId) {
  load();
  UIPowerup* bar = UIPowerup::Instance();
  ASSERT_NE(bar, nullptr);
  bar->ativarBarra();
  bar->DecreaseFillImage(1, PlayerPowerup::kShield);
  const float fill = left().fillAmount();
  EXPECT_LT(fill, 1);
  rt_->frame();
  bar->DecreaseFillImage(1, 7);
  EXPECT_LT(left().fillAmount(), fill);
  expectColour(left().color(), rgb(8, 93, 135));
  expectColour(right().color(), rgb(8, 93, 135));
  bar->desativarBarra();
  EXPECT_FALSE(barShown());
  EXPECT_EQ(left().fillAmount(), 1);
  EXPECT_EQ(right().fillAmount(), 1);
}

// ---- Double jump -----------------------------------------------------------------

// On the ground a press gives the normal jump; the next press in the air
// gives vy 7 once (holding on adds no lift); a third press does nothing; the
// ground gives the extra jump back.
TEST_F(PowerupTest, DoubleJumpOncePerTimeOffTheGround) {
  load();
  take(PlayerPowerup::kDoubleJump);
  const double dt = Time::kFixedStep;
  Input& in = rt_->input();
  const int sounds = static_cast<int>(rt_->soundsPlayed().size());

  in.keyDown(Key::Z);
  rt_->frame(dt);
  EXPECT_FLOAT_EQ(vy(), kJumpForce);
  EXPECT_TRUE(powerup().extraJump);
  in.keyUp(Key::Z);
  for (int i = 0; i < 5; ++i) rt_->frame(dt);
  ASSERT_FALSE(player().IsGrounded);

  in.keyDown(Key::Z);
  rt_->frame(dt);
  EXPECT_FLOAT_EQ(vy(), PlayerPowerup::kDoubleJumpVelocity);
  EXPECT_FALSE(powerup().extraJump);
  EXPECT_EQ(static_cast<int>(rt_->soundsPlayed().size()) - sounds, 2);
  rt_->frame(dt);
  EXPECT_NEAR(vy(), PlayerPowerup::kDoubleJumpVelocity + kGravityPerStep, kNear);
  in.keyUp(Key::Z);
  rt_->frame(dt);

  const float before = vy();
  in.keyDown(Key::Z);
  rt_->frame(dt);
  EXPECT_NEAR(vy(), before + kGravityPerStep, kNear);
  in.keyUp(Key::Z);
  EXPECT_EQ(static_cast<int>(rt_->soundsPlayed().size()) - sounds, 2);

  for (int i = 0; i < 400 && !player().IsGrounded; ++i) rt_->frame(dt);
  ASSERT_TRUE(player().IsGrounded);
  EXPECT_TRUE(powerup().extraJump);
}

// Off the ground without a jump (falling), the double jump still works, and
// only while the power-up runs.
TEST_F(PowerupTest, DoubleJumpWorksWhenFallingAndOnlyWhileActive) {
  struct Case {
    const char* name;
    bool active;
  };
  for (const Case& c : {Case{"active", true}, Case{"not taken", false}}) {
    SCOPED_TRACE(c.name);
    load();
    if (c.active) take(PlayerPowerup::kDoubleJump);
    const Vec3 at = playerObject()->position();
    playerObject()->setPosition({at.x, at.y + 4, at.z});
    for (int i = 0; i < 3; ++i) rt_->frame(Time::kFixedStep);
    ASSERT_FALSE(player().IsGrounded);
    ASSERT_FALSE(player().isJumping);
    const float before = vy();
    rt_->input().keyDown(Key::Z);
    rt_->frame(Time::kFixedStep);
    if (c.active) {
      EXPECT_FLOAT_EQ(vy(), PlayerPowerup::kDoubleJumpVelocity);
    } else {
      EXPECT_NEAR(vy(), before + kGravityPerStep, kNear);
    }
  }
}

// ---- Without the bar -------------------------------------------------------------

// A scene without UIPowerup, UIManager or gameManager: the accessors say so
// and the ninja still runs, and its power-ups still start and end.
TEST_F(PowerupTest, MissingSingletonsAreLoggedAndTheRunGoesOn) {
  load("player_bare.json");
  EXPECT_TRUE(Log::contains("GameManager is null!"));
  EXPECT_TRUE(Log::contains("UiManager is null!"));
  const float x = playerObject()->position().x;
  take(PlayerPowerup::kCoinMagnet);
  runUntil(kMagnetTime);
  EXPECT_FALSE(powerup().CoinMagnet);
  EXPECT_GT(playerObject()->position().x, x + 100);
}

}  // namespace
}  // namespace kage
