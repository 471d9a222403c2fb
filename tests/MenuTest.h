// The fixture of the menu and shop tests: the game's own assets, with the
// small fixture scenes of tests/fixtures/menus beside the real scenes, so
// that a scene change from either reaches the other by name; clicks and
// texts by object path; the named sounds the registry played, in order.
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "GameTest.h"
#include "core/Clock.h"
#include "core/Runtime.h"
#include "game/AudioManager.h"
#include "ui/Button.h"
#include "ui/Label.h"

namespace kage {

class MenuTest : public GameTest {
 protected:
  static void SetUpTestSuite() {
    namespace fs = std::filesystem;
    assets_ = fs::temp_directory_path() / ("kage-menu-test-assets-" + std::to_string(::getpid()));
    fs::remove_all(assets_);
    fs::create_directories(assets_ / "scenes");
    const fs::path real = KAGE_SOURCE_ASSETS;
    for (auto& e : fs::directory_iterator(real))
      if (e.path().filename() != "scenes") fs::create_symlink(e.path(), assets_ / e.path().filename());
    nlohmann::json list = nlohmann::json::parse(std::ifstream(real / "scenes" / "build.json"));
    for (auto& e : fs::directory_iterator(real / "scenes"))
      if (e.path().filename() != "build.json") fs::create_symlink(e.path(), assets_ / "scenes" / e.path().filename());
    for (auto& e : fs::directory_iterator(fs::path(KAGE_FIXTURES) / "menus")) {
      fs::create_symlink(e.path(), assets_ / "scenes" / e.path().filename());
      list.push_back(e.path().stem().string());
    }
    std::ofstream(assets_ / "scenes" / "build.json") << list.dump();
  }
  static void TearDownTestSuite() { std::filesystem::remove_all(assets_); }

  void TearDown() override {
    GameTest::TearDown();
    Clock::reset();
  }

  // The scene, loaded and run for one frame (first frames and one fixed
  // step behind it).
  Runtime& open(const char* scene) {
    startNamed(assets_, scene);
    rt_->frame();
    return *rt_;
  }
  // Runs frames until `seconds` of game time have passed.
  void seconds(double s) { frames(static_cast<int>(s * 60.0 + 0.5)); }

  Object& at(const std::string& path) const {
    Object* o = rt_->findPath(path);
    if (!o) throw std::runtime_error("no object at " + path + " in " + rt_->sceneName());
    return *o;
  }
  template <class T>
  T& part(const std::string& path) const {
    T* t = at(path).get<T>();
    if (!t) throw std::runtime_error("no such part at " + path);
    return *t;
  }
  std::string text(const std::string& path) const { return part<Label>(path).text(); }
  bool shown(const std::string& path) const { return at(path).active(); }
  // Clicks as a player would: a hidden or disabled button refuses.
  bool click(const std::string& path) const { return part<Button>(path).click(); }

  // The names of the registry's sounds played since `from` (an index into
  // the runtime's record), in order.
  std::vector<std::string> soundsSince(std::size_t from) const {
    std::vector<std::string> out;
    const AudioManager* registry = AudioManager::instance;
    if (!registry) return out;
    const auto& all = rt_->soundsPlayed();
    for (std::size_t i = from; i < all.size(); ++i) {
      if (all[i].object != registry->object().path()) continue;
      for (const Sound& s : registry->sounds)
        if (s.clip && s.clip->name() == all[i].clip) {
          out.push_back(s.name);
          break;
        }
    }
    return out;
  }
  std::size_t soundMark() const { return rt_->soundsPlayed().size(); }

  static inline std::filesystem::path assets_;
};

}  // namespace kage
