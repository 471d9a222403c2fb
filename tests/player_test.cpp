// The player: the run that speeds up and feeds the distance, the held jump,
// the crouch that cuts it, the throw and its cooldown (keys, the on-screen
// button, pause), the contact table with and without the shield, the death
// sequence and what it saves, the shuriken boxes, the skins and the sounds.
//
// Everything runs on a small scene with real physics: a static ground box on
// the "Ground" layer and the ninja as a dynamic body with a box collider.
// Hazards are copies of small trigger templates dropped onto the ninja.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>
#include <nlohmann/json.hpp>

#include "core/Fields.h"
#include "GameTest.h"
#include "game/AudioManager.h"
#include "game/SavedKeys.h"
#include "game/Tags.h"
#include "hud/UIManager.h"
#include "animation/Animator.h"
#include "core/Input.h"
#include "ui/Label.h"
#include "core/Log.h"
#include "physics/Physics.h"
#include "core/Random.h"
#include "core/Runtime.h"
#include "run/Player.h"
#include "run/PlayerPowerup.h"
#include "run/PlayerSound.h"
#include "run/gameManager.h"
#include "services/SaveStore.h"

namespace kage {
namespace {

namespace fs = std::filesystem;

const fs::path kAssets = fs::path(KAGE_FIXTURES) / "player_assets";
const fs::path kScene = fs::path(KAGE_FIXTURES) / "player_run.json";

// The scene's tuning (player_run.json).
constexpr float kStartSpeed = 6;
constexpr float kJumpForce = 8;
constexpr float kJumpCancelForce = -1.5f;
constexpr float kGravity = -9.81f;
constexpr float kSourceVolume = 0.8f;

// Jump tests run one physics step per frame, so that every frame's velocity
// shows both gravity and what the player set.
constexpr double kStepFrame = Time::kFixedStep;
constexpr float kGravityPerStep = kGravity * static_cast<float>(Time::kFixedStep);

constexpr float kNear = 1e-3f;
constexpr int kSettleFrames = 30;
constexpr int kMaxFrames = 20;

class PlayerTest : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    Random::seed(1234);
  }
  void TearDown() override {
    rt_.reset();
    SaveStore::setBeforeReplaceHook({});
    GameTest::TearDown();
  }

  // Loads the scene and lets the ninja land on the ground.
  Runtime& load() {
    start(kAssets, kScene);
    frames(kSettleFrames);
    return *rt_;
  }

  // One frame with the key going down (and staying down) or coming up.
  void down(Key k) { rt_->input().keyDown(k); }
  void up(Key k) { rt_->input().keyUp(k); }
  OnScreenControl& control(const char* name) {
    return *rt_->findPath(std::string("Canvas/") + name)->get<OnScreenControl>();
  }

  Player& player() const { return *playerObject()->get<Player>(); }
  Body& body() const { return *playerObject()->get<Body>(); }
  PlayerPowerup& powerup() const { return *playerObject()->get<PlayerPowerup>(); }
  gameManager& gm() const { return *gameManager::Instance(); }
  float vy() const { return body().velocity().y; }
  std::string label(const char* name) const {
    return rt_->findPath(std::string("Canvas/") + name)->get<Label>()->text();
  }
  bool shown(const char* path) const { return rt_->findPath(path)->active(); }

  // A copy of a hazard template on the ninja, tagged `tag`.
  ObjectRef drop(const char* templateName, const char* tag = nullptr) {
    ObjectRef o = copyOf(templateName, playerObject()->position());
    if (o && tag) o->setTag(tag);
    return o;
  }
};

// ---- Running and the distance -------------------------------------------

