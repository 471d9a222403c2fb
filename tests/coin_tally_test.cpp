// The animated coin tallies, from the game's own templates, on the fixture
// menu and death screen: what each label shows frame by frame, where the
// counts start and end, and when a tally goes.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "AdsTest.h"
#include "Loopback.h"
#include "ads/AdsManagerShop.h"
#include "hud/SomaCoinsUI.h"
#include "hud/SomaCoinsUIGame.h"
#include "hud/UIManager.h"
#include "menus/MainMenu.h"
#include "run/gameManager.h"
#include "services/SaveStore.h"

namespace kage {
namespace {

constexpr const char* kTag = "CoinTextAnim";

class CoinTallyTest : public AdsTest {
 protected:
  Object* tally() const { return rt_->findWithTag(kTag); }
  std::string figure(const char* path = "Balance/Figure") const { return tally()->find(path)->get<Label>()->text(); }
  std::string amount() const { return tally()->find("Paid/Amount")->get<Label>()->text(); }
  Object* makeMenuTally() { return rt_->instantiate(*rt_->templateNamed("CoinTallyMenu"), {}); }
  static double number(const std::string& s) { return std::stod(s); }
};

// The decision on the menu tally's start: its first frame follows the
// reloaded menu's, so it reads the paid balance and counts from that less
// the 500 up to it; the plain label that comes back shows the same number.
TEST_F(CoinTallyTest, TheMenuTallyCountsFromTheBalanceBeforeThePaymentToTheSavedOne) {
  SaveStore::saveInt("Moedas", 1000);
  LoopbackServer server;
  Http::setReachabilityUrl(server.url());
  Runtime& rt = open("menu");
  // The reward comes inside a frame, whose end reloads the menu.
  ASSERT_TRUE(click("Canvas Geral/Video"));
  ASSERT_TRUE(runUntil([&] { return tally() != nullptr; }));
  EXPECT_EQ(fieldOf(*rt.findComponent<MainMenu>(), "Moedas"), 0) << "the new menu has not had its first frame";
  rt.frame();  // the tally's first frame, after the new menu's
  EXPECT_EQ(fieldOf(*rt.findComponent<MainMenu>(), "Moedas"), 1500);
  EXPECT_EQ(figure(), "1000");
  EXPECT_EQ(amount(), "500");
  EXPECT_FALSE(shown("Canvas Geral/Coins")) << "the plain balance gives way";

  const double perFrame = 500 / 1.5 / 60;
  std::vector<double> figures, amounts;
  while (Object* t = tally()) {
    (void)t;
    rt.frame();
    if (!tally()) break;
    figures.push_back(number(figure()));
    amounts.push_back(number(amount()));
    ASSERT_LT(figures.size(), 200u);
  }
  ASSERT_FALSE(figures.empty());
  EXPECT_NEAR(figures.front(), 1000 + perFrame, 1);
  for (std::size_t i = 1; i < figures.size(); ++i) {
    EXPECT_GE(figures[i], figures[i - 1]);
    EXPECT_LE(amounts[i], amounts[i - 1]);
  }
  EXPECT_EQ(amounts.back(), 0);
  EXPECT_GE(figures.back(), 1500);
  EXPECT_LE(figures.back(), 1500 + std::ceil(perFrame));
  rt.frame();
  rt.frame();  // one of the two holds a fixed step
  EXPECT_TRUE(shown("Canvas Geral/Coins"));
  EXPECT_EQ(text("Canvas Geral/Coins/Value"), "1500");
  EXPECT_EQ(SaveStore::loadInt("Moedas", -1), 1500) << "the tally only shows";
}

TEST_F(CoinTallyTest, EdgeCasesOfTheCounts) {
  struct Case {
    const char* what;
    int saved;         // the balance as the menu loads it (the 500 paid included)
    float paid;        // QuantidadeCoins
    float duration;
    bool goesAtFirst;  // removed at the end of its first frame
    const char* firstFigure;
    const char* firstAmount;
    const char* nextFigure;  // after the first counting frame
    const char* nextAmount;
  };
  const Case cases[] = {
      {"duration 0: 0 at once, no count-up", 1500, 500, 0, true, "1000", "0", "", ""},
      {"amount 0", 1500, 0, 1.5f, true, "1000", "0", "", ""},
      {"a balance of 0 counts from 1", 500, 500, 1.5f, false, "0", "500", "7", "494"},  // 1 + 500/1.5/60
      {"a plain count", 1500, 500, 1.5f, false, "1000", "500", "1006", "494"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SaveStore::saveInt("Moedas", c.saved);
    Runtime& rt = open("menu");
    // What the player sees: the labels as each frame draws them.
    struct Seen {
      std::string figure, amount;
    };
    std::vector<Seen> seen;
    rt.onPhase(Runtime::Phase::Render, [&] {
      if (Object* t = rt.findWithTag(kTag))
        seen.push_back({t->find("Balance/Figure")->get<Label>()->text(), t->find("Paid/Amount")->get<Label>()->text()});
    });
    ObjectRef t = makeMenuTally();
    ASSERT_TRUE(t);
    SomaCoinsUI* counter = t->get<SomaCoinsUI>();
    counter->QuantidadeCoins = c.paid;
    counter->duration = c.duration;
    seen.clear();
    rt.frame();  // its first frame
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].figure, c.firstFigure);
    EXPECT_EQ(seen[0].amount, c.firstAmount);
    if (c.goesAtFirst) {
      EXPECT_FALSE(t);
      for (int i = 0; i < 5; ++i) rt.frame();
      EXPECT_EQ(seen.size(), 1u);
      continue;
    }
    ASSERT_TRUE(t);
    rt.frame();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[1].figure, c.nextFigure) << "each label changes first on the frame after the first frame";
    EXPECT_EQ(seen[1].amount, c.nextAmount);
  }
}

