// The backdrop: parallax layers against the camera, the setting that turns
// with the distance run, and the screen shake that moves only the drawing.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "GameTest.h"
#include "core/Random.h"
#include "game/SavedKeys.h"
#include "game/ScreenShake.h"
#include "physics/Physics.h"
#include "render/Camera.h"
#include "render/Parallax.h"
#include "render/SettingBlend.h"
#include "ui/Reveal.h"
#include "render/Sprite.h"

namespace kage {
namespace {

const std::filesystem::path kGameAssets = KAGE_SOURCE_ASSETS;

class BackdropTest : public GameTest {};

// Each layer keeps its place on the screen minus factor x the camera's
// travel: the sky stays, the course moves with the world, the foreground
// outruns it. The camera moves forward and back again.
TEST_F(BackdropTest, LayersMoveByTheirShareOfTheCamerasTravel) {
  struct Layer {
    const char* name;
    float factor;
    float screenX;  // the layer's x minus the camera's, as the scene puts it
  };
  const Layer layers[] = {{"Sky", 0, 0}, {"Mountains", 0.25f, 2}, {"Course", 1, -3}, {"Foreground", 1.5f, 1}};
  start(fixture(""), fixture("backdrop_parallax.json"));
  Object* cam = rt_->find("Main Camera");
  ASSERT_NE(cam, nullptr);
  frames(1);
  for (float travel : {0.0f, 7.5f, 40.0f, 1000.0f, -12.0f}) {
    cam->setPosition({10 + travel, 2, -10});
    frames(1);
    for (const Layer& l : layers) {
      const Object* o = rt_->find(l.name);
      ASSERT_NE(o, nullptr) << l.name;
      const float onScreen = o->position().x - cam->position().x;
      EXPECT_NEAR(onScreen, l.screenX - l.factor * travel, 1e-3f) << l.name << " after a travel of " << travel;
      EXPECT_EQ(o->position().y, cam->position().y + rt_->find(l.name)->localPosition().y) << l.name << " keeps its height";
    }
  }
}

// A setting holds until `blend` before the next stop, then the colours move
// to the next one; past the last stop the last holds.
TEST_F(BackdropTest, TheSettingBlendsFromStopToStop) {
  struct Case {
    float travel;
    float setting;
    Color background;
    float skyAlpha;
    float hills;
  };
  const Case cases[] = {
      {0, 0, {1, 0, 0, 1}, 0, 1},           {59, 0, {1, 0, 0, 1}, 0, 1},
      {70, 0.25f, {0.75f, 0.25f, 0, 1}, 0.25f, 0.875f},
      {80, 0.5f, {0.5f, 0.5f, 0, 1}, 0.5f, 0.75f},
      {100, 1, {0, 1, 0, 1}, 1, 0.5f},      {260, 1, {0, 1, 0, 1}, 1, 0.5f},
      {290, 1.75f, {0, 0.25f, 0.75f, 1}, 0.25f, 0.5f},
      {300, 2, {0, 0, 1, 1}, 0, 0.5f},      {5000, 2, {0, 0, 1, 1}, 0, 0.5f},
      {-20, 0, {1, 0, 0, 1}, 0, 1},
  };
  start(fixture(""), fixture("backdrop_setting.json"));
  Object* cam = rt_->find("Main Camera");
  ASSERT_NE(cam, nullptr);
  frames(1);
  const auto* blend = cam->get<SettingBlend>();
  const auto* camera = cam->get<Camera>();
  const auto* sky = rt_->find("Night Sky")->get<SpriteRenderer>();
  const auto* hills = rt_->find("Hills")->get<SpriteRenderer>();
  ASSERT_TRUE(blend && camera && sky && hills);
  for (const Case& c : cases) {
    cam->setPosition({50 + c.travel, 0, -10});
    frames(1);
    SCOPED_TRACE("travel " + std::to_string(c.travel));
    EXPECT_NEAR(blend->setting, c.setting, 1e-4f);
    EXPECT_NEAR(camera->background.r, c.background.r, 1e-4f);
    EXPECT_NEAR(camera->background.g, c.background.g, 1e-4f);
    EXPECT_NEAR(camera->background.b, c.background.b, 1e-4f);
    EXPECT_NEAR(sky->tint.a, c.skyAlpha, 1e-4f);
    EXPECT_NEAR(hills->tint.r, c.hills, 1e-4f) << "a list shorter than the stops holds its last colour";
  }
}

// What the game plays by, frame after frame: every object's position, and
// every body's velocity.
std::vector<float> playedState(const Runtime& rt) {
  std::vector<float> out;
  for (const auto& o : rt.objects()) {
    const Vec3 p = o->position();
    out.insert(out.end(), {p.x, p.y, p.z});
    if (const Body* b = o->get<Body>()) {
      const Vec2 v = b->velocity();
      out.insert(out.end(), {v.x, v.y});
    }
  }
  return out;
}

// Two runs of the game scene on one seed, one shaking without a break: the
// same positions and velocities in every frame, while the drawing moved.
TEST_F(BackdropTest, TheShakeMovesTheDrawingAndNothingThatPlays) {
  constexpr int kFrames = 240;
  constexpr std::uint64_t kSeed = 15;
  std::vector<std::vector<float>> calm;
  Random::seed(kSeed);
  startNamed(kGameAssets, "game");
  for (int i = 0; i < kFrames; ++i) {
    frames(1);
    calm.push_back(playedState(*rt_));
  }

  Random::seed(kSeed);
  startNamed(kGameAssets, "game");
  auto* shake = rt_->findComponent<ScreenShake>();
  auto* camera = rt_->findComponent<Camera>();
  ASSERT_TRUE(shake && camera);
  int moved = 0;
  for (int i = 0; i < kFrames; ++i) {
    shake->kick(3, 1, 0, 0, 0);
    frames(1);
    if (std::abs(camera->drawOffset.x) + std::abs(camera->drawOffset.y) > 0.01f) ++moved;
    ASSERT_EQ(playedState(*rt_), calm[static_cast<std::size_t>(i)]) << "frame " << i + 1;
  }
  EXPECT_GT(moved, kFrames / 2) << "the drawing shook";
}

// Switched off in the options, the shake moves nothing at all.
TEST_F(BackdropTest, ASavedNoStopsTheShake) {
  SaveStore::saveBool(kScreenShakeKey, false);
  startNamed(kGameAssets, "game");
  frames(1);
  auto* shake = rt_->findComponent<ScreenShake>();
  auto* camera = rt_->findComponent<Camera>();
  ASSERT_TRUE(shake && camera);
  for (int i = 0; i < 30; ++i) {
    shake->kick(3, 1, 0, 0, 0);
    frames(1);
    EXPECT_EQ(camera->drawOffset, Vec2{});
  }
}

// The hit-stop slows the game for its real time and gives the time scale
// back; a pause taken meanwhile keeps its 0.
TEST_F(BackdropTest, TheHitStopGivesBackOnlyTheTimeScaleItTook) {
  startNamed(kGameAssets, "game");
  frames(1);
  auto* shake = rt_->findComponent<ScreenShake>();
  ASSERT_NE(shake, nullptr);
  shake->kick(0, 0, 0, 0, 0.1f);
  EXPECT_EQ(rt_->time().scale(), ScreenShake::kHitStopScale);
  frames(3);
  EXPECT_EQ(rt_->time().scale(), ScreenShake::kHitStopScale);
  frames(4);
  EXPECT_EQ(rt_->time().scale(), 1);

  shake->kick(0, 0, 0, 0, 0.1f);
  rt_->time().setScale(0);
  frames(10);
  EXPECT_EQ(rt_->time().scale(), 0) << "the pause stays";
}

}  // namespace
}  // namespace kage