// Ten seconds of running: the speed has grown by 0.012 per second, the body
// moves at it, the travel accumulator holds the sum of (speed + 1) per
// second, and the run state has counted one metre per 5 units of it.
TEST_F(PlayerTest, RunSpeedGrowsAndTravelFeedsTheDistance) {
  load();
  const float speed0 = player().Speed;
  const float travel0 = player().Velocidade;
  const double t0 = rt_->time().now();
  EXPECT_NEAR(speed0, kStartSpeed + 0.012f * static_cast<float>(t0), kNear);

  runFor(10);
  const double t = rt_->time().now() - t0;
  EXPECT_NEAR(player().Speed, speed0 + 0.12f, kNear);
  EXPECT_NEAR(body().velocity().x, player().Speed, kNear);
  // The integral of (speed0 + 1 + 0.012 s) over ten seconds.
  const double travel = (speed0 + 1) * t + 0.006 * t * t;
  EXPECT_NEAR(player().Velocidade - travel0, travel, 0.02);

  int metres = 0;
  while (5.0f * static_cast<float>(metres + 1) < player().Velocidade) ++metres;
  EXPECT_GE(metres, 14);
  EXPECT_EQ(gm().DistanciaPercorrida, metres);
  EXPECT_EQ(label("Distance"), std::to_string(metres) + "m");
}

// The first frame: the saved skin shows (anything outside the list shows
// the first), the death screen and its backdrop are hidden, and the label
// shows the starting ammunition.
TEST_F(PlayerTest, FirstFrameShowsTheSavedSkinAndHidesTheDeathScreen) {
  struct Case {
    const char* name;
    bool saved;
    int index;
    int shown;
  };
  const Case cases[] = {
      {"nothing saved", false, 0, 0}, {"second skin", true, 1, 1}, {"last skin", true, 2, 2},
      {"past the end", true, 3, 0},   {"negative", true, -1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(dir_ / "data");
    if (c.saved) SaveStore::saveInt(kSkinKey, c.index);
    load();
    for (int i = 0; i < 3; ++i)
      EXPECT_EQ(shown(("Player/Skins/Skin" + std::to_string(i)).c_str()), i == c.shown) << "skin " << i;
    EXPECT_FALSE(shown("Canvas/Death"));
    EXPECT_FALSE(shown("Canvas/Backdrop"));
    EXPECT_EQ(label("Shurikens"), "5");
  }
}

// ---- Jumping -------------------------------------------------------------

// Takes off with Z held for `holdFrames` frames (one physics step each) and
// records the vertical velocity after every frame until the ninja lands.
struct JumpTrace {
  std::vector<float> vy;
  float peak = 0;
};

TEST_F(PlayerTest, JumpLiftsOnlyWhileHeldAndAtMostForTheHoldTime) {
  struct Case {
    const char* name;
    int holdFrames;
  };
  const Case cases[] = {{"a tap", 1}, {"released after 0.1 s", 5}, {"held for 1 s", 50}};
  const int maxLift = static_cast<int>(std::ceil(Player::kJumpHoldTime / kStepFrame - 1e-6));

  std::vector<float> peaks;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    load();
    const float ground = playerObject()->position().y;
    const int jumpsBefore = playedStartingWith("jump");
    down(Key::Z);
    float peak = ground;
    int lift = 0;
    bool lifting = true;
    for (int f = 0; f < 200; ++f) {
      if (f == c.holdFrames) up(Key::Z);
      rt_->frame(kStepFrame);
      const bool lifted = std::fabs(vy() - kJumpForce) < 1e-4f;
      if (lifted) {
        EXPECT_TRUE(lifting) << "lift came back at frame " << f;
        ++lift;
      } else {
        lifting = false;
      }
      EXPECT_EQ(player().isJumping, f < c.holdFrames) << "frame " << f;
      peak = std::max(peak, playerObject()->position().y);
      if (f > 5 && player().IsGrounded) break;
    }
    EXPECT_EQ(lift, std::min(c.holdFrames, maxLift));
    EXPECT_TRUE(player().IsGrounded) << "never landed";
    EXPECT_EQ(playedStartingWith("jump") - jumpsBefore, 1);
    peaks.push_back(peak - ground);
  }
  // A longer hold jumps higher.
  ASSERT_EQ(peaks.size(), std::size(cases));
  EXPECT_LT(peaks[0], peaks[1]);
  EXPECT_LT(peaks[1], peaks[2]);
}