TEST_F(CoinTallyTest, LeavingTheMenuRemovesItsTallyAndASecondOneRemovesItself) {
  SaveStore::saveInt("Moedas", 1500);
  Runtime& rt = open("menu");
  Object* first = makeMenuTally();
  ObjectRef firstRef = first;
  ObjectRef second = makeMenuTally();
  EXPECT_EQ(SomaCoinsUI::instance(), first->get<SomaCoinsUI>());
  rt.frame();
  EXPECT_FALSE(second) << "the second removed itself";
  ASSERT_TRUE(firstRef);
  for (int i = 0; i < 10; ++i) rt.frame();
  EXPECT_TRUE(firstRef) << "the first goes on";
  EXPECT_NE(number(figure()), 1000);

  rt.loadScene("shop");
  rt.frame();
  EXPECT_EQ(rt.sceneName(), "shop");
  EXPECT_TRUE(firstRef) << "kept across the load, for a frame";
  rt.frame();
  EXPECT_FALSE(firstRef);
  EXPECT_EQ(SomaCoinsUI::instance(), nullptr);
}

TEST_F(CoinTallyTest, TheDeathScreenTallyCountsTheRunsCoinsFromNToTwoN) {
  SaveStore::saveInt("Moedas", 100);
  Runtime& rt = open("game");
  gameManager* gm = gameManager::Instance();
  for (int i = 0; i < 12; ++i) gm->CoinsPlayer();
  gm->SomarMoedas();
  UIManager::Instance()->TelaMenuDeathOn();
  rt.frame();
  gm->DobleCoins();
  ASSERT_NE(tally(), nullptr);
  EXPECT_NE(tally()->get<SomaCoinsUIGame>(), nullptr);
  rt.frame();
  EXPECT_EQ(figure("Figure"), "24");
  EXPECT_EQ(amount(), "12");
  EXPECT_FLOAT_EQ(tally()->get<SomaCoinsUIGame>()->QuantidadeCoins, 12);

  std::vector<double> figures;
  for (int i = 0; i < 200 && tally(); ++i) {
    rt.frame();
    if (tally()) figures.push_back(number(figure("Figure")));
  }
  EXPECT_EQ(tally(), nullptr);
  ASSERT_FALSE(figures.empty());
  EXPECT_NEAR(figures.front(), 12 + 12 / 1.5 / 60, 0.5);
  EXPECT_GE(figures.back(), 24);
  EXPECT_LE(figures.back(), 25);
  rt.frame();
  rt.frame();
  EXPECT_TRUE(shown("Canvas/MyMenuDeath/Coins"));
  EXPECT_EQ(text("Canvas/MyMenuDeath/Coins"), "24");

  // It ends with its scene: a restart leaves none behind.
  gm = gameManager::Instance();
  gm->DobleCoins();
  ASSERT_NE(tally(), nullptr);
  UIManager::Instance()->RestartButton();
  rt.frame();
  EXPECT_EQ(tally(), nullptr);
}

}  // namespace
}  // namespace kage
