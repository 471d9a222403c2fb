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
#include "core/Runtime.h"
#include "services/SaveStore.h"

namespace kage {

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

  std::filesystem::path dir_;
  std::unique_ptr<Runtime> rt_;
};

}  // namespace kage
