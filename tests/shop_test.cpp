// The shop on its real scene: purchases against the balance with their
// sounds and notices, claims of goal skins (goal line, colours, nothing
// spent), a claim with no goal kind, owned cards, the description dialog,
// and a skin bought, worn and shown by the next run.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "MenuTest.h"
#include "audio/Audio.h"
#include "run/Player.h"
#include "services/SaveStore.h"
#include "shop/ShopController.h"
#include "shop/SkinBase.h"
#include "ui/Label.h"

namespace kage {
namespace {

// Drives the shop as a player does: each test writes the save entries it needs, opens the scene,
// presses buttons by their path, and then checks the dialogs, the sounds played since a mark, and
// what was saved. Saves come before open() so that the scene starts from them. The purchase and
// claim tests run over tables that sit right at the price or the goal. Audio runs in silent mode
// and is stopped after the base fixture's teardown, so it is still there while that runs.
class ShopTest : public MenuTest {
 protected:
  void SetUp() override {
    MenuTest::SetUp();
    Audio::start(Audio::Mode::Silent);
  }
  void TearDown() override {
    MenuTest::TearDown();
    Audio::stop();
  }
  static std::string card(const char* name) { return std::string("Canvas/Cards/") + name; }
  ShopController& shop() const { return part<ShopController>("ShopController"); }
};

// One press of Buy and Confirm on a coin card; the price has to agree with the one set in the shop
// scene.
struct PurchaseCase {
  const char* name;
  int balance;
  const char* card;
  const char* key;
  int price;
  bool accepted;
};

class PurchaseTest : public ShopTest, public ::testing::WithParamInterface<PurchaseCase> {};

TEST_P(PurchaseTest, ACoinSkinIsBoughtWhenTheBalanceCoversItsPrice) {
  const PurchaseCase& c = GetParam();
  SaveStore::saveInt("Moedas", c.balance);
  open("shop");
  EXPECT_EQ(text("Canvas/Balance/Value"), std::to_string(c.balance));
  // Sounds are counted from a mark, so those played earlier, for instance while the scene opened,
  // don't enter the comparison.
  std::size_t mark = soundMark();
  ASSERT_TRUE(click(card(c.card) + "/Buy"));
  EXPECT_EQ(soundsSince(mark), std::vector<std::string>{"NormalSound"});
  ASSERT_TRUE(shown("Canvas/Purchase"));
  EXPECT_EQ(text("Canvas/Purchase/Card/Title"), part<SkinBase>(card(c.card)).Titulo);
  EXPECT_EQ(text("Canvas/Purchase/Card/How"), "Buy it for " + std::to_string(c.price) + " coins.");
  // Opening the dialog hands the card's price and save key to the controller, and Confirm works
  // from these pending values.
  EXPECT_EQ(shop().CustoSkin, c.price);
  EXPECT_EQ(shop().NomeSkin, c.key);

  mark = soundMark();
  ASSERT_TRUE(click("Canvas/Purchase/Card/Confirm"));
  if (c.accepted) {
    // The order counts: first the approval, then the sound of the dialog closing. A refusal plays
    // only its own sound, because its dialog stays open.
    EXPECT_EQ(soundsSince(mark), (std::vector<std::string>{"AprovadoSound", "ReturnSound"}));
    // The fallback of -1 can't be a real balance here, so a missing entry can't pass for a correct
    // result.
    EXPECT_EQ(SaveStore::loadInt("Moedas", -1), c.balance - c.price);
    EXPECT_TRUE(SaveStore::loadBool(c.key, false));
    EXPECT_EQ(text("Canvas/Balance/Value"), std::to_string(c.balance - c.price));
    EXPECT_FALSE(shown("Canvas/Purchase"));
    // The card is given a few frames to swap its Buy button for Select after the purchase.
    frames(3);
    EXPECT_FALSE(shown(card(c.card) + "/Buy"));
    EXPECT_TRUE(shown(card(c.card) + "/Select"));
    return;
  }
  EXPECT_EQ(soundsSince(mark), std::vector<std::string>{"NegateSound"});
  EXPECT_TRUE(shown("Canvas/Purchase/Card/Not Enough"));
  EXPECT_TRUE(shown("Canvas/Purchase")) << "the dialog stays open";
  EXPECT_EQ(SaveStore::loadInt("Moedas", -1), c.balance);
  // Asks for the entry and not its value: a refused purchase must not write even a false.
  EXPECT_FALSE(SaveStore::exists(c.key));
  mark = soundMark();
  ASSERT_TRUE(click("Canvas/Purchase/Card/Cancel"));
  EXPECT_EQ(soundsSince(mark), std::vector<std::string>{"ReturnSound"});
  EXPECT_FALSE(shown("Canvas/Purchase"));
  // Asks for the notice's own flag, since its dialog is already hidden by now. A notice left on
  // would show again the next time the dialog opened.
  EXPECT_FALSE(at("Canvas/Purchase/Card/Not Enough").activeSelf()) << "closing hides the notice too";
  frames(3);
  EXPECT_TRUE(shown(card(c.card) + "/Buy"));
}

// The limit is tried from both sides: 300 coins for a price of 300 succeeds and leaves 0, while
// 299 is refused. With 1000 coins and a price of 800, 200 must remain.
INSTANTIATE_TEST_SUITE_P(Shop, PurchaseTest,
                         ::testing::Values(PurchaseCase{"PriceEqualToTheBalanceLeavesZero", 300, "Red", "SkinRed", 300, true},
                                           PurchaseCase{"OneCoinShort", 299, "Red", "SkinRed", 300, false},
                                           PurchaseCase{"ChangeLeft", 1000, "White", "SkinWhite", 800, true},
                                           PurchaseCase{"DearestOneCoinShort", 1499, "Jade", "SkinJade", 1500, false}),
                         [](const auto& p) { return std::string(p.param.name); });

// The total is a running count or record kept under its own key; the goal line shows it against
// the card's target.
struct ClaimCase {
  const char* name;
  const char* totalKey;
  int total;
  const char* card;
  const char* key;
  const char* goalLine;
  bool accepted;
};

class ClaimTest : public ShopTest, public ::testing::WithParamInterface<ClaimCase> {};

TEST_P(ClaimTest, AGoalSkinIsClaimedOnceItsGoalIsReachedAndCostsNothing) {
  const ClaimCase& c = GetParam();
  SaveStore::saveInt(c.totalKey, c.total);
  // A balance unrelated to the goal, there so that a claim that charged coins would be noticed.
  SaveStore::saveInt("Moedas", 777);
  open("shop");
  // Lets the cards update before the badge is looked at.
  frames(2);
  EXPECT_EQ(shown(card(c.card) + "/Badge"), c.accepted) << "the badge shows a goal reached";
  ASSERT_TRUE(click(card(c.card) + "/Buy"));
  ASSERT_TRUE(shown("Canvas/Acquire"));
  EXPECT_EQ(text("Canvas/Acquire/Card/Goal"), c.goalLine);
  // The colour depends on the same comparison that decides the claim, so it has to turn exactly
  // when the goal is met.
  EXPECT_EQ(part<Label>("Canvas/Acquire/Card/Goal").color(), c.accepted ? SkinBase::kGoalReached : SkinBase::kGoalAhead);

  const std::size_t mark = soundMark();
  ASSERT_TRUE(click("Canvas/Acquire/Card/Confirm"));
  EXPECT_EQ(SaveStore::loadInt(c.totalKey, -1), c.total) << "a claim spends nothing";
  EXPECT_EQ(SaveStore::loadInt("Moedas", -1), 777);
  if (c.accepted) {
    EXPECT_EQ(soundsSince(mark), (std::vector<std::string>{"AprovadoSound", "ReturnSound"}));
    EXPECT_TRUE(SaveStore::loadBool(c.key, false));
    EXPECT_FALSE(shown("Canvas/Acquire"));
    frames(3);
    EXPECT_TRUE(shown(card(c.card) + "/Select"));
    EXPECT_FALSE(shown(card(c.card) + "/Badge"));
  } else {
    EXPECT_EQ(soundsSince(mark), std::vector<std::string>{"NegateSound"});
    EXPECT_TRUE(shown("Canvas/Acquire/Card/Not Yet"));
    EXPECT_FALSE(SaveStore::exists(c.key));
  }
}

// The target itself is enough: a record of 1000 out of 1000 is accepted and 999 is not. The last
// row covers a total of zero.
INSTANTIATE_TEST_SUITE_P(
    Shop, ClaimTest,
    ::testing::Values(
        ClaimCase{"ThreeVideosOfThree", "totalPropagandasAssistidas", 3, "Sakura", "SkinSakura", "Videos watched: 3/3", true},
        ClaimCase{"RecordOfThousandMetres", "recorde", 1000, "Gold", "SkinGold", "Your record: 1000/1000", true},
        ClaimCase{"RecordOneMetreShort", "recorde", 999, "Gold", "SkinGold", "Your record: 999/1000", false},
        ClaimCase{"FiftyEnemies", "totalInimigosMortos", 50, "Shadow", "SkinShadow", "Enemies defeated: 50/50", true},
        ClaimCase{"NoEnemiesYet", "totalInimigosMortos", 0, "Shadow", "SkinShadow", "Enemies defeated: 0/50", false}),
    [](const auto& p) { return std::string(p.param.name); });

// A claim whose pending kind is a coin kind, or none, changes nothing and
// plays nothing.
TEST_F(ShopTest, AClaimWithoutAGoalKindDoesNothing) {
  // More than enough for any coin skin in these tests, so a lack of coins can't be what stops the
  // claim.
  SaveStore::saveInt("Moedas", 5000);
  open("shop");
  ASSERT_TRUE(click(card("Red") + "/Buy"));  // a coin card: the kind is not handed over
  ASSERT_EQ(shop().NomeSkin, "SkinRed");
  for (const char* kind : {"", "moeda"}) {
    SCOPED_TRACE(kind);
    // The kind is set by hand and the handler called directly, because a coin card's button leads
    // to the purchase dialog and not to this one.
    shop().TipoAdquirir = kind;
    const std::size_t mark = soundMark();
    shop().ConfirmarAdquirir();
    EXPECT_TRUE(soundsSince(mark).empty());
    EXPECT_FALSE(SaveStore::exists("SkinRed"));
    EXPECT_EQ(SaveStore::loadInt("Moedas", -1), 5000);
    // The controller holds its own copy of the balance, so both it and the saved one must stay as
    // they were.
    EXPECT_EQ(shop().Moedas, 5000);
  }
}

// An owned goal card: select instead of claim, no badge, no count.
TEST_F(ShopTest, AnOwnedGoalCardOffersItsSelectButtonAndCountsNothing) {
  // The record meets Gold's goal, so only ownership can keep the badge and the notification count
  // away.
  SaveStore::saveInt("recorde", 1000);
  SaveStore::saveBool("SkinGold", true);
  open("shop");
  frames(2);
  EXPECT_FALSE(shown(card("Gold") + "/Buy"));
  EXPECT_TRUE(shown(card("Gold") + "/Select"));
  EXPECT_FALSE(shown(card("Gold") + "/Badge"));
  EXPECT_EQ(shop().QuantidadeNotificacoes, 0);
}

TEST_F(ShopTest, TheDescriptionDialogShowsTheCardsTexts) {
  open("shop");
  std::size_t mark = soundMark();
  ASSERT_TRUE(click(card("Jade") + "/Info"));
  EXPECT_EQ(soundsSince(mark), std::vector<std::string>{"NormalSound"});
  ASSERT_TRUE(shown("Canvas/Description"));
  EXPECT_EQ(text("Canvas/Description/Card/Title"), "Jade Viper");
  // Compared with the card's own field, so the description can be reworded in the scene without
  // touching this test.
  EXPECT_EQ(text("Canvas/Description/Card/Text"), part<SkinBase>(card("Jade")).Descricao);
  mark = soundMark();
  ASSERT_TRUE(click("Canvas/Description/Card/Close"));
  EXPECT_EQ(soundsSince(mark), std::vector<std::string>{"ReturnSound"});
  EXPECT_FALSE(shown("Canvas/Description"));
}

// Every card names a skin the player has, and a key of its own.
TEST_F(ShopTest, EveryCardNamesAValidSkinAndItsOwnKey) {
  open("shop");
  std::vector<std::string> keys;
  std::vector<int> ids;
  for (SkinBase* c : rt_->findComponents<SkinBase>()) {
    SCOPED_TRACE(c->Titulo);
    EXPECT_FALSE(c->Titulo.empty());
    EXPECT_FALSE(c->Descricao.empty());
    EXPECT_FALSE(c->ComoAdquirir.empty());
    // Checked against the cards already visited, before this one is added; the other way round
    // each card would count itself.
    EXPECT_EQ(std::count(keys.begin(), keys.end(), c->NomeSave), 0);
    EXPECT_EQ(std::count(ids.begin(), ids.end(), c->IDSkin), 0);
    keys.push_back(c->NomeSave);
    ids.push_back(c->IDSkin);
  }
  EXPECT_EQ(keys.size(), 7u);
  // The ids are plain copies, so they stay usable once the shop scene has been replaced.
  rt_->loadSceneNow("game");
  rt_->frame();
  Player* ninja = rt_->findComponent<Player>();
  ASSERT_NE(ninja, nullptr);
  for (int id : ids) {
    // Has to stop the test, because the next line uses the id as an index.
    ASSERT_LT(id, static_cast<int>(ninja->SkinEscolhida.size()));
    EXPECT_TRUE(ninja->SkinEscolhida[static_cast<std::size_t>(id)]) << "skin " << id;
  }
}

// A player's road through the shop: buy a coin skin with saved coins, wear
// it, play, and the run shows it. The choice is saved in the frame of the
// press, before the menu loads.
TEST_F(ShopTest, ASkinBoughtAndSelectedIsTheOneTheNextRunShows) {
  SaveStore::saveInt("Moedas", 1600);
  SaveStore::saveBool("TutorialFinished", true);
  open("shop");
  ASSERT_TRUE(click(card("Jade") + "/Buy"));
  ASSERT_TRUE(click("Canvas/Purchase/Card/Confirm"));
  frames(3);
  const std::size_t mark = soundMark();
  ASSERT_TRUE(click(card("Jade") + "/Select"));
  EXPECT_EQ(soundsSince(mark), std::vector<std::string>{"ReturnSound"});
  // Jade's skin id, written within the frame of the press. The scene is still the shop at this
  // point and changes to the menu one frame later.
  EXPECT_EQ(SaveStore::loadInt("SkinEscolhida", -1), 3);
  EXPECT_EQ(rt_->sceneName(), "shop");
  frames(1);
  ASSERT_EQ(rt_->sceneName(), "menu");
  frames(1);
  // 1600 coins less Jade's price of 1500; the menu shows the balance saved by the purchase.
  EXPECT_EQ(text("Canvas Geral/Balance/Value"), "100");
  ASSERT_TRUE(click("Canvas Geral/Play"));
  seconds(1.6);
  ASSERT_EQ(rt_->sceneName(), "game");
  frames(2);
  // All seven skins are looked at, so another one left visible along with Jade fails too.
  for (const char* skin : {"Classic", "Red", "White", "Jade", "Shadow", "Gold", "Sakura"})
    EXPECT_EQ(shown(std::string("Player/Skins/") + skin), std::string(skin) == "Jade") << skin;
}

}  // namespace
}  // namespace kage
