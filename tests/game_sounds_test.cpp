// The sounds of the run that no Part names: the coin blips' pitch along a
// streak, the landing thud and the game-over sting with the theme turned
// down under it. On the shipped game scene.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "GameTest.h"
#include "audio/Audio.h"
#include "core/Input.h"
#include "game/AudioManager.h"
#include "hud/DeathSting.h"
#include "pickups/CoinStreak.h"

namespace kage {
namespace {

float semitones(float pitch) { return 12 * std::log2(pitch); }

class GameSoundsTest : public GameTest {
 protected:
  Runtime& load() { return startNamed(KAGE_SOURCE_ASSETS, "game"); }
};

TEST_F(GameSoundsTest, CoinBlipsClimbAlongAStreakAndStartAgainAfterAPause) {
  load();
  frames(2);
  // No one on the course takes coins in between: every blip is this test's.
  ASSERT_NE(playerObject(), nullptr);
  rt_->remove(*playerObject());
  frames(1);
  CoinStreak* streak = rt_->findComponent<CoinStreak>();
  ASSERT_NE(streak, nullptr);
  streak->jitter = 0;
  streak->steps = {0, 2, 4, 7};
  std::vector<float> heard;
  for (int i = 0; i < 6; ++i) {
    heard.push_back(semitones(streak->nextPitch()));
    runFor(0.1);
  }
  const std::vector<float> climb = {0, 2, 4, 7, 7, 7};  // the streak stays on its last step
  for (std::size_t i = 0; i < climb.size(); ++i) EXPECT_NEAR(heard[i], climb[i], 1e-4) << "coin " << i;
  runFor(streak->window + 0.1f);
  EXPECT_NEAR(semitones(streak->nextPitch()), 0, 1e-4) << "a pause ends the streak";
  EXPECT_NEAR(semitones(streak->nextPitch()), 2, 1e-4);

  // The nudge keeps two blips of one step apart, and within its bounds.
  streak->jitter = 0.25f;
  runFor(streak->window + 0.1f);
  const float a = semitones(streak->nextPitch());
  runFor(streak->window + 0.1f);
  const float b = semitones(streak->nextPitch());
  EXPECT_LE(std::fabs(a), 0.25f + 1e-4f);
  EXPECT_LE(std::fabs(b), 0.25f + 1e-4f);
  EXPECT_NE(a, b);
}

TEST(CoinStreakAbsent, ASceneWithoutOnePlaysEveryBlipAtPitchOne) {
  EXPECT_EQ(CoinStreak::pitchOfNextBlip(), 1.0f);
}

// Running along the ground makes no sound of its own; a jump lands with
// one thud.
TEST_F(GameSoundsTest, AJumpLandsWithOneThudAndRunningMakesNone) {
  load();
  runFor(0.6);
  const int before = played("land");
  runFor(0.4);
  EXPECT_EQ(played("land"), before) << "running over the ground's seams";
  rt_->input().keyDown(Key::Z);
  frames(6);
  rt_->input().keyUp(Key::Z);
  const int jumps = playedStartingWith("jump");
  ASSERT_EQ(jumps, 1);
  runFor(1.5);
  EXPECT_EQ(played("land"), before + 1);
}

// The sting plays once when the death screen shows, the theme goes down
// under it, and back to its own volume when the screen goes.
TEST_F(GameSoundsTest, TheDeathScreenPlaysTheStingOverAQuieterTheme) {
  load();
  frames(2);
  AudioManager* registry = AudioManager::instance;
  ASSERT_NE(registry, nullptr);
  const Sound* theme = nullptr;
  for (const Sound& s : registry->sounds)
    if (s.name == "Theme") theme = &s;
  ASSERT_NE(theme, nullptr);
  ASSERT_NE(theme->source.get(), nullptr);
  EXPECT_FLOAT_EQ(theme->source->volume(), theme->volume);
  EXPECT_EQ(played("gameOver"), 0);

  Object* screen = rt_->findPath("Canvas/MyMenuDeath");
  ASSERT_NE(screen, nullptr);
  for (int i = 0; i < 60 * 60 && !screen->active(); ++i) frames(1);
  ASSERT_TRUE(screen->active()) << "the ninja did not die";
  frames(3);
  EXPECT_EQ(played("gameOver"), 1);
  const float duck = screen->get<DeathSting>()->themeDuck;
  EXPECT_FLOAT_EQ(theme->source->volume(), theme->volume * duck);
  frames(30);
  EXPECT_EQ(played("gameOver"), 1) << "once per showing";

  screen->setActive(false);
  frames(1);
  EXPECT_FLOAT_EQ(theme->source->volume(), theme->volume);
}

}  // namespace
}  // namespace kage
