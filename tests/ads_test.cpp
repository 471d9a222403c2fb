// The rewarded-video buttons of the death screen (AdsManager) and of the
// menu (AdsManagerShop) on fixture scenes, pressed as a player presses
// them, with the reachability check going to loopback servers: one that
// answers, an address that refuses, one that never answers. The video
// service's outcome is forced; the stand-in card has its own tests.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "AdsTest.h"
#include "Loopback.h"
#include "ads/AdsManager.h"
#include "ads/AdsManagerShop.h"
#include "hud/SomaCoinsUI.h"
#include "hud/UIManager.h"
#include "hud/UIMenuDeath.h"
#include "menus/MainMenu.h"
#include "run/gameManager.h"
#include "services/SaveStore.h"

namespace kage {
namespace {

// Full object path of the death screen's button, used for pressing it and for finding it again.
// Renaming an object on the path in the fixture scene makes `at` throw before anything about the
// video is checked.
constexpr const char* kDeathButton = "Canvas/MyMenuDeath/Double";
constexpr const char* kMenuButton = "Canvas Geral/Video";
// This and the next text are compared whole with the lines logged after "Connected", so even a
// change of punctuation in the game's message fails the tests.
constexpr const char* kFailedLine = "The video failed, it must not have been ready";
constexpr const char* kSkippedLine = "You skipped the ad! No gems for you";

// Puts a known balance and video count in the save, opens one of the two scenes, and gives the
// tests one way to ask whether that scene's sequence has ended. A press only starts the sequence;
// frames have to run before its outcome can be read, which is why the tests alternate between
// clicks and `runUntil`.
class AdsSequenceTest : public AdsTest {
 protected:
  // A run that has just ended: `balance` saved before it, `coins` picked
  // up, `videos` watched so far; the death sequence's share of it (the
  // balance paid, the death screen shown).
  Runtime& deadRun(int balance, int coins, int videos = 0) {
    // Both values are saved before the scene opens, so that whatever its components read on
    // starting is already this test's and not what an earlier round left behind.
    SaveStore::saveInt("Moedas", balance);
    SaveStore::saveInt("totalPropagandasAssistidas", videos);
    Runtime& rt = open("game");
    gameManager* gm = gameManager::Instance();
    // Picks up one coin per call and then pays them into the balance: with a balance of 100 and 7
    // coins, the save holds 107 when this returns. Tests comparing saved files must therefore take
    // their snapshot afterwards.
    for (int i = 0; i < coins; ++i) gm->CoinsPlayer();
    gm->SomarMoedas();
    UIManager::Instance()->TelaMenuDeathOn();
    rt.frame();  // the death screen's first frame: its button goes on
    return rt;
  }
  Runtime& menu(int balance, int videos = 0) {
    // The save is filled before `open`, because the menu reads its balance from it; a value saved
    // later would not be in the figure it shows.
    SaveStore::saveInt("Moedas", balance);
    SaveStore::saveInt("totalPropagandasAssistidas", videos);
    open("menu");
    // The menu's first fixed step is behind us: on a fresh data directory it
    // writes the first video time, which is none of the video's doing.
    rt_->frame();
    return *rt_;
  }
  // Finds the sequence of the running scene, taking every name but "game" for the menu. The scene
  // must already be open, and the reference must not be kept over a scene load, which replaces the
  // component.
  AdsSequence& sequenceOf(const char* scene) {
    if (std::string(scene) == "game") return *rt_->findComponent<AdsManager>();
    return *rt_->findComponent<AdsManagerShop>();
  }
  // Looks the component up anew on each call, so it can serve as a `runUntil` condition without
  // holding a reference from frame to frame.
  bool settled(const char* scene) { return !sequenceOf(scene).busy(); }

