// The named sound registry: one registry for the game's whole life however
// many scenes carry one, the theme it starts and keeps playing, lookups by
// exact name, and the saved sound-on flag applied to the listener. Heard
// through OpenAL's loopback device.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>
#include <nlohmann/json.hpp>

#include "core/Fields.h"
#include "GameTest.h"
#include "game/AudioManager.h"
#include "audio/Audio.h"
#include "core/Log.h"
#include "core/Runtime.h"
#include "game/SavedKeys.h"
#include "services/SaveStore.h"

namespace kage {
namespace {

namespace fs = std::filesystem;

constexpr float kSilence = 1e-4f;
// OpenAL eases a change of gain in over one mix; compare only after it.
constexpr int kSettle = 2048;

float peak(const std::vector<float>& s, std::size_t from = 0) {
  float p = 0;
  for (std::size_t i = from; i < s.size(); ++i) p = std::max(p, std::fabs(s[i]));
  return p;
}

class AudioManagerTest : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    // The mixer's own sums, sample for sample: the limiter's look-ahead
    // would shift them by a millisecond (audio_mix_test.cpp hears it on).
    ASSERT_EQ(Audio::start(Audio::Mode::Loopback, Audio::Limiter::Off), Audio::Mode::Loopback);
  }
  // The runtime's sources go before the device they play on.
  void TearDown() override {
    rt_.reset();
    Audio::stop();
    GameTest::TearDown();
  }

  // The game's own assets: the registry's template and its clips.
  Runtime& start(const char* scene) { return GameTest::start(KAGE_SOURCE_ASSETS, fixture(scene)); }

  // The registry as the game's components reach it.
  AudioManager* byName() const {
    Object* o = rt_->find("AudioManager");
    return o ? o->get<AudioManager>() : nullptr;
  }

  AudioSource* themeSource(AudioManager& m) const {
    for (Sound& s : m.sounds)
      if (s.name == "Theme") return s.source.get();
    return nullptr;
  }

  // Renders `frames` and checks them against the theme clip from `offset`,
  // heard once at `gain`: a theme restarted would be out of step, a theme
  // doubled twice as loud.
  void expectThemeAt(std::size_t offset, int frames, float gain) {
    const AudioClip& theme = Audio::clip("theme", KAGE_SOURCE_ASSETS);
    auto heard = Audio::render(frames);
    float worst = 0;
    for (std::size_t i = 0; i < heard.size(); ++i) {
      float expected = gain * theme.samples()[(offset + i) % theme.samples().size()] / 32768.0f;
      worst = std::max(worst, std::fabs(heard[i] - expected));
    }
    EXPECT_LT(worst, 2e-3f) << "at sample " << offset;
    EXPECT_GT(peak(heard), 0.05f);
  }
};

TEST_F(AudioManagerTest, ALaterSceneWithASecondRegistryLeavesOneAndTheThemePlaysOn) {
  Runtime& rt = start("audio_menu.json");
  AudioManager* first = byName();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(AudioManager::instance, first);
  rt.frame();
  ASSERT_EQ(played("theme"), 1);
  ASSERT_NE(themeSource(*first), nullptr);
  const float themeVolume = themeSource(*first)->volume();
  expectThemeAt(0, 10000, themeVolume);

  ASSERT_TRUE(rt.loadSceneFileNow(fixture("audio_game.json"))) << rt.lastError();
  // Until the end of the frame the newcomer still exists, hidden: every
  // lookup the game's components make already leads to the first registry.
  EXPECT_EQ(byName(), first);
  EXPECT_EQ(rt.findComponent<AudioManager>(), first);
  EXPECT_EQ(rt.findComponents<AudioManager>().size(), 1u);
  EXPECT_EQ(AudioManager::instance, first);
  Object* newcomer = nullptr;
  for (auto& o : rt.objects())
    if (o->name() == "AudioManager" && o.get() != &first->object()) newcomer = o.get();
  ASSERT_NE(newcomer, nullptr);
  EXPECT_FALSE(newcomer->active());
  EXPECT_EQ(newcomer->get<AudioSource>(), nullptr) << "a registry that stands down makes no sources";

  rt.frame();
  rt.frame();
  int registries = 0;
  for (auto& o : rt.objects()) registries += o->get<AudioManager>() != nullptr;
  EXPECT_EQ(registries, 1);
  EXPECT_NE(rt.find("Game"), nullptr);
  EXPECT_EQ(rt.find("Menu"), nullptr);
  EXPECT_EQ(played("theme"), 1);
  EXPECT_FLOAT_EQ(Audio::listenerVolume(), 1);
  ASSERT_NE(themeSource(*first), nullptr);
  EXPECT_TRUE(themeSource(*first)->isPlaying());
  expectThemeAt(10000, 10000, themeVolume);
}

