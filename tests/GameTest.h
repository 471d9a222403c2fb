// The fixture the game's tests share: a fresh data directory and a quiet log
// for every test, and one runtime at a time on a scene.
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "core/Log.h"
#include "core/Ref.h"
#include "core/Runtime.h"
#include "core/Template.h"
#include "services/SaveStore.h"

namespace kage {

// A file or folder of tests/fixtures.
inline std::filesystem::path fixture(std::string_view name) { return std::filesystem::path(KAGE_FIXTURES) / name; }

class GameTest : public ::testing::Test {
 protected:
  // A directory of its own for every test (named after the suite, so that
  // one left behind says whose it was), the save store pointed into it, and
  // the log silent and empty.
  void SetUp() override {
    static int counter = 0;
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string suite = info ? info->test_suite_name() : "game";
    std::replace(suite.begin(), suite.end(), '/', '-');  // parameterised suites carry a prefix
    dir_ = std::filesystem::temp_directory_path() /
           ("kage-" + suite + "-" + std::to_string(::getpid()) + "-" + std::to_string(++counter));
    std::filesystem::remove_all(dir_);
    SaveStore::setDirectory(dataDir().string());
    Log::setEcho(false);
    Log::clear();
  }
  // The runtime goes first: its parts may still save on the way out.
  void TearDown() override {
    rt_.reset();
    SaveStore::setDirectory("");
    std::filesystem::remove_all(dir_);
  }

  std::filesystem::path dataDir() const { return dir_ / "data"; }

  // A new runtime on `assets` keeping its files in dataDir(). The one there
  // was goes before the new one is made: one at a time, so that the old
  // one's singletons going cannot take the new one's with them.
  Runtime& makeRuntime(const std::filesystem::path& assets) {
    rt_.reset();
    rt_ = std::make_unique<Runtime>(Runtime::Options{assets, dataDir()});
    return *rt_;
  }
  // A new runtime with the scene file loaded; a load that fails fails the
  // test with the runtime's reason.
  Runtime& start(const std::filesystem::path& assets, const std::filesystem::path& sceneFile) {
    makeRuntime(assets);
    EXPECT_TRUE(rt_->loadSceneFileNow(sceneFile)) << rt_->lastError();
    return *rt_;
  }
  // The same with a scene named as the game names it (scenes/<name>.json of
  // the assets).
  Runtime& startNamed(const std::filesystem::path& assets, std::string_view scene) {
    makeRuntime(assets);
    EXPECT_TRUE(rt_->loadSceneNow(scene)) << rt_->lastError();
    return *rt_;
  }

  void frames(int n, double dt = Time::kDefaultFrame) {
    for (int i = 0; i < n; ++i) rt_->frame(dt);
  }
  // Frames until the game time reaches `t`; a sum of frame durations that
  // misses `t` by rounding alone counts as there.
  void runUntil(double t, double dt = Time::kDefaultFrame) {
    while (rt_->time().now() < t - kTimeRounding) rt_->frame(dt);
  }
  // Frames for `seconds` more of game time.
  void runFor(double seconds, double dt = Time::kDefaultFrame) { runUntil(rt_->time().now() + seconds, dt); }
  // Frames until `o` is gone; false if it outlives `maxFrames`.
  bool runUntilGone(const ObjectRef& o, int maxFrames) {
    for (int i = 0; i < maxFrames && o; ++i) rt_->frame();
    return !o;
  }

  // The scene object named "Player", or nullptr.
  Object* playerObject() const { return rt_->find(kPlayerObject); }
  // A copy of the template named `templateName` at `at`; a template the
  // assets lack fails the test.
  ObjectRef copyOf(std::string_view templateName, Vec3 at) {
    const Template* t = rt_->templateNamed(templateName);
    EXPECT_NE(t, nullptr) << templateName;
    return t ? rt_->instantiate(*t, at) : nullptr;
  }

  // How many times the clip named `clip` has been played.
  int played(std::string_view clip) const {
    return countPlayed([&](const std::string& name) { return name == clip; });
  }
  // How many times a clip whose name starts with `prefix` has been played
  // (a sound drawn from several clips: "jump1", "jump2").
  int playedStartingWith(std::string_view prefix) const {
    return countPlayed([&](const std::string& name) { return name.rfind(prefix, 0) == 0; });
  }
  // How many shown objects carry the tag.
  int tagged(std::string_view tag) const { return static_cast<int>(rt_->findAllWithTag(tag).size()); }

  std::filesystem::path dir_;
  std::unique_ptr<Runtime> rt_;

 private:
  static constexpr double kTimeRounding = 1e-9;
  static constexpr const char* kPlayerObject = "Player";

  template <class Match>
  int countPlayed(Match match) const {
    const auto& all = rt_->soundsPlayed();
    return static_cast<int>(std::count_if(all.begin(), all.end(), [&](const PlayedSound& p) { return match(p.clip); }));
  }
};

}  // namespace kage