  Button& deathButton() const { return *at(kDeathButton).get<Button>(); }
};

// What a test needs to run the same steps in either scene. The name also decides between `deadRun`
// and `menu`, and which component `sequenceOf` returns.
struct Scene {
  const char* name;
  const char* button;
  const char* popup;
  const char* popupClose;
};
const Scene kScenes[] = {
    {"game", kDeathButton, "Canvas/NoInternet", "Canvas/NoInternet/Close"},
    {"menu", kMenuButton, "Canvas Geral/NoInternet", "Canvas Geral/NoInternet/Close"},
};

// A refused connection and a status of 500 must end alike: getting an answer is not enough to
// count as connected. Two scenes and two addresses make four rounds, each with its scene opened
// afresh.
TEST_F(AdsSequenceTest, WithNoNetworkAPressShowsThePopUpAndAsksForNoVideo) {
  LoopbackServer failing(500);
  struct Address {
    const char* what;
    std::string url;
  };
  // The failing server already holds its port when `refusingUrl` takes and releases another one.
  // In the opposite order the server could be given the port just released, and the "refused"
  // address would answer.
  const Address addresses[] = {{"refused", refusingUrl()}, {"an error answer", failing.url()}};
  for (const Scene& s : kScenes)
    for (const Address& a : addresses) {
      SCOPED_TRACE(std::string(s.name) + ", " + a.what);
      Http::setReachabilityUrl(a.url);
      if (std::string(s.name) == "game")
        deadRun(100, 7);
      else
        menu(100);
      // Taken after the set-up, which itself writes the save, and before the press, so that a
      // difference later can only come from the sequence.
      const DumpJson before = savedFiles();
      // Counters and log are emptied after the scene is up, so the exact counts below cover this
      // round's press alone.
      RewardedVideo::reset();
      Log::clear();
      ASSERT_TRUE(click(s.button));
      // No frame has run since the click, so the outcome of the check cannot have reached the
      // scene yet.
      EXPECT_FALSE(shown(s.popup)) << "the check is still on its way";
      ASSERT_TRUE(runUntil([&] { return settled(s.name); }));
      EXPECT_EQ(lines("Not Connected"), 1);
      // "Not Connected" contains "Connected", so this zero also depends on `lines` telling the two
      // apart and not matching any part of a line.
      EXPECT_EQ(lines("Connected"), 0);
      EXPECT_TRUE(shown(s.popup));
      EXPECT_EQ(RewardedVideo::readyChecks(), 0);
      EXPECT_EQ(RewardedVideo::showsAsked(), 0);
      // Ten more frames give a late write to the save or a repeated log line the chance to show.
      for (int i = 0; i < 10; ++i) rt_->frame();
      EXPECT_EQ(savedFiles(), before);
      EXPECT_EQ(lines("Not Connected"), 1);
      ASSERT_TRUE(click(s.popupClose));
      EXPECT_FALSE(shown(s.popup));
    }
}

// The check succeeds, but the one question whether a video is ready is answered with no. The press
// must then end quietly: no pop-up, no card, no further log line and no change to the save.
TEST_F(AdsSequenceTest, OnlineWithNoVideoReadyNothingFollowsConnected) {
  LoopbackServer server;
  Http::setReachabilityUrl(server.url());
  struct Case {
    const char* what;
    RewardedVideo::Mode mode;
  };
  // The stand-in is still loading its first video in the first seconds.
  const Case cases[] = {{"never ready", RewardedVideo::Mode::Unready}, {"still loading", RewardedVideo::Mode::StandIn}};
  for (const Scene& s : kScenes)
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(s.name) + ", " + c.what);
      RewardedVideo::setMode(c.mode);
      if (std::string(s.name) == "game")
        deadRun(100, 7);
      else
        menu(100);
      RewardedVideo::reset();
      const DumpJson before = savedFiles();
      // One server serves all four rounds and its count keeps growing, so each round compares with
      // its own start: the first goes from 0 to 1, the fourth from 3 to 4.
      const int requests = server.requests();
      Log::clear();
      ASSERT_TRUE(click(s.button));
      ASSERT_TRUE(runUntil([&] { return settled(s.name); }));
      EXPECT_EQ(server.requests(), requests + 1);
      EXPECT_EQ(lines("Connected"), 1);
      EXPECT_TRUE(infoAfter("Connected").empty());
      EXPECT_EQ(RewardedVideo::readyChecks(), 1);
      EXPECT_EQ(RewardedVideo::showsAsked(), 0);
      EXPECT_FALSE(shown(s.popup));
      EXPECT_EQ(rt_->find("SponsorCard"), nullptr);
      EXPECT_EQ(savedFiles(), before);
    }
}