TEST_F(AudioManagerTest, PlayFindsTheFirstEntryOfExactlyThatNameOrWarns) {
  Runtime& rt = start("audio_names.json");
  rt.frame();
  AudioManager* m = byName();
  ASSERT_NE(m, nullptr);
  struct Case {
    const char* name;
    const char* clip;  // nullptr: not found
  } const cases[] = {
      {"Twice", "approve"}, {"twice", "back"},  {"Twice", "approve"}, {"Nope", nullptr},
      {"", nullptr},        {"Twice ", nullptr}, {"TWICE", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("\"") + c.name + "\"");
    Log::clear();
    std::size_t before = rt.soundsPlayed().size();
    m->Play(c.name);
    const std::string warning = std::string("Sound: ") + c.name + " not found!";
    if (c.clip) {
      ASSERT_EQ(rt.soundsPlayed().size(), before + 1);
      EXPECT_EQ(rt.soundsPlayed().back().clip, c.clip);
      EXPECT_EQ(rt.soundsPlayed().back().object, "AudioManager");
      EXPECT_EQ(Log::count(LogLevel::Warning), 0);
    } else {
      EXPECT_EQ(rt.soundsPlayed().size(), before);
      ASSERT_EQ(Log::count(LogLevel::Warning), 1);
      EXPECT_EQ(Log::lines().back().text, warning);
    }
  }
  EXPECT_FALSE(m->sounds[2].source->isPlaying()) << "the later \"Twice\" never played";
  EXPECT_TRUE(m->sounds[1].source->isPlaying());
}

TEST_F(AudioManagerTest, TheSavedAudioFlagSetsTheListenerOnTheFirstFrame) {
  enum class Saved { None, True, False };
  struct Case {
    const char* name;
    Saved saved;
    bool stateAudio;
    float listener;
  } const cases[] = {
      {"nothing saved", Saved::None, true, 1},
      {"sound saved on", Saved::True, true, 1},
      {"sound saved off", Saved::False, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(dir_ / "data");
    if (c.saved != Saved::None) SaveStore::saveBool(kAudioKey, c.saved == Saved::True);
    Audio::start(Audio::Mode::Loopback, Audio::Limiter::Off);
    Runtime& rt = start("audio_menu.json");
    AudioManager* m = byName();
    ASSERT_NE(m, nullptr);
    rt.frame();
    EXPECT_EQ(m->stateAudio, c.stateAudio);
    EXPECT_FLOAT_EQ(Audio::listenerVolume(), c.listener);
    ASSERT_NE(themeSource(*m), nullptr);
    EXPECT_TRUE(themeSource(*m)->isPlaying()) << "the theme starts either way";
    EXPECT_EQ(played("theme"), 1);
    EXPECT_EQ(peak(Audio::render(10000)) > 0.05f, c.listener > 0);
  }
}

TEST_F(AudioManagerTest, NormalSoundsMakesAMutedThemeAudibleWithoutRestartingIt) {
  SaveStore::saveBool(kAudioKey, false);
  Runtime& rt = start("audio_menu.json");
  rt.frame();
  AudioManager* m = byName();
  ASSERT_NE(m, nullptr);
  ASSERT_NE(themeSource(*m), nullptr);
  const float themeVolume = themeSource(*m)->volume();
  EXPECT_LT(peak(Audio::render(20000)), kSilence) << "muted from its very first sample";

  m->NormalSounds();
  EXPECT_FLOAT_EQ(Audio::listenerVolume(), 1);
  Audio::render(kSettle);
  expectThemeAt(20000 + kSettle, 10000, themeVolume);
  EXPECT_EQ(played("theme"), 1);

  m->MuteSounds();
  EXPECT_FLOAT_EQ(Audio::listenerVolume(), 0);
  EXPECT_LT(peak(Audio::render(kSettle + 5000), kSettle), kSilence);
  // The switch is the options screen's to save; the registry leaves the key
  // and its own reading of it alone.
  EXPECT_FALSE(SaveStore::loadBool(kAudioKey, true));
  EXPECT_FALSE(m->stateAudio);
}

TEST_F(AudioManagerTest, TheGameRegistryHoldsEveryNamedSoundAtAHealthyLevel) {
  Runtime& rt = start("audio_menu.json");
  rt.frame();
  AudioManager* m = byName();
  ASSERT_NE(m, nullptr);
  themeSource(*m)->Stop();
  for (const char* name : {"Theme", "NormalSound", "ReturnSound", "NegateSound", "AprovadoSound", "PowerupSound",
                           "SoundDeath", "ExplosionSound", "BrokeShield"}) {
    SCOPED_TRACE(name);
    Log::clear();
    std::size_t before = rt.soundsPlayed().size();
    m->Play(name);
    EXPECT_EQ(Log::count(LogLevel::Warning), 0);
    ASSERT_EQ(rt.soundsPlayed().size(), before + 1) << "an entry without a clip plays nothing";
    float loudest = peak(Audio::render(Audio::kSampleRate / 2));
    EXPECT_GT(loudest, 0.05f);
    EXPECT_LT(loudest, 0.95f);
    for (Sound& s : m->sounds)
      if (s.source) s.source->Stop();
  }
}

TEST_F(AudioManagerTest, ASoundOutOfRangeInTheDataStopsTheSceneNamingIt) {
  makeRuntime(KAGE_SOURCE_ASSETS);
  EXPECT_FALSE(rt_->loadSceneFileNow(fixture("audio_bad_sound.json")));
  EXPECT_NE(rt_->lastError().find("\"Loud\""), std::string::npos) << rt_->lastError();
  EXPECT_NE(rt_->lastError().find("volume"), std::string::npos) << rt_->lastError();
  EXPECT_EQ(AudioManager::instance, nullptr);
}

}  // namespace
}  // namespace kage
