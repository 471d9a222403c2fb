// The scene flow around the run on the real scenes and on small fixture
// menus: the splash's 2.5 seconds, the main menu's video button (the
// 5-minute rule, a fresh data directory through the headless driver with a
// fixed clock), its skins badge, play with its transition and the tutorial
// or game choice, the balance label and the coin tally, the leaderboard,
// the options' sound switch, the transition component, the singletons kept
// across loads, every change of the scene map, and the score of a death
// reaching the game-services client however the run was started.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "MenuTest.h"
#include "ads/AdsManagerShop.h"
#include "animation/Animator.h"
#include "audio/Audio.h"
#include "core/Input.h"
#include "core/Log.h"
#include "game/AudioManager.h"
#include "game/GPGSIds.h"
#include "menus/MainMenu.h"
#include "menus/OpcoesController.h"
#include "menus/SceneTransitions.h"
#include "menus/ScoreManager.h"
#include "menus/ScrollViewPersist.h"
#include "menus/SplashSequence.h"
#include "run/Player.h"
#include "services/GameServices.h"
#include "services/SaveStore.h"
#include "shop/ShopController.h"
#include "ui/Focus.h"
#include "ui/Image.h"
#include "ui/Pointer.h"

namespace kage {
namespace {

namespace fs = std::filesystem;

constexpr const char* kVideo = "Canvas Geral/Video";
const char* const kVideoImages[] = {"Canvas Geral/Video/Ribbon", "Canvas Geral/Video/Camera", "Canvas Geral/Video/Coin"};
constexpr float kDimmed = 150.0f / 255.0f;

DateTime noon() { return *DateTime::parseRoundTrip("2026-12-24T12:00:00.0000000+01:00"); }

class MenusTest : public MenuTest {
 protected:
  void SetUp() override {
    MenuTest::SetUp();
    Audio::start(Audio::Mode::Silent);
  }
  void TearDown() override {
    MenuTest::TearDown();
    Audio::stop();
  }

