// The clip cache: synthesised clips kept between runs, never trusted when
// damaged or made for other parameters, safe with two processes at once;
// and music made off the main thread, the same samples as made at once.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <string>

#include <nlohmann/json.hpp>

#include "GameTest.h"
#include "audio/Audio.h"
#include "audio/ClipCache.h"
#include "audio/Synth.h"

namespace kage {
namespace {

namespace fs = std::filesystem;

constexpr const char* kBeep = R"({"wave": "square", "frequency": 660, "sustain": 0.05, "decay": 0.05})";
constexpr const char* kTune = R"({"type": "music", "tempo": 240, "tracks": [
    {"wave": "triangle", "notes": [["C5", 1], ["E5", 1], ["G5", 2]]}]})";

class ClipCacheTest : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    ClipCache::setFolder(dir_ / "cache");
  }
  void TearDown() override {
    ClipCache::setFolder({});
    GameTest::TearDown();
  }
  // A fresh assets folder holding one sound file: clips are kept in memory
  // per assets folder, so each is made (or read from the cache) anew.
  fs::path assetsWith(const std::string& name, const std::string& params) {
    fs::path assets = dir_ / ("assets" + std::to_string(++folders_));
    fs::create_directories(assets / "sounds");
    std::ofstream(assets / "sounds" / (name + ".json"), std::ios::binary) << params;
    return assets;
  }
  static std::vector<std::int16_t> rendered(const char* params) {
    return Synth::render(nlohmann::json::parse(params), Audio::kSampleRate);
  }
  static std::uint64_t keyOf(const char* params) { return ClipCache::key(params, Audio::kSampleRate); }
  static std::string bytesOf(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }
  static void write(const fs::path& file, const std::string& bytes) {
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
  }
  int folders_ = 0;
};

TEST_F(ClipCacheTest, AClipIsKeptAndReadBackAtTheNextStart) {
  const AudioClip& made = Audio::clip("beep", assetsWith("beep", kBeep));
  EXPECT_EQ(made.samples(), rendered(kBeep));
  const fs::path file = ClipCache::fileFor("beep", keyOf(kBeep));
  ASSERT_TRUE(fs::exists(file));
  auto kept = ClipCache::load("beep", keyOf(kBeep));
  ASSERT_TRUE(kept.has_value());
  EXPECT_EQ(*kept, rendered(kBeep));

  // What the next start reads is the kept file: a file with other (valid)
  // samples under the right key is what it plays.
  std::vector<std::int16_t> other(100, 7);
  ASSERT_TRUE(ClipCache::store("beep", keyOf(kBeep), other));
  EXPECT_EQ(Audio::clip("beep", assetsWith("beep", kBeep)).samples(), other);
}

// A kept file that cannot be trusted is made again and written anew.
TEST_F(ClipCacheTest, ADamagedOrStaleFileIsRebuilt) {
  Audio::clip("beep", assetsWith("beep", kBeep));
  const fs::path file = ClipCache::fileFor("beep", keyOf(kBeep));
  const std::string good = bytesOf(file);
  ASSERT_GT(good.size(), 64u);
  struct Case {
    const char* name;
    std::string bytes;
  };
  std::string flipped = good;
  flipped[good.size() / 2] = static_cast<char>(flipped[good.size() / 2] ^ 0x5a);
  std::string otherKey = good;
  otherKey[8] = static_cast<char>(otherKey[8] ^ 1);  // the key in the header: made for other parameters
  std::string longer = good;
  longer.resize(good.size() * 2, '\0');
  std::string countTooBig = good;
  countTooBig[16] = static_cast<char>(countTooBig[16] + 1);
  std::string notOurs = good;
  std::memcpy(notOurs.data(), "RIFFWAVE", 8);
  const Case cases[] = {
      {"empty", ""},
      {"header only", good.substr(0, 32)},
      {"cut short", good.substr(0, good.size() - 10)},
      {"a sample changed", flipped},
      {"the header's key differs", otherKey},
      {"the header's count differs", countTooBig},
      {"longer than written", longer},
      {"not a clip file", notOurs},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    write(file, c.bytes);
    EXPECT_FALSE(ClipCache::load("beep", keyOf(kBeep)).has_value());
    EXPECT_EQ(Audio::clip("beep", assetsWith("beep", kBeep)).samples(), rendered(kBeep));
    EXPECT_EQ(bytesOf(file), good) << "the file should be written anew";
  }
}