// Held past the hold time: no more lift, but the jump stays "held"
// (isJumping) until the control is let go; a second take-off needs a new
// press on the ground.
TEST_F(PlayerTest, JumpHeldPastTheHoldTimeStaysHeldWithoutLift) {
  load();
  down(Key::Z);
  frames(25, kStepFrame);
  EXPECT_TRUE(player().isJumping);
  EXPECT_LE(player().jumpTimeCounter, 0);
  EXPECT_LT(vy(), kJumpForce);
  // Keeps holding through the landing: no new take-off.
  for (int f = 0; f < 200 && !player().IsGrounded; ++f) rt_->frame(kStepFrame);
  ASSERT_TRUE(player().IsGrounded);
  frames(10, kStepFrame);
  EXPECT_EQ(playedStartingWith("jump"), 1);
  EXPECT_LT(vy(), 1);
  up(Key::Z);
  frames(1, kStepFrame);
  EXPECT_FALSE(player().isJumping);
  down(Key::Z);
  frames(1, kStepFrame);
  EXPECT_FLOAT_EQ(vy(), kJumpForce);
  EXPECT_EQ(playedStartingWith("jump"), 2);
}

// Down during a rising jump ends it at once, and every frame it is held
// adds JumpCancelForce on top of gravity; letting Down go with Z still held
// does not bring the lift back.
TEST_F(PlayerTest, CrouchCutsARisingJumpAndPullsDown) {
  load();
  down(Key::Z);
  frames(5, kStepFrame);
  ASSERT_TRUE(player().isJumping);
  ASSERT_FLOAT_EQ(vy(), kJumpForce);

  down(Key::Down);
  for (int f = 0; f < 5; ++f) {
    const float before = vy();
    rt_->frame(kStepFrame);
    EXPECT_FALSE(player().isJumping);
    EXPECT_TRUE(player().isCrunched);
    EXPECT_NEAR(vy(), before + kGravityPerStep + kJumpCancelForce, kNear) << "frame " << f;
  }
  EXPECT_TRUE(playerObject()->get<Animator>()->getBool("crouch"));
  EXPECT_TRUE(playerObject()->get<Animator>()->getBool("jump"));

  up(Key::Down);
  for (int f = 0; f < 3; ++f) {
    const float before = vy();
    rt_->frame(kStepFrame);
    EXPECT_FALSE(player().isJumping);
    EXPECT_NEAR(vy(), before + kGravityPerStep, kNear) << "frame " << f;
  }
  EXPECT_FALSE(playerObject()->get<Animator>()->getBool("crouch"));
}

// Z pressed with Down held does nothing, and letting Down go (Z still held)
// does not replay it; a fresh press then jumps.
TEST_F(PlayerTest, JumpPressedWhileCrouchingIsForgotten) {
  load();
  const float ground = playerObject()->position().y;
  down(Key::Down);
  frames(3, kStepFrame);
  down(Key::Z);
  frames(5, kStepFrame);
  EXPECT_FALSE(player().isJumping);
  up(Key::Down);
  frames(20, kStepFrame);
  EXPECT_FALSE(player().isJumping);
  EXPECT_TRUE(player().IsGrounded);
  EXPECT_NEAR(playerObject()->position().y, ground, 0.02f);
  EXPECT_EQ(playedStartingWith("jump"), 0);

  up(Key::Z);
  frames(1, kStepFrame);
  down(Key::Z);
  frames(1, kStepFrame);
  EXPECT_TRUE(player().isJumping);
  EXPECT_FLOAT_EQ(vy(), kJumpForce);
}

