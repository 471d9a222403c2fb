// The desktop's and the gamepad's habits on the shipped scenes, played by
// headless scripts as a player would press them: Escape, P and the pad's
// Start pause and resume a run; Enter, Space and the pad's A restart from
// the death screen; the pad moves the focus and presses on the panels; a
// window that loses the focus pauses the run; M mutes the way the options
// switch does.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "GameTest.h"
#include "app/Script.h"
#include "audio/Audio.h"
#include "game/SavedKeys.h"
#include "menus/OpcoesController.h"
#include "ui/Focus.h"

namespace kage {
namespace {

using Json = nlohmann::json;

// Frames that cover the resume countdown (ResumeCountdown: 3 figures of
// 0.6 real seconds), and some.
constexpr int kCountdownFrames = 150;

class DesktopKeysTest : public GameTest {
 protected:
  Runtime& load(const char* scene) {
    Runtime& rt = startNamed(KAGE_SOURCE_ASSETS, scene);
    enableKeyboardFocus(rt);
    return rt;
  }
  // Plays `steps` (script steps, frames counted from now) over the next
  // `count` frames.
  void play(Json steps, int count) {
    const long now = rt_->time().frame();
    for (Json& s : steps) s["frame"] = now + s["frame"].get<long>();
    ScriptPlayer player(*rt_, parseScript(steps));
    frames(count);
  }
  // A key or pad button tapped in frame 1 of the script, let go in frame 2.
  static Json tap(const std::string& action, const std::string& name) {
    const bool pad = action == "pad";
    return Json::array({{{"frame", 1}, {pad ? "padDown" : "keyDown", name}},
                        {{"frame", 2}, {pad ? "padUp" : "keyUp", name}}});
  }
  bool shown(const char* path) const {
    Object* o = rt_->findPath(path);
    return o && o->active();
  }
  bool paused() const { return rt_->time().scale() == 0 && shown("Canvas/Pause Menu"); }
  // Frames until the ninja has died on the course, with no one playing.
  bool dieOnTheCourse() {
    for (int i = 0; i < 60 * 60 && !shown("Canvas/MyMenuDeath"); ++i) frames(1);
    return shown("Canvas/MyMenuDeath");
  }
};

TEST_F(DesktopKeysTest, EscapePAndStartPauseAndResumeTheRun) {
  struct Case {
    const char* action;
    const char* name;
  };
  for (const Case& c : {Case{"key", "Escape"}, Case{"key", "P"}, Case{"pad", "Start"}}) {
    SCOPED_TRACE(c.name);
    load("game");
    frames(10);
    play(tap(c.action, c.name), 5);
    EXPECT_TRUE(paused());
    const double frozen = rt_->time().now();
    frames(10);
    EXPECT_EQ(rt_->time().now(), frozen);
    play(tap(c.action, c.name), 5);
    EXPECT_FALSE(paused()) << "the pause menu goes at once";
    frames(kCountdownFrames);
    EXPECT_EQ(rt_->time().scale(), 1) << "the run goes on after its count";
    EXPECT_FALSE(shown("Canvas/FundoMenus"));
  }
}

// The pause menu played with the pad alone: the press that opened it shows
// the ring on its first button, the d-pad moves it, A presses it.
TEST_F(DesktopKeysTest, ThePadMovesTheFocusAndPressesOnThePauseMenu) {
  load("game");
  frames(10);
  play(tap("pad", "Start"), 3);
  ASSERT_TRUE(paused());
  auto ring = [&]() -> std::string {
    Object* o = focusedObject(*rt_);
    return o ? o->path() : "";
  };
  EXPECT_EQ(ring(), "Canvas/Pause Menu/Continue");
  play(tap("pad", "Down"), 3);
  EXPECT_EQ(ring(), "Canvas/Pause Menu/Restart");
  play(tap("pad", "Down"), 3);
  EXPECT_EQ(ring(), "Canvas/Pause Menu/Menu");
  play(tap("pad", "Up"), 3);
  play(tap("pad", "Up"), 3);
  EXPECT_EQ(ring(), "Canvas/Pause Menu/Continue");
  play(tap("pad", "A"), 3);
  EXPECT_FALSE(paused()) << "A pressed Continue";
  frames(kCountdownFrames);
  EXPECT_EQ(rt_->time().scale(), 1);
  EXPECT_EQ(ring(), "") << "the run has no button the ring can take";

  play(tap("pad", "Start"), 3);
  play(tap("pad", "Down"), 3);
  play(tap("pad", "Down"), 3);
  play(tap("pad", "A"), 3);
  EXPECT_EQ(rt_->sceneName(), "menu");
  EXPECT_EQ(rt_->time().scale(), 1);
}

TEST_F(DesktopKeysTest, EnterSpaceAndTheAButtonRestartFromTheDeathScreen) {
  struct Case {
    const char* action;
    const char* name;
  };
  for (const Case& c : {Case{"key", "Enter"}, Case{"key", "Space"}, Case{"pad", "A"}}) {
    SCOPED_TRACE(c.name);
    load("game");
    ASSERT_TRUE(dieOnTheCourse());
    EXPECT_EQ(playerObject(), nullptr);
    play(tap(c.action, c.name), 4);
    EXPECT_EQ(rt_->sceneName(), "game");
    EXPECT_NE(playerObject(), nullptr) << "the run started again";
    EXPECT_FALSE(shown("Canvas/MyMenuDeath"));
  }
}

// Once the ring shows, Enter is the ringed button's; Space still restarts.
TEST_F(DesktopKeysTest, OnTheDeathScreenEnterFollowsTheRingOnceItShows) {
  load("game");
  ASSERT_TRUE(dieOnTheCourse());
  for (int i = 0; i < 4 && !(focusedObject(*rt_) && focusedObject(*rt_)->name() == "Menu"); ++i)
    play(tap("key", "Right"), 3);
  ASSERT_NE(focusedObject(*rt_), nullptr);
  ASSERT_EQ(focusedObject(*rt_)->path(), "Canvas/MyMenuDeath/Menu");
  play(tap("key", "Enter"), 4);
  EXPECT_EQ(rt_->sceneName(), "menu");
}

TEST_F(DesktopKeysTest, LosingTheWindowsFocusPausesARunningGameOnly) {
  load("game");
  frames(10);
  play(Json::array({{{"frame", 1}, {"window", "focusLost"}}}), 3);
  EXPECT_TRUE(paused());
  // Away again while paused: it stays paused, nothing else is pressed.
  play(Json::array({{{"frame", 1}, {"window", "focusLost"}}}), 3);
  EXPECT_TRUE(paused());

  load("game");
  ASSERT_TRUE(dieOnTheCourse());
  const float scale = rt_->time().scale();  // the death's hit-stop may still hold it back
  play(Json::array({{{"frame", 1}, {"window", "focusLost"}}}), 3);
  EXPECT_GT(rt_->time().scale(), 0) << "the death screen does not pause";
  EXPECT_GE(rt_->time().scale(), scale);
  EXPECT_FALSE(shown("Canvas/Pause Menu"));
}

// M is the options switch, wherever the player is: the listener volume and
// the saved "audio" together, and on the options screen its buttons too.
TEST_F(DesktopKeysTest, MMutesAndUnmutesThroughTheOptionsSwitch) {
  for (const char* scene : {"game", "options"}) {
    SCOPED_TRACE(scene);
    std::filesystem::remove_all(dataDir());
    load(scene);
    frames(3);
    ASSERT_EQ(Audio::listenerVolume(), 1);
    play(tap("key", "M"), 3);
    EXPECT_EQ(Audio::listenerVolume(), 0);
    EXPECT_TRUE(SaveStore::exists(kAudioKey));
    EXPECT_FALSE(SaveStore::loadBool(kAudioKey, true));
    if (auto* options = rt_->findComponent<OpcoesController>()) {
      EXPECT_TRUE(options->BotaoMusicMute.get()->active());
      EXPECT_FALSE(options->BotaoMusicNormal.get()->active());
    }
    play(tap("key", "M"), 3);
    EXPECT_EQ(Audio::listenerVolume(), 1);
    EXPECT_TRUE(SaveStore::loadBool(kAudioKey, false));
    if (auto* options = rt_->findComponent<OpcoesController>()) {
      EXPECT_FALSE(options->BotaoMusicMute.get()->active());
      EXPECT_TRUE(options->BotaoMusicNormal.get()->active());
    }
  }
}

}  // namespace
}  // namespace kage
