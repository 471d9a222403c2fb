// The fixture of the rewarded-video tests: the game's assets with the
// fixture scenes standing in for the menu ("menu"), the run ("game") and
// another menu screen ("shop"), in a build list so that a paid menu video
// can reload its scene by index; the video service forced or left to its
// stand-in; the HTTP time-out and address put back after every test.
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <stdexcept>
#include <string>
#include <thread>

#include "GameTest.h"
#include "app/Dump.h"
#include "core/Clock.h"
#include "core/Fields.h"
#include "core/Log.h"
#include "core/Runtime.h"
#include "services/Http.h"
#include "services/RewardedVideo.h"
#include "ui/Button.h"
#include "ui/Image.h"
#include "ui/Label.h"

namespace kage {

class AdsTest : public GameTest {
 protected:
  static void SetUpTestSuite() {
    namespace fs = std::filesystem;
    assets_ = fs::temp_directory_path() / ("kage-ads-test-assets-" + std::to_string(::getpid()));
    fs::remove_all(assets_);
    fs::create_directories(assets_ / "scenes");
    for (auto& e : fs::directory_iterator(fs::path(KAGE_SOURCE_ASSETS)))
      if (e.path().filename() != "scenes") fs::create_symlink(e.path(), assets_ / e.path().filename());
    const fs::path fixtures = KAGE_FIXTURES;
    fs::create_symlink(fixtures / "ads_menu.json", assets_ / "scenes" / "menu.json");
    fs::create_symlink(fixtures / "ads_game.json", assets_ / "scenes" / "game.json");
    fs::create_symlink(fixtures / "ads_other.json", assets_ / "scenes" / "shop.json");
    std::ofstream(assets_ / "scenes" / "build.json") << R"(["menu", "game", "shop"])";
  }
  static void TearDownTestSuite() { std::filesystem::remove_all(assets_); }

  void SetUp() override {
    GameTest::SetUp();
    RewardedVideo::setMode(RewardedVideo::Mode::Finished);
    RewardedVideo::reset();
  }
  void TearDown() override {
    GameTest::TearDown();
    RewardedVideo::setMode(RewardedVideo::Mode::StandIn);
    RewardedVideo::reset();
    Http::setTimeout(0);  // back to the default
    Http::setReachabilityUrl("");
    Clock::reset();
  }

  Runtime& open(const char* scene) {
    startNamed(assets_, scene);
    rt_->frame();
    return *rt_;
  }

  Object& at(const std::string& path) const {
    Object* o = rt_->findPath(path);
    if (!o) throw std::runtime_error("no object at " + path);
    return *o;
  }
  std::string text(const std::string& path) const { return at(path).get<Label>()->text(); }
  bool click(const std::string& path) const { return at(path).get<Button>()->click(); }
  bool shown(const std::string& path) const {
    Object* o = rt_->findPath(path);
    return o && o->active();
  }

  // Frames, a few milliseconds of real time apart, until `done` holds or
  // `wallSeconds` of real time have passed. True when it held.
  bool runUntil(const std::function<bool()>& done, double wallSeconds = 5) {
    const auto start = std::chrono::steady_clock::now();
    while (!done()) {
      if (std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() > wallSeconds) return false;
      rt_->frame();
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
  }

  // Log lines that read exactly `text`.
  static int lines(const std::string& text) {
    int n = 0;
    for (const LogLine& l : Log::lines())
      if (l.text == text) ++n;
    return n;
  }
  // The info lines written after the first line that reads `text`.
  static std::vector<std::string> infoAfter(const std::string& text) {
    std::vector<std::string> out;
    bool seen = false;
    for (const LogLine& l : Log::lines()) {
      if (seen && l.level == LogLevel::Info) out.push_back(l.text);
      if (l.text == text) seen = true;
    }
    return out;
  }

  // A component's field as its field table writes it.
  static Json fieldOf(const Component& c, const std::string& name) {
    const FieldInfo* f = c.type().field(name);
    return f ? f->save(c) : Json();
  }

  DumpJson savedFiles() const { return filesSnapshot(dataDir()); }

  static inline std::filesystem::path assets_;
};

}  // namespace kage
