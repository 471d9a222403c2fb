// The game scene as shipped (assets/scenes/game.json), driven frame by frame
// with no window: a run left alone ends at the first hazard with the death
// screen up and the balance and record saved in their stored form; a held
// jump clears the first enemy; a shuriken kills it and its box refills the
// ammunition; the saved skin is the one shown and follows the ninja's pose;
// the HUD's buttons pause, resume and restart the run.
//
// The checks read the hazards' places from the scene itself, so moving them
// along the course does not break the tests; only the first hazard has to
// be an enemy.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>
#include <nlohmann/json.hpp>

#include "core/Fields.h"
#include "GameTest.h"
#include "enemies/BoxShuriken.h"
#include "game/SavedKeys.h"
#include "game/Tags.h"
#include "pickups/Coin.h"
#include "ui/Button.h"
#include "core/Input.h"
#include "ui/Label.h"
#include "physics/Physics.h"
#include "core/Runtime.h"
#include "render/Sprite.h"
#include "run/Player.h"
#include "run/gameManager.h"
#include "services/SaveStore.h"

namespace kage {
namespace {

namespace fs = std::filesystem;

constexpr const char* kScene = "game";
constexpr const char* kByteOrderMark = "\xEF\xBB\xBF";

// Long enough to reach the first hazard at the starting speed, short enough
// that a run that never dies fails quickly.
constexpr double kRunLimit = 20;
// A held jump taken this far ahead of an enemy's centre clears it.
constexpr float kJumpLead = 2.4f;
// Coins below this height touch a ninja running on the ground.
constexpr float kStandingReach = 1.3f;
// A throw from this far away reaches the enemy well within the shuriken's life.
constexpr float kThrowRange = 10;

struct Hazard {
  std::string path;
  std::string tag;
  float x = 0;
};

class GameSceneTest : public GameTest {
 protected:
  Runtime& load() { return startNamed(KAGE_SOURCE_ASSETS, kScene); }

  // The hazards on the course (above the ground line: the pit under the
  // course is not one a runner meets), nearest first.
  std::vector<Hazard> hazards() const {
    std::vector<Hazard> out;
    for (const char* tag : {kEnemyTag, kObstacleTag})
      for (Object* o : rt_->findAllWithTag(tag))
        if (o->position().y > 0) out.push_back({o->path(), tag, o->position().x});
    std::sort(out.begin(), out.end(), [](const Hazard& a, const Hazard& b) { return a.x < b.x; });
    return out;
  }
  Hazard firstEnemy() const {
    const auto all = hazards();
    auto it = std::find_if(all.begin(), all.end(), [](const Hazard& h) { return h.tag == kEnemyTag; });
    return it == all.end() ? Hazard{} : *it;
  }

  float playerX() const { return playerObject()->position().x; }
  bool alive(const std::string& path) const { return rt_->findPath(path) != nullptr; }
  bool shown(const std::string& path) const {
    Object* o = rt_->findPath(path);
    return o && o->active();
  }
  std::string label(const std::string& path) const { return rt_->findPath(path)->get<Label>()->text(); }
  bool click(const std::string& path) const { return rt_->findPath(path)->get<Button>()->click(); }

  // Runs until the ninja has passed `x` (false when it died first or the
  // time ran out).
  bool runTo(float x) {
    const double end = rt_->time().now() + kRunLimit;
    while (rt_->time().now() < end) {
      if (!playerObject()) return false;
      if (playerX() >= x) return true;
      rt_->frame();
    }
    return false;
  }