  // The video button's state as a player sees it: interactable, and its
  // three images opaque (on) or at alpha 150 (off).
  void expectVideoButton(bool on) const {
    EXPECT_EQ(part<Button>(kVideo).interactable(), on);
    for (const char* image : kVideoImages) EXPECT_FLOAT_EQ(part<Image>(image).color().a, on ? 1.0f : kDimmed) << image;
  }
};

// ---- Splash -------------------------------------------------------------------------

// The menu comes 2.5 s of game time after the splash's first frame, at any
// frame duration, and keys, clicks and touches on the way change nothing.
TEST_F(MenusTest, SplashShowsTwoAndAHalfSecondsThenTheMenuWhateverThePlayerPresses) {
  for (double dt : {1.0 / 60.0, 0.02, 0.05}) {
    SCOPED_TRACE(dt);
    startNamed(assets_, "splash");
    rt_->frame(dt);
    const double first = rt_->time().now();
    double lastSplash = first;
    for (int i = 0; i < 1000 && rt_->sceneName() == "splash"; ++i) {
      lastSplash = rt_->time().now();
      rt_->input().keyDown(i % 2 ? Key::Enter : Key::Escape);
      rt_->input().keyDown(Key::Z);
      pointerDown(*rt_, kMouseFinger, {640, 360});
      pointerUp(*rt_, kMouseFinger, {640, 360});
      rt_->frame(dt);
      rt_->input().releaseAllKeys();
    }
    ASSERT_EQ(rt_->sceneName(), "menu");
    EXPECT_NEAR(rt_->time().now() - first, SplashSequence::kSplashSeconds, 1e-9);
    EXPECT_LT(lastSplash - first, SplashSequence::kSplashSeconds);
  }
}

// ---- Main menu ----------------------------------------------------------------------

struct VideoCase {
  const char* name;
  double savedMinutesFromNow;  // when the last menu reward was
  bool on;
};

class VideoRuleTest : public MenusTest, public ::testing::WithParamInterface<VideoCase> {};

TEST_P(VideoRuleTest, TheVideoButtonIsOnFromFiveMinutesAfterTheLastReward) {
  const VideoCase& c = GetParam();
  Clock::fix(noon());
  SaveStore::saveDateTime("PropagandaAssistida", noon() + TimeSpan::fromMinutes(c.savedMinutesFromNow));
  open("menu");
  frames(3);
  expectVideoButton(c.on);
}

INSTANTIATE_TEST_SUITE_P(Menu, VideoRuleTest,
                         ::testing::Values(VideoCase{"FourFiftyNineAgo", -(4.0 + 59.0 / 60.0), false},
                                           VideoCase{"ExactlyFiveMinutesAgo", -5.0, true},
                                           VideoCase{"AnHourAgo", -60.0, true},
                                           VideoCase{"OneMinuteInTheFuture", 1.0, false},
                                           VideoCase{"FourMinutesInTheFuture", 4.0, false}),
                         [](const auto& p) { return std::string(p.param.name); });

// A saved time in the future (the device clock moved back) keeps it off
// until five minutes after that time.
TEST_F(MenusTest, AFutureRewardTimeKeepsTheVideoOffUntilFiveMinutesAfterIt) {
  Clock::fix(noon());
  SaveStore::saveDateTime("PropagandaAssistida", noon() + TimeSpan::fromMinutes(2));
  open("menu");
  frames(3);
  expectVideoButton(false);
  Clock::fix(noon() + TimeSpan::fromMinutes(6.9));
  frames(3);
  expectVideoButton(false);
  Clock::fix(noon() + TimeSpan::fromMinutes(7));
  frames(3);
  expectVideoButton(true);
}

// An unreadable saved time reads as the year 1: the video is available.
TEST_F(MenusTest, AnUnreadableRewardTimeMakesTheVideoAvailable) {
  Clock::fix(noon());
  fs::create_directories(dataDir());
  std::ofstream(dataDir() / "PropagandaAssistida") << "not a date";
  open("menu");
  part<Button>(kVideo).setInteractable(false);
  frames(3);
  expectVideoButton(true);
}

// A fresh data directory, in-process with one fixed step per frame: the
// first step writes now minus five minutes and leaves the button as it was;
// the second turns it on.
TEST_F(MenusTest, AFreshInstallationWritesFiveMinutesAgoAndTheVideoComesOnAtTheSecondStep) {
  Clock::fix(noon());
  startNamed(assets_, "menu");
  part<Button>(kVideo).setInteractable(false);
  rt_->frame(Time::kFixedStep);  // first frames and the first fixed step
  ASSERT_TRUE(SaveStore::exists("PropagandaAssistida"));
  EXPECT_EQ(SaveStore::loadDateTime("PropagandaAssistida", DateTime{}), noon() + TimeSpan::fromMinutes(-5));
  EXPECT_FALSE(part<Button>(kVideo).interactable()) << "the first step leaves the button alone";
  rt_->frame(Time::kFixedStep);
  expectVideoButton(true);
}

// The same through the headless driver, its --clock and its dump, as a bug
// report would run it.
TEST_F(MenusTest, AFreshInstallationThroughTheHeadlessDriver) {
  const fs::path script = dir_ / "script.json";
  const fs::path dump = dir_ / "dump.json";
  fs::create_directories(dir_);
  std::ofstream(script) << R"([{"frame": 1, "dump": "first"}, {"frame": 2, "dump": "second"}])";
  const std::string command = std::string("'") + KAGE_BINARY + "' --headless --scene menu --frames 2 --dt 0.02" +
                              " --clock 2026-12-24T12:00:00+01:00 --data-dir '" + (dir_ / "fresh").string() +
                              "' --assets '" + assets_.string() + "' --script '" + script.string() + "' --dump '" +
                              dump.string() + "' 2>/dev/null";
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
  const nlohmann::json d = nlohmann::json::parse(std::ifstream(dump));
  auto interactable = [](const nlohmann::json& snapshot) {
    for (auto& o : snapshot["objects"])
      if (o["path"] == kVideo)
        for (auto& c : o["components"])
          if (c["type"] == "Button") return c["fields"]["interactable"].get<bool>();
    throw std::runtime_error("no video button in the dump");
  };
  const nlohmann::json& first = d["dumps"][0];
  ASSERT_TRUE(first["files"].contains("PropagandaAssistida"));
  EXPECT_NE(first["files"]["PropagandaAssistida"].get<std::string>().find("2026-12-24T11:55:00.0000000+01:00"),
            std::string::npos)
      << first["files"]["PropagandaAssistida"];
  EXPECT_TRUE(interactable(first)) << "the scene starts it on, and the first step leaves it";
  EXPECT_TRUE(interactable(d["dumps"][1]));
}

struct BadgeCase {
  const char* name;
  int coins, record, kills;
  std::vector<const char*> owned;
  int count;  // 0: hidden
};

class BadgeTest : public MenusTest, public ::testing::WithParamInterface<BadgeCase> {};

// The menu's own shop controller and cards count what can be bought or
// claimed now.
TEST_P(BadgeTest, TheSkinsBadgeShowsHowManySkinsCanBeHadNow) {
  const BadgeCase& c = GetParam();
  SaveStore::saveInt("Moedas", c.coins);
  SaveStore::saveInt("recorde", c.record);
  SaveStore::saveInt("totalInimigosMortos", c.kills);
  for (const char* key : c.owned) SaveStore::saveBool(key, true);
  open("menu");
  frames(3);
  EXPECT_EQ(shown("Canvas Geral/Shop/Badge"), c.count > 0);
  if (c.count > 0) {
    EXPECT_EQ(text("Canvas Geral/Shop/Badge/Count"), std::to_string(c.count));
  }
  EXPECT_EQ(part<ShopController>("ShopController").QuantidadeNotificacoes, c.count);
}

INSTANTIATE_TEST_SUITE_P(
    Menu, BadgeTest,
    ::testing::Values(BadgeCase{"NothingWithinReach", 299, 999, 49, {}, 0},
                      BadgeCase{"OneAffordableCoinSkin", 300, 0, 0, {}, 1},
                      BadgeCase{"TwoGoalsReachedAndOneAffordableCoinSkin", 300, 1000, 50, {}, 3},
                      BadgeCase{"AnOwnedCoinSkinAddsNothing", 300, 0, 0, {"SkinRed"}, 0},
                      BadgeCase{"AnOwnedGoalSkinAddsNothing", 0, 1000, 0, {"SkinGold"}, 0},
                      BadgeCase{"EverythingAffordable", 1500, 1000, 50, {}, 5}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(MenusTest, RecordAndBalanceShowWhatIsSaved) {
  SaveStore::saveInt("recorde", 125);
  SaveStore::saveInt("Moedas", 1250);
  open("menu");
  EXPECT_EQ(text("Canvas Geral/Record/Value"), "125 m");
  EXPECT_EQ(text("Canvas Geral/Balance/Value"), "1250");
  EXPECT_EQ(part<MainMenu>("Canvas Geral").Moedas, 1250);
}

// While a coin tally exists the plain balance hides; it is back at the first
// step after the tally has gone.
TEST_F(MenusTest, TheBalanceLabelGivesWayToACoinTally) {
  open("fx_menu");
  frames(2);
  EXPECT_TRUE(shown("Canvas Geral/Balance"));
  Object& tally = rt_->createObject("Tally");
  tally.setTag("CoinTextAnim");
  frames(2);
  EXPECT_FALSE(shown("Canvas Geral/Balance"));
  // One fixed step per frame from here: the tally goes at the end of the
  // first, and the label is back at the step of the second.
  rt_->remove(tally);
  rt_->frame(Time::kFixedStep);
  EXPECT_FALSE(shown("Canvas Geral/Balance"));
  rt_->frame(Time::kFixedStep);
  EXPECT_TRUE(shown("Canvas Geral/Balance"));
}

struct PlayCase {
  const char* name;
  std::optional<bool> tutorialFinished;
  const char* scene;
};

class PlayTest : public MenusTest, public ::testing::WithParamInterface<PlayCase> {};

// Play: one transition however often it is pressed, the scene after 1.5 s,
// the tutorial until it has been finished.
TEST_P(PlayTest, PlayRunsOneTransitionThenLoadsTheTutorialOrTheGame) {
  const PlayCase& c = GetParam();
  if (c.tutorialFinished) SaveStore::saveBool("TutorialFinished", *c.tutorialFinished);
  open("fx_menu");
  frames(30);  // the opening transition is over
  const std::size_t mark = soundMark();
  ASSERT_TRUE(click("Canvas Geral/Play"));
  EXPECT_FALSE(click("Canvas Geral/Play")) << "the second press is refused";
  frames(1);
  EXPECT_FALSE(click("Canvas Geral/Play"));
  EXPECT_EQ(soundsSince(mark), std::vector<std::string>{"NormalSound"});
  EXPECT_EQ(part<Animator>("Canvas Geral/Transition").stateName(), "closing");
  seconds(1.4);
  EXPECT_EQ(rt_->sceneName(), "fx_menu");
  seconds(0.15);
  EXPECT_EQ(rt_->sceneName(), c.scene);
}

INSTANTIATE_TEST_SUITE_P(Menu, PlayTest,
                         ::testing::Values(PlayCase{"FirstPlay", std::nullopt, "fx_tutorial"},
                                           PlayCase{"TutorialNotFinished", false, "fx_tutorial"},
                                           PlayCase{"TutorialFinished", true, "fx_game"}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(MenusTest, TheLeaderboardOpensFromTheMenu) {
  open("menu");
  ASSERT_TRUE(click("Canvas Geral/Ranking"));
  EXPECT_TRUE(Log::contains("Show leaderboard"));
  ASSERT_NE(GameServices::shared().screen(), nullptr);
  frames(1);
  EXPECT_NE(rt_->find("GameServicesScreen"), nullptr);
}

TEST_F(MenusTest, HowToPlayOpensAndClosesAndThePopupCloses) {
  open("menu");
  EXPECT_FALSE(shown("Canvas Geral/HowToPlay"));
  ASSERT_TRUE(click("Canvas Geral/Help"));
  EXPECT_TRUE(shown("Canvas Geral/HowToPlay"));
  ASSERT_TRUE(click("Canvas Geral/HowToPlay/Card/Close"));
  EXPECT_FALSE(shown("Canvas Geral/HowToPlay"));
  at("Canvas Geral/NoInternet").setActive(true);
  ASSERT_TRUE(click("Canvas Geral/NoInternet/Card/Close"));
  EXPECT_FALSE(shown("Canvas Geral/NoInternet"));
}

// ---- Options ------------------------------------------------------------------------

TEST_F(MenusTest, WithNoSavedSettingTheOptionsShowSoundOn) {
  open("options");
  EXPECT_TRUE(shown("Canvas/Panel/Sound On"));
  EXPECT_FALSE(shown("Canvas/Panel/Sound Off"));
  EXPECT_FLOAT_EQ(Audio::listenerVolume(), 1);
}

// Mute acts at once and lasts: leave, come back, the muted button shows and
// the theme, still playing, is silent; so it is after a restart.
TEST_F(MenusTest, MuteLastsAcrossScenesAndRestarts) {
  open("options");
  ASSERT_TRUE(click("Canvas/Panel/Sound On"));
  EXPECT_FLOAT_EQ(Audio::listenerVolume(), 0);
  EXPECT_FALSE(SaveStore::loadBool("audio", true));
  EXPECT_FALSE(shown("Canvas/Panel/Sound On"));
  EXPECT_TRUE(shown("Canvas/Panel/Sound Off"));

  ASSERT_TRUE(click("Canvas/Back"));
  frames(2);
  ASSERT_EQ(rt_->sceneName(), "menu");
  ASSERT_TRUE(click("Canvas Geral/Options"));
  frames(2);
  ASSERT_EQ(rt_->sceneName(), "options");
  EXPECT_TRUE(shown("Canvas/Panel/Sound Off"));
  EXPECT_FALSE(shown("Canvas/Panel/Sound On"));
  EXPECT_FLOAT_EQ(Audio::listenerVolume(), 0);
  const Sound* theme = nullptr;
  for (const Sound& s : AudioManager::instance->sounds)
    if (s.name == "Theme") theme = &s;
  ASSERT_NE(theme, nullptr);
  ASSERT_TRUE(theme->source);
  EXPECT_TRUE(theme->source->isPlaying()) << "the theme plays on, unheard";

  Audio::setListenerVolume(1);
  open("options");  // a new start of the game
  EXPECT_FLOAT_EQ(Audio::listenerVolume(), 0);
  EXPECT_TRUE(shown("Canvas/Panel/Sound Off"));

  ASSERT_TRUE(click("Canvas/Panel/Sound Off"));
  EXPECT_FLOAT_EQ(Audio::listenerVolume(), 1);
  EXPECT_TRUE(SaveStore::loadBool("audio", false));
  EXPECT_TRUE(shown("Canvas/Panel/Sound On"));
}

TEST_F(MenusTest, MutePressedTwiceStaysMuted) {
  open("options");
  OpcoesController& options = part<OpcoesController>("Options");
  options.MuteAudio();
  options.MuteAudio();
  EXPECT_FALSE(click("Canvas/Panel/Sound On")) << "the sound-on button is hidden";
  EXPECT_FLOAT_EQ(Audio::listenerVolume(), 0);
  EXPECT_FALSE(SaveStore::loadBool("audio", true));
  EXPECT_FALSE(shown("Canvas/Panel/Sound On"));
  EXPECT_TRUE(shown("Canvas/Panel/Sound Off"));
}

// The credits and back buttons play their sound in the frame of the press;
// the scene changes at the end of it.
TEST_F(MenusTest, OptionsButtonsPlayTheirSoundBeforeTheSceneChanges) {
  struct Case {
    const char* button;
    const char* sound;
    const char* scene;
  };
  for (const Case& c : {Case{"Canvas/Panel/Credits", "NormalSound", "credits"}, Case{"Canvas/Back", "ReturnSound", "menu"}}) {
    SCOPED_TRACE(c.button);
    open("options");
    const std::size_t mark = soundMark();
    ASSERT_TRUE(click(c.button));
    EXPECT_EQ(soundsSince(mark), std::vector<std::string>{c.sound});
    EXPECT_EQ(rt_->sceneName(), "options");
    frames(1);
    EXPECT_EQ(rt_->sceneName(), c.scene);
  }
}

// ---- Transitions and kept singletons ------------------------------------------------

TEST_F(MenusTest, ChangeScenePlaysTheClosingAnimationAndStaysInTheScene) {
  open("fx_transitions");
  frames(30);
  SceneTransitions& t = part<SceneTransitions>("Canvas");
  Animator& anim = part<Animator>("Canvas/Transition");
  EXPECT_EQ(anim.stateName(), "open");
  t.ChangeScene();
  frames(1);
  EXPECT_EQ(anim.stateName(), "closing");
  EXPECT_EQ(t.runningTransitions(), 1);
  t.ChangeScene();
  EXPECT_EQ(t.runningTransitions(), 2) << "a second call starts a second routine";
  seconds(1.05);
  EXPECT_EQ(t.runningTransitions(), 0);
  seconds(2);
  EXPECT_EQ(rt_->sceneName(), "fx_transitions");
}

TEST_F(MenusTest, OpenInfoShowsThePanelAndCloseInfoHidesItWhateverCameBefore) {
  open("fx_transitions");
  SceneTransitions& t = part<SceneTransitions>("Canvas");
  t.OpenInfo();
  t.OpenInfo();
  EXPECT_TRUE(shown("Canvas/Info"));
  t.CloseInfo();
  EXPECT_FALSE(shown("Canvas/Info"));
  t.CloseInfo();
  EXPECT_FALSE(shown("Canvas/Info"));
}

// Both singletons: one copy after a scene that brings a second. The scroll
// view lives through reloads of its scene and leaves with it; the score
// manager stays for good.
TEST_F(MenusTest, ASceneWithSecondCopiesOfTheKeptSingletonsLeavesOneOfEach) {
  open("fx_kept");
  ScoreManager* score = ScoreManager::instance;
  ScrollViewPersist* scroll = ScrollViewPersist::instance;
  ASSERT_NE(score, nullptr);
  ASSERT_NE(scroll, nullptr);
  EXPECT_EQ(scroll->homeScene(), "fx_kept");

  rt_->loadScene("fx_kept");
  frames(2);
  EXPECT_EQ(rt_->findComponents<ScoreManager>().size(), 1u);
  EXPECT_EQ(rt_->findComponents<ScrollViewPersist>().size(), 1u);
  EXPECT_EQ(ScoreManager::instance, score);
  EXPECT_EQ(ScrollViewPersist::instance, scroll);

  rt_->loadScene("fx_game");
  frames(2);
  EXPECT_EQ(rt_->findComponents<ScoreManager>().size(), 1u);
  EXPECT_EQ(ScoreManager::instance, score);
  EXPECT_TRUE(rt_->findComponents<ScrollViewPersist>().empty()) << "the scroll view left with its scene";
  EXPECT_EQ(ScrollViewPersist::instance, nullptr);

  rt_->loadScene("fx_kept");
  frames(2);
  EXPECT_EQ(rt_->findComponents<ScoreManager>().size(), 1u);
  EXPECT_EQ(rt_->findComponents<ScrollViewPersist>().size(), 1u);
  EXPECT_NE(ScrollViewPersist::instance, nullptr);
}

TEST_F(MenusTest, TheSplashScoreManagerIsTheOneThatStays) {
  open("splash");
  ScoreManager* first = ScoreManager::instance;
  ASSERT_NE(first, nullptr);
  seconds(2.6);
  ASSERT_EQ(rt_->sceneName(), "menu");
  frames(1);
  EXPECT_EQ(rt_->findComponents<ScoreManager>().size(), 1u);
  EXPECT_EQ(ScoreManager::instance, first);
}

// ---- The scene map ------------------------------------------------------------------

struct MapCase {
  const char* name;
  const char* from;
  std::vector<std::string> steps;  // object paths to click, "wait S", or "die"
  const char* to;
};

class SceneMapTest : public MenusTest, public ::testing::WithParamInterface<MapCase> {
 protected:
  void run(const std::string& step) {
    if (step.rfind("wait ", 0) == 0) {
      seconds(std::stod(step.substr(5)));
    } else if (step == "video finished") {
      AdsManagerShop* ads = rt_->findComponent<AdsManagerShop>();
      ASSERT_NE(ads, nullptr);
      ads->HandleShowResult(ShowResult::Finished);
      frames(2);
      EXPECT_NE(rt_->findWithTag("CoinTextAnim"), nullptr) << "the coin tally came through the reload";
    } else if (step == "die") {
      Player* ninja = rt_->findComponent<Player>();
      ASSERT_NE(ninja, nullptr);
      ninja->DiePlayer();
      frames(2);
    } else {
      ASSERT_TRUE(click(step)) << step;
      frames(1);
    }
  }
};

TEST_P(SceneMapTest, EveryChangeOfTheSceneMap) {
  const MapCase& c = GetParam();
  SaveStore::saveBool("SkinRed", true);  // a card with a select button in the shop
  open(c.from);
  frames(30);
  for (const std::string& step : c.steps) {
    run(step);
    if (HasFatalFailure()) return;
  }
  frames(1);
  EXPECT_EQ(rt_->sceneName(), c.to);
}

INSTANTIATE_TEST_SUITE_P(
    Menus, SceneMapTest,
    ::testing::Values(
        MapCase{"SplashToMenu", "splash", {"wait 2.5"}, "menu"},
        MapCase{"MenuPlayToTheTutorialSceneName", "menu", {"Canvas Geral/Play", "wait 1.6"}, "tutorial"},
        MapCase{"MenuOptions", "menu", {"Canvas Geral/Options"}, "options"},
        MapCase{"MenuShop", "menu", {"Canvas Geral/Shop"}, "shop"},
        MapCase{"MenuVideoFinishedReloadsTheMenu", "menu", {"video finished"}, "menu"},
        MapCase{"OptionsCredits", "options", {"Canvas/Panel/Credits"}, "credits"},
        MapCase{"OptionsBack", "options", {"Canvas/Back"}, "menu"},
        MapCase{"CreditsBack", "credits", {"Canvas/Back"}, "menu"},
        MapCase{"ShopBack", "shop", {"Canvas/Back"}, "menu"},
        MapCase{"ShopAfterASkinIsSelected", "shop", {"Canvas/Cards/Red/Select"}, "menu"},
        MapCase{"GameRestart", "game", {"Canvas/Hud/Pause", "Canvas/Pause Menu/Restart"}, "game"},
        MapCase{"GamePauseMenuToMenu", "game", {"Canvas/Hud/Pause", "Canvas/Pause Menu/Menu"}, "menu"},
        MapCase{"GameDeathScreenToMenu", "game", {"die", "Canvas/MyMenuDeath/Menu"}, "menu"}),
    [](const auto& p) { return std::string(p.param.name); });

// ---- The score of a death -----------------------------------------------------------

// Whichever scene the player starts in, the client is signed in by the time
// the ninja dies, and the record reaches it.
TEST_F(MenusTest, ADeathRecordsItsScoreInTheGameServicesWhereverTheRunStarted) {
  for (const bool fromMenu : {false, true}) {
    SCOPED_TRACE(fromMenu ? "from the menu" : "started on the game scene");
    GameServices::shared().shutdown();
    fs::remove_all(dataDir());
    SaveStore::saveBool("TutorialFinished", true);
    Log::clear();
    if (fromMenu) {
      open("menu");
      ASSERT_TRUE(click("Canvas Geral/Play"));
      seconds(1.6);
    } else {
      open("game");
    }
    ASSERT_EQ(rt_->sceneName(), "game");
    for (int i = 0; i < 60 * 60 && !Log::contains("Add to leaderboard"); ++i) frames(1);
    ASSERT_TRUE(Log::contains("Add to leaderboard")) << "the ninja did not die";
    EXPECT_FALSE(Log::contains("no active platform"));
    const auto board = GameServices::shared().leaderboard(GPGSIds::leaderboard_recorde);
    ASSERT_TRUE(board.has_value());
    EXPECT_EQ(board->submissions, 1);
    EXPECT_EQ(board->last, SaveStore::loadInt("recorde", -1));
  }
}

// ---- The keyboard alone ------------------------------------------------------------

// From a fresh data directory with saved coins, keys only: splash, menu,
// options (mute), credits, back, shop (buy a coin skin, wear it), a run
// that shows it, death, back to the menu, and the leaderboard opened and
// closed.
TEST_F(MenusTest, TheWholeRoadWithTheKeyboardAlone) {
  SaveStore::saveInt("Moedas", 300);
  SaveStore::saveBool("TutorialFinished", true);  // a player back after the tutorial: play leads to the game
  startNamed(assets_, "splash");
  enableKeyboardFocus(*rt_);
  auto tap = [&](Key key) {
    rt_->input().keyDown(key);
    rt_->frame();
    rt_->input().keyUp(key);
    frames(2);
  };
  auto focused = [&] {
    Object* o = focusedObject(*rt_);
    return o ? o->path() : std::string();
  };
  auto waitFor = [&](const char* scene) {
    for (int i = 0; i < 600 && rt_->sceneName() != scene; ++i) frames(1);
    frames(2);
    return rt_->sceneName() == scene;
  };
  ASSERT_TRUE(waitFor("menu"));

  tap(Key::Enter);
  EXPECT_EQ(focused(), "Canvas Geral/Play");
  tap(Key::Down);
  EXPECT_EQ(focused(), "Canvas Geral/Options");
  tap(Key::Enter);
  ASSERT_TRUE(waitFor("options"));
  EXPECT_EQ(focused(), "Canvas/Panel/Sound On") << "the focus shows by itself once keys were used";
  tap(Key::Enter);
  EXPECT_FALSE(SaveStore::loadBool("audio", true));
  EXPECT_EQ(focused(), "Canvas/Panel/Sound Off");
  tap(Key::Down);
  EXPECT_EQ(focused(), "Canvas/Panel/Shake On");
  tap(Key::Down);
  EXPECT_EQ(focused(), "Canvas/Panel/Credits");
  tap(Key::Enter);
  ASSERT_TRUE(waitFor("credits"));
  tap(Key::Escape);
  ASSERT_TRUE(waitFor("menu"));

  tap(Key::Down);
  tap(Key::Left);
  EXPECT_EQ(focused(), "Canvas Geral/Shop");
  tap(Key::Enter);
  ASSERT_TRUE(waitFor("shop"));
  EXPECT_EQ(focused(), "Canvas/Cards/Classic/Select");
  tap(Key::Right);
  EXPECT_EQ(focused(), "Canvas/Cards/Red/Buy");
  tap(Key::Enter);
  EXPECT_EQ(focused(), "Canvas/Purchase/Card/Confirm");
  tap(Key::Enter);
  EXPECT_TRUE(SaveStore::loadBool("SkinRed", false));
  EXPECT_EQ(SaveStore::loadInt("Moedas", -1), 0);
  tap(Key::Right);
  EXPECT_EQ(focused(), "Canvas/Cards/Red/Select");
  tap(Key::Enter);
  ASSERT_TRUE(waitFor("menu"));
  EXPECT_EQ(SaveStore::loadInt("SkinEscolhida", -1), 1);

  tap(Key::Enter);
  ASSERT_TRUE(waitFor("game"));
  EXPECT_TRUE(rt_->findPath("Player/Skins/Red")->active());
  for (int i = 0; i < 60 * 60 && rt_->findComponent<Player>(); ++i) frames(1);
  ASSERT_EQ(rt_->findComponent<Player>(), nullptr) << "the ninja did not die";
  frames(2);
  EXPECT_EQ(focused(), "Canvas/MyMenuDeath/Double") << "the death screen offers its video first";
  tap(Key::Escape);
  ASSERT_TRUE(waitFor("menu"));

  tap(Key::Down);
  tap(Key::Right);
  EXPECT_EQ(focused(), "Canvas Geral/Ranking");
  tap(Key::Enter);
  ASSERT_NE(rt_->find("GameServicesScreen"), nullptr);
  tap(Key::Escape);
  EXPECT_EQ(rt_->find("GameServicesScreen"), nullptr);
  EXPECT_EQ(focused(), "Canvas Geral/Play");
}

}  // namespace
}  // namespace kage