// Follows the numbers through one doubling: 100 saved and 7 picked up give 107 at death, the video
// adds the same 7 again for 114, the run's count goes from 7 to 14, and the videos watched from 3
// to 4.
TEST_F(AdsSequenceTest, AFinishedVideoDoublesTheRunsCoinsOnceAndDimsTheButton) {
  LoopbackServer server;
  Http::setReachabilityUrl(server.url());
  Runtime& rt = deadRun(100, 7, 3);
  EXPECT_EQ(SaveStore::loadInt("Moedas", -1), 107);
  EXPECT_EQ(text("Canvas/MyMenuDeath/Coins"), "7");
  ASSERT_TRUE(click(kDeathButton));
  ASSERT_TRUE(runUntil([&] { return settled("game"); }));
  EXPECT_EQ(lines("Connected"), 1);
  EXPECT_EQ(lines(kFailedLine) + lines(kSkippedLine), 0);

  gameManager* gm = gameManager::Instance();
  EXPECT_EQ(gm->QuantidadeAtualMoedas, 14);
  // Only the run's count doubles; this field keeps the 7 coins collected, which is also the amount
  // the video added.
  EXPECT_EQ(gm->TempMoedas, 7);
  rt.frame();
  EXPECT_EQ(text("Canvas/MyMenuDeath/Coins"), "14");
  EXPECT_EQ(SaveStore::loadInt("Moedas", -1), 114) << "7 more than the death gave";
  EXPECT_EQ(SaveStore::loadInt("totalPropagandasAssistidas", -1), 4);

  Button& button = deathButton();
  EXPECT_FALSE(button.interactable());
  // Dimming changes the alpha alone, to 150/255 or about 0.59: the icons stay white and the
  // caption black.
  const Color iconOff{1, 1, 1, 150.0f / 255};
  const Color captionOff{0, 0, 0, 150.0f / 255};
  EXPECT_EQ(at("Canvas/MyMenuDeath/Double/Coin").get<Image>()->color(), iconOff);
  EXPECT_EQ(at("Canvas/MyMenuDeath/Double/Video").get<Image>()->color(), iconOff);
  EXPECT_EQ(at("Canvas/MyMenuDeath/Double/Caption").get<Label>()->color(), captionOff);

  // The tally runs over the coin figure, whose plain label gives way to it.
  EXPECT_NE(rt.findWithTag("CoinTextAnim"), nullptr);
  rt.frame();
  rt.frame();
  EXPECT_FALSE(shown("Canvas/MyMenuDeath/Coins"));

  // A run is doubled once: the dimmed button takes no more presses.
  EXPECT_FALSE(click(kDeathButton));
  // Half a minute's worth of patience is not needed: thirty frames are enough for a request or
  // payment wrongly started by the refused press to show in the counts below.
  for (int i = 0; i < 30; ++i) rt.frame();
  EXPECT_EQ(server.requests(), 1);
  EXPECT_EQ(SaveStore::loadInt("Moedas", -1), 114);
  EXPECT_EQ(gm->QuantidadeAtualMoedas, 14);
}

TEST_F(AdsSequenceTest, SkippedAndFailedVideosLogTheirLinesAndPayNothing) {
  LoopbackServer server;
  Http::setReachabilityUrl(server.url());
  struct Case {
    RewardedVideo::Mode mode;
    const char* line;
  };
  const Case cases[] = {{RewardedVideo::Mode::Skipped, kSkippedLine}, {RewardedVideo::Mode::Failed, kFailedLine}};
  for (const Scene& s : kScenes)
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(s.name) + ", " + c.line);
      RewardedVideo::setMode(c.mode);
      const bool game = std::string(s.name) == "game";
      if (game)
        deadRun(100, 7);
      else
        menu(100);
      // The id of the first object stands for the loaded scene. A reload would build new objects
      // with new ids, even though their names stayed the same.
      const ObjectId scene = rt_->objects().front()->id();
      const DumpJson before = savedFiles();
      Log::clear();
      ASSERT_TRUE(click(s.button));
      ASSERT_TRUE(runUntil([&] { return settled(s.name); }));
      EXPECT_EQ(lines(c.line), 1);
      // Comparing with a list of one element also rules out a second message and the line of the
      // other outcome.
      EXPECT_EQ(infoAfter("Connected"), std::vector<std::string>{c.line});
      for (int i = 0; i < 5; ++i) rt_->frame();
      EXPECT_EQ(savedFiles(), before);
      EXPECT_EQ(rt_->objects().front()->id(), scene) << "no reload";
      EXPECT_EQ(rt_->findWithTag("CoinTextAnim"), nullptr);
      if (game) {
        EXPECT_EQ(gameManager::Instance()->QuantidadeAtualMoedas, 7);
        EXPECT_EQ(text("Canvas/MyMenuDeath/Coins"), "7");
        EXPECT_TRUE(deathButton().interactable());
        EXPECT_EQ(at("Canvas/MyMenuDeath/Double/Coin").get<Image>()->color(), (Color{1, 1, 1, 1}));
        EXPECT_EQ(at("Canvas/MyMenuDeath/Double/Caption").get<Label>()->color(), (Color{0, 0, 0, 1}));
      }
      // The sequence is over: the button works again.
      const int requests = server.requests();
      ASSERT_TRUE(click(s.button));
      ASSERT_TRUE(runUntil([&] { return settled(s.name); }));
      EXPECT_EQ(server.requests(), requests + 1);
      EXPECT_EQ(lines(c.line), 2);
    }
}

