// The run state on small fixture scenes, frame by frame: travel turned into
// metres one per frame at most, the record raised during the run, the coin
// balance paid at death and doubled after the video (checked in the saved
// files' own bytes), the kill and video totals, what a run left through the
// pause menu saves, the score sent to the leaderboard, the plain coin label
// giving way to the animated tally, and the missing-singleton lines.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>
#include <nlohmann/json.hpp>

#include "core/Fields.h"
#include "GameTest.h"
#include "game/SavedKeys.h"
#include "game/Tags.h"
#include "hud/UIManager.h"
#include "services/GameServices.h"
#include "ui/Label.h"
#include "core/Log.h"
#include "core/Runtime.h"
#include "run/gameManager.h"
#include "game/GPGSIds.h"
#include "services/SaveStore.h"

namespace kage {
namespace {

namespace fs = std::filesystem;

constexpr const char* kBom = "\xEF\xBB\xBF";

class RunStateTest : public GameTest {
 protected:
  // One assets directory for the whole suite: clips are made once per
  // assets directory and kept, so a directory per test would synthesise
  // the theme again every time.
  static void SetUpTestSuite() {
    assets_ = fs::temp_directory_path() / ("kage-run-state-test-assets-" + std::to_string(::getpid()));
    fs::remove_all(assets_);
    makeAssets(assets_);
  }
  static void TearDownTestSuite() { fs::remove_all(assets_); }

  void TearDown() override {
    GameServices::shared().shutdown();
    GameTest::TearDown();
  }

  // The game's own assets, with the fixture scenes loadable by name (the
  // restart loads the scene named in the UI) and the fixture tally template.
  static void makeAssets(const fs::path& assets) {
    const fs::path source = KAGE_SOURCE_ASSETS;
    fs::create_directories(assets / "templates");
    for (auto& e : fs::directory_iterator(source))
      if (e.path().filename() != "templates" && e.path().filename() != "scenes")
        fs::create_symlink(e.path(), assets / e.path().filename());
    if (fs::exists(source / "templates"))
      for (auto& e : fs::directory_iterator(source / "templates"))
        fs::create_symlink(e.path(), assets / "templates" / e.path().filename());
    fs::create_symlink(fixture("run_coin_tally.json"), assets / "templates" / "run_coin_tally.json");
    fs::create_directory_symlink(KAGE_FIXTURES, assets / "scenes");
  }

  // Loads the scene and runs its first frame, where the saved values are read.
  Runtime& start(const char* scene) {
    startNamed(assets_, scene);
    rt_->frame();
    return *rt_;
  }

  gameManager& gm() {
    Object* o = rt_->find("GameManager");
    EXPECT_NE(o, nullptr);
    gameManager* g = o ? o->get<gameManager>() : nullptr;
    EXPECT_NE(g, nullptr);
    return *g;
  }

  // A private counter, read the way a headless dump shows it.
  static int counter(const gameManager& g, const char* name) {
    const FieldInfo* f = g.type().field(name);
    EXPECT_NE(f, nullptr) << name;
    return f ? f->save(g).get<int>() : -1;
  }

  std::string label(const char* path) const {
    Object* o = rt_->findPath(path);
    Label* l = o ? o->get<Label>() : nullptr;
    return l ? l->text() : "<no label at " + std::string(path) + ">";
  }