  std::string savedBytes(const char* key) const {
    std::ifstream in(dataDir() / key, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  static std::string stored(int value) { return kByteOrderMark + std::to_string(value); }
};

// Nobody touches the controls: the ninja runs into the first hazard and
// dies there, having picked up every coin low on its way. The death screen
// and its backdrop are up, the pause menu is not, the metres stopped where
// the run ended, the run passed the loaded record, and the files hold the
// loaded balance plus the run's coins and the new record as the save store
// writes them.
TEST_F(GameSceneTest, RunLeftAloneEndsAtTheFirstHazardAndSavesTheRun) {
  constexpr int kBalance = 120;
  constexpr int kOldRecord = 3;
  SaveStore::saveInt(kCoinsKey, kBalance);
  SaveStore::saveInt(kRecordKey, kOldRecord);
  load();
  const auto course = hazards();
  ASSERT_GE(course.size(), 2u);
  // Where the coins lie: the ones low enough for a running ninja to touch
  // are the run's coins when it dies past them.
  std::vector<Vec3> coins;
  for (Coin* c : rt_->findComponents<Coin>()) coins.push_back(c->object().position());

  float lastX = 0;
  const double end = rt_->time().now() + kRunLimit;
  while (playerObject() && rt_->time().now() < end) {
    lastX = playerX();
    rt_->frame();
  }
  ASSERT_EQ(playerObject(), nullptr) << "the ninja ran " << kRunLimit << " s without meeting anything";
  EXPECT_GE(lastX, course[0].x - 2) << "died before reaching " << course[0].path;
  EXPECT_LT(lastX, course[1].x) << "ran past " << course[0].path;

  EXPECT_TRUE(shown("Canvas/MyMenuDeath"));
  EXPECT_TRUE(shown("Canvas/FundoMenus"));
  EXPECT_FALSE(shown("Canvas/Pause Menu"));

  gameManager* gm = gameManager::Instance();
  ASSERT_NE(gm, nullptr);
  EXPECT_GT(gm->DistanciaPercorrida, kOldRecord);
  EXPECT_EQ(gm->DistanciaRecorde, gm->DistanciaPercorrida);
  EXPECT_EQ(label("Canvas/Hud/Distance Count/Distance"), std::to_string(gm->DistanciaPercorrida) + "m");

  // The dead run counts no further.
  const int metres = gm->DistanciaPercorrida;
  frames(60);
  EXPECT_EQ(gm->DistanciaPercorrida, metres);

  const int passed = static_cast<int>(std::count_if(coins.begin(), coins.end(), [&](const Vec3& c) {
    return c.x < lastX && c.y < kStandingReach;
  }));
  EXPECT_EQ(gm->QuantidadeAtualMoedas, passed);
  EXPECT_EQ(label("Canvas/Hud/Coin Count/Coins"), std::to_string(passed));
  EXPECT_EQ(savedBytes(kCoinsKey), stored(kBalance + passed));
  EXPECT_EQ(savedBytes(kRecordKey), stored(gm->DistanciaRecorde));
}

// The tuning: a jump held for a fraction of a second or for the whole hold
// time clears the first enemy, and the ninja lands and runs on.
TEST_F(GameSceneTest, AHeldJumpClearsTheFirstEnemy) {
  for (int holdFrames : {4, 14, 30}) {
    SCOPED_TRACE("held for " + std::to_string(holdFrames) + " frames");
    load();
    const Hazard enemy = firstEnemy();
    ASSERT_FALSE(enemy.path.empty());
    ASSERT_TRUE(runTo(enemy.x - kJumpLead));
    rt_->input().keyDown(Key::Z);
    frames(holdFrames);
    rt_->input().keyUp(Key::Z);
    EXPECT_TRUE(runTo(enemy.x + kJumpLead)) << "did not clear " << enemy.path;
    EXPECT_TRUE(alive(enemy.path)) << "jumped over, not into it";
    frames(60);
    ASSERT_NE(playerObject(), nullptr);
    EXPECT_TRUE(playerObject()->get<Player>()->IsGrounded);
  }
}

// A shuriken thrown at the first enemy kills it: one shuriken fewer on the
// HUD, the kill saved, a box left where it stood, and the ninja, running on
// through, takes the box's shurikens.
TEST_F(GameSceneTest, AThrownShurikenKillsTheFirstEnemyAndItsBoxRefills) {
  load();
  const Hazard enemy = firstEnemy();
  ASSERT_FALSE(enemy.path.empty());
  ASSERT_TRUE(runTo(enemy.x - kThrowRange));
  Player& ninja = *playerObject()->get<Player>();
  const int ammunition = ninja.quantidadeShuriken;

  rt_->input().keyDown(Key::X);
  frames(1);
  rt_->input().keyUp(Key::X);
  frames(1);
  EXPECT_EQ(ninja.quantidadeShuriken, ammunition - 1);
  EXPECT_EQ(label("Canvas/Hud/Shuriken Count/Shurikens"), std::to_string(ammunition - 1));

  for (int i = 0; i < 90 && alive(enemy.path); ++i) frames(1);
  ASSERT_FALSE(alive(enemy.path)) << "the shuriken never reached " << enemy.path;
  EXPECT_EQ(savedBytes(kKillsKey), stored(1));
  // The box it dropped, not one lying further along the course.
  std::vector<Object*> dropped;
  for (Object* b : rt_->findAllWithTag(kBoxTag))
    if (std::abs(b->position().x - enemy.x) < 0.5f) dropped.push_back(b);
  ASSERT_EQ(dropped.size(), 1u);
  ASSERT_NE(dropped[0]->get<BoxShuriken>(), nullptr);
  const int drop = dropped[0]->get<BoxShuriken>()->qtdShurikenDrop;
  EXPECT_GT(drop, 0);
  const ObjectRef box = dropped[0];

  ASSERT_TRUE(runTo(enemy.x + 1)) << "the ninja died where the enemy stood";
  frames(2);
  EXPECT_FALSE(box) << "the box was not taken";
  EXPECT_EQ(ninja.quantidadeShuriken, ammunition - 1 + drop);
  EXPECT_EQ(label("Canvas/Hud/Shuriken Count/Shurikens"), std::to_string(ninja.quantidadeShuriken));
}

// The saved skin is the one body shown, and it follows the ninja: the
// crouched pose while Down is held, with the ninja's box really lowered,
// and the jump pose in the air.
TEST_F(GameSceneTest, TheSavedSkinShowsAndFollowsThePose) {
  const char* skins[] = {"Player/Skins/Classic", "Player/Skins/Red",  "Player/Skins/White", "Player/Skins/Jade",
                         "Player/Skins/Shadow",  "Player/Skins/Gold", "Player/Skins/Sakura"};
  const int count = static_cast<int>(std::size(skins));
  for (int chosen = 0; chosen < count; ++chosen) {
    SCOPED_TRACE(skins[chosen]);
    fs::remove_all(dir_ / "data");
    SaveStore::saveInt(kSkinKey, chosen);
    load();
    frames(10);
    for (int i = 0; i < count; ++i) EXPECT_EQ(shown(skins[i]), i == chosen) << skins[i];

    const SpriteRenderer& sprite = *rt_->findPath(skins[chosen])->get<SpriteRenderer>();
    const BoxCollider& box = *playerObject()->get<BoxCollider>();
    const float standing = box.size.y;
    EXPECT_NE(sprite.shownSprite().find("/run"), std::string::npos) << sprite.shownSprite();

    rt_->input().keyDown(Key::Down);
    frames(3);
    EXPECT_NE(sprite.shownSprite().find("/crouch"), std::string::npos) << sprite.shownSprite();
    EXPECT_LT(box.size.y, standing);
    rt_->input().keyUp(Key::Down);
    frames(3);
    EXPECT_EQ(box.size.y, standing);

    rt_->input().keyDown(Key::Z);
    frames(6);
    rt_->input().keyUp(Key::Z);
    EXPECT_NE(sprite.shownSprite().find("/jump"), std::string::npos) << sprite.shownSprite();
  }
}

// The HUD's buttons reach the interface manager: pause freezes the run
// behind the pause menu, continue resumes it, and restart on the death
// screen brings a fresh run of the same scene.
TEST_F(GameSceneTest, PauseContinueAndRestartFromTheHud) {
  load();
  frames(30);
  ASSERT_TRUE(click("Canvas/Hud/Pause"));
  frames(1);
  EXPECT_EQ(rt_->time().scale(), 0);
  EXPECT_TRUE(shown("Canvas/Pause Menu"));
  EXPECT_TRUE(shown("Canvas/FundoMenus"));
  const float x = playerX();
  frames(30);
  EXPECT_EQ(playerX(), x) << "the ninja ran on while paused";

  // Continue counts 3, 2, 1 over the dimmed run, then resumes it.
  ASSERT_TRUE(click("Canvas/Pause Menu/Continue"));
  frames(10);
  EXPECT_EQ(rt_->time().scale(), 0) << "still counting";
  EXPECT_FALSE(shown("Canvas/Pause Menu"));
  EXPECT_TRUE(shown("Canvas/Countdown"));
  EXPECT_EQ(playerX(), x);
  frames(110);
  EXPECT_EQ(rt_->time().scale(), 1);
  EXPECT_FALSE(shown("Canvas/Countdown"));
  EXPECT_FALSE(shown("Canvas/Pause Menu"));
  EXPECT_FALSE(shown("Canvas/FundoMenus"));
  EXPECT_GT(playerX(), x);

  const double end = rt_->time().now() + kRunLimit;
  while (playerObject() && rt_->time().now() < end) rt_->frame();
  ASSERT_EQ(playerObject(), nullptr);
  ASSERT_TRUE(click("Canvas/MyMenuDeath/Restart"));
  frames(2);
  EXPECT_EQ(rt_->sceneName(), kScene);
  ASSERT_NE(playerObject(), nullptr);
  EXPECT_LT(playerX(), firstEnemy().x);
  EXPECT_FALSE(shown("Canvas/MyMenuDeath"));
  EXPECT_EQ(gameManager::Instance()->DistanciaPercorrida, 0);
}

}  // namespace
}  // namespace kage
