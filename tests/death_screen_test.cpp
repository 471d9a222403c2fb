// The death screen: the figures it copies from the run every frame, the
// doubling button's two looks, and the whole road in the real game scene
// through the kage binary: a ninja that dies, a press of the video button
// with the outcome forced, the coins doubled once and the button dimmed; or
// no network, and the pop-up.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <nlohmann/json.hpp>

#include "AdsTest.h"
#include "Loopback.h"
#include "hud/UIManager.h"
#include "hud/UIMenuDeath.h"
#include "run/gameManager.h"
#include "services/SaveStore.h"

namespace kage {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;

// Two of these tests run the scene inside the test process, calling its components directly and
// reading labels, images and buttons after a frame. The other two start the binary as a child
// process, wait for it to exit, and judge it only by the JSON it dumped. The helpers between them
// build that command line and look up objects, component fields, log lines and saved integers in a
// dump. In the scripted runs the coin count comes from the run itself, so the checks are relative
// to it.
class DeathScreenTest : public AdsTest {};

TEST_F(DeathScreenTest, TheFiguresFollowTheRunWhileTheScreenIsShown) {
  struct Case {
    const char* what;
    int savedRecord;
    int metres;
    int coins;
    const char* distance;
    const char* record;
    const char* shownCoins;
  };
  const Case cases[] = {
      {"dead at 0 m with no coins", 0, 0, 0, "0 m", "0 m", "0"},
      {"a record of its own", 10, 37, 7, "37 m", "37 m", "7"},
      {"short of the saved record", 50, 12, 3, "12 m", "50 m", "3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SaveStore::saveInt("recorde", c.savedRecord);
    Runtime& rt = open("game");
    gameManager* gm = gameManager::Instance();
    // The run is fed one call per metre, in order. For 37 m the last argument is 5 * 37 + 0.5 =
    // 185.5, half a unit past the mark so that rounding cannot leave it one metre short. With 0 m
    // no call is made.
    for (int m = 1; m <= c.metres; ++m) gm->ContagemDistancia(5.0f * static_cast<float>(m) + 0.5f);
    for (int i = 0; i < c.coins; ++i) gm->CoinsPlayer();
    rt.frame();
    EXPECT_EQ(text("Canvas/MyMenuDeath/Distance"), "") << "hidden during the run: nothing copied";
    UIManager::Instance()->TelaMenuDeathOn();
    rt.frame();
    EXPECT_EQ(text("Canvas/MyMenuDeath/Distance"), c.distance);
    EXPECT_EQ(text("Canvas/MyMenuDeath/Record"), c.record);
    EXPECT_EQ(text("Canvas/MyMenuDeath/Coins"), c.shownCoins);
    // A change while the screen is open shows on the next frame.
    gm->CoinsPlayer();
    rt.frame();
    EXPECT_EQ(text("Canvas/MyMenuDeath/Coins"), std::to_string(c.coins + 1));
  }
}

TEST_F(DeathScreenTest, TheDoublingButtonHasTwoLooks) {
  Runtime& rt = open("game");
  UIMenuDeath* screen = at("Canvas/MyMenuDeath").get<UIMenuDeath>();
  Button& button = *at("Canvas/MyMenuDeath/Double").get<Button>();
  Image& coin = *at("Canvas/MyMenuDeath/Double/Coin").get<Image>();
  Image& video = *at("Canvas/MyMenuDeath/Double/Video").get<Image>();
  Label& caption = *at("Canvas/MyMenuDeath/Double/Caption").get<Label>();
  // Scene data that starts the other way round: the first frame sets it.
  button.setInteractable(false);
  coin.setColor({1, 0, 0, 0.2f});
  caption.setColor({1, 1, 1, 1});
  UIManager::Instance()->TelaMenuDeathOn();
  rt.frame();
  EXPECT_TRUE(button.interactable());
  EXPECT_EQ(coin.color(), (Color{1, 1, 1, 1}));
  EXPECT_EQ(video.color(), (Color{1, 1, 1, 1}));
  EXPECT_EQ(caption.color(), (Color{0, 0, 0, 1}));
  screen->BotaoPropagandaOff();
  EXPECT_FALSE(button.interactable());
  // Only the alpha drops, to 150 / 255 or about 0.59: the images stay white and the caption stays
  // black.
  EXPECT_EQ(coin.color(), (Color{1, 1, 1, 150.0f / 255}));
  EXPECT_EQ(video.color(), (Color{1, 1, 1, 150.0f / 255}));
  EXPECT_EQ(caption.color(), (Color{0, 0, 0, 150.0f / 255}));
  // The screen is still open, so its per-frame work runs during these frames and must not undo the
  // dimming.
  for (int i = 0; i < 30; ++i) rt.frame();
  EXPECT_FALSE(button.interactable()) << "nothing turns it back on";
  screen->BotaoProdagandaOn();
  EXPECT_TRUE(button.interactable());
  EXPECT_EQ(caption.color(), (Color{0, 0, 0, 1}));
}

// ---- The game scene, through the binary ---------------------------------------

std::string quoted(const std::string& arg) {
  std::string q = "'";
  for (char ch : arg) q += ch == '\'' ? std::string("'\\''") : std::string(1, ch);
  return q + "'";
}

// Gives the exit code the shell reports, or -1 when the shell itself did not exit normally. A
// binary that cannot be found gives the shell's 127, so callers compare with 0.
int runKage(const std::vector<std::string>& args) {
  std::string command = quoted(KAGE_BINARY);
  for (auto& a : args) command += " " + quoted(a);
  // The redirections stay unquoted so that the shell acts on them. Input from /dev/null means the
  // child cannot wait on a terminal.
  command += " >/dev/null 2>&1 </dev/null";
  const int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The result points into the dump, so the dump must outlive it. It is null when no object has the
// path.
const Json* objectAt(const Json& dump, const std::string& path) {
  for (auto& o : dump["objects"])
    if (o["path"] == path) return &o;
  return nullptr;
}

// A missing object, component or field gives a null Json. That is unequal to any number, string or
// bool, so a comparison fails instead of crashing, while get<int>() on it throws.
Json fieldAt(const Json& dump, const std::string& path, const std::string& type, const std::string& field) {
  if (const Json* o = objectAt(dump, path))
    for (auto& c : (*o)["components"])
      if (c["type"] == type) return c["fields"].value(field, Json());
  return Json();
}

// Matches the whole text, so a "Not Connected" line does not count as "Connected".
int logged(const Json& dump, const std::string& text) {
  int n = 0;
  for (auto& l : dump["log"])
    if (l["text"] == text) ++n;
  return n;
}

// The saved integer as the dump shows the file: a byte-order mark, then the
// digits.
int savedIn(const Json& dump, const std::string& key) {
  const Json& files = dump["files"];
  // -1 tells a key that was never saved from a saved 0.
  if (!files.contains(key)) return -1;
  return std::stoi(files[key].get<std::string>().substr(3));
}

TEST_F(DeathScreenTest, InTheGameAFinishedVideoDoublesTheRunsCoinsAndDimsTheButton) {
  LoopbackServer server;
  const fs::path out = dir_ / "run";
  fs::create_directories(out);
  const fs::path dump = out / "dump.json", shot = out / "doubled.png";
  // Frames run far faster than real time; enough of them for the loopback
  // check to come back.
  ASSERT_EQ(runKage({"--headless", "--scene", "game", "--seed", "3", "--frames", "1500", "--data-dir",
                     (out / "data").string(), "--ads", "finished", "--reachability-url", server.url(), "--script",
                     (fs::path(KAGE_FIXTURES) / "ads_double_script.json").string(), "--dump", dump.string(),
                     "--screenshot", shot.string()}),
            0);
  std::ifstream in(dump);
  // This copies the array out of the temporary document; the references taken below point into the
  // copy.
  const Json dumps = Json::parse(in)["dumps"];
  ASSERT_EQ(dumps.size(), 2u);
  const Json& dead = dumps[0];
  const Json& end = dumps[1];

  const int coins = fieldAt(dead, "GameManager", "gameManager", "QuantidadeAtualMoedas").get<int>();
  // With 0 coins the doubling checks would pass even if nothing had been doubled.
  ASSERT_GT(coins, 0) << "the run picked up coins before it died";
  EXPECT_TRUE(objectAt(dead, "Canvas/MyMenuDeath")->at("shown").get<bool>());
  EXPECT_EQ(savedIn(dead, "Moedas"), coins);
  EXPECT_EQ(fieldAt(dead, "Canvas/MyMenuDeath/Coins/Value", "Label", "text"), std::to_string(coins));
  EXPECT_EQ(fieldAt(dead, "Canvas/MyMenuDeath/Double", "Button", "interactable"), true);

  EXPECT_EQ(server.requests(), 1);
  EXPECT_EQ(logged(end, "Connected"), 1);
  EXPECT_EQ(fieldAt(end, "GameManager", "gameManager", "QuantidadeAtualMoedas"), 2 * coins);
  // The death had already saved the coins once, so the video adds them once more: 7 would become
  // 14, not 21.
  EXPECT_EQ(savedIn(end, "Moedas"), 2 * coins);
  EXPECT_EQ(savedIn(end, "totalPropagandasAssistidas"), 1);
  EXPECT_EQ(fieldAt(end, "Canvas/MyMenuDeath/Coins/Value", "Label", "text"), std::to_string(2 * coins));
  EXPECT_TRUE(objectAt(end, "Canvas/MyMenuDeath/Coins/Value")->at("shown").get<bool>()) << "the tally is over";
  EXPECT_EQ(fieldAt(end, "Canvas/MyMenuDeath/Double", "Button", "interactable"), false);
  // The expected alpha is a float widened to double, so the dump must carry that exact value and
  // not a rounded decimal.
  EXPECT_EQ(fieldAt(end, "Canvas/MyMenuDeath/Double/Caption", "Label", "color"),
            Json::array({0.0, 0.0, 0.0, 150.0f / 255}));
  EXPECT_FALSE(objectAt(end, "Canvas/NoInternet")->at("shown").get<bool>());
  // file_size throws when the file is missing, so this also checks that the screenshot was
  // written.
  EXPECT_GT(fs::file_size(shot), 0u);
}

TEST_F(DeathScreenTest, InTheGameWithNoNetworkThePressShowsThePopUp) {
  const fs::path out = dir_ / "run";
  fs::create_directories(out);
  const fs::path dump = out / "dump.json";
  // The ad outcome is still forced to finished, so only the failed network check can keep the
  // coins from being doubled.
  ASSERT_EQ(runKage({"--headless", "--scene", "game", "--seed", "3", "--frames", "1500", "--data-dir",
                     (out / "data").string(), "--ads", "finished", "--reachability-url", refusingUrl(), "--script",
                     (fs::path(KAGE_FIXTURES) / "ads_double_script.json").string(), "--dump", dump.string()}),
            0);
  std::ifstream in(dump);
  const Json end = Json::parse(in)["dumps"].back();
  const int coins = fieldAt(end, "GameManager", "gameManager", "QuantidadeAtualMoedas").get<int>();
  EXPECT_EQ(logged(end, "Not Connected"), 1);
  EXPECT_EQ(logged(end, "Connected"), 0);
  EXPECT_TRUE(objectAt(end, "Canvas/NoInternet")->at("shown").get<bool>());
  EXPECT_EQ(savedIn(end, "Moedas"), coins) << "only the death paid";
  // -1 means the counter was never written at all.
  EXPECT_EQ(savedIn(end, "totalPropagandasAssistidas"), -1);
  // The button stays lit, so a failed check does not use up the offer.
  EXPECT_EQ(fieldAt(end, "Canvas/MyMenuDeath/Double", "Button", "interactable"), true);
}

}  // namespace
}  // namespace kage
