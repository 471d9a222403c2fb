// The game's sound as a player hears it: every clip of assets/sounds/ has
// headroom and is loud enough to be heard, the theme runs a minute before it
// repeats, and the mix of a minute of play, the worst pile-up of clips
// included, never goes past full scale. Rendered through OpenAL Soft's
// loopback device, exactly as a sound card would be fed.
//
// Set KAGE_WAV_DIR to keep the WAVs (16-bit mono, 44100 Hz) for listening
// or for `sox FILE -n stat`.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "GameTest.h"
#include "audio/Audio.h"
#include "audio/Synth.h"
#include "core/Random.h"
#include "game/AudioManager.h"

namespace kage {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;

constexpr int kRate = Audio::kSampleRate;
const fs::path kSounds = fs::path(KAGE_SOURCE_ASSETS) / "sounds";

double decibels(double amplitude) { return 20 * std::log10(std::max(amplitude, 1e-9)); }

struct Level {
  double peak = 0;  // dBFS
  double rms = 0;   // dBFS
};

Level levelOf(const std::vector<float>& s) {
  double peak = 0, sum = 0;
  for (float v : s) {
    peak = std::max(peak, static_cast<double>(std::fabs(v)));
    sum += static_cast<double>(v) * v;
  }
  return {decibels(peak), decibels(std::sqrt(sum / static_cast<double>(std::max<std::size_t>(s.size(), 1))))};
}

std::vector<float> toFloat(const std::vector<std::int16_t>& s) {
  std::vector<float> out(s.size());
  for (std::size_t i = 0; i < s.size(); ++i) out[i] = static_cast<float>(s[i]) / 32767.0f;
  return out;
}

// Written as a player's speaker would get it: samples past full scale are
// clipped here, so a fault the test reports is also heard in the file.
void keepWav(const std::string& name, const std::vector<float>& s) {
  const char* dir = std::getenv("KAGE_WAV_DIR");
  if (!dir || !*dir) return;
  fs::create_directories(dir);
  std::ofstream out(fs::path(dir) / (name + ".wav"), std::ios::binary | std::ios::trunc);
  auto u32 = [&](std::uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
  auto u16 = [&](std::uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
  const auto bytes = static_cast<std::uint32_t>(s.size() * 2);
  out << "RIFF";
  u32(36 + bytes);
  out << "WAVEfmt ";
  u32(16);
  u16(1);
  u16(1);
  u32(kRate);
  u32(kRate * 2);
  u16(2);
  u16(16);
  out << "data";
  u32(bytes);
  for (float v : s) u16(static_cast<std::uint16_t>(static_cast<std::int16_t>(std::lround(std::clamp(v, -1.0f, 1.0f) * 32767))));
}

// What each clip may measure on its own, at volume 1. Effects stay 1 dB
// under full scale, so that the registry's and the one-shots' volumes start
// from a clip with room; the coin blips sit well under the rest, as the
// sound heard most often. A clip with no line here fails: a new sound gets
// its bounds when it is made.
struct Bounds {
  double peakMin, peakMax, rmsMin, rmsMax;
};
const std::map<std::string, Bounds> kBounds = {
    {"approve", {-14, -1, -30, -10}},     {"back", {-14, -1, -30, -10}},
    {"click", {-14, -1, -34, -12}},       {"refuse", {-14, -1, -30, -8}},
    {"coin1", {-20, -6, -36, -16}},       {"coin2", {-20, -6, -36, -16}},
    {"jump1", {-16, -2, -32, -10}},       {"jump2", {-16, -2, -32, -10}},
    {"land", {-24, -4, -42, -14}},        {"shuriken1", {-18, -1, -36, -12}},
    {"shuriken2", {-18, -1, -36, -12}},   {"powerup", {-14, -1, -30, -10}},
    {"death", {-12, -1, -30, -8}},        {"explosion", {-12, -1, -30, -8}},
    {"shieldBreak", {-14, -1, -36, -10}}, {"gameOver", {-12, -1, -30, -8}},
    {"theme", {-12, -1, -30, -12}},
};

TEST(SoundClips, EveryClipHasHeadroomAndCanBeHeard) {
  int seen = 0;
  for (const auto& entry : fs::directory_iterator(kSounds)) {
    if (entry.path().extension() != ".json") continue;
    const std::string name = entry.path().stem().string();
    SCOPED_TRACE(name);
    ++seen;
    std::ifstream in(entry.path());
    const std::vector<float> s = toFloat(Synth::render(Json::parse(in)));
    keepWav("clip-" + name, s);
    auto b = kBounds.find(name);
    ASSERT_NE(b, kBounds.end()) << "no bounds for this clip";
    const Level l = levelOf(s);
    EXPECT_GE(l.peak, b->second.peakMin);
    EXPECT_LE(l.peak, b->second.peakMax);
    EXPECT_GE(l.rms, b->second.rmsMin);
    EXPECT_LE(l.rms, b->second.rmsMax);
  }
  EXPECT_GE(seen, static_cast<int>(kBounds.size()));
}

// The theme is a piece with sections, not a loop heard a dozen times in a
// run: at least a minute long, and its second half is not its first again.
TEST(SoundClips, TheThemeRunsAMinuteInSections) {
  std::ifstream in(kSounds / "theme.json");
  const std::vector<std::int16_t> s = Synth::render(Json::parse(in));
  EXPECT_GE(static_cast<double>(s.size()) / kRate, 60.0);
  const std::size_t half = s.size() / 2;
  std::size_t same = 0;
  for (std::size_t i = 0; i < half; ++i) same += s[i] == s[half + i];
  EXPECT_LT(static_cast<double>(same) / static_cast<double>(half), 0.5);
}

class MixTest : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    ASSERT_EQ(Audio::start(Audio::Mode::Loopback), Audio::Mode::Loopback);
  }
  void TearDown() override {
    GameTest::TearDown();
    Audio::stop();
  }

  // One frame of the game and the sound it made.
  void frameHeard(std::vector<float>& mix) {
    frames(1);
    auto heard = Audio::render(kRate / 60);
    mix.insert(mix.end(), heard.begin(), heard.end());
  }
};

// A minute of the game played by itself: the theme, jumps, landings, coin
// streaks, throws, kills. Nothing in it reaches past full scale, and it is
// neither silent nor a wall of sound.
TEST_F(MixTest, AMinuteOfPlayNeverClips) {
  Random::seed(15);
  rt_ = std::make_unique<Runtime>(Runtime::Options{KAGE_SOURCE_ASSETS, dataDir(), true});
  ASSERT_TRUE(rt_->loadSceneNow("game")) << rt_->lastError();
  std::vector<float> mix;
  for (int i = 0; i < 60 * 60; ++i) frameHeard(mix);
  keepWav("run-60s", mix);

  std::size_t over = 0;
  for (float v : mix) over += std::fabs(v) > 1.0f;
  EXPECT_EQ(over, 0u) << "samples past full scale";
  const Level l = levelOf(mix);
  // Headroom: a normal minute stays a decibel under full scale by its
  // volumes alone, leaving the output limiter for the rare pile-up.
  EXPECT_LE(l.peak, -1.0);
  EXPECT_GE(l.rms, -30.0);
  EXPECT_LE(l.rms, -10.0);

  std::map<std::string, int> played;
  for (const auto& s : rt_->soundsPlayed()) ++played[s.clip];
  EXPECT_EQ(played["theme"], 1);
  EXPECT_GT(played["jump1"] + played["jump2"], 0);
  EXPECT_GT(played["land"], 0);
  EXPECT_GT(played["coin1"] + played["coin2"], 0);
}

// The worst moment the game can make: the theme, a pile of coin blips, a
// jump and a landing, a kill, a barrel and a shield breaking, the game-over
// sting, all in one instant at the volumes the scenes give them.
TEST_F(MixTest, EveryClipAtOnceStaysUnderFullScale) {
  rt_ = std::make_unique<Runtime>(Runtime::Options{KAGE_SOURCE_ASSETS, dataDir(), false});
  ASSERT_TRUE(rt_->loadSceneNow("game")) << rt_->lastError();
  frames(2);
  AudioManager* registry = AudioManager::instance;
  ASSERT_NE(registry, nullptr);
  for (const char* name : {"SoundDeath", "ExplosionSound", "BrokeShield", "PowerupSound", "NormalSound"})
    registry->Play(name);
  Object& here = rt_->createObject("Pile");
  auto& source = here.add<AudioSource>();
  for (const char* clip : {"jump1", "jump2", "land", "shuriken1", "gameOver"})
    source.PlayOneShot(Audio::clip(clip), 1);
  for (int i = 0; i < 8; ++i) Audio::playAt(Audio::clip(i % 2 ? "coin1" : "coin2"), Vec3(), 0.5f);

  std::vector<float> mix;
  for (int i = 0; i < 90; ++i) frameHeard(mix);
  keepWav("pile-up", mix);
  float peak = 0;
  for (float v : mix) peak = std::max(peak, std::fabs(v));
  EXPECT_LE(peak, 1.0f);
  EXPECT_GT(peak, 0.3f) << "the pile-up was heard";
}

}  // namespace
}  // namespace kage