// A finished video adds 500 to the saved 1000 and takes the video count from 2 to 3, then loads
// the menu again. The test follows the payment into the save, and from there into the new menu's
// own fields.
TEST_F(AdsSequenceTest, AFinishedMenuVideoPaysFiveHundredAndReloadsTheMenu) {
  LoopbackServer server;
  Http::setReachabilityUrl(server.url());
  const DateTime moment = *DateTime::parseRoundTrip("2026-03-04T12:30:15.0000000+01:00");
  // With the clock fixed before the menu opens, the saved video time can be compared for equality,
  // without a tolerance.
  Clock::fix(moment);
  Runtime& rt = menu(1000, 2);
  EXPECT_EQ(text("Canvas Geral/Coins/Value"), "1000");
  // The reload is recognised by this id changing under the same name. The component's busy state
  // would not do, since the reload replaces the component that holds it.
  const ObjectId firstMenu = rt.find("Canvas Geral")->id();
  ASSERT_TRUE(click(kMenuButton));
  // The result comes in the frame after the check; the reload at its end.
  ASSERT_TRUE(runUntil([&] { return rt.find("Canvas Geral")->id() != firstMenu; }));
  EXPECT_EQ(SaveStore::loadInt("Moedas", -1), 1500);
  EXPECT_EQ(SaveStore::loadInt("totalPropagandasAssistidas", -1), 3);
  ASSERT_TRUE(SaveStore::exists("PropagandaAssistida"));
  EXPECT_EQ(SaveStore::loadDateTime("PropagandaAssistida", DateTime::zero()), moment);
  EXPECT_EQ(rt.sceneName(), "menu");

  // The tally came through the reload, and draws over the new menu.
  Object* tally = rt.findWithTag("CoinTextAnim");
  ASSERT_NE(tally, nullptr);
  EXPECT_NE(tally->get<SomaCoinsUI>(), nullptr);
  // The tally's descendants come after it in the object list, so the list's last entry is compared
  // with the last child of its last child and not with the tally itself.
  EXPECT_EQ(rt.objects().back().get(), tally->children().back()->children().back())
      << "a kept object comes after the scene it was carried into";
  // Looked up only after the reload, because the component that was pressed belonged to the old
  // menu; the frame then lets the new one read the save.
  AdsManagerShop* shop = rt.findComponent<AdsManagerShop>();
  rt.frame();
  EXPECT_EQ(fieldOf(*shop, "Moedas"), 1500) << "the new menu read the paid balance";
  EXPECT_EQ(fieldOf(*shop, "TotalPropagandas"), 3);
}

// Separates two uses of the name "MyMenuDeath": without such an object nothing is paid and a
// warning is logged, while a bare object of that name is enough for the payment but not for
// dimming the button.
TEST_F(AdsSequenceTest, WithoutMyMenuDeathAFinishedVideoPaysNothing) {
  LoopbackServer server;
  Http::setReachabilityUrl(server.url());
  Runtime& rt = deadRun(100, 7, 3);
  // Renamed only after `deadRun` has shown the screen under its usual name. The button's path
  // changes with its parent, hence the different path in the clicks below.
  at("Canvas/MyMenuDeath").setName("Death Screen");
  ASSERT_TRUE(click("Canvas/Death Screen/Double"));
  ASSERT_TRUE(runUntil([&] { return settled("game"); }));
  rt.frame();
  EXPECT_EQ(gameManager::Instance()->QuantidadeAtualMoedas, 7);
  EXPECT_EQ(SaveStore::loadInt("Moedas", -1), 107);
  EXPECT_EQ(SaveStore::loadInt("totalPropagandasAssistidas", -1), 3);
  EXPECT_EQ(rt.findWithTag("CoinTextAnim"), nullptr);
  EXPECT_TRUE(at("Canvas/Death Screen/Double").get<Button>()->interactable());
  EXPECT_TRUE(Log::contains(LogLevel::Warning, "no object named \"MyMenuDeath\""));

  // An object of that name without the death screen's part: the coins are
  // doubled and counted, only the button is left as it was.
  rt.createObject("MyMenuDeath");
  // The unpaid first video left the button enabled, so the same run can be tried again: 7 becomes
  // 14, 107 becomes 114 and the video count goes from 3 to 4.
  ASSERT_TRUE(click("Canvas/Death Screen/Double"));
  ASSERT_TRUE(runUntil([&] { return settled("game"); }));
  EXPECT_EQ(gameManager::Instance()->QuantidadeAtualMoedas, 14);
  EXPECT_EQ(SaveStore::loadInt("Moedas", -1), 114);
  EXPECT_EQ(SaveStore::loadInt("totalPropagandasAssistidas", -1), 4);
  EXPECT_TRUE(at("Canvas/Death Screen/Double").get<Button>()->interactable());
}

