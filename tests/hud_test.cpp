// The in-run HUD on a small game scene driven through its own buttons: the
// label texts, pause and continue (sounds, time scale, panels, game time
// standing still), restart and back to the menu with the time scale put
// back, the death screen's panels, the connectivity pop-up, and a scene
// without its sound registry or without a UIManager at all.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <stdexcept>
#include <string>

#include "GameTest.h"
#include "game/AudioManager.h"
#include "hud/UIManager.h"
#include "ui/Button.h"
#include "ui/Label.h"
#include "core/Log.h"
#include "core/Runtime.h"
#include "run/gameManager.h"

namespace kage {
namespace {

namespace fs = std::filesystem;

class HudTest : public GameTest {
 protected:
  // One assets directory for the whole suite: clips are made once per
  // assets directory and kept, so a directory per test would synthesise
  // the theme again every time.
  static void SetUpTestSuite() {
    assets_ = fs::temp_directory_path() / ("kage-hud-test-assets-" + std::to_string(::getpid()));
    fs::remove_all(assets_);
    makeAssets(assets_);
  }
  static void TearDownTestSuite() { fs::remove_all(assets_); }

  // The game's own assets, with the fixture scenes loadable by the names
  // the UIManager holds.
  static void makeAssets(const fs::path& assets) {
    fs::create_directories(assets);
    for (auto& e : fs::directory_iterator(fs::path(KAGE_SOURCE_ASSETS)))
      if (e.path().filename() != "scenes") fs::create_symlink(e.path(), assets / e.path().filename());
    fs::create_directory_symlink(KAGE_FIXTURES, assets / "scenes");
  }

  Runtime& start(const char* scene) {
    startNamed(assets_, scene);
    rt_->frame();
    return *rt_;
  }

  Object& at(const char* path) const {
    Object* o = rt_->findPath(path);
    if (!o) throw std::runtime_error(std::string("no object at ") + path);
    return *o;
  }
  std::string text(const char* path) const { return at(path).get<Label>()->text(); }
  bool click(const char* path) const { return at(path).get<Button>()->click(); }
  bool shown(const char* path) const { return at(path).active(); }

  // How many times the registry played the named sound.
  int played(const std::string& name) const {
    AudioManager* registry = rt_->findComponent<AudioManager>();
    if (!registry) return 0;
    std::string clip;
    for (const Sound& s : registry->sounds)
      if (s.name == name && s.clip) clip = s.clip->name();
    EXPECT_FALSE(clip.empty()) << name;
    auto& all = rt_->soundsPlayed();
    return static_cast<int>(std::count_if(all.begin(), all.end(), [&](const PlayedSound& p) {
      return p.clip == clip && p.object == registry->object().path();
    }));
  }