// Parameters that changed, or a synthesiser of another version, make
// another key: the old file is not read for them.
TEST_F(ClipCacheTest, OtherParametersOrAnotherSynthesiserVersionGiveAnotherKey) {
  const std::string louder = std::string(kBeep).insert(1, "\"volume\": 0.9, ");
  EXPECT_NE(keyOf(kBeep), keyOf(louder.c_str()));
  EXPECT_NE(ClipCache::key(kBeep, Audio::kSampleRate), ClipCache::key(kBeep, 22050));
  Audio::clip("beep", assetsWith("beep", kBeep));
  const AudioClip& changed = Audio::clip("beep", assetsWith("beep", louder));
  EXPECT_EQ(changed.samples(), rendered(louder.c_str()));
  EXPECT_NE(changed.samples(), rendered(kBeep));
  EXPECT_TRUE(fs::exists(ClipCache::fileFor("beep", keyOf(louder.c_str()))));
}

// Several processes writing and reading one clip at once: every read finds
// either nothing or the whole clip, and what stays is whole.
TEST_F(ClipCacheTest, ProcessesWritingAtOnceNeverLeaveABrokenFile) {
  constexpr int kProcesses = 4;
  constexpr int kRounds = 40;
  const std::vector<std::int16_t> samples = rendered(kTune);
  const std::uint64_t key = keyOf(kTune);
  std::vector<pid_t> children;
  for (int p = 0; p < kProcesses; ++p) {
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      int bad = 0;
      for (int r = 0; r < kRounds; ++r) {
        if (!ClipCache::store("tune", key, samples)) bad |= 1;
        auto read = ClipCache::load("tune", key);
        if (!read || *read != samples) bad |= 2;
      }
      _exit(bad);
    }
    children.push_back(pid);
  }
  for (pid_t pid : children) {
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: a write failed, 2: a read found a broken or missing file";
  }
  auto kept = ClipCache::load("tune", key);
  ASSERT_TRUE(kept.has_value());
  EXPECT_EQ(*kept, samples);
  // No temporary file is left behind.
  int files = 0;
  for (const auto& entry : fs::directory_iterator(ClipCache::folder())) {
    ++files;
    EXPECT_EQ(entry.path().extension(), ".clip") << entry.path();
  }
  EXPECT_EQ(files, 1);
}

// Two real starts of the game at once on an empty cache.
TEST_F(ClipCacheTest, TwoGamesStartingAtOnceShareTheCache) {
  fs::path assets = assetsWith("tune", kTune);
  std::ofstream(assets / "sounds" / "beep.json", std::ios::binary) << kBeep;
  fs::create_directories(assets / "scenes");
  std::ofstream(assets / "scenes" / "music.json", std::ios::binary) << R"({"objects": [
      {"name": "Music", "components": [{"type": "AudioSource", "clip": "tune", "loop": true, "playOnAwake": true}]},
      {"name": "Beep", "components": [{"type": "AudioSource", "clip": "beep"}]}]})";
  const fs::path cache = dir_ / "xdg-cache";
  std::string command;
  for (int i = 0; i < 2; ++i)
    command += "XDG_CACHE_HOME='" + cache.string() + "' '" + std::string(KAGE_BINARY) +
               "' --headless --frames 3 --scene music --assets '" + assets.string() + "' --data-dir '" +
               (dir_ / ("data" + std::to_string(i))).string() + "' 2>/dev/null & ";
  command += "wait";
  ASSERT_EQ(std::system(("sh -c \"" + command + "\"").c_str()), 0);
  ClipCache::setFolder(cache / "kage");
  auto tune = ClipCache::load("tune", keyOf(kTune));
  auto beep = ClipCache::load("beep", keyOf(kBeep));
  ASSERT_TRUE(tune.has_value()) << "the music is kept once it is made, even by a run that ends first";
  ASSERT_TRUE(beep.has_value());
  EXPECT_EQ(*tune, rendered(kTune));
  EXPECT_EQ(*beep, rendered(kBeep));
}

// Music is made on a thread of its own; its length is known at once, and
// the samples, once there, are those made at once.
TEST_F(ClipCacheTest, MusicMadeOffTheMainThreadIsTheSameMusic) {
  const AudioClip& tune = Audio::clip("tune", assetsWith("tune", kTune));
  const auto expected = rendered(kTune);
  EXPECT_DOUBLE_EQ(tune.duration(), static_cast<double>(expected.size()) / Audio::kSampleRate);
  EXPECT_EQ(tune.samples(), expected);
  EXPECT_TRUE(tune.ready());
  // Bad music is refused when it is asked for, not later on its thread.
  EXPECT_THROW(Audio::clip("tune", assetsWith("tune", R"({"type": "music", "tracks": [{"notes": [["H4", 1]]}]})")),
               ClipError);
}

}  // namespace
}  // namespace kage