// Off the ground without the double jump, a press changes nothing: gravity
// goes on, no sound.
TEST_F(PlayerTest, JumpInTheAirWithoutDoubleJumpDoesNothing) {
  load();
  down(Key::Z);
  frames(3, kStepFrame);
  up(Key::Z);
  frames(3, kStepFrame);
  ASSERT_FALSE(player().IsGrounded);
  const float before = vy();
  down(Key::Z);
  frames(1, kStepFrame);
  EXPECT_NEAR(vy(), before + kGravityPerStep, kNear);
  EXPECT_FALSE(player().isJumping);
  EXPECT_EQ(playedStartingWith("jump"), 1);
  EXPECT_TRUE(playerObject()->get<Animator>()->getBool("jump"));
}

// ---- Throwing --------------------------------------------------------------

// X throws one shuriken from half a unit ahead of the ninja, with a sound,
// and the label follows the count.
TEST_F(PlayerTest, ThrowCreatesAShurikenAheadOfTheNinja) {
  load();
  down(Key::X);
  frames(1);
  const Vec3 at = playerObject()->position();
  auto thrown = rt_->findAllWithTag(kShurikenTag);
  ASSERT_EQ(thrown.size(), 1u);
  EXPECT_NEAR(thrown[0]->position().x, at.x + 0.5f, kNear);
  EXPECT_NEAR(thrown[0]->position().y, at.y, kNear);
  EXPECT_EQ(thrown[0]->position().z, 0);
  EXPECT_EQ(player().quantidadeShuriken, 4);
  EXPECT_TRUE(player().ResetShuriken);
  EXPECT_EQ(label("Shurikens"), "4");
  EXPECT_EQ(playedStartingWith("shuriken"), 1);
  EXPECT_NEAR(rt_->soundsPlayed().back().volume, kSourceVolume * PlayerSound::kShurikenVolumeScale, kNear);
}