  std::string savedBytes(const char* key) const {
    std::ifstream in(dataDir() / key, std::ios::binary);
    if (!in) return "<no file>";
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

  // Travel that passes the threshold of metre n, one frame per metre.
  void runMetres(int from, int to) {
    for (int n = from + 1; n <= to; ++n) {
      gm().ContagemDistancia(static_cast<float>(5 * n) + 0.01f);
      rt_->frame();
    }
  }

  static inline fs::path assets_;
};

TEST_F(RunStateTest, TravelCountsOneMetrePerFiveUnitsAndAtMostOnePerFrame) {
  struct Case {
    const char* name;
    std::vector<float> travel;  // one call per frame
    std::vector<int> metres;    // after each call
    int nextThreshold;
  };
  const Case cases[] = {
      {"exactly 5 counts nothing", {5}, {0}, 5},
      {"5.01 counts the first metre", {5.01f}, {1}, 10},
      {"a jump from 4 to 16 is counted over the next frames", {4, 16, 16, 16, 16}, {0, 1, 2, 3, 3}, 20},
      {"exactly the next threshold waits for more travel", {5.01f, 10, 10.01f}, {1, 1, 2}, 15},
      {"no travel counts nothing", {0, 0}, {0, 0}, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    start("run_game");
    for (std::size_t i = 0; i < c.travel.size(); ++i) {
      gm().ContagemDistancia(c.travel[i]);
      EXPECT_EQ(gm().DistanciaPercorrida, c.metres[i]) << "call " << i;
      // The HUD shows each new metre; before the first it keeps the scene's text.
      EXPECT_EQ(label("Canvas/Hud/Distance"), c.metres[i] ? std::to_string(c.metres[i]) + "m" : "--");
      rt_->frame();
    }
    EXPECT_EQ(counter(gm(), "ContagemRun"), c.nextThreshold);
  }
}

TEST_F(RunStateTest, TheRecordRisesDuringTheRunAsSoonAsTheDistancePassesIt) {
  SaveStore::saveInt(kRecordKey, 10);
  start("run_game");
  ASSERT_EQ(gm().DistanciaRecorde, 10);
  for (int metre = 1; metre <= 12; ++metre) {
    runMetres(metre - 1, metre);
    EXPECT_EQ(gm().DistanciaPercorrida, metre);
    EXPECT_EQ(gm().DistanciaRecorde, metre <= 10 ? 10 : metre) << "at metre " << metre;
  }
  // Raised in memory only: the death sequence is what saves it.
  EXPECT_EQ(savedBytes(kRecordKey), std::string(kBom) + "10");
}

TEST_F(RunStateTest, CoinsArePaidAtDeathAndTheVideoPaysThemOnceMore) {
  SaveStore::saveInt(kCoinsKey, 100);
  Runtime& rt = start("run_game");
  EXPECT_EQ(gm().QuantidadeCoins(), 100);
  EXPECT_EQ(label("Canvas/Hud/Coins"), "0");  // the first frame zeroes the scene's text
  for (int coin = 1; coin <= 7; ++coin) {
    gm().CoinsPlayer();
    EXPECT_EQ(label("Canvas/Hud/Coins"), std::to_string(coin));
    rt.frame();
  }
  EXPECT_EQ(gm().QuantidadeAtualMoedas, 7);
  EXPECT_EQ(savedBytes(kCoinsKey), std::string(kBom) + "100");  // nothing paid before death

  gm().SomarMoedas();
  EXPECT_EQ(gm().QuantidadeCoins(), 107);
  EXPECT_EQ(savedBytes(kCoinsKey), std::string(kBom) + "107");

  gm().DobleCoins();
  EXPECT_EQ(gm().QuantidadeAtualMoedas, 14);
  EXPECT_EQ(gm().TempMoedas, 7);
  EXPECT_EQ(gm().QuantidadeCoins(), 107);
  EXPECT_EQ(savedBytes(kCoinsKey), std::string(kBom) + "114");
  EXPECT_EQ(SaveStore::loadInt(kCoinsKey, -1), 114);
}

TEST_F(RunStateTest, TheTallyAppearsAtTheMainCameraOrTheOriginOrNotAtAll) {
  struct Case {
    const char* scene;
    bool tally;
    Vec3 at;
  };
  const Case cases[] = {
      {"run_game", true, {3, 2, -10}},   // the hidden camera before it is not the main one
      {"run_no_camera", true, {0, 0, 0}},
      {"run_no_tally", false, {}},       // still pays, without the animation
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.scene);
    SaveStore::saveInt(kCoinsKey, 20);
    Runtime& rt = start(c.scene);
    for (int i = 0; i < 3; ++i) gm().CoinsPlayer();
    gm().SomarMoedas();
    Log::clear();
    gm().DobleCoins();
    EXPECT_EQ(savedBytes(kCoinsKey), std::string(kBom) + "26");
    Object* tally = rt.findWithTag(kCoinTallyTag);
    ASSERT_EQ(tally != nullptr, c.tally);
    if (tally) {
      EXPECT_EQ(tally->name(), "CoinTally");
      EXPECT_FLOAT_EQ(tally->position().x, c.at.x);
      EXPECT_FLOAT_EQ(tally->position().y, c.at.y);
      EXPECT_FLOAT_EQ(tally->position().z, c.at.z);
      EXPECT_FLOAT_EQ(tally->rotation(), 0);
    }
    EXPECT_EQ(Log::count(LogLevel::Warning) + Log::count(LogLevel::Error), 0);
  }
}

TEST_F(RunStateTest, ThePlainCoinLabelGivesWayToAShownTally) {
  Runtime& rt = start("run_game");
  Object* plain = rt.findPath("Canvas/Death/Coins");
  ASSERT_NE(plain, nullptr);
  auto settle = [&] {
    for (int i = 0; i < 3; ++i) rt.frame();  // a fixed step at least
  };
  settle();
  EXPECT_TRUE(plain->activeSelf()) << "no tally: the scene's hidden label is shown";

  gm().DobleCoins();
  Object* tally = rt.findWithTag(kCoinTallyTag);
  ASSERT_NE(tally, nullptr);
  settle();
  EXPECT_FALSE(plain->activeSelf());

  // A hidden tally shows nothing and its counts stand still: the label comes back.
  tally->setActive(false);
  settle();
  EXPECT_TRUE(plain->activeSelf());
  tally->setActive(true);
  settle();
  EXPECT_FALSE(plain->activeSelf());

  rt.remove(*tally);
  settle();
  EXPECT_TRUE(plain->activeSelf());
}

TEST_F(RunStateTest, EveryKillIsSavedAtOnceOnTopOfTheLoadedTotal) {
  SaveStore::saveInt(kKillsKey, 40);
  start("run_game");
  for (int kill = 1; kill <= 3; ++kill) {
    gm().SomarInimigos();
    EXPECT_EQ(savedBytes(kKillsKey), std::string(kBom) + std::to_string(40 + kill));
    EXPECT_EQ(counter(gm(), "InimigosMortos"), kill);
    EXPECT_EQ(counter(gm(), "TotalInimigosMortos"), 40);
    rt_->frame();
  }
}

TEST_F(RunStateTest, AWatchedVideoRaisesTheSavedVideoTotal) {
  SaveStore::saveInt(kVideosKey, 4);
  start("run_game");
  EXPECT_EQ(counter(gm(), "TotalPropagandas"), 4);
  gm().SomarPropagandas();
  EXPECT_EQ(savedBytes(kVideosKey), std::string(kBom) + "5");
}

TEST_F(RunStateTest, MissingKeysLoadAsZero) {
  start("run_game");
  EXPECT_EQ(gm().QuantidadeCoins(), 0);
  EXPECT_EQ(gm().DistanciaRecorde, 0);
  EXPECT_EQ(counter(gm(), "TotalInimigosMortos"), 0);
  EXPECT_EQ(counter(gm(), "TotalPropagandas"), 0);
  gm().SomarInimigos();
  EXPECT_EQ(savedBytes(kKillsKey), std::string(kBom) + "1");
}

TEST_F(RunStateTest, ARunLeftThroughThePauseMenuSavesItsKillsOnly) {
  struct Case {
    void (UIManager::*leave)();
    const char* scene;
  };
  const Case cases[] = {{&UIManager::RestartButton, "run_game"}, {&UIManager::ReturnMainMenu, "run_menu"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.scene);
    fs::remove_all(dir_ / "data");
    SaveStore::saveInt(kCoinsKey, 100);
    SaveStore::saveInt(kRecordKey, 10);
    SaveStore::saveInt(kKillsKey, 40);
    Runtime& rt = start("run_game");
    const ObjectId firstRun = rt.find("GameManager")->id();
    for (int i = 0; i < 3; ++i) gm().CoinsPlayer();
    runMetres(0, 12);
    gm().SomarInimigos();
    gm().SomarInimigos();
    ASSERT_EQ(gm().DistanciaRecorde, 12);

    UIManager* ui = UIManager::Instance();
    ASSERT_NE(ui, nullptr);
    ui->PauseGame();
    (ui->*c.leave)();
    rt.frame();
    EXPECT_EQ(rt.sceneName(), c.scene);
    EXPECT_FLOAT_EQ(rt.time().scale(), 1);
    EXPECT_EQ(savedBytes(kCoinsKey), std::string(kBom) + "100");
    EXPECT_EQ(savedBytes(kRecordKey), std::string(kBom) + "10");
    EXPECT_EQ(savedBytes(kKillsKey), std::string(kBom) + "42");

    if (std::string(c.scene) == "run_game") {
      // A fresh run: zero counters, the saved values loaded on its first frame.
      ASSERT_NE(rt.find("GameManager"), nullptr);
      EXPECT_NE(rt.find("GameManager")->id(), firstRun);
      rt.frame();
      EXPECT_EQ(gm().QuantidadeAtualMoedas, 0);
      EXPECT_EQ(gm().DistanciaPercorrida, 0);
      EXPECT_EQ(gm().DistanciaRecorde, 10);
      EXPECT_EQ(gm().QuantidadeCoins(), 100);
      EXPECT_EQ(counter(gm(), "ContagemRun"), 5);
    }
  }
}

TEST_F(RunStateTest, TheLeaderboardReceivesTheRecordNotTheRunsDistance) {
  struct Case {
    int savedRecord;
    int metres;
    std::int64_t submitted;
  };
  const Case cases[] = {{50, 12, 50}, {5, 12, 12}, {0, 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE("record " + std::to_string(c.savedRecord) + ", run " + std::to_string(c.metres));
    fs::remove_all(dir_ / "data");
    SaveStore::saveInt(kRecordKey, c.savedRecord);
    start("run_game");
    GameServices& client = GameServices::shared();
    client.initialize(GameServicesConfig{});
    client.activate();
    runMetres(0, c.metres);
    Log::clear();
    gm().SaveScore();
    EXPECT_TRUE(Log::contains("Add to leaderboard"));
    auto board = client.leaderboard(GPGSIds::leaderboard_recorde);
    ASSERT_TRUE(board.has_value());
    EXPECT_EQ(board->last, c.submitted);
    EXPECT_EQ(board->submissions, 1);
    client.shutdown();
  }
}

TEST_F(RunStateTest, SaveDadosSavesTheRecordRaisedDuringTheRun) {
  SaveStore::saveInt(kRecordKey, 3);
  start("run_game");
  runMetres(0, 4);
  gm().SaveDados();
  EXPECT_EQ(savedBytes(kRecordKey), std::string(kBom) + "4");
}

TEST_F(RunStateTest, AMissingManagerIsLoggedAndTheCallerGoesOn) {
  start("run_menu");
  EXPECT_EQ(gameManager::Instance(), nullptr);
  EXPECT_TRUE(Log::contains("GameManager is null!"));

  // The instance of a scene that was left is not reachable from the next.
  start("run_game");
  EXPECT_EQ(gameManager::Instance(), &gm());
  ASSERT_TRUE(rt_->loadSceneNow("run_menu"));
  Log::clear();
  EXPECT_EQ(gameManager::Instance(), nullptr);
  EXPECT_EQ(UIManager::Instance(), nullptr);
  EXPECT_TRUE(Log::contains("GameManager is null!"));
  EXPECT_TRUE(Log::contains("UiManager is null!"));
}

TEST_F(RunStateTest, ARunWithoutItsHudStillCounts) {
  start("run_no_ui");
  EXPECT_TRUE(Log::contains("UiManager is null!"));  // the first frame's coin label
  gm().CoinsPlayer();
  gm().CoinsPlayer();
  gm().ContagemDistancia(5.01f);
  EXPECT_EQ(gm().QuantidadeAtualMoedas, 2);
  EXPECT_EQ(gm().DistanciaPercorrida, 1);
  gm().DobleCoins();  // no tally, no camera, no label
  EXPECT_EQ(gm().QuantidadeAtualMoedas, 4);
}

}  // namespace
}  // namespace kage