TEST_F(AdsSequenceTest, AServerThatNeverAnswersEndsInNotConnectedAfterTheTimeOut) {
  // Checked before the override below, since afterwards the default could no longer be seen.
  EXPECT_DOUBLE_EQ(Http::timeout(), 10) << "the game's own time-out";
  constexpr double kShortTimeout = 0.5;
  Http::setTimeout(kShortTimeout);
  // Connections are never accepted here and wait in the socket's backlog; the two rounds fit
  // easily into its 16 places.
  SilentServer silent;
  Http::setReachabilityUrl(silent.url());
  for (const Scene& s : kScenes) {
    SCOPED_TRACE(s.name);
    if (std::string(s.name) == "game")
      deadRun(100, 7);
    else
      menu(100);
    Log::clear();
    // The time-out runs in real time, not game time, so it is measured with a steady clock, which
    // adjustments of the system time do not move.
    const auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(click(s.button));
    ASSERT_TRUE(runUntil([&] { return lines("Not Connected") > 0; }, 5));
    const double waited = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // The wait must last at least 0.475 s, which shows that the time-out ended it and not an early
    // refusal; the upper bound of 2.5 s leaves room for a slow machine.
    EXPECT_GE(waited, kShortTimeout * 0.95);
    EXPECT_LT(waited, kShortTimeout + 2);
    EXPECT_TRUE(shown(s.popup));
    EXPECT_FALSE(sequenceOf(s.name).busy()) << "the button works again";
    EXPECT_EQ(RewardedVideo::showsAsked(), 0);
  }
}

// Presses four times during one sequence and expects one request, one ready check, one video and
// one payment. Each click still returns true, because the button stays enabled: it is the running
// sequence that ignores the press.
TEST_F(AdsSequenceTest, PressesDuringASequenceStartNothing) {
  LoopbackServer server;
  Http::setReachabilityUrl(server.url());
  for (const Scene& s : kScenes) {
    SCOPED_TRACE(s.name);
    const bool game = std::string(s.name) == "game";
    if (game)
      deadRun(100, 7, 3);
    else
      menu(1000, 2);
    RewardedVideo::reset();
    const int requests = server.requests();
    // Two presses in one frame, one while the check is on its way, and one
    // after the video was asked for, before its result.
    ASSERT_TRUE(click(s.button));
    ASSERT_TRUE(click(s.button));
    rt_->frame();
    ASSERT_TRUE(click(s.button));
    // Waits for the moment between asking for the video and receiving its result, so that the last
    // press falls into that gap.
    ASSERT_TRUE(runUntil([&] { return RewardedVideo::showsAsked() > 0; }));
    ASSERT_TRUE(click(s.button));
    ASSERT_TRUE(runUntil([&] { return game ? settled(s.name) : SaveStore::loadInt("Moedas", 0) != 1000; }));
    // Extra frames let a second sequence, had one been started, reach the server or the save
    // before the counts are read.
    for (int i = 0; i < 10; ++i) rt_->frame();
    EXPECT_EQ(server.requests(), requests + 1);
    EXPECT_EQ(RewardedVideo::readyChecks(), 1);
    EXPECT_EQ(RewardedVideo::showsAsked(), 1);
    EXPECT_EQ(lines("Connected"), 1);
    if (game) {
      EXPECT_EQ(gameManager::Instance()->QuantidadeAtualMoedas, 14);
      EXPECT_EQ(SaveStore::loadInt("Moedas", -1), 114);
      EXPECT_EQ(SaveStore::loadInt("totalPropagandasAssistidas", -1), 4);
    } else {
      EXPECT_EQ(SaveStore::loadInt("Moedas", -1), 1500);
      EXPECT_EQ(SaveStore::loadInt("totalPropagandasAssistidas", -1), 3);
    }
    // Cleared for the next scene, whose single "Connected" would otherwise be counted together
    // with this one's.
    Log::clear();
  }
}

}  // namespace
}  // namespace kage