// The refusals: nothing thrown, no sound, the count and label unchanged.
TEST_F(PlayerTest, ThrowIsRefusedWhileCrouchingOrWithoutAmmunition) {
  struct Case {
    const char* name;
    bool crouch;
    int ammunition;
  };
  const Case cases[] = {{"crouching with ammunition", true, 5}, {"no ammunition", false, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    load();
    player().quantidadeShuriken = c.ammunition;
    if (c.crouch) down(Key::Down);
    frames(2);
    down(Key::X);
    frames(1);
    up(Key::X);
    frames(40);
    EXPECT_EQ(tagged(kShurikenTag), 0);
    EXPECT_EQ(playedStartingWith("shuriken"), 0);
    EXPECT_EQ(player().quantidadeShuriken, c.ammunition);
    EXPECT_FALSE(player().ResetShuriken);
    EXPECT_EQ(label("Shurikens"), std::to_string(c.ammunition));
  }
}

// A second press within the cooldown is lost, not kept for later; a press
// after it throws again.
TEST_F(PlayerTest, TwoPressesWithinHalfASecondThrowOnce) {
  load();
  down(Key::X);
  frames(1);
  up(Key::X);
  frames(15);
  down(Key::X);
  frames(1);
  up(Key::X);
  runFor(1);
  EXPECT_EQ(playedStartingWith("shuriken"), 1);
  EXPECT_EQ(player().quantidadeShuriken, 4);
  EXPECT_FALSE(player().ResetShuriken);
  down(Key::X);
  frames(1);
  EXPECT_EQ(playedStartingWith("shuriken"), 2);
  EXPECT_EQ(player().quantidadeShuriken, 3);
}

// Holding X throws once; holding the on-screen "Shuriken" button throws
// again each time the cooldown ends, until the ammunition is gone.
TEST_F(PlayerTest, HoldingTheShurikenButtonThrowsAtEachCooldownEnd) {
  load();
  down(Key::X);
  runFor(3);
  EXPECT_EQ(playedStartingWith("shuriken"), 1);
  up(Key::X);
  frames(1);

  const std::size_t first = rt_->soundsPlayed().size();
  control("Shuriken").press();
  runFor(4);
  control("Shuriken").release();
  std::vector<double> times;
  for (std::size_t i = first; i < rt_->soundsPlayed().size(); ++i)
    if (rt_->soundsPlayed()[i].clip.rfind("shuriken", 0) == 0) times.push_back(rt_->soundsPlayed()[i].time);
  // Four left after the X throw.
  ASSERT_EQ(times.size(), 4u);
  for (std::size_t i = 1; i < times.size(); ++i) {
    EXPECT_GE(times[i] - times[i - 1], 0.5 - 1e-6);
    EXPECT_LE(times[i] - times[i - 1], 0.5 + 2 * Time::kDefaultFrame);
  }
  EXPECT_EQ(player().quantidadeShuriken, 0);
  EXPECT_EQ(label("Shurikens"), "0");
}

// Paused, the per-frame steps still run: X throws, but the cooldown, the
// shuriken, the speed and the travel stand still until the game goes on.
TEST_F(PlayerTest, ThrowDuringPauseFreezesUntilTheGameGoesOn) {
  load();
  rt_->time().setScale(0);
  frames(1);
  const float speed = player().Speed;
  const float travel = player().Velocidade;
  down(Key::X);
  frames(1);
  up(Key::X);
  auto thrown = rt_->findAllWithTag(kShurikenTag);
  ASSERT_EQ(thrown.size(), 1u);
  ObjectRef shuriken = thrown[0];
  const Vec3 at = shuriken->position();
  frames(120);
  down(Key::X);
  frames(1);
  up(Key::X);
  EXPECT_TRUE(player().ResetShuriken);
  EXPECT_EQ(tagged(kShurikenTag), 1);
  EXPECT_EQ(player().quantidadeShuriken, 4);
  ASSERT_TRUE(shuriken);
  EXPECT_EQ(shuriken->position().x, at.x);
  EXPECT_EQ(player().Speed, speed);
  EXPECT_EQ(player().Velocidade, travel);

  rt_->time().setScale(1);
  runFor(0.4);
  EXPECT_TRUE(player().ResetShuriken);
  EXPECT_GT(shuriken->position().x, at.x);
  runFor(0.15);
  EXPECT_FALSE(player().ResetShuriken);
}

// ---- Contacts ----------------------------------------------------------------

struct ContactCase {
  const char* name;
  bool shield;
  const char* other;
  bool dies;
  bool otherRemoved;  // the object carrying the touched collider
  bool parentRemoved;  // the projectile above a "DestroyShuriken" collider
};

void PrintTo(const ContactCase& c, std::ostream* os) { *os << c.name; }

class PlayerContactTest : public PlayerTest, public ::testing::WithParamInterface<ContactCase> {};

TEST_P(PlayerContactTest, DecidesWhatDiesAndWhatIsRemoved) {
  const ContactCase& c = GetParam();
  load();
  if (c.shield) {
    powerup().isInvencible = true;
    powerup().StartTimeCounter(PlayerPowerup::kShield, 15);
    ASSERT_EQ(playerObject()->tag(), kPlayerImortalTag);
  }
  const bool projectile = std::string(c.other) == kProjectileTag;
  ObjectRef parent;
  ObjectRef other;
  if (projectile) {
    parent = drop("Projectile");
    ASSERT_TRUE(parent);
    other = parent->find("Hit");
  } else {
    other = drop("Hazard", c.other);
  }
  ASSERT_TRUE(other);
  ObjectRef self = playerObject();
  frames(3);

  EXPECT_EQ(!self, c.dies);
  EXPECT_EQ(playedStartingWith("death"), c.dies ? 1 : 0);
  EXPECT_EQ(tagged("DeathEffect"), c.dies ? 1 : 0);
  EXPECT_EQ(!other, c.otherRemoved);
  if (projectile) {
    EXPECT_EQ(!parent, c.parentRemoved);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Contacts, PlayerContactTest,
    ::testing::Values(ContactCase{"EnemyKills", false, kEnemyTag, true, true, false},
                      ContactCase{"BarrelKills", false, kBarrelTag, true, true, false},
                      ContactCase{"ProjectileKillsAndGoesWhole", false, kProjectileTag, true, true, true},
                      ContactCase{"ObstacleKills", false, kObstacleTag, true, false, false},
                      ContactCase{"UntaggedIsHarmless", false, "Untagged", false, false, false},
                      ContactCase{"ShieldRemovesEnemy", true, kEnemyTag, false, true, false},
                      ContactCase{"ShieldRemovesBarrel", true, kBarrelTag, false, true, false},
                      ContactCase{"ShieldRemovesOnlyProjectileCollider", true, kProjectileTag, false, true,
                                  false},
                      ContactCase{"ShieldDoesNotStopObstacle", true, kObstacleTag, true, false, false},
                      ContactCase{"ShieldIgnoresOwnShuriken", true, kShurikenTag, false, false, false}),
    [](const ::testing::TestParamInfo<ContactCase>& i) { return std::string(i.param.name); });

// ---- Death -------------------------------------------------------------------

// What the world looked like at one save of the death sequence.
struct SaveMoment {
  std::string value;
  int deathSounds;
  int effects;
  bool deathScreen;
  bool backdrop;
  bool submitted;
};

std::string fileValue(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::string s((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (s.rfind("\xEF\xBB\xBF", 0) == 0) s.erase(0, 3);
  return s;
}

// Two fatal contacts in one physics step (an enemy and an obstacle): the
// death sequence runs once, in its order: sound, effect, death screen, the
// run's coins into "Moedas", "recorde", the leaderboard, the ninja removed.
TEST_F(PlayerTest, DeathRunsOnceInOrderAndSavesTheRun) {
  SaveStore::saveInt(kCoinsKey, 100);
  SaveStore::saveInt(kRecordKey, 10);
  load();
  for (int i = 0; i < 7; ++i) gm().CoinsPlayer();
  for (int f = 0; f < 2000 && gm().DistanciaPercorrida < 12; ++f) rt_->frame();
  ASSERT_EQ(gm().DistanciaPercorrida, 12);
  ASSERT_EQ(gm().DistanciaRecorde, 12);
  ASSERT_FALSE(shown("Canvas/Death"));

  std::vector<SaveMoment> saves;
  SaveStore::setBeforeReplaceHook([&](const std::string& temporary) {
    saves.push_back({fileValue(temporary), playedStartingWith("death"), tagged("DeathEffect"), shown("Canvas/Death"),
                     shown("Canvas/Backdrop"), Log::contains("Add to leaderboard")});
    return true;
  });
  ObjectRef enemy = drop("Hazard", kEnemyTag);
  ObjectRef obstacle = drop("Hazard", kObstacleTag);
  ObjectRef self = playerObject();
  ASSERT_TRUE(runUntilGone(self, kMaxFrames));
  SaveStore::setBeforeReplaceHook({});

  ASSERT_EQ(saves.size(), 2u);
  EXPECT_EQ(saves[0].value, "107");
  EXPECT_EQ(saves[1].value, "12");
  for (const SaveMoment& s : saves) {
    EXPECT_EQ(s.deathSounds, 1);
    EXPECT_EQ(s.effects, 1);
    EXPECT_TRUE(s.deathScreen);
    EXPECT_TRUE(s.backdrop);
    EXPECT_FALSE(s.submitted);
  }
  EXPECT_TRUE(Log::contains("Add to leaderboard"));
  EXPECT_EQ(SaveStore::loadInt(kCoinsKey, 0), 107);
  EXPECT_EQ(SaveStore::loadInt(kRecordKey, 0), 12);
  EXPECT_EQ(gm().QuantidadeCoins(), 107);
  EXPECT_EQ(playedStartingWith("death"), 1);
  EXPECT_FALSE(enemy);
  EXPECT_TRUE(obstacle);

  // The run stops with the ninja; the effect goes after 2 seconds.
  const int metres = gm().DistanciaPercorrida;
  runFor(1.9);
  EXPECT_EQ(gm().DistanciaPercorrida, metres);
  EXPECT_EQ(tagged("DeathEffect"), 1);
  runFor(0.2);
  EXPECT_EQ(tagged("DeathEffect"), 0);
  EXPECT_EQ(SaveStore::loadInt(kCoinsKey, 0), 107);
}

// ---- Shuriken boxes ------------------------------------------------------------

// Out of shurikens: X gives nothing and the label reads 0; a box of 3 then
// gives 3, removes the box and shows 3.
TEST_F(PlayerTest, BoxRefillsEmptyAmmunition) {
  load();
  player().quantidadeShuriken = 0;
  down(Key::X);
  frames(1);
  up(Key::X);
  EXPECT_EQ(label("Shurikens"), "0");
  EXPECT_EQ(playedStartingWith("shuriken"), 0);

  ObjectRef box = drop("Box");
  EXPECT_TRUE(runUntilGone(box, kMaxFrames));
  EXPECT_EQ(player().quantidadeShuriken, 3);
  frames(1);
  EXPECT_EQ(label("Shurikens"), "3");
  EXPECT_EQ(playedStartingWith("powerup"), 1);  // the box's own pick-up sound
  down(Key::X);
  frames(1);
  EXPECT_EQ(player().quantidadeShuriken, 2);
}

// A ninja with a second (trigger) collider touches a box with both in one
// step: the box gives its shurikens once.
TEST_F(PlayerTest, BoxTouchedByTwoCollidersGivesOnce) {
  load();
  Object& sensor = rt_->createObject("Sensor", playerObject());
  sensor.setLocalPosition({0, 0, 0});
  auto& trigger = sensor.add<BoxCollider>();
  trigger.setTrigger(true);
  frames(1);
  ObjectRef box = drop("Box");
  EXPECT_TRUE(runUntilGone(box, kMaxFrames));
  EXPECT_EQ(player().quantidadeShuriken, 5 + 3);
}

// ---- Sounds ------------------------------------------------------------------

// Each sound draws one of the first two clips of its list (never the
// third), both turn up, and the volume scales are 0.25 and 1 of the
// source's volume.
TEST_F(PlayerTest, SoundsDrawFromTheFirstTwoClips) {
  load();
  PlayerSound* sound = playerObject()->getInChildren<PlayerSound>();
  ASSERT_NE(sound, nullptr);
  struct Case {
    const char* prefix;
    void (PlayerSound::*play)();
    float scale;
  };
  const Case cases[] = {{"jump", &PlayerSound::PlayJumpSound, PlayerSound::kJumpVolumeScale},
                        {"shuriken", &PlayerSound::PlayShurikenSound, PlayerSound::kShurikenVolumeScale}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.prefix);
    rt_->soundsPlayed().clear();
    for (int i = 0; i < 100; ++i) (sound->*c.play)();
    ASSERT_EQ(rt_->soundsPlayed().size(), 100u);
    int first = 0, second = 0;
    for (const PlayedSound& p : rt_->soundsPlayed()) {
      EXPECT_NEAR(p.volume, kSourceVolume * c.scale, kNear);
      EXPECT_EQ(p.object, "Player/Voice");
      if (p.clip == std::string(c.prefix) + "1") ++first;
      else if (p.clip == std::string(c.prefix) + "2") ++second;
      else ADD_FAILURE() << "played " << p.clip;
    }
    EXPECT_GT(first, 20);
    EXPECT_GT(second, 20);
  }
}

}  // namespace
}  // namespace kage