  static inline fs::path assets_;
};

TEST_F(HudTest, LabelsShowTheirNumbers) {
  start("hud_game");
  UIManager* ui = UIManager::Instance();
  ASSERT_NE(ui, nullptr);
  struct Metres {
    float value;
    const char* shown;
  };
  const Metres metres[] = {
      {1, "1m"},          {12, "12m"},          {0, "0m"},           {-0.0f, "0m"},
      {999999, "999999m"}, {1e7f, "10000000m"}, {16777216, "16777216m"}, {2.5f, "2.5m"},
  };
  for (const Metres& m : metres) {
    ui->MetrosPercorridos(m.value);
    EXPECT_EQ(text("Canvas/Hud/Distance"), m.shown) << m.value;
  }
  struct Count {
    int value;
    const char* shown;
  };
  const Count counts[] = {{5, "5"}, {0, "0"}, {1250, "1250"}, {-3, "-3"}};
  for (const Count& c : counts) {
    ui->playerShurikens(c.value);
    EXPECT_EQ(text("Canvas/Hud/Shurikens"), c.shown);
    ui->QuantidadeCoins(c.value);
    EXPECT_EQ(text("Canvas/Hud/Coins"), c.shown);
  }
}

TEST_F(HudTest, TheRunFillsTheHudAsItGoes) {
  Runtime& rt = start("hud_game");
  gameManager* gm = gameManager::Instance();
  ASSERT_NE(gm, nullptr);
  EXPECT_EQ(text("Canvas/Hud/Coins"), "0");
  EXPECT_EQ(text("Canvas/Hud/Distance"), "--");  // the scene's text until the first metre
  gm->ContagemDistancia(4.9f);
  rt.frame();
  EXPECT_EQ(text("Canvas/Hud/Distance"), "--");
  gm->ContagemDistancia(5.1f);
  EXPECT_EQ(text("Canvas/Hud/Distance"), "1m");
  gm->CoinsPlayer();
  EXPECT_EQ(text("Canvas/Hud/Coins"), "1");
}

TEST_F(HudTest, PauseStopsGameTimeAndContinueResumesIt) {
  Runtime& rt = start("hud_game");
  UIManager::Instance()->TelaMenuDeathOff();  // as the player does on its first frame
  EXPECT_FALSE(shown("Canvas/Backdrop"));
  ObjectRef timer = &rt.createObject("Timer");
  rt.remove(*timer, 0.1);

  ASSERT_TRUE(click("Canvas/Hud/Pause"));
  EXPECT_FLOAT_EQ(rt.time().scale(), 0);
  EXPECT_TRUE(shown("Canvas/PauseMenu"));
  EXPECT_TRUE(shown("Canvas/Backdrop"));
  EXPECT_FALSE(shown("Canvas/Death"));
  EXPECT_EQ(played("NormalSound"), 1);

  const double frozen = rt.time().now();
  for (int i = 0; i < 30; ++i) rt.frame();
  EXPECT_DOUBLE_EQ(rt.time().now(), frozen);
  EXPECT_TRUE(timer) << "a timed removal waits while the game is paused";

  ASSERT_TRUE(click("Canvas/PauseMenu/Continue"));
  EXPECT_FLOAT_EQ(rt.time().scale(), 1);
  EXPECT_FALSE(shown("Canvas/PauseMenu"));
  EXPECT_FALSE(shown("Canvas/Backdrop"));
  EXPECT_EQ(played("NormalSound"), 2);
  EXPECT_FALSE(click("Canvas/PauseMenu/Continue")) << "hidden with its menu";
  for (int i = 0; i < 10; ++i) rt.frame();
  EXPECT_GT(rt.time().now(), frozen);
  EXPECT_FALSE(timer);
}

TEST_F(HudTest, LeavingTheRunLoadsItsSceneWithTheTimeScaleBackAtOne) {
  struct Case {
    const char* name;
    bool paused;
    const char* button;
    const char* scene;
    const char* sound;
  };
  const Case cases[] = {
      {"restart from the pause menu", true, "Canvas/PauseMenu/Restart", "hud_game", "NormalSound"},
      {"menu from the pause menu", true, "Canvas/PauseMenu/Menu", "hud_menu", "ReturnSound"},
      {"restart from the death screen", false, "Canvas/Death/Restart", "hud_game", "NormalSound"},
      {"menu from the death screen", false, "Canvas/Death/Menu", "hud_menu", "ReturnSound"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Runtime& rt = start("hud_game");
    const ObjectId firstUi = rt.find("UI")->id();
    if (c.paused) {
      ASSERT_TRUE(click("Canvas/Hud/Pause"));
    }
    const int before = played(c.sound);
    ASSERT_TRUE(click(c.button));
    EXPECT_EQ(played(c.sound), before + 1);
    EXPECT_FLOAT_EQ(rt.time().scale(), 1);
    EXPECT_EQ(rt.sceneName(), "hud_game") << "the load waits for the end of the frame";
    rt.frame();
    EXPECT_EQ(rt.sceneName(), c.scene);
    EXPECT_FLOAT_EQ(rt.time().scale(), 1);
    if (std::string(c.scene) == "hud_game") {
      ASSERT_NE(rt.find("UI"), nullptr);
      EXPECT_NE(rt.find("UI")->id(), firstUi);
      EXPECT_EQ(UIManager::Instance(), rt.find("UI")->get<UIManager>());
      EXPECT_FALSE(shown("Canvas/PauseMenu"));
      // The next run runs: game time moves on.
      const double t = rt.time().now();
      rt.frame();
      EXPECT_GT(rt.time().now(), t);
    } else {
      Log::clear();
      EXPECT_EQ(UIManager::Instance(), nullptr);
      EXPECT_TRUE(Log::contains("UiManager is null!"));
    }
  }
}

TEST_F(HudTest, TheDeathScreenComesWithItsBackdropAndLeavesTimeAlone) {
  Runtime& rt = start("hud_game");
  UIManager* ui = UIManager::Instance();
  ui->TelaMenuDeathOff();
  EXPECT_FALSE(shown("Canvas/Death"));
  EXPECT_FALSE(shown("Canvas/Backdrop"));
  ui->TelaMenuDeathOn();
  EXPECT_TRUE(shown("Canvas/Death"));
  EXPECT_TRUE(shown("Canvas/Backdrop"));
  EXPECT_FALSE(shown("Canvas/PauseMenu"));
  EXPECT_FLOAT_EQ(rt.time().scale(), 1);
  EXPECT_EQ(played("NormalSound"), 0);
}

TEST_F(HudTest, TheInternetPopupClosesFromItsButton) {
  start("hud_game");
  EXPECT_TRUE(shown("Canvas/NoInternet"));
  ASSERT_TRUE(click("Canvas/NoInternet/Close"));
  EXPECT_FALSE(shown("Canvas/NoInternet"));
  EXPECT_FALSE(click("Canvas/NoInternet/Close"));
}

TEST_F(HudTest, WithoutASoundRegistryTheButtonsStillWork) {
  Runtime& rt = start("hud_silent");
  UIManager* ui = UIManager::Instance();
  ASSERT_NE(ui, nullptr);
  ui->PauseGame();
  EXPECT_FLOAT_EQ(rt.time().scale(), 0);
  EXPECT_TRUE(shown("Canvas/PauseMenu"));
  EXPECT_TRUE(shown("Canvas/Backdrop"));
  ui->ContinueGame();
  EXPECT_FLOAT_EQ(rt.time().scale(), 1);
  EXPECT_FALSE(shown("Canvas/PauseMenu"));
  EXPECT_TRUE(rt.soundsPlayed().empty());
  // Label operations on a scene that has none of the labels do nothing.
  ui->MetrosPercorridos(3);
  ui->playerShurikens(2);
  ui->QuantidadeCoins(1);
  ui->TelaMenuDeathOn();
  ui->closeInternetPopup();
}

TEST_F(HudTest, ButtonsPressedInTheFirstFrameFindTheRegistry) {
  makeRuntime(assets_);
  ASSERT_TRUE(rt_->loadSceneNow("hud_game")) << rt_->lastError();
  // A click in the input phase of the first frame comes before any
  // first-frame step.
  bool clicked = false;
  rt_->onPhase(Runtime::Phase::Input, [&] {
    if (!clicked) clicked = click("Canvas/Hud/Pause");
  });
  rt_->frame();
  ASSERT_TRUE(clicked);
  EXPECT_EQ(played("NormalSound"), 1);
  EXPECT_FLOAT_EQ(rt_->time().scale(), 0);
}

TEST_F(HudTest, AMissingHudIsLogged) {
  start("hud_menu");
  EXPECT_EQ(UIManager::Instance(), nullptr);
  EXPECT_TRUE(Log::contains("UiManager is null!"));
}

}  // namespace
}  // namespace kage
