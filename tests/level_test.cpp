// The streamed level: blocks added one pitch apart, at most one per fixed
// step, from a random choice of templates; blocks cleaned up once strictly
// behind the clean-up point, with everything built into them; the camera
// that keeps its starting offset to the runner, ignores jumps, and stops
// (and with it the streaming) once the player is gone.
//
// The block templates of tests/fixtures/level_assets are empty markers
// (tagged "Block", some with coins inside) so that positions and lifetimes
// can be read straight off the scene.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>
#include <nlohmann/json.hpp>

#include "core/Fields.h"
#include "GameTest.h"
#include "level/CameraController.h"
#include "level/MapGenerator.h"
#include "level/PlatformeDestroyer.h"
#include "core/Input.h"
#include "core/Log.h"
#include "core/Random.h"
#include "core/Runtime.h"
#include "run/Player.h"

namespace kage {
namespace {

namespace fs = std::filesystem;

const fs::path kAssets = fs::path(KAGE_FIXTURES) / "level_assets";
const fs::path kStreamScene = fs::path(KAGE_FIXTURES) / "level_stream.json";
const fs::path kCleanupScene = fs::path(KAGE_FIXTURES) / "level_cleanup.json";
const fs::path kRunScene = fs::path(KAGE_FIXTURES) / "level_run.json";

// The block width fixed in code, and the gap of the fixture scenes.
constexpr float kBlockWidth = 25;
constexpr float kGap = 3;
constexpr float kPitch = kBlockWidth + kGap;
constexpr float kNear = 1e-4f;

class LevelTest : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    Random::seed(4321);
  }

  Runtime& load(const fs::path& scene) { return start(kAssets, scene); }

  // One frame that holds exactly one fixed step.
  void step() { rt_->frame(Time::kFixedStep); }

  std::vector<Object*> blocks() const { return rt_->findAllWithTag("Block"); }
  std::vector<float> blockXs() const {
    std::vector<float> xs;
    for (Object* b : blocks()) xs.push_back(b->position().x);
    std::sort(xs.begin(), xs.end());
    return xs;
  }
  Object& object(const char* path) const {
    Object* o = rt_->findPath(path);
    EXPECT_NE(o, nullptr) << path;
    return *o;
  }
  void moveX(const char* path, float x) {
    Object& o = object(path);
    Vec3 p = o.position();
    p.x = x;
    o.setPosition(p);
  }
  ObjectRef dropBlock(const char* templateName, float x) {
    const Template* t = rt_->templateNamed(templateName);
    EXPECT_NE(t, nullptr) << templateName;
    return t ? rt_->instantiate(*t, {x, 0, 0}) : nullptr;
  }
};

// ---- Streaming ------------------------------------------------------------

// The generator starts at x = 0 with a gap of 3: each block lands one pitch
// (28) past the previous one, on the generator's line (y and z), as soon as
// the point has passed the previous block, and not while the point is level
// with it.
TEST_F(LevelTest, BlocksFollowThePointOnePitchApart) {
  load(kStreamScene);
  const MapGenerator& gen = *object("Generator").get<MapGenerator>();

  step();
  EXPECT_FLOAT_EQ(gen.MapWidth, kBlockWidth);
  ASSERT_EQ(blockXs().size(), 1u);
  for (int k = 1; k <= 5; ++k) {
    const float last = kPitch * static_cast<float>(k);
    ASSERT_EQ(blockXs().size(), static_cast<std::size_t>(k));
    EXPECT_NEAR(blockXs().back(), last, kNear) << "block " << k;
    EXPECT_NEAR(object("Generator").position().x, last, kNear);

    // Level with the newest block: not past it, so nothing is added.
    moveX("GenerationPoint", last);
    for (int i = 0; i < 3; ++i) step();
    EXPECT_EQ(blockXs().size(), static_cast<std::size_t>(k)) << "point level with " << last;

    moveX("GenerationPoint", last + 0.01f);
    step();
  }
  for (Object* b : blocks()) {
    EXPECT_NEAR(b->position().y, -1, kNear);
    EXPECT_NEAR(b->position().z, 2, kNear);
    EXPECT_FLOAT_EQ(b->rotation(), 0);
  }
}