namespace kage {
namespace {

// The death screen is shown in the frame of the death, as the run's rules
// have it, but draws nothing for half a second, then fades in; the shared
// backdrop fades with it, and shows at once behind the pause menu.
TEST_F(BackdropTest, TheDeathScreenIsShownAtOnceAndDrawnHalfASecondLater) {
  Random::seed(3);
  startNamed(kGameAssets, "game");
  Object* death = rt_->findPath("Canvas/MyMenuDeath");
  Object* dim = rt_->findPath("Canvas/FundoMenus");
  ASSERT_TRUE(death && dim);
  const RevealDelay* screen = death->get<RevealDelay>();
  const RevealDelay* backdrop = dim->get<RevealDelay>();
  ASSERT_TRUE(screen && backdrop);
  frames(1);
  EXPECT_EQ(backdrop->opacity(), 1) << "behind the pause menu the backdrop shows at once";

  for (int i = 0; i < 60 * 20 && playerObject(); ++i) frames(1);
  ASSERT_EQ(playerObject(), nullptr) << "the ninja met nothing in 20 s";
  EXPECT_TRUE(death->active());
  EXPECT_TRUE(dim->active());
  EXPECT_EQ(screen->opacity(), 0);
  EXPECT_EQ(backdrop->opacity(), 0);
  frames(25);  // 0.42 s
  EXPECT_EQ(screen->opacity(), 0);
  frames(15);  // 0.67 s
  EXPECT_GT(screen->opacity(), 0);
  EXPECT_LT(screen->opacity(), 1);
  EXPECT_EQ(backdrop->opacity(), screen->opacity());
  frames(15);  // 0.92 s
  EXPECT_EQ(screen->opacity(), 1);
}

}  // namespace
}  // namespace kage