// A point far ahead is caught up with one block per fixed step, then nothing
// more until it moves past the newest block.
TEST_F(LevelTest, AFarPointIsCaughtUpOneBlockPerStep) {
  struct Case {
    const char* name;
    float gap;
    float start;   // the generator's x
    float ahead;   // the point's distance past it
    std::vector<float> expected;
  };
  const Case cases[] = {
      {"pitch 28, point 100 ahead", 3, 0, 100, {28, 56, 84, 112}},
      {"no gap, start left of the origin", 0, -10, 60, {15, 40, 65}},
      {"wide gap, point just past one pitch", 10.5f, 2, 35.6f, {37.5f, 73}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    load(kStreamScene);
    object("Generator").get<MapGenerator>()->distanceBetween = c.gap;
    moveX("Generator", c.start);
    moveX("GenerationPoint", c.start + c.ahead);

    for (std::size_t n = 1; n <= c.expected.size(); ++n) {
      step();
      ASSERT_EQ(blockXs().size(), n) << "after step " << n;
      EXPECT_NEAR(blockXs().back(), c.expected[n - 1], kNear);
    }
    for (int i = 0; i < 10; ++i) step();
    EXPECT_EQ(blockXs().size(), c.expected.size());

    const float newest = c.expected.back();
    moveX("GenerationPoint", newest);
    step();
    EXPECT_EQ(blockXs().size(), c.expected.size());
    moveX("GenerationPoint", newest + 0.5f);
    step();
    step();
    ASSERT_EQ(blockXs().size(), c.expected.size() + 1);
    EXPECT_NEAR(blockXs().back(), newest + c.gap + kBlockWidth, kNear);
  }
}

// Every template is drawn, each about a third of the time (seeded draws).
TEST_F(LevelTest, EveryTemplateIsChosenAlike) {
  load(kStreamScene);
  moveX("GenerationPoint", 1e6f);
  constexpr int kBlocks = 300;
  for (int i = 0; i < kBlocks; ++i) step();
  std::map<std::string, int> byTemplate;
  for (Object* b : blocks()) ++byTemplate[b->name()];
  ASSERT_EQ(blocks().size(), static_cast<std::size_t>(kBlocks));
  for (const char* name : {"BlockA", "BlockB", "BlockC"}) {
    EXPECT_GT(byTemplate[name], kBlocks / 3 - 30) << name;
    EXPECT_LT(byTemplate[name], kBlocks / 3 + 30) << name;
  }
  EXPECT_EQ(byTemplate.size(), 3u);
}

// Fixed steps stop with the time scale: a paused run adds nothing.
TEST_F(LevelTest, NothingIsAddedWhilePaused) {
  load(kStreamScene);
  moveX("GenerationPoint", 1000);
  step();
  const std::size_t before = blocks().size();
  rt_->time().setScale(0);
  frames(60);
  EXPECT_EQ(blocks().size(), before);
  rt_->time().setScale(1);
  step();
  EXPECT_EQ(blocks().size(), before + 1);
}

// A generator missing its templates or its point (bad scene data) says so
// once and streams nothing, instead of drawing from an empty list.
TEST_F(LevelTest, AGeneratorWithoutTemplatesOrPointAddsNothing) {
  struct Case {
    const char* name;
    bool noTemplates;
    const char* logged;
  };
  const Case cases[] = {
      {"no templates", true, "has no block templates"},
      {"no point", false, "has no generation point"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Log::clear();
    load(kStreamScene);
    MapGenerator& gen = *object("Generator").get<MapGenerator>();
    if (c.noTemplates)
      gen.TheBlockOfMap.clear();
    else
      gen.GenerationPoint = ObjectRef();
    moveX("GenerationPoint", 1000);
    for (int i = 0; i < 5; ++i) step();
    EXPECT_TRUE(blocks().empty());
    EXPECT_FLOAT_EQ(object("Generator").position().x, 0);
    EXPECT_TRUE(Log::contains(LogLevel::Error, c.logged));
  }
}

// ---- Clean-up -------------------------------------------------------------

// A block goes only when strictly left of the point; level with it or right
// of it, it stays.
TEST_F(LevelTest, BlocksGoOnlyWhenStrictlyBehindThePoint) {
  struct Case {
    const char* name;
    float blockX;
    bool removed;
  };
  const Case cases[] = {
      {"far behind", -100, true},
      {"just behind", -0.01f, true},
      {"level with the point", 0, false},
      {"just ahead", 0.01f, false},
  };
  load(kCleanupScene);
  std::vector<ObjectRef> dropped;
  for (const Case& c : cases) dropped.push_back(dropBlock("BlockA", c.blockX));
  frames(2);
  for (std::size_t i = 0; i < std::size(cases); ++i)
    EXPECT_EQ(static_cast<bool>(dropped[i]), !cases[i].removed) << cases[i].name;
}

// The block level with the point goes as soon as the point has moved past
// it, in that very frame, and takes its coins with it.
TEST_F(LevelTest, ABlockGoesOnceThePointPassesItWithWhatItHolds) {
  load(kCleanupScene);
  ObjectRef block = dropBlock("BlockB", 0);
  frames(3);
  ASSERT_TRUE(block);
  ASSERT_EQ(rt_->findAllWithTag("Coin").size(), 2u);
  EXPECT_EQ(block->get<PlatformeDestroyer>()->PlatformerDestructionPoint.get(),
            rt_->find("PlatformerDestructionPoint"));

  moveX("PlatformerDestructionPoint", 0.001f);
  frames(1);
  EXPECT_FALSE(block);
  EXPECT_TRUE(rt_->findAllWithTag("Coin").empty());
}

// Without the point the scene should always have, blocks are never removed.
TEST_F(LevelTest, WithoutTheCleanUpPointBlocksStay) {
  load(kStreamScene);
  ObjectRef block = dropBlock("BlockA", -1e5f);
  frames(30);
  EXPECT_TRUE(block);
}

// ---- Camera and the whole stream ------------------------------------------

// Ten seconds of running with jumps: the camera keeps its starting offset to
// the runner in x and never moves in y or z; blocks lie at the pitch from the
// generator's start and stay few, being added ahead and removed behind. A
// pause freezes it all. After the player dies and is removed the camera
// stands still, and so do the points riding on it: no block is added.
TEST_F(LevelTest, CameraFollowsTheRunnerAndStopsAtDeath) {
  load(kRunScene);
  Object& camera = object("Main Camera");
  const Vec3 camera0 = camera.position();
  const float genStart = object("MapGenerator").position().x;
  // The player is at x = 0 when the scene starts.
  const float offset = camera0.x;

  std::set<ObjectId> seen;
  float highest = -1e9f;
  std::size_t mostAlive = 0;
  const auto checkFrame = [&] {
    const Object* player = playerObject();
    ASSERT_NE(player, nullptr);
    EXPECT_NEAR(camera.position().x - player->position().x, offset, 1e-2f);
    EXPECT_FLOAT_EQ(camera.position().y, camera0.y);
    EXPECT_FLOAT_EQ(camera.position().z, camera0.z);
    highest = std::max(highest, player->position().y);
    const float behind = object("Main Camera/PlatformerDestructionPoint").position().x;
    for (Object* b : blocks()) {
      seen.insert(b->id());
      const float k = (b->position().x - genStart) / kPitch;
      EXPECT_NEAR(k, std::round(k), 1e-4f) << "block off the pitch at " << b->position().x;
      // The point may have moved on after the block's own check this frame.
      EXPECT_GT(b->position().x, behind - 1.0f);
    }
    mostAlive = std::max(mostAlive, blocks().size());
  };

  for (int i = 0; i < 600; ++i) {
    if (i % 120 == 30) rt_->input().keyDown(Key::Z);
    if (i % 120 == 50) rt_->input().keyUp(Key::Z);
    rt_->frame();
    checkFrame();
    if (HasFatalFailure()) return;
  }
  EXPECT_GT(camera.position().x, camera0.x + 50) << "the runner hardly moved";
  EXPECT_GT(highest, 1.5f) << "the runner never jumped";
  EXPECT_GT(seen.size(), 4u) << "the stream never moved on";
  EXPECT_LE(mostAlive, 4u);
  const CameraController& follow = *camera.get<CameraController>();
  EXPECT_EQ(follow.thePlayer.get(), playerObject()->get<Player>());

  // Paused: nothing moves, nothing is added.
  rt_->time().setScale(0);
  const Vec3 pausedAt = camera.position();
  const std::size_t pausedBlocks = seen.size();
  for (int i = 0; i < 30; ++i) {
    rt_->frame();
    checkFrame();
  }
  EXPECT_EQ(camera.position(), pausedAt);
  EXPECT_EQ(seen.size(), pausedBlocks);
  rt_->time().setScale(1);

  // An obstacle under the ninja ends the run.
  const Template* hazard = rt_->templateNamed("Hazard");
  ASSERT_NE(hazard, nullptr);
  rt_->instantiate(*hazard, playerObject()->position());
  frames(2);
  ASSERT_EQ(playerObject(), nullptr) << "the player did not die";
  EXPECT_EQ(follow.thePlayer.get(), nullptr);

  const Vec3 stoppedAt = camera.position();
  const Vec3 generatorAt = object("MapGenerator").position();
  std::set<ObjectId> alive;
  for (Object* b : blocks()) alive.insert(b->id());
  frames(180);
  EXPECT_EQ(camera.position(), stoppedAt);
  EXPECT_EQ(object("MapGenerator").position(), generatorAt);
  std::set<ObjectId> after;
  for (Object* b : blocks()) after.insert(b->id());
  EXPECT_EQ(after, alive);
}

}  // namespace
}  // namespace kage
